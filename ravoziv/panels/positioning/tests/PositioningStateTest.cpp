// The state table of the filings tapes, the sheet and the positioning panels, each against its
// own status form on a real loopback service: a good document from the stand-in's generator is
// painted with LIVE; an empty object, and bodies that are not a JSON object, before any data;
// then a failure after data (a 404, and a 500 the fetcher retries first), which keeps the data
// under the panel's stale wording. The sheet also fails on a "rows" that is not a list. The
// put/call and short-interest panels ask only while shown, the others at construction and on
// their timer, shown or not.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <functional>
#include <memory>

#include "StandinDocuments.h"
#include "core/Theme.h"
#include "panels/filings/ActivistStakesWindow.h"
#include "panels/filings/AwardTapeWindow.h"
#include "panels/filings/EdgarSheetWindow.h"
#include "panels/filings/EdgarTapeWindow.h"
#include "panels/positioning/CotReportWindow.h"
#include "panels/positioning/FtdWindow.h"
#include "panels/positioning/PutCallRatioWindow.h"
#include "panels/positioning/RegShoWindow.h"
#include "panels/positioning/ShortInterestWindow.h"
#include "panels/positioning/ShortVolumeWindow.h"
#include "panels/research/tests/ResearchTestKit.h"
#include "selftest/FixedClock.h"

using namespace quorvane;
using namespace quorvane::researchtest;
using namespace quorvane::paneltest;

namespace {

struct StateRow {
    const char* key;
    std::function<QWidget*(const QString& path)> make;
    const char* path;
    standin::DocumentGenerator good;
    bool shownOnly;                 // asks only while shown
    QString dataText;               // painted only with data
    QString empty;                  // after "{}" with nothing held
    QString badJson;                // after a body that is not an object, nothing held
    QString stale;                  // after a failure while data shows
    QList<QByteArray> alsoBad = {}; // further bodies this panel refuses
};

const QString kEm = QStringLiteral(" \u2014 ");

const StateRow kRows[] = {
    {"buybackFilings",
     [](const QString& path) { return new EdgarTapeWindow(nullptr, path, QStringLiteral("BUYBACK TAPE")); },
     standin::kFilingTapePaths[6], &standin::filingTapeDocument<6>, false, QStringLiteral("RECENT FILINGS"),
     QStringLiteral("Couldn't reach the filings feed"), QStringLiteral("Couldn't reach the filings feed"),
     QStringLiteral("STALE")},
    {"federalContracts",
     [](const QString& path) { return new AwardTapeWindow(nullptr, path, QStringLiteral("FEDERAL CONTRACTS")); },
     standin::kAwardTapePaths[0], &standin::awardTapeDocument<0>, false, QStringLiteral("LARGEST AWARDS"),
     QStringLiteral("Couldn't reach the awards feed"), QStringLiteral("Couldn't reach the awards feed"),
     QStringLiteral("STALE")},
    {"activistStakes", [](const QString&) { return new ActivistStakesWindow(nullptr); }, ActivistStakesWindow::kPath,
     &standin::activistStakesJson, false, QStringLiteral("RECENT 13D FILINGS"),
     QStringLiteral("Couldn't reach the 13D-filings feed"), QStringLiteral("Couldn't reach the 13D-filings feed"),
     QStringLiteral("STALE")},
    {"filingsSheet",
     [](const QString& path) {
         return new EdgarSheetWindow(nullptr, QStringLiteral("FILINGS RADAR"), {{QStringLiteral("BUYBACKS"), path, 0}},
                                     {QStringLiteral("CATALYSTS"), QStringLiteral("DISTRESS")},
                                     QStringLiteral("legend"));
     },
     standin::kFilingTapePaths[6],
     &standin::filingTapeDocument<6>,
     false,
     QStringLiteral("TICKER"),
     QStringLiteral("Couldn't reach the filings feeds"),
     QStringLiteral("Couldn't reach the filings feeds"),
     QStringLiteral("0/1 FEEDS"),
     {R"({"rows":"none"})", R"({"rows":{"date":"2026-08-11"}})"}},
    {"regsho", [](const QString&) { return new RegShoWindow(nullptr); }, RegShoWindow::kPath, &standin::regShoJson,
     false, QStringLiteral("THRESHOLD"), QStringLiteral("No threshold / SSR names today"),
     QStringLiteral("OFFLINE") + kEm + QStringLiteral("bad json"), QStringLiteral("STALE") + kEm},
    {"put-call-ratio-panel", [](const QString&) { return new PutCallRatioWindow(nullptr); }, PutCallRatioWindow::kPath,
     &standin::putCallRatioJson, true, QStringLiteral("PCR Vol"),
     QStringLiteral("Awaiting put/call ratio data from options chains\u2026"),
     QStringLiteral("Put/call data unavailable: bad json"), QStringLiteral("STALE")},
    {"cotReport", [](const QString&) { return new CotReportWindow(nullptr); }, CotReportWindow::kPath,
     &standin::cotReportJson, false, QStringLiteral("MM Net"),
     QStringLiteral("Awaiting Commitments of Traders weekly report\u2026"),
     QStringLiteral("COT data unavailable: bad json"), QStringLiteral("STALE")},
    {"shortVolume", [](const QString&) { return new ShortVolumeWindow(nullptr); }, ShortVolumeWindow::kPath,
     &standin::shortVolumeJson, false, QStringLiteral("SHORT % OF CONSOLIDATED VOLUME"),
     QStringLiteral("Awaiting daily short-volume file..."),
     QStringLiteral("OFFLINE") + kEm + QStringLiteral("bad json"), QStringLiteral("STALE") + kEm},
    {"ftd", [](const QString&) { return new FtdWindow(nullptr); }, FtdWindow::kPath, &standin::ftdJson, false,
     QStringLiteral("TOP SETTLEMENT FAILS"), QStringLiteral("Awaiting fails-to-deliver data..."),
     QStringLiteral("OFFLINE") + kEm + QStringLiteral("bad json"), QStringLiteral("STALE") + kEm},
    {"shortInterest", [](const QString&) { return new ShortInterestWindow(nullptr); }, ShortInterestWindow::kPath,
     &standin::shortInterestJson, true, QStringLiteral("Days-to-Cover"),
     QStringLiteral("Awaiting short-interest data\u2026"), QStringLiteral("OFFLINE") + kEm + QStringLiteral("bad json"),
     QStringLiteral("STALE") + kEm},
};

class PositioningState : public ::testing::Test {
protected:
    void SetUp() override { fixedNowMsRef() = kNowMs; }
    void TearDown() override { fixedNowMsRef() = 0; }
};

// One case per panel, so each stays short and they run side by side.
class PositioningStateRow : public ::testing::TestWithParam<StateRow> {
protected:
    void SetUp() override { fixedNowMsRef() = kNowMs; }
    void TearDown() override { fixedNowMsRef() = 0; }
};

// A panel of the row that has asked once and been answered.
std::unique_ptr<QWidget> asked(const StateRow& row) {
    std::unique_ptr<QWidget> panel(row.make(QString::fromLatin1(row.path)));
    shortRetries(panel.get());
    panel->resize(900, 560);
    if (row.shownOnly)
        panel->show();
    return panel;
}

TEST_P(PositioningStateRow, AgainstItsStatusForm) {
    const StateRow& row = GetParam();
    const QString path = QString::fromLatin1(row.path);
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    const auto before = [&](const QByteArray& body, const QString& expected) {
        SCOPED_TRACE(body.left(40).toStdString());
        backend.service.setReply(path, testkit::HttpReply::json(body));
        std::unique_ptr<QWidget> panel = asked(row);
        EXPECT_TRUE(paintsSoon(panel.get(), expected)) << painted(panel.get()).toStdString();
        EXPECT_TRUE(answered(panel.get()));
        EXPECT_FALSE(paints(panel.get(), row.dataText));
        EXPECT_FALSE(picture(panel.get()).isNull());
    };
    before("{}", row.empty);
    for (const QByteArray& body : {QByteArray("not json"), QByteArray("[1,2]"), QByteArray("42")})
        before(body, row.badJson);
    for (const QByteArray& body : row.alsoBad)
        before(body, row.badJson);

    serve(backend.service, path, row.good);
    std::unique_ptr<QWidget> panel = asked(row);
    ASSERT_TRUE(paintsSoon(panel.get(), row.dataText)) << painted(panel.get()).toStdString();
    EXPECT_TRUE(paints(panel.get(), QStringLiteral("LIVE"))) << painted(panel.get()).toStdString();
    // A 404 fails at once and a 500 after its retries; a good reply in between is live again.
    for (const int status : {404, 500}) {
        SCOPED_TRACE(status);
        backend.service.setReply(path, testkit::HttpReply::json(R"({"error":"down"})", status));
        ASSERT_TRUE(answerAfter(panel.get(), [&] { askAgain(panel.get()); }));
        EXPECT_TRUE(paintsSoon(panel.get(), row.stale)) << painted(panel.get()).toStdString();
        EXPECT_TRUE(paints(panel.get(), row.dataText)) << "the data stays on screen";
        if (status == 404) {
            serve(backend.service, path, row.good);
            ASSERT_TRUE(answerAfter(panel.get(), [&] { askAgain(panel.get()); }));
            EXPECT_TRUE(paintsSoon(panel.get(), QStringLiteral("LIVE"))) << "a good reply is live again";
        }
    }
    // Bodies that are not an object keep the data too.
    for (const QByteArray& body : QList<QByteArray>{"not json", "[]"} + row.alsoBad) {
        backend.service.setReply(path, testkit::HttpReply::json(body));
        ASSERT_TRUE(answerAfter(panel.get(), [&] { askAgain(panel.get()); }));
        EXPECT_TRUE(paintsSoon(panel.get(), row.stale)) << painted(panel.get()).toStdString();
        EXPECT_TRUE(paints(panel.get(), row.dataText));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPanel, PositioningStateRow, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<StateRow>& info) {
                             std::string name(info.param.key);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST_F(PositioningState, OnlyThePutCallAndShortInterestPanelsWaitToBeShown) {
    for (const StateRow& row : kRows) {
        SCOPED_TRACE(row.key);
        const QString path = QString::fromLatin1(row.path);
        BackendOnLoopback backend;
        ASSERT_TRUE(backend.started);
        serve(backend.service, path, row.good);
        std::unique_ptr<QWidget> panel(row.make(path));
        if (!row.shownOnly) {
            EXPECT_TRUE(requestOnTheWire(panel.get())) << "asked at construction, hidden";
            ASSERT_TRUE(backend.service.waitForRequests(1));
            ASSERT_TRUE(answerAfter(panel.get(), [&] { askAgain(panel.get()); }));
            EXPECT_EQ(backend.service.requestsFor(path).size(), 2) << "and again when its timer asks";
            continue;
        }
        EXPECT_FALSE(requestOnTheWire(panel.get())) << "nothing asked at construction while hidden";
        askAgain(panel.get());
        EXPECT_FALSE(requestOnTheWire(panel.get())) << "nothing asked by the timer while hidden";
        ASSERT_TRUE(answerAfter(panel.get(), [&] { panel->show(); }));
        EXPECT_EQ(backend.service.requestsFor(path).size(), 1) << "a show asks at once";
        panel->hide();
        ASSERT_TRUE(answerAfter(panel.get(), [&] { panel->show(); }));
        EXPECT_EQ(backend.service.requestsFor(path).size(), 2) << "and every show again";
    }
}

// The symbols of a ranked table, in the order it holds them.
template <typename Panel>
QStringList rowOrder(const Panel& panel) {
    QStringList order;
    for (const auto& r : panel.rows())
        order << r.symbol;
    return order;
}

// The missing marks painted, each checked muted and in the table's plain weight.
int mutedDashes(const testing_support::RecordedTexts& texts) {
    int dashes = 0;
    for (const auto& t : texts.texts())
        if (t.text == QStringLiteral("\u2014")) {
            ++dashes;
            EXPECT_EQ(t.colour, kTextMuted);
            EXPECT_EQ(t.font.weight(), QFont::Normal);
        }
    return dashes;
}

// A short-interest figure the reply sends as null or as text is a muted dash, never a zero: a
// stock without a float figure read "0.0%" sold short (no squeeze risk at all) and "0.0" days to
// cover, a missing quote "0.00" and a flat "+0.00%", and the footer's leader "0.0%". The known
// row's ratios are worked by hand: 2 500 000 short of a 12 500 000 float is 20.0 %, over an
// average day of 500 000 shares 5.0 days.
TEST_F(PositioningState, AShortInterestFigureTheReplyLacksIsADashNotZero) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    const QString path = QString::fromLatin1(ShortInterestWindow::kPath);
    const QJsonValue null(QJsonValue::Null);
    const QJsonArray rows{
        QJsonObject{{"symbol", "NOFLOAT"}, {"shares_short", 1e6}, {"float_shares", null},
                    {"avg_daily_volume", "n/a"}, {"last_price", null}, {"change_pct", "x"}},
        QJsonObject{{"symbol", "KNOWN"}, {"shares_short", 2.5e6}, {"float_shares", 1.25e7},
                    {"avg_daily_volume", 5e5}, {"last_price", 12.5}, {"change_pct", 0.0125}},
        QJsonObject{{"symbol", "NOSHORTS"}, {"shares_short", null}, {"float_shares", 1e7},
                    {"avg_daily_volume", 1e5}, {"last_price", 8}, {"change_pct", -0.01}},
    };
    const QJsonObject summary{{"top_float_short_symbol", "KNOWN"}, {"top_float_short_pct", null},
                              {"top_dtc_symbol", "KNOWN"}, {"top_dtc_days", 5}};
    backend.service.setReply(path, testkit::HttpReply::json(bytes({{"rows", rows}, {"summary", summary}})));
    ShortInterestWindow panel(nullptr);
    panel.resize(700, 420);
    ASSERT_TRUE(answerAfter(&panel, [&] { panel.show(); }));
    EXPECT_EQ(rowOrder(panel), (QStringList{"KNOWN", "NOFLOAT", "NOSHORTS"}))
        << "shares not known last, in the reply's order";
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    for (const char* known : {"20.0%", "5.0", "2.5M", "12.50", "+1.25%", "1.0M", "8.00", "-1.00%"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(known))) << known << ": " << texts.all().join('|').toStdString();
    for (const char* zero : {"0.0%", "0.0", "0.00", "+0.00%", "0.0M"})
        EXPECT_FALSE(texts.contains(QString::fromLatin1(zero))) << zero << ": " << texts.all().join('|').toStdString();
    EXPECT_EQ(mutedDashes(texts), 4 + 3) << "NOFLOAT's share, days, last and change; NOSHORTS' share, days and shorts";
    EXPECT_TRUE(texts.says(QStringLiteral("Top float-short: \u2014  \u00b7  Top days-to-cover: KNOWN 5.0d")))
        << texts.all().join('|').toStdString();
}

// A put/call figure the reply sends as null or as text is a muted dash with no bar: read as 0 a
// symbol without a ratio painted "0.00" in bold green, the most complacent name of the table,
// and ranked it among them. It now ranks last; the known rows keep their bands.
TEST_F(PositioningState, APutCallFigureTheReplyLacksIsADashNotComplacency) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    const QString path = QString::fromLatin1(PutCallRatioWindow::kPath);
    const QJsonValue null(QJsonValue::Null);
    const QJsonArray rows{
        QJsonObject{{"symbol", "NORATIO"}, {"pcr_volume", null}, {"pcr_oi", "x"}, {"put_volume", null},
                    {"call_volume", "n/a"}},
        QJsonObject{{"symbol", "SPY"}, {"pcr_volume", 1.3}, {"pcr_oi", 1.21}, {"put_volume", 2500000},
                    {"call_volume", 1923077}},
        QJsonObject{{"symbol", "NVDA"}, {"pcr_volume", 0.5}, {"pcr_oi", 0.62}, {"put_volume", 400000},
                    {"call_volume", 800000}},
    };
    const QJsonObject summary{{"spx_pcr_volume", null}, {"most_put_heavy", "SPY"}, {"most_put_heavy_ratio", 1.3},
                              {"most_call_heavy", "NVDA"}, {"most_call_heavy_ratio", 0.5}};
    backend.service.setReply(path, testkit::HttpReply::json(bytes({{"rows", rows}, {"summary", summary}})));
    PutCallRatioWindow panel(nullptr);
    panel.resize(560, 280);
    ASSERT_TRUE(answerAfter(&panel, [&] { panel.show(); }));
    EXPECT_EQ(rowOrder(panel), (QStringList{"SPY", "NVDA", "NORATIO"}));
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    EXPECT_FALSE(texts.contains(QStringLiteral("0.00"))) << texts.all().join('|').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("0"))) << texts.all().join('|').toStdString();
    const auto* calm = texts.find(QStringLiteral("0.50"));
    ASSERT_NE(calm, nullptr);
    EXPECT_EQ(calm->colour, kLong) << "the known complacent row keeps its band";
    EXPECT_EQ(mutedDashes(texts), 4) << "NORATIO's two ratios and two volumes";
    EXPECT_TRUE(texts.says(QStringLiteral("SPX PCR \u2014  \u00b7  Most put-heavy: SPY (1.30)")))
        << texts.all().join('|').toStdString();
}

// A COT figure the report sends as null or as text is a muted dash with no bar or heat: read as 0
// a contract without its rank showed "0" in bold, a five-year extreme of crowding, and its nets
// "+0K" in green. It ranks last; the known contracts keep their figures.
TEST_F(PositioningState, ACotFigureTheReportLacksIsADashNotAnExtreme) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    const QString path = QString::fromLatin1(CotReportWindow::kPath);
    const QJsonValue null(QJsonValue::Null);
    const QJsonArray entries{
        QJsonObject{{"symbol", "ZC"}, {"managed_money_net", null}, {"managed_money_net_change_wow", "n/a"},
                    {"managed_money_net_pct_rank", null}, {"open_interest", "x"}, {"producer_net", null},
                    {"report_date", "2026-12-29"}},
        QJsonObject{{"symbol", "GC"}, {"managed_money_net", 152000}, {"managed_money_net_change_wow", -8000},
                    {"managed_money_net_pct_rank", 88}, {"open_interest", 510000}, {"producer_net", -171000}},
    };
    backend.service.setReply(path, testkit::HttpReply::json(bytes({{"entries", entries}})));
    CotReportWindow panel(nullptr);
    panel.resize(640, 240);
    ASSERT_TRUE(answered(&panel));
    EXPECT_EQ(rowOrder(panel), (QStringList{"GC", "ZC"}));
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    for (const char* known : {"+152K", "-8K", "88", "-171K"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(known))) << known << ": " << texts.all().join('|').toStdString();
    for (const char* zero : {"0", "+0K", "-0K"})
        EXPECT_FALSE(texts.contains(QString::fromLatin1(zero))) << zero << ": " << texts.all().join('|').toStdString();
    EXPECT_EQ(mutedDashes(texts), 5) << "ZC's net, change, rank, open interest and producer net";
}

} // namespace
