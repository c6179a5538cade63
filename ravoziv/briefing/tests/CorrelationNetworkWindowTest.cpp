// The correlation network: the anchor by the largest mean |rho| (or the one clicked), rows by
// |rho|, the noise band, the reveal replayed only when the shown ranking moves, the matrix's
// shape checked before anything is replaced, and a failed fetch shown as stale.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cmath>
#include <limits>
#include <string>

#include "LocaleScope.h"
#include "PaintedCaptionFit.h"
#include "ReadingOrder.h"
#include "StandinDocuments.h"
#include "TraderLook.h"
#include "Deadlines.h"
#include "briefing/CorrelationNetworkWindow.h"
#include "core/Translation.h"
#include "panels/tests/DataPanelTestKit.h"
#include "selftest/FixedClock.h"

using namespace quorvane;
using W = CorrelationNetworkWindow;

namespace {

// Milliseconds, as the age check further down shows: moving the clock 5000 past this value makes
// the header read five seconds.
constexpr int64_t kNow = 1784640600000;

// n symbols S0.., rho(i, j) from the function, n_obs 60, pair series of three points.
QByteArray matrix(int n, const std::function<double(int, int)>& rho, int cellsMissing = 0, int obs = 60,
                  int rollingExtra = 0) {
    // With the default arguments the result is a consistent document: n symbols, n * n cells and n
    // * (n - 1) / 2 pair series, so three symbols carry nine cells and three series. The trailing
    // parameters exist to break those counts or to change the observations behind all cells at
    // once.
    QJsonArray symbols;
    for (int i = 0; i < n; ++i)
        symbols.append(QJsonObject{{"symbol", QStringLiteral("S%1").arg(i)}, {"group", "G"}, {"display_name", "Name"}});
    QJsonArray cells;
    // Cells go out row by row, with cell (i, j) at position i * n + j. The callback gets the
    // smaller index first, so the matrix is symmetric whatever the lambda does, and it is not
    // asked about the diagonal, which is fixed at 1.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            cells.append(QJsonObject{
                {"rho", i == j ? 1.0 : rho(std::min(i, j), std::max(i, j))}, {"n_obs", obs}, {"beta", 0.5}});
    // Cells are dropped from the end, so the ones that remain keep their row and column positions
    // and only the count is wrong.
    for (int k = 0; k < cellsMissing; ++k)
        cells.removeLast();
    QJsonArray rolling;
    for (int p = 0; p < n * (n - 1) / 2 + rollingExtra; ++p)
        rolling.append(QJsonArray{0.1, 0.2, 0.3});
    return QJsonDocument(QJsonObject{{"symbols", symbols},
                                     {"cells", cells},
                                     {"rolling", rolling},
                                     {"coupling", QJsonArray{0.30, 0.36}},
                                     {"window_label", "60D"}})
        .toJson(QJsonDocument::Compact);
}

// Fixture for tests that build a window: they hand it documents through onFetched and
// onFetchFailed rather than waiting for a server, and they move time by writing to the pinned
// clock.
class CorrNet : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
        // A value inherited from the shell would matter here: with this variable set the reveal is
        // complete at once, as the last but one test shows, and the other tests expect an ordinary
        // run.
        sandbox.setEnv("QUORVANE_PANELSHOT", {});
        sandbox.setEnv("QUORVANE_PRESETWS", {});
        fixedNowMsRef() = kNow;
    }
    // The pinned time is reached through a global reference, so without this reset the next test
    // in the process would start with this one's clock.
    void TearDown() override { fixedNowMsRef() = 0; }
    testkit::Sandbox sandbox;
};

} // namespace

TEST(CorrNetRules, PairIndicesAndTheNoiseBand) {
    // With four symbols the pairs are numbered along the upper triangle: (0,1), (0,2), (0,3),
    // (1,2), (1,3), (2,3) are 0 to 5. The order of the two arguments does not matter, so (3,2) is
    // 5 as well. The diagonal and indices outside 0 to 3 give -1.
    EXPECT_EQ(W::pairIndex(0, 1, 4), 0);
    EXPECT_EQ(W::pairIndex(0, 3, 4), 2);
    EXPECT_EQ(W::pairIndex(1, 2, 4), 3);
    EXPECT_EQ(W::pairIndex(3, 2, 4), 5);
    EXPECT_EQ(W::pairIndex(2, 2, 4), -1);
    EXPECT_EQ(W::pairIndex(0, 4, 4), -1);
    EXPECT_EQ(W::pairIndex(-1, 2, 4), -1);
    // 0.196 equals 1.96 / sqrt(101 - 1). The same expression at three observations would be about
    // 1.386, more than a correlation can reach, which is why the expected value there is 1.0.
    EXPECT_NEAR(W::noiseBand(101), 0.196, 1e-12);
    EXPECT_LT(0.19, W::noiseBand(101));
    EXPECT_GE(0.20, W::noiseBand(101));
    EXPECT_EQ(W::noiseBand(3), 1.0) << "three observations: only |rho| = 1 is outside";
    EXPECT_LT(0.99, W::noiseBand(3));
}

// The footer over a hovered row counts the pair's sessions in the form the trader's language gives
// that count, names the row twice and says what the pair was four months back when it can.
TEST(CorrNetRules, TheHoveredPairCountsItsSessionsInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope english;
    // NaN stands for a pair with no figure from four months back; the caption then leaves that
    // clause out instead of printing a number.
    const double none = std::numeric_limits<double>::quiet_NaN();
    struct Said {
        const char* locale;
        int sessions;
        double was;
        const char* caption;
    };
    // The counts are picked to reach different plural forms: English and German change between one
    // and more, Arabic has separate forms for 1, 2, 5 and 11, and Japanese keeps one form. Adding
    // a language means choosing counts that cover its own plural classes.
    const Said cases[] = {
        {"en", 1, none, "NQ vs ES +0.85 over 1 session - click to anchor on NQ"},
        {"en", 11, 0.4, "NQ vs ES +0.85 over 11 sessions, was 0.40 four months ago - click to anchor on NQ"},
        {"de", 1, none, "NQ vs ES +0.85 \u00fcber 1 Sitzung - klicken, um auf NQ zu verankern"},
        {"de", 2, none, "NQ vs ES +0.85 \u00fcber 2 Sitzungen - klicken, um auf NQ zu verankern"},
        {"de", 5, 0.4, "NQ vs ES +0.85 \u00fcber 5 Sitzungen, vor vier Monaten 0.40 - klicken, um auf NQ zu verankern"},
        {"de", 11, none, "NQ vs ES +0.85 \u00fcber 11 Sitzungen - klicken, um auf NQ zu verankern"},
        {"ar", 1, none,
         "NQ \u0645\u0642\u0627\u0628\u0644 ES +0.85 \u0639\u0644\u0649 \u0645\u062f\u0649 1 \u062c\u0644\u0633\u0629 "
         "- "
         "\u0627\u0646\u0642\u0631 \u0644\u0644\u062a\u062b\u0628\u064a\u062a \u0639\u0644\u0649 NQ"},
        {"ar", 2, none,
         "NQ \u0645\u0642\u0627\u0628\u0644 ES +0.85 \u0639\u0644\u0649 \u0645\u062f\u0649 2 "
         "\u062c\u0644\u0633\u062a\u064a\u0646 - "
         "\u0627\u0646\u0642\u0631 \u0644\u0644\u062a\u062b\u0628\u064a\u062a \u0639\u0644\u0649 NQ"},
        {"ar", 5, none,
         "NQ \u0645\u0642\u0627\u0628\u0644 ES +0.85 \u0639\u0644\u0649 \u0645\u062f\u0649 5 "
         "\u062c\u0644\u0633\u0627\u062a - "
         "\u0627\u0646\u0642\u0631 \u0644\u0644\u062a\u062b\u0628\u064a\u062a \u0639\u0644\u0649 NQ"},
        {"ar", 11, none,
         "NQ \u0645\u0642\u0627\u0628\u0644 ES +0.85 \u0639\u0644\u0649 \u0645\u062f\u0649 11 "
         "\u062c\u0644\u0633\u0629\u064b - "
         "\u0627\u0646\u0642\u0631 \u0644\u0644\u062a\u062b\u0628\u064a\u062a \u0639\u0644\u0649 NQ"},
        {"ja", 11, none,
         "NQ \u5bfe ES +0.85 (11 \u30bb\u30c3\u30b7\u30e7\u30f3) - \u30af\u30ea\u30c3\u30af\u3067 NQ "
         "\u3092\u57fa\u6e96\u306b"},
    };
    for (const Said& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.sessions));
        setCurrentLocale(QString::fromLatin1(c.locale));
        EXPECT_EQ(W::pairCaption(QStringLiteral("NQ"), QStringLiteral("ES"), 0.85, c.sessions, c.was),
                  QString::fromUtf8(c.caption));
        setCurrentLocale(QStringLiteral("en"));
    }
}

TEST_F(CorrNet, TheRevealReplaysOnlyWhenTheShownRankingMoves) {
    W w(nullptr);
    // The lambdas below capture this by reference, so assigning a new value changes the next
    // document.
    double r = 0.51;
    w.onFetched(matrix(2, [&](int, int) { return r; }));
    EXPECT_EQ(w.anchor(), 0) << "equal means: the first symbol";
    EXPECT_EQ(w.rowOrder(), (QList<int>{1}));
    EXPECT_EQ(w.traceStarts(), 1);
    r = 0.52;
    w.onFetched(matrix(2, [&](int, int) { return r; }));
    EXPECT_EQ(w.traceStarts(), 1) << "0.51 and 0.52 are both ten twentieths";
    // The ranking is compared in steps of a twentieth: 0.51 * 20 = 10.2 and 0.52 * 20 = 10.4 both
    // round to 10, while 0.53 * 20 = 10.6 rounds to 11 and starts the reveal again, although the
    // row order is still the same.
    r = 0.53;
    w.onFetched(matrix(2, [&](int, int) { return r; }));
    EXPECT_EQ(w.traceStarts(), 2);
}

TEST_F(CorrNet, TheAnchorIsTheMostCoupledSymbolUntilOneIsClicked) {
    W w(nullptr);
    // S2 moves most with the others.
    const auto rho = [](int i, int j) { return (i == 2 || j == 2) ? 0.8 : 0.1; };
    // S2 has a mean |rho| of 0.8; the other three have (0.8 + 0.1 + 0.1) / 3, about 0.33.
    w.onFetched(matrix(4, rho));
    EXPECT_EQ(w.anchor(), 2);
    w.setAnchor(0);
    EXPECT_TRUE(w.anchorPinned());
    w.onFetched(matrix(4, rho));
    EXPECT_EQ(w.anchor(), 0) << "a clicked anchor stays";
    w.setAnchor(3);
    // Position 3 does not exist among three symbols, so the choice falls back to the largest mean:
    // 0.8 for S2 against 0.45 for S0 and S1.
    w.onFetched(matrix(3, rho));
    EXPECT_EQ(w.anchor(), 2) << "the list shrank below the pinned position";
}

TEST_F(CorrNet, AFailedFetchTurnsTheHeaderStaleAndABadShapeReplacesNothing) {
    W w(nullptr);
    w.resize(900, 520);
    // A failure before the first matrix has nothing to keep on screen, so it reads as no data and
    // not as stale.
    w.onFetchFailed(QStringLiteral("timeout"));
    EXPECT_EQ(w.statusText(), QStringLiteral("NO DATA"));
    w.onFetched(matrix(3, [](int, int) { return 0.4; }));
    fixedNowMsRef() = kNow + 5000;
    EXPECT_TRUE(paneltest::paints(&w, QStringLiteral("LIVE \u00b7 5s")))
        << "the age of a millisecond stamp, in seconds";
    w.onFetchFailed(QStringLiteral("timeout"));
    EXPECT_TRUE(paneltest::paints(&w, QStringLiteral("STALE")));
    EXPECT_FALSE(paneltest::paints(&w, QStringLiteral("LIVE")));
    EXPECT_EQ(w.rowOrder().size(), 2) << "the matrix stays on screen";
    w.onFetched(matrix(3, [](int, int) { return 0.4; }));
    EXPECT_TRUE(paneltest::paints(&w, QStringLiteral("LIVE")));

    // In order: eight cells where nine are due, four pair series where three are due, a lone
    // symbol that forms no pair, and a symbols field that is not an array.
    const QByteArray shapes[] = {matrix(
                                     3, [](int, int) { return 0.4; }, 1),
                                 matrix(
                                     3, [](int, int) { return 0.4; }, 0, 60, 1),
                                 matrix(1, [](int, int) { return 0.4; }), "{\"symbols\":5}"};
    for (const QByteArray& body : shapes) {
        w.onFetched(body);
        EXPECT_EQ(w.matrix().symbols.size(), 3);
        EXPECT_EQ(w.rowOrder().size(), 2);
        EXPECT_TRUE(paneltest::paints(&w, QStringLiteral("STALE")));
        // A good document brings the header back to live, so the next pass sees a stale header
        // caused by its own body and not one left over from the body before.
        w.onFetched(matrix(3, [](int, int) { return 0.4; }));
    }
    W empty(nullptr);
    empty.resize(900, 520);
    empty.onFetched(matrix(
        3, [](int, int) { return 0.4; }, 1));
    EXPECT_EQ(empty.statusText(), QStringLiteral("NO DATA"));
    EXPECT_TRUE(paneltest::paints(&empty, QStringLiteral("Awaiting the correlation window")));
}

TEST_F(CorrNet, RowsInsideTheNoiseBandAreMuted) {
    W w(nullptr);
    w.resize(900, 520);
    // S0 against S1 +0.20 with 101 sessions (outside), S2 -0.19 (inside), S3 +1 with 3 (outside).
    w.onFetched(matrix(
        4,
        [](int i, int j) {
            // S0 has the largest mean, (0.20 + 0.19 + 0.99) / 3 = 0.46, against 0.33 for S3, so it
            // becomes the anchor without a click. Rows then sort by magnitude, which puts -0.19
            // after 0.20 regardless of sign.
            if (i == 0)
                return j == 1 ? 0.20 : (j == 2 ? -0.19 : 0.99);
            return 0.0;
        },
        0, 101));
    ASSERT_EQ(w.anchor(), 0);
    const QList<sheet::Row> rows = W::sheetRows(w.matrix(), w.anchor(), w.rowOrder());
    // This has to stop the test on a mismatch, since the lines below index the list directly.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].name, QStringLiteral("S3"));
    EXPECT_EQ(rows[1].name, QStringLiteral("S1"));
    EXPECT_FALSE(rows[1].muted) << "0.20 with 101 sessions";
    EXPECT_EQ(rows[2].name, QStringLiteral("S2"));
    EXPECT_TRUE(rows[2].muted) << "-0.19 with 101 sessions";
    // The cells are the signed beta, rho squared (0.99 * 0.99 = 0.9801) and the number of
    // observations.
    EXPECT_EQ(rows[0].cells, (QStringList{"+0.50", "0.98", "101"}));
    paneltest::picture(&w).save(paneltest::shotPath(QStringLiteral("correlation-network.png")));

    W few(nullptr);
    few.onFetched(matrix(
        3, [](int, int j) { return j == 1 ? 1.0 : 0.99; }, 0, 3));
    // Anchor and order are passed in directly, so this part does not depend on how the window
    // ranks near-equal means. The band at three sessions is 1.0, and a |rho| equal to the band
    // counts as outside it.
    const QList<sheet::Row> thin = W::sheetRows(few.matrix(), 0, {1, 2});
    EXPECT_FALSE(thin[0].muted) << "|rho| = 1 with three sessions";
    EXPECT_TRUE(thin[1].muted) << "0.99 with three sessions";
}

TEST_F(CorrNet, ScreenshotRunsShowTheRowsAtOnce) {
    // Set before the window is constructed and over the value from SetUp, so the whole life of the
    // window is a screenshot run.
    sandbox.setEnv("QUORVANE_PANELSHOT", "/tmp/unused.png");
    W w(nullptr);
    w.onFetched(matrix(3, [](int, int) { return 0.4; }));
    EXPECT_EQ(w.traceProgress(), 1.0);
    EXPECT_FALSE(w.traceRunning());
}

// The sheet over the stand-in's matrix reads from the right on an Arabic desk (the symbol's column
// at the right, the observations' at the left), and in either language no group's name runs into
// the figure beside it ("Equity index" is wider than its column, its Arabic wider still).
TEST_F(CorrNet, TheSheetReadsTheDesksWayAndNoGroupRunsIntoItsFigure) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        setCurrentLocale(QLatin1String(locale));
        // Declared ahead of the window, so it is destroyed after it at the end of the pass.
        const testkit::TraderLook look;
        W w(nullptr);
        w.resize(900, 520);
        w.onFetched(standin::generatedDocumentFor(QString::fromLatin1(W::kPath))->make({3, kNow}));
        // Read once the rows stand: the pinned clock past the reveal while the panel's timer sees it.
        fixedNowMsRef() = kNow + 60000;
        // The reveal follows the pinned clock, which does not advance by itself; qWaitFor keeps
        // the event loop turning so that the timer can notice the jump. Afterwards the clock goes
        // back to the document's own time before anything is painted.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.traceRunning(); }, testkit::kMustHappenMs));
        fixedNowMsRef() = kNow;
        const std::optional<double> apart = testkit::headsApart(&w, tr_("SYM"), QStringLiteral("N"));
        ASSERT_TRUE(apart.has_value()) << paneltest::paintedTexts(&w).join(QLatin1Char('|')).left(600).toStdString();
        // The sign tells the direction: positive only when the symbol's heading lies to the right
        // of the observations' one.
        EXPECT_EQ(*apart > 0, qstrcmp(locale, "ar") == 0) << *apart;
        const testkit::PaintedPage page = testkit::paintedPage(&w);
        const QStringList misfits = testkit::misfitRuns(page);
        EXPECT_TRUE(misfits.isEmpty()) << misfits.join(QLatin1Char('\n')).toStdString();
        // No run's advance reaches into another's on its line, as the mirror scan reads a meeting.
        for (const testkit::PaintedRun& a : page.runs)
            for (const testkit::PaintedRun& b : page.runs) {
                // Skips a run against itself, blank runs, and the pair seen from its later member,
                // so a collision is not reported from both sides.
                if (&a == &b || a.text.trimmed().isEmpty() || b.text.trimmed().isEmpty() || a.order > b.order)
                    continue;
                // The intersection is empty for runs that do not touch. Overlaps of up to 2 px are
                // tolerated, and so are runs sharing at most half of the lower one's height: boxes
                // 12 and 16 px high must share more than 6 px to count as being on one line.
                const QRectF meet = a.box & b.box;
                EXPECT_FALSE(meet.width() > 2 && meet.height() > 0.5 * std::min(a.box.height(), b.box.height()))
                    << "\"" << a.text.toStdString() << "\" runs " << meet.width() << " px into \""
                    << b.text.toStdString() << "\"";
            }
    }
}
