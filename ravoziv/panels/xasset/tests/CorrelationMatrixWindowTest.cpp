// The correlation heat map: a matrix that is not N × N is refused, the noise band decides
// muted and bold, the grid fits cells of at least 9 px and says how many it shows, and a click
// on a painted cell publishes its row's symbol on a real symbol bus.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <functional>

#include "LocaleScope.h"
#include "PaintedCaptionFit.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/tests/DataPanelTestKit.h"
#include "panels/xasset/CorrelationMatrixWindow.h"
#include "selftest/FixedClock.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using namespace quorvane::paneltest;

namespace {

QByteArray corrDocument(const QStringList& symbols, int cellCount, const std::function<double(int, int)>& rho,
                        int observations, const QJsonObject& summary = {}) {
    QJsonArray syms;
    for (const QString& s : symbols)
        syms.append(QJsonObject{{"symbol", s}});
    QJsonArray cells;
    const int n = int(symbols.size());
    for (int k = 0; k < cellCount; ++k)
        cells.append(QJsonObject{{"rho", n ? rho(k / n, k % n) : 0.0}, {"n_obs", observations}});
    QJsonObject root{{"window_label", "60D"}, {"symbols", syms}, {"cells", cells}};
    if (!summary.isEmpty())
        root.insert("summary", summary);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

QStringList symbolsNamed(int n) {
    QStringList s;
    for (int i = 0; i < n; ++i)
        s << QStringLiteral("S%1").arg(i);
    return s;
}

class CorrelationMatrix : public ::testing::Test {
protected:
    void SetUp() override {
        applyTheme(Theme::Dark);
        fixedNowMsRef() = 1786492800000;
    }
    void TearDown() override { fixedNowMsRef() = 0; }
    // Panels that are shown ask the service: a loopback one, never an outside host.
    BackendOnLoopback backend;
};

TEST_F(CorrelationMatrix, AMatrixThatIsNotSquareIsNoData) {
    CorrelationMatrixWindow panel(nullptr, nullptr);
    panel.resize(540, 540);
    panel.onFetched(corrDocument(
        {"ES", "NQ", "CL"}, 9, [](int i, int j) { return i == j ? 1.0 : 0.5; }, 60));
    EXPECT_EQ(panel.statusText(), QStringLiteral("LIVE"));
    panel.onFetched(corrDocument(
        {"ES", "NQ", "CL"}, 8, [](int, int) { return 0.5; }, 60));
    EXPECT_EQ(panel.statusText(), QStringLiteral("NO DATA"));
    EXPECT_TRUE(panel.symbols().isEmpty());
    EXPECT_EQ(panel.windowLabel(), QStringLiteral("60D")) << "the label is kept whether or not the matrix is";
    EXPECT_TRUE(paints(&panel, QStringLiteral("Awaiting correlation data...")));
    EXPECT_FALSE(paints(&panel, QStringLiteral("PAIRWISE rho")));

    // A coefficient beyond the range is clamped; the sign is always printed.
    panel.onFetched(corrDocument(
        {"ES", "NQ", "CL"}, 9, [](int i, int j) { return i == j ? 1.0 : (i + j == 1 ? 1.3 : -0.05); }, 60));
    EXPECT_DOUBLE_EQ(panel.rho().at(1).at(0), 1.0);
    EXPECT_TRUE(paints(&panel, QStringLiteral("+1.00")));
    EXPECT_TRUE(paints(&panel, QStringLiteral("-0.05")));
}

TEST_F(CorrelationMatrix, TheNoiseBandMutesAndStrengthBolds) {
    // n = 100: the band is 0.2.
    EXPECT_DOUBLE_EQ(CorrelationMatrixWindow::noiseBand(100), 0.2);
    EXPECT_DOUBLE_EQ(CorrelationMatrixWindow::noiseBand(2), 2.0);
    const double column0[] = {1.0, 0.15, 0.25, 0.70, 0.71};
    CorrelationMatrixWindow panel(nullptr, nullptr);
    panel.resize(600, 600);
    panel.onFetched(corrDocument(
        symbolsNamed(5), 25,
        [&](int i, int j) {
            if (i == j)
                return 1.0;
            return j == 0 ? column0[i] : (i == 0 ? column0[j] : 0.0);
        },
        100));
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    struct Case {
        const char* text;
        bool muted;
        bool bold;
    };
    for (const Case c : {Case{"+0.15", true, false}, Case{"+0.25", false, false}, Case{"+0.70", false, false},
                         Case{"+0.71", false, true}}) {
        const testing_support::RecordedText* t = texts.find(QString::fromLatin1(c.text));
        ASSERT_NE(t, nullptr) << c.text;
        EXPECT_EQ(t->colour, c.muted ? kTextMuted : kTextPrimary) << c.text;
        EXPECT_EQ(t->font.weight() == QFont::Bold, c.bold) << c.text;
    }
    // Fewer than three observations: all noise, even a perfect coefficient.
    panel.onFetched(corrDocument(
        symbolsNamed(2), 4, [](int, int) { return -1.0; }, 2));
    const testing_support::RecordedText* t = recordedTexts(&panel).find(QStringLiteral("-1.00"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->colour, kTextMuted);
    EXPECT_NE(t->font.weight(), QFont::Bold);
}

TEST_F(CorrelationMatrix, CellsStayAtLeastNinePixelsAndTheFooterSaysHowMany) {
    CorrelationMatrixWindow panel(nullptr, nullptr);
    panel.resize(540, 540);
    // 540 wide: A = 520; header 22, so B = 473. Sixty symbols would be 7 px: 52 are shown at 9 px.
    panel.onFetched(corrDocument(
        symbolsNamed(60), 3600, [](int i, int j) { return i == j ? 1.0 : 0.3; }, 60));
    EXPECT_TRUE(paints(&panel, QStringLiteral("showing 52 of 60 symbols - panel is too narrow for the rest")));
    EXPECT_EQ(panel.shownSymbols(), 52);
    EXPECT_EQ(panel.gridCell(0, 0).size(), QSize(9, 9));

    // All fit: the summary, or the click hint without one (wide enough for the whole line).
    panel.resize(900, 600);
    panel.onFetched(corrDocument(
        {"ES", "NQ", "VIX"}, 9, [](int i, int j) { return i == j ? 1.0 : 0.5; }, 60,
        QJsonObject{{"avg_abs_rho", 0.4242},
                    {"strongest_pos_a", "ES"},
                    {"strongest_pos_b", "NQ"},
                    {"strongest_pos_rho", 0.94},
                    {"strongest_neg_a", "ES"},
                    {"strongest_neg_b", "VIX"},
                    {"strongest_neg_rho", -0.92}}));
    EXPECT_TRUE(paints(
        &panel,
        QStringLiteral("avg|rho| 0.42 - tightest ES+NQ +0.94 - inverse ES+VIX -0.92 - muted = inside the noise band")));
    panel.onFetched(corrDocument(
        {"ES", "NQ", "VIX"}, 9, [](int i, int j) { return i == j ? 1.0 : 0.5; }, 60));
    EXPECT_TRUE(paints(&panel, QStringLiteral("click a cell to set the row symbol - bold |rho| > 0.7")));

    // One symbol never makes a grid.
    panel.onFetched(corrDocument(
        {"ES"}, 1, [](int, int) { return 1.0; }, 60));
    EXPECT_TRUE(paints(&panel, QStringLiteral("Matrix hidden - panel too small for two symbols")));
    EXPECT_EQ(panel.shownSymbols(), 0);
    EXPECT_TRUE(panel.gridCell(0, 0).isNull());
}

TEST_F(CorrelationMatrix, ADiagonalClickPublishesItsRowAndTheEmptyTriangleNothing) {
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("ES"));
    CorrelationMatrixWindow panel(nullptr, &bus);
    panel.resize(540, 540);
    panel.show();
    panel.onFetched(corrDocument(
        {"ES", "NQ", "RTY", "CL", "GC"}, 25, [](int i, int j) { return i == j ? 1.0 : 0.2; }, 60));
    picture(&panel); // lays the grid out
    const QRect diagonal3 = panel.gridCell(3, 3);
    ASSERT_FALSE(diagonal3.isNull());
    QStringList published;
    QObject::connect(&bus, &SymbolBus::symbolChanged, [&](const QString& s) { published << s; });

    QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, panel.gridCell(1, 3).center());
    QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, QPoint(3, diagonal3.center().y()));
    QTest::mouseClick(&panel, Qt::RightButton, Qt::NoModifier, diagonal3.center());
    EXPECT_TRUE(published.isEmpty()) << "upper triangle, left of the grid, right button";
    QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, diagonal3.center());
    EXPECT_EQ(published, QStringList({"CL"}));
    EXPECT_EQ(bus.symbol(), QStringLiteral("CL"));
    QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, panel.gridCell(4, 1).center());
    EXPECT_EQ(bus.symbol(), QStringLiteral("GC")) << "a cell below the diagonal gives its row";

    // Hidden matrix: no geometry, no click.
    panel.onFetched(corrDocument(
        {"ES"}, 1, [](int, int) { return 1.0; }, 60));
    picture(&panel);
    published.clear();
    QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, diagonal3.center());
    EXPECT_TRUE(published.isEmpty());
}

// An Arabic desk reads the grid from the right: the first symbol's column at the right edge and
// the last symbol's row head at the left, each figure with its sign in front; a click still gives
// the row under it.
TEST_F(CorrelationMatrix, AnArabicDeskReadsTheGridFromTheRight) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        SymbolBus bus;
        bus.setSymbol(QStringLiteral("ES"));
        CorrelationMatrixWindow panel(nullptr, &bus);
        panel.resize(540, 540);
        panel.show();
        panel.onFetched(corrDocument(
            {"ES", "NQ", "RTY", "CL", "GC"}, 25, [](int i, int j) { return i == j ? 1.0 : -0.35; }, 60));
        const testkit::PaintedPage page = testkit::paintedPage(&panel);
        const auto centreOf = [&](const QString& text) {
            for (const testkit::PaintedRun& r : page.runs)
                if (r.text == text)
                    return r.box.center().x();
            ADD_FAILURE() << text.toStdString() << " is not painted";
            return -1.0;
        };
        const double first = centreOf(QStringLiteral("ES")), last = centreOf(QStringLiteral("GC"));
        EXPECT_EQ(first > last, arabic) << "ES at " << first << ", GC at " << last;
        EXPECT_EQ(first > panel.width() / 2.0, arabic) << "ES at " << first;
        EXPECT_GE(centreOf(QStringLiteral("-0.35")), 0) << "the figure with its sign in front";
        const QRect origin = panel.gridCell(0, 0);
        EXPECT_EQ(arabic ? panel.width() - 1 - origin.right() : origin.left(), 10);
        QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, panel.gridCell(4, 1).center());
        EXPECT_EQ(bus.symbol(), QStringLiteral("GC")) << "a cell below the diagonal gives its row";
        QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, panel.gridCell(1, 3).center());
        EXPECT_EQ(bus.symbol(), QStringLiteral("GC")) << "the empty triangle gives nothing";
    }
}

TEST_F(CorrelationMatrix, AFailureAfterAMatrixKeepsTheGridUnderStale) {
    CorrelationMatrixWindow panel(nullptr, nullptr);
    panel.resize(540, 540);
    panel.onFetchFailed(QStringLiteral("timeout"));
    EXPECT_EQ(panel.statusText(), QStringLiteral("OFFLINE \u2014 timeout"));
    EXPECT_TRUE(paints(&panel, QStringLiteral("OFFLINE \u2014 timeout"))) << "the body says it too";
    panel.onFetched(corrDocument(
        {"ES", "NQ"}, 4, [](int i, int j) { return i == j ? 1.0 : 0.8; }, 60));
    panel.onFetchFailed(QStringLiteral("HTTP 500"));
    EXPECT_EQ(panel.statusText(), QStringLiteral("STALE \u2014 HTTP 500"));
    const testing_support::RecordedText* header = recordedTexts(&panel).find(QStringLiteral("STALE \u2014 HTTP 500"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->colour, kTextMuted);
    EXPECT_TRUE(paints(&panel, QStringLiteral("+0.80")));
}

} // namespace

// A pair the service could not correlate (too few common points, a series that never moved)
// comes with a rho of null, left out or as a text: its cell reads the missing mark on a neutral
// cell, never "+0.00" as if the two were measured unrelated; a measured 0 and the other measured
// pairs read as sent.
TEST_F(CorrelationMatrix, APairWithNoCoefficientReadsMissingNotZero) {
    // ES, NQ, CL, GC: NQ against ES null, CL against ES a text, GC against CL left out, GC
    // against ES a measured 0, the rest measured.
    const char* const given[] = {"1",   "null", "n/a", "0",   "null", "1",   "0.42", "0.2",
                                 "n/a", "0.42", "1",   "",    "0",    "0.2", "",     "1"};
    QJsonArray cells;
    for (const char* rho : given) {
        QJsonObject cell{{"n_obs", 60}};
        if (QByteArray(rho) == "null")
            cell.insert("rho", QJsonValue(QJsonValue::Null));
        else if (QByteArray(rho) == "n/a")
            cell.insert("rho", QString::fromLatin1(rho));
        else if (*rho)
            cell.insert("rho", QByteArray(rho).toDouble());
        cells.append(cell);
    }
    const QJsonObject root{{"symbols", QJsonArray{QJsonObject{{"symbol", "ES"}}, QJsonObject{{"symbol", "NQ"}},
                                                  QJsonObject{{"symbol", "CL"}}, QJsonObject{{"symbol", "GC"}}}},
                           {"cells", cells}};
    CorrelationMatrixWindow panel(nullptr, nullptr);
    panel.resize(540, 540);
    panel.onFetched(QJsonDocument(root).toJson(QJsonDocument::Compact));
    ASSERT_EQ(panel.statusText(), QStringLiteral("LIVE"));
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    EXPECT_NE(texts.find(QStringLiteral("+0.42")), nullptr) << "a measured pair";
    int missing = 0, zeros = 0;
    for (const testing_support::RecordedText& t : texts.texts()) {
        missing += t.text == QStringLiteral("\u2014");
        zeros += t.text == QStringLiteral("0.00"); // a measured 0 has no sign
        EXPECT_NE(t.text, QStringLiteral("+0.00"));
    }
    EXPECT_EQ(missing, 3) << "NQ and CL against ES, GC against CL";
    EXPECT_EQ(zeros, 1) << "only the measured 0, GC against ES";
}

// The summary's tightest and most inverse pairs without their coefficients (left out, or a
// text) name the pairs with the missing mark, never "+0.00".
TEST_F(CorrelationMatrix, ASummaryPairWithoutItsCoefficientReadsMissing) {
    for (const QJsonValue& rho : {QJsonValue(QJsonValue::Undefined), QJsonValue(QStringLiteral("n/a"))}) {
        QJsonObject summary{{"avg_abs_rho", 0.35}, {"strongest_pos_a", "ES"}, {"strongest_pos_b", "NQ"},
                            {"strongest_neg_a", "ES"}, {"strongest_neg_b", "ZN"}};
        if (!rho.isUndefined()) {
            summary.insert("strongest_pos_rho", rho);
            summary.insert("strongest_neg_rho", rho);
        }
        QJsonArray cells;
        for (double r : {1.0, 0.9, 0.9, 1.0})
            cells.append(QJsonObject{{"rho", r}, {"n_obs", 60}});
        const QJsonObject root{{"symbols", QJsonArray{QJsonObject{{"symbol", "ES"}}, QJsonObject{{"symbol", "NQ"}}}},
                               {"cells", cells},
                               {"summary", summary}};
        CorrelationMatrixWindow panel(nullptr, nullptr);
        panel.resize(900, 560);
        panel.onFetched(QJsonDocument(root).toJson(QJsonDocument::Compact));
        const QString painted = paintedTexts(&panel).join(QLatin1Char('|'));
        EXPECT_TRUE(painted.contains(QStringLiteral("tightest ES+NQ \u2014 - inverse ES+ZN \u2014"))) << painted.toStdString();
    }
}
