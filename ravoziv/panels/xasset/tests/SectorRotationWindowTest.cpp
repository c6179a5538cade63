// The sector rotation table: rows sorted by strength and split into cyclicals and defensives,
// the reveal on first load (its length, staggered rows, blank slots before a row begins), the
// slide on a new order, nothing on an identical reply, and pictures at pinned phases.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "LocaleScope.h"
#include "StandinDocuments.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "panels/tests/DataPanelTestKit.h"
#include "panels/xasset/SectorRotationWindow.h"
#include "render/trace.h"
#include "selftest/FixedClock.h"

using namespace quorvane;
using namespace quorvane::paneltest;

namespace {

constexpr int64_t kSectorNowMs = 1786492800000;

struct Sector {
    const char* ticker;
    bool cyclical;
    double rs;
};

QByteArray sectorDocument(const QList<Sector>& sectors, const char* dataState = "live", const char* regime = "RISK-ON") {
    QJsonArray array;
    for (const Sector& s : sectors)
        array.append(QJsonObject{{"ticker", s.ticker},
                                 {"name", QStringLiteral("%1 sector").arg(s.ticker)},
                                 {"cyclical", s.cyclical},
                                 {"change_1d_pct", s.rs / 4},
                                 {"change_1mo_pct", s.rs + 1},
                                 {"rs_1mo_vs_spy", s.rs}});
    return QJsonDocument(
               QJsonObject{
                   {"sectors", array}, {"regime", regime}, {"spy_change_1mo_pct", 1.04}, {"data_state", dataState}})
        .toJson(QJsonDocument::Compact);
}

class SectorRotation : public ::testing::Test {
protected:
    void SetUp() override {
        applyTheme(Theme::Dark);
        fixedNowMsRef() = kSectorNowMs;
    }
    void TearDown() override { fixedNowMsRef() = 0; }
    // Panels that are shown ask the service: a loopback one, never an outside host.
    BackendOnLoopback backend;
};

TEST_F(SectorRotation, RowsByStrengthCyclicalsFirstAndTiesInReplyOrder) {
    SectorRotationWindow panel(nullptr);
    panel.onFetched(sectorDocument(
        {{"XLU", false, 0.5}, {"XLK", true, 2.0}, {"XLP", false, 0.5}, {"XLE", true, -1.0}, {"", true, 9.0}}));
    ASSERT_EQ(panel.rows().size(), 4) << "a sector without a ticker is dropped";
    EXPECT_EQ(panel.displayOrder(), QStringList({"XLK", "XLE", "XLU", "XLP"}));
    EXPECT_EQ(panel.statusText(), QStringLiteral("LIVE"));
    EXPECT_EQ(panel.regime(), QStringLiteral("RISK-ON"));
    // "no_data" with rows: painted, but not live.
    panel.onFetched(sectorDocument({{"XLK", true, 2.0}}, "no_data"));
    EXPECT_EQ(panel.statusText(), QStringLiteral("NO DATA"));
    panel.pinTraceForTest(1.0);
    EXPECT_TRUE(paints(&panel, QStringLiteral("XLK  XLK sector")));
}

// A sector whose figures the service left out (null, "n/a", or not sent): each missing change
// reads "—", never "+0.0%" in the neutral heat, and a sector without its strength goes to the
// end of its block rather than sorting as flat between the strong and the weak.
TEST_F(SectorRotation, AFigureTheServiceLeftOutReadsAsADashAndSortsLast) {
    const QJsonObject full{{"ticker", "XLK"},          {"name", "Technology"},  {"cyclical", true},
                           {"change_1d_pct", 1.25},    {"change_5d_pct", 2.5},  {"change_1mo_pct", 3.75},
                           {"change_3mo_pct", 5.5},    {"change_6mo_pct", 8.25}, {"rs_1mo_vs_spy", 2.25}};
    QJsonObject gaps = full;
    gaps["ticker"] = "XLE";
    gaps["name"] = "Energy";
    gaps["change_1d_pct"] = QJsonValue::Null;
    gaps["change_3mo_pct"] = "n/a";
    gaps.remove("change_6mo_pct");
    gaps["rs_1mo_vs_spy"] = QJsonValue::Null;
    QJsonObject weak = full;
    weak["ticker"] = "XLB";
    weak["name"] = "Materials";
    weak["rs_1mo_vs_spy"] = -3.5;
    const QJsonObject document{{"sectors", QJsonArray{gaps, full, weak}},
                               {"regime", "RISK-ON"},
                               {"spy_change_1mo_pct", QJsonValue::Null},
                               {"data_state", "live"}};
    SectorRotationWindow panel(nullptr);
    panel.resize(760, 420);
    panel.onFetched(QJsonDocument(document).toJson(QJsonDocument::Compact));
    panel.pinTraceForTest(1.0);
    EXPECT_EQ(panel.displayOrder(), QStringList({"XLK", "XLB", "XLE"}));
    const QStringList texts = paintedTexts(&panel);
    EXPECT_FALSE(texts.contains(QStringLiteral("+0.0%"))) << texts.join(QLatin1Char('|')).toStdString();
    // XLE's 1D, 3M, 6M and strength, and the footer's SPY figure.
    EXPECT_EQ(texts.count(numtext::missing()), 4) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(std::any_of(texts.cbegin(), texts.cend(),
                            [](const QString& t) { return t.startsWith(QStringLiteral("SPY 1M \u2014")); }))
        << texts.join(QLatin1Char('|')).toStdString();
}

// The change heads read as the trader's desk writes them: the one-day change is a day in
// Japanese as the five-day one is, not the chart's "1D" timeframe, and the relative strength
// head has its row.
TEST_F(SectorRotation, TheChangeHeadsReadInTheTradersLanguage) {
    setCurrentLocale(QStringLiteral("ja"));
    {
        SectorRotationWindow panel(nullptr);
        panel.resize(900, 500);
        panel.onFetched(sectorDocument({{"XLK", true, 2.0}, {"XLU", false, 0.5}}));
        panel.pinTraceForTest(1.0);
        const QStringList texts = paintedTexts(&panel);
        EXPECT_TRUE(paints(&panel, QStringLiteral("\u30bb\u30af\u30bf\u30fc1\u65e55\u65e5")))
            << texts.join('|').toStdString();
        EXPECT_TRUE(paints(&panel, QStringLiteral("RS 1\u30f6\u6708"))) << texts.join('|').toStdString();
        EXPECT_FALSE(paints(&panel, QStringLiteral("1D"))) << texts.join('|').toStdString();
        EXPECT_FALSE(paints(&panel, QStringLiteral("RS 1M"))) << texts.join('|').toStdString();
    }
    setCurrentLocale(QStringLiteral("en"));
}

// The service names the regime by one of three words; each reads in the trader's language,
// the one between the two risk words too, and none is a miss of the lookup.
TEST_F(SectorRotation, EveryRegimeWordReadsInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* code;
        const char* regime;
        const char* shown;
    } cases[] = {
        {"ja", "ROTATION", "ローテーション"}, {"ja", "RISK-ON", "リスクオン"}, {"ja", "RISK-OFF", "リスクオフ"},
        {"ar", "ROTATION", "تناوب القطاعات"}, {"de", "ROTATION", "ROTATION"}, {"ko", "ROTATION", "순환매"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.code << " " << c.regime);
        setCurrentLocale(QString::fromLatin1(c.code));
        SectorRotationWindow panel(nullptr);
        panel.resize(900, 500);
        panel.onFetched(sectorDocument({{"XLK", true, 2.0}, {"XLU", false, 0.5}}, "live", c.regime));
        panel.pinTraceForTest(1.0);
        const testing_support::RecordedTexts texts = recordedTexts(&panel);
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.shown))) << texts.all().join('|').toStdString();
        EXPECT_TRUE(hasTranslationRow(QString::fromLatin1(c.regime)));
    }
}

TEST_F(SectorRotation, RevealOnFirstLoadSlideOnANewOrderNothingOnTheSame) {
    SectorRotationWindow panel(nullptr);
    const QList<Sector> five = {
        {"XLK", true, 3}, {"XLF", true, 2}, {"XLE", true, 1}, {"XLU", false, 0}, {"XLP", false, -1}};
    panel.onFetched(sectorDocument(five));
    EXPECT_EQ(panel.traceKind(), SectorRotationWindow::Trace::Reveal);
    EXPECT_DOUBLE_EQ(panel.traceDurationMs(), 780.0) << "420 + 60 × (5 + 1)";
    EXPECT_DOUBLE_EQ(panel.tracePhase(), 0.0);
    EXPECT_TRUE(panel.traceTimerActive());
    panel.pinTraceForTest(1.0);
    EXPECT_FALSE(panel.traceTimerActive());

    panel.onFetched(sectorDocument(five));
    EXPECT_EQ(panel.traceKind(), SectorRotationWindow::Trace::Reveal) << "an identical reply starts nothing";
    EXPECT_DOUBLE_EQ(panel.tracePhase(), 1.0);

    const QList<Sector> swapped = {
        {"XLK", true, 1}, {"XLF", true, 2}, {"XLE", true, 3}, {"XLU", false, 0}, {"XLP", false, -1}};
    panel.onFetched(sectorDocument(swapped));
    EXPECT_EQ(panel.traceKind(), SectorRotationWindow::Trace::Reorder);
    EXPECT_DOUBLE_EQ(panel.traceDurationMs(), 620.0);
    EXPECT_DOUBLE_EQ(panel.tracePhase(), 0.0);

    // A failure keeps the order and the trace.
    panel.onFetchFailed(QStringLiteral("HTTP 503"));
    EXPECT_EQ(panel.statusText(), QStringLiteral("STALE \u2014 HTTP 503"));
    EXPECT_EQ(panel.displayOrder(), QStringList({"XLE", "XLF", "XLK", "XLU", "XLP"}));
}

// The sectors the service names read in the trader's language beside their tickers.
TEST_F(SectorRotation, TheSectorsReadInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* locale;
        const char* shown;
    } cases[] = {{"ja", "XLK  テクノロジー"}, {"de", "XLK  Technologie"}, {"ko", "XLK  기술"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        setCurrentLocale(QString::fromLatin1(c.locale));
        SectorRotationWindow panel(nullptr);
        panel.resize(960, 480);
        panel.onFetched(standin::sectorRotationJson({3, kSectorNowMs}));
        panel.pinTraceForTest(1.0);
        EXPECT_TRUE(paints(&panel, QString::fromUtf8(c.shown))) << paintedTexts(&panel).join('|').toStdString();
        EXPECT_FALSE(paints(&panel, QStringLiteral("XLK  Technology")));
    }
}

TEST_F(SectorRotation, PinnedPhasesGiveThreePictures) {
    if (trace::captureMode())
        GTEST_SKIP() << "a capture run paints the finished table at every phase";
    SectorRotationWindow panel(nullptr);
    panel.resize(960, 480);
    panel.onFetched(standin::sectorRotationJson({3, kSectorNowMs}));
    ASSERT_EQ(panel.rows().size(), 11);
    EXPECT_DOUBLE_EQ(panel.traceDurationMs(), 1140.0);
    QList<QImage> pictures;
    for (const double phase : {0.2, 0.5, 1.0}) {
        panel.pinTraceForTest(phase);
        pictures.append(picture(&panel));
        pictures.last().save(shotPath(QStringLiteral("sector_rotation_t%1.png").arg(phase)));
    }
    EXPECT_NE(pictures.at(0), pictures.at(1));
    EXPECT_NE(pictures.at(1), pictures.at(2));
    EXPECT_NE(pictures.at(0), pictures.at(2));

    // At 0.5 (570 ms of 1140) rows 9 and 10 have not begun: blank slots; row 8 is being swept.
    const QStringList order = panel.displayOrder();
    panel.pinTraceForTest(0.5);
    const QStringList half = paintedTexts(&panel);
    const auto named = [](const QStringList& texts, const QString& ticker) {
        for (const QString& t : texts)
            if (t.startsWith(ticker + QStringLiteral("  ")))
                return true;
        return false;
    };
    EXPECT_TRUE(named(half, order.at(8)));
    EXPECT_FALSE(named(half, order.at(9)));
    EXPECT_FALSE(named(half, order.at(10)));
    panel.pinTraceForTest(1.0);
    EXPECT_TRUE(named(paintedTexts(&panel), order.at(10)));
}

// Run with QUORVANE_CAPTURE set (its own CTest case): the finished table at every phase.
TEST_F(SectorRotation, CaptureModePaintsTheSettledTable) {
    if (!trace::captureMode())
        GTEST_SKIP() << "only with QUORVANE_CAPTURE";
    SectorRotationWindow panel(nullptr);
    panel.resize(960, 480);
    panel.onFetched(standin::sectorRotationJson({3, kSectorNowMs}));
    panel.pinTraceForTest(0.2);
    const QImage early = picture(&panel);
    panel.pinTraceForTest(1.0);
    EXPECT_EQ(early, picture(&panel));
    EXPECT_TRUE(paints(&panel, QStringLiteral("LIVE"))) << "no age in a capture";
    EXPECT_FALSE(paints(&panel, QStringLiteral("LIVE \u00b7")));
}

TEST_F(SectorRotation, EmptyAndFailedStates) {
    SectorRotationWindow panel(nullptr);
    panel.resize(900, 420);
    panel.onFetchFailed(QStringLiteral("connection refused"));
    EXPECT_TRUE(paints(&panel, QStringLiteral("OFFLINE \u2014 connection refused")));
    panel.onFetched(sectorDocument({}));
    EXPECT_EQ(panel.statusText(), QStringLiteral("NO DATA"));
    const testing_support::RecordedText* header = recordedTexts(&panel).find(QStringLiteral("NO DATA"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->colour, kTextMuted);
    EXPECT_TRUE(paints(&panel, QStringLiteral("Awaiting sector rotation data\u2026")));
    panel.onFetched("[]");
    EXPECT_EQ(panel.statusText(), QStringLiteral("OFFLINE \u2014 bad json"));
}

} // namespace
