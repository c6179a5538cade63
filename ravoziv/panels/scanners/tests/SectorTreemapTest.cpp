// The sector rotation table: replies into rows, the order by one-day move then weight, flashes,
// the intro and reorder traces, "as_of_ms" range-checked, statuses, the painted rows by pixels,
// clicks on the rows' final places, and the table against the stand-in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

#include "HttpService.h"
#include "Sandbox.h"
#include "ScannerTestKit.h"
#include "StandinServer.h"
#include "StandinService.h"
#include "core/Theme.h"
#include "panels/scanners/SectorTreemapWindow.h"
#include "panels/tests/DataPanelTestKit.h"
#include "selftest/FixedClock.h"
#include "services/AuthToken.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using namespace quorvane::scannertest;
using testkit::HttpReply;
using testkit::HttpService;

namespace {

QJsonObject sector(const char* ticker, QJsonValue change1d) {
    return {{"ticker", ticker}, {"price", 100.5},          {"change_1d_pct", change1d}, {"change_5d_pct", 1.5},
            {"change_1mo_pct", -2.0}, {"change_3mo_pct", 4.0}, {"change_6mo_pct", 8.0}, {"rs_1mo_vs_spy", 0.5},
            {"rs_3mo_vs_spy", -0.5}, {"cyclical", true}};
}

QByteArray reply(const QJsonArray& sectors, const char* state = "live", QJsonValue asOf = 1797000000000.0) {
    return json(QJsonObject{{"data_state", state},
                            {"regime", "RISK-ON"},
                            {"spy_change_1mo_pct", 2.1},
                            {"spy_change_3mo_pct", 5.2},
                            {"as_of_ms", asOf},
                            {"sectors", sectors}});
}

QStringList orderOf(const SectorTreemapWindow& w) {
    QStringList out;
    for (int i : w.sortedOrder())
        out << w.sectors()[std::size_t(i)].etf;
    return out;
}

class SectorTreemapTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        service.setDefaultReply(HttpReply::withStatus(404));
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        for (const char* name : {"QUORVANE_PANEL_FIXTURES", "QUORVANE_PANEL_FIXTURES_RECORD", "QUORVANE_SHOT_NO_NET",
                                 "QUORVANE_SECTORSHOT", "QUORVANE_PANELSHOT", "QUORVANE_CAPTURE"})
            sandbox.setEnv(name, {});
        setCurrentAuthToken({});
        fixedNowMsRef() = 1797000000000;
    }
    void TearDown() override { fixedNowMsRef() = 0; }
    testkit::Sandbox sandbox;
    HttpService service;
};

} // namespace

TEST_F(SectorTreemapTest, OrderFlashesAndTraces) {
    SectorTreemapWindow w(nullptr);
    EXPECT_EQ(w.status(), "Loading...");
    w.onFetched(reply({sector("XLE", 1.0), sector("XLK", 0.5), sector("XLU", QJsonValue()), sector("XLF", 0.5)}));
    EXPECT_EQ(w.status(), "LIVE");
    EXPECT_EQ(w.asOfMs(), 1797000000000);
    EXPECT_EQ(w.regime(), "RISK-ON");
    // Valid first by change, equal changes by weight; invalid (null change, no data) by weight.
    EXPECT_EQ(orderOf(w).mid(0, 5), (QStringList{"XLE", "XLK", "XLF", "XLV", "XLY"}));
    EXPECT_EQ(orderOf(w).indexOf("XLU"), 9) << "a null change sorts among the invalid rows by weight";
    EXPECT_EQ(w.traceKind(), SectorTreemapWindow::Trace::Intro);
    EXPECT_DOUBLE_EQ(w.traceDurationMs(), 55.0 * 11 + 460);
    EXPECT_EQ(w.flashUntil("XLE"), 0) << "the first value never flashes";

    w.pinTraceForTest(1.7);
    EXPECT_EQ(w.tracePhase(), 1.0);
    w.pinTraceForTest(-0.2);
    EXPECT_EQ(w.tracePhase(), 0.0);
    w.pinTraceForTest(1);

    // Same order, a tiny move: no trace, no flash.
    w.onFetched(reply({sector("XLE", 1.0 + 1e-11), sector("XLK", 0.5), sector("XLF", 0.5)}));
    EXPECT_EQ(w.tracePhase(), 1.0);
    EXPECT_EQ(w.flashUntil("XLE"), 0);
    // XLK rises past XLE: a reorder with the old ranks, and XLK flashes up.
    w.onFetched(reply({sector("XLE", 1.0), sector("XLK", 1.2), sector("XLF", 0.5)}));
    EXPECT_EQ(w.traceKind(), SectorTreemapWindow::Trace::Reorder);
    EXPECT_DOUBLE_EQ(w.traceDurationMs(), 620);
    EXPECT_EQ(w.previousRank("XLE"), 0);
    EXPECT_EQ(w.previousRank("XLK"), 1);
    EXPECT_EQ(w.flashUntil("XLK"), fixedOrWallNowMs() + 120);
    EXPECT_EQ(w.flashDir("XLK"), 1);
    EXPECT_TRUE(w.flashTimer()->isActive());
    w.pinTraceForTest(1);

    // A reply with none of the funds: no data anywhere, the order and trace kept; numbers kept.
    w.onFetched(reply({sector("SPY", 3.0)}, "LIVE"));
    EXPECT_EQ(w.status(), "NO DATA") << "\"LIVE\" in capitals is not live";
    for (const auto& s : w.sectors())
        EXPECT_FALSE(s.hasData);
    EXPECT_DOUBLE_EQ(w.sectors()[0].change1d, 1.2) << "XLK keeps its numbers";
    EXPECT_EQ(w.traceKind(), SectorTreemapWindow::Trace::Reorder);
    w.onFetchFailed("timeout");
    EXPECT_EQ(w.status(), "OFFLINE - timeout");
}

TEST_F(SectorTreemapTest, AsOfTimeIsRangeCheckedBeforeItBecomesAnInteger) {
    SectorTreemapWindow w(nullptr);
    const std::pair<QJsonValue, int64_t> cases[] = {
        {1797000000000.5, 1797000000000}, {1e19, 0}, {-9.3e18, 0}, {QJsonValue("123"), 0}, {QJsonValue(), 0},
    };
    for (const auto& [value, expected] : cases) {
        w.onFetched(reply({sector("XLK", 0.5)}, "live", value));
        EXPECT_EQ(w.asOfMs(), expected);
    }
    w.onFetched("[]");
    EXPECT_EQ(w.status(), "STALE - bad json");
}

// Only XLK (0.3) at +1.00 % and XLE (0.04) at -2.00 %: the index move is +0.22 %; the rows are
// painted in order, a click selects a row's fund, and a short panel's hidden rows take no click.
// The index's move is the weighted day of the sectors that sent one; when none did (left out,
// null, a text) it is unknown and reads the missing mark, never "INDEX +0.00%".
TEST_F(SectorTreemapTest, AnIndexWithNoSectorsDayReadsMissing) {
    for (const QJsonValue& gap : {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null),
                                  QJsonValue(QStringLiteral("n/a"))}) {
        SectorTreemapWindow w(nullptr);
        w.resize(640, 300);
        QJsonObject xlk = sector("XLK", gap), xle = sector("XLE", gap);
        if (gap.isUndefined()) {
            xlk.remove("change_1d_pct");
            xle.remove("change_1d_pct");
        }
        w.onFetched(reply({xlk, xle}));
        w.pinTraceForTest(1);
        EXPECT_TRUE(std::isnan(w.indexMove()));
        const QStringList texts = paneltest::paintedTexts(&w);
        EXPECT_TRUE(texts.contains(QStringLiteral("INDEX \u2014"))) << texts.join('|').toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("INDEX +0.00%")));
    }
}

TEST_F(SectorTreemapTest, ThePaintedTableAndItsClicks) {
    SymbolBus bus;
    SectorTreemapWindow w(&bus);
    w.resize(720, 420);
    w.show();
    QImage empty = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(pixelsOf(empty, QRect(0, 22, w.width(), w.height() - 22), kTextMuted, 40), 20) << "awaiting note";
    w.onFetched(reply({sector("XLK", 1.0), sector("XLE", -2.0)}));
    w.pinTraceForTest(1);
    EXPECT_NEAR(w.indexMove(), 0.22, 1e-12);
    const QImage picture = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const QByteArray out = qgetenv("QUORVANE_ROTATION_PNG"); !out.isEmpty())
        picture.save(QString::fromLocal8Bit(out));
    EXPECT_GT(pixelsOf(picture, QRect(w.width() / 2, 26, w.width() / 2 - 8, 15), kLong, 40), 5)
        << "the index figure in the long colour";
    // XLK first (58..74), XLE second; the 1D bar of XLE leans short.
    const int W = std::max(w.width(), 602);
    EXPECT_GT(pixelsOf(picture, QRect(W - 368, 58 + 17 + 2, 56, 12), kShort, 60), 5);
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(30, 58 + 8));
    EXPECT_EQ(bus.symbol(), "XLK");
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(30, 58 + 17 + 8));
    EXPECT_EQ(bus.symbol(), "XLE");
    QTest::mouseClick(&w, Qt::RightButton, {}, QPoint(30, 58 + 8));
    EXPECT_EQ(bus.symbol(), "XLE");

    w.setMinimumSize(0, 0); // a dock squeezed below the panel's own minimum
    w.resize(720, 150);
    w.grab();
    int hidden = 0;
    for (const auto& s : w.sectors())
        hidden += s.hitRect.isEmpty() ? 1 : 0;
    EXPECT_GT(hidden, 0) << "rows below the footer take no click";
}

TEST_F(SectorTreemapTest, ComesUpLiveAgainstTheStandin) {
    const auto server = standin::startStandinService(sandbox);
    ASSERT_NE(server, nullptr);
    fixedNowMsRef() = 0;
    SymbolBus bus;
    SectorTreemapWindow w(&bus);
    w.resize(760, 300);
    w.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.status() != "Loading..."; }, 60000));
    EXPECT_EQ(w.status(), "LIVE");
    int withData = 0;
    for (const auto& s : w.sectors())
        withData += s.hasData ? 1 : 0;
    EXPECT_EQ(withData, 11);
    w.pinTraceForTest(1);
    const QImage picture = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const QByteArray out = qgetenv("QUORVANE_ROTATION_PNG"); !out.isEmpty())
        picture.save(QString::fromLocal8Bit(out) + "-standin.png");
    EXPECT_GT(pixelsOf(picture, QRect(0, 58, 60, 11 * 17), kAccent, 40), 50) << "the funds' names";
}
