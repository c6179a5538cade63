// The options chain panel: rows built on the workspace-build pool with only the latest result
// applied, the expiry pick kept per symbol against a loopback service, a malformed chain
// reported while the last good rows stay, and the table's columns, colours and overlays.
#include "options/windows/OptionsChainWindow.h"

#include "OptionsWindowsTestKit.h"
#include "core/Theme.h"
#include "data/SnapshotStore.h"
#include "data/WorkspaceBuildService.h"
#include "options/windows/OptionsChainModel.h"

#include "HttpService.h"
#include "TerminalWorld.h"
#include "services/SharedNetworkAccess.h"

#include <QApplication>
#include <QBrush>
#include <QCoreApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::optwintest;
using testkit::HttpReply;

namespace {

const QStringList kExpiries = {QStringLiteral("2099-01-16"), QStringLiteral("2099-02-20"),
                               QStringLiteral("2099-03-20")};

ChainDoc aaplChain(int strikes, int selected = 0) {
    ChainDoc d;
    d.underlying = QStringLiteral("AAPL");
    d.price = 201;
    for (int i = 0; i < strikes; ++i)
        d.strikes.push_back({190.0 + 5 * i, 12.0 - i, 1.0 + i, 20.0 + i, 22.0 + i});
    d.expiries = kExpiries;
    d.selected = selected;
    d.lastUpdatedMs = QDateTime::currentMSecsSinceEpoch();
    return d;
}

// The picture as the terminal shows it: the application's style sheet on the panel.
QImage saveChainShot(OptionsChainWindow& w, const char* name) {
    const QPalette before = QApplication::palette();
    seedAppPalette(qobject_cast<QApplication*>(QCoreApplication::instance()));
    w.setStyleSheet(globalStyleSheet());
    w.resize(960, 420);
    QApplication::processEvents();
    QImage shot(w.size(), QImage::Format_ARGB32);
    w.render(&shot);
    shot.save(shotPath(name));
    QApplication::setPalette(before);
    return shot;
}

class OptionsChainWindowTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        SnapshotStore::instance().clear();
        for (const char* name : {"QUORVANE_PANEL_FIXTURES", "QUORVANE_PANEL_FIXTURES_RECORD", "QUORVANE_SHOT_NO_NET"})
            sandbox.setEnv(name, {});
    }
    void TearDown() override { SnapshotStore::instance().clear(); }
    void startService() {
        ASSERT_TRUE(service.start());
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    }
    static bool waitRows(OptionsChainWindow& w, int rows) {
        return QTest::qWaitFor([&] { return w.model()->rowCount() == rows; }, 5000);
    }
    // Every build handed to the pool has run and its result has gone out to the window: what the
    // table shows then is all that the builds asked for so far will ever make it show.
    static void settleBuilds() {
        WorkspaceBuildService::instance().waitForDone();
        QCoreApplication::sendPostedEvents();
    }

    testkit::HttpService service;
};

} // namespace

TEST_F(OptionsChainWindowTest, RowsAreBuiltOnThePoolAndOnlyTheLatestResultIsApplied) {
    OptionsChainWindow w(&engine);
    w.resize(900, 500);
    w.setSymbol("AAPL");
    w.show();
    EXPECT_EQ(w.overlay(), OptionsChainWindow::OverlayNoFeed) << "nothing cached yet";

    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("AAPL", chainJson(aaplChain(9))));
    // The first build has run and its result waits in this thread's queue when the second chain
    // comes, so the superseded result is the first to arrive.
    WorkspaceBuildService::instance().waitForDone();
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("AAPL", chainJson(aaplChain(5))));
    EXPECT_EQ(w.model()->rowCount(), 0) << "the rows come back through the pool, not inline";
    EXPECT_NE(w.latestComputeId(), 0u);
    ASSERT_TRUE(waitRows(w, 5)) << "the second chain is the one on display";
    settleBuilds();
    EXPECT_EQ(w.model()->rowCount(), 5) << "the first, superseded computation never replaces it";
    EXPECT_EQ(w.overlay(), OptionsChainWindow::OverlayNone);
    EXPECT_EQ(w.spotText(), "201.00");
    EXPECT_EQ(w.model()->atmRow(), 2) << "the 200 strike is nearest 201";

    // A symbol switch drops the computation still running for the old one.
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("AAPL", chainJson(aaplChain(7))));
    w.setSymbol("MSFT");
    settleBuilds();
    EXPECT_EQ(w.model()->rowCount(), 0);
    EXPECT_EQ(w.overlay(), OptionsChainWindow::OverlayNoFeed);
    EXPECT_EQ(w.windowTitle(), "Options Chain - MSFT");

    // A switch to a symbol with a chain of its own, while the old symbol's finished build waits
    // in the queue: that build arrives first and never reaches the table; the new symbol's does.
    w.setSymbol("AAPL");
    ASSERT_TRUE(waitRows(w, 7));
    ChainDoc msft = aaplChain(3);
    msft.underlying = QStringLiteral("MSFT");
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("MSFT", chainJson(msft)));
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("AAPL", chainJson(aaplChain(8))));
    WorkspaceBuildService::instance().waitForDone();
    w.setSymbol("MSFT");
    settleBuilds();
    EXPECT_EQ(w.model()->rowCount(), 3) << "the table shows MSFT's chain, not AAPL's";
    EXPECT_EQ(w.overlay(), OptionsChainWindow::OverlayNone);
}

TEST_F(OptionsChainWindowTest, ExpiryPickIsKeptPerSymbolAndDroppedWhenNoLongerOffered) {
    startService();
    QStringList offered = kExpiries;
    service.setHandler("/api/panels/options-chain", [&offered](const testkit::HttpRequestRecord& r) {
        const QString symbol = r.queryItem("symbol");
        const int selected = std::max(0, int(offered.indexOf(r.queryItem("expiry"))));
        ChainDoc d = aaplChain(symbol == QLatin1String("AAPL") ? 6 : 3, selected);
        d.underlying = symbol;
        d.expiries = offered;
        // Each expiry's chain is told apart by its number of rows.
        d.strikes.resize(d.strikes.size() + size_t(selected));
        for (size_t i = 0; i < d.strikes.size(); ++i)
            d.strikes[i] = {190.0 + 5 * double(i), 5, 5};
        return HttpReply::json(chainJson(d));
    });
    OptionsChainWindow w(&engine);
    w.setSymbol("AAPL");
    EXPECT_EQ(service.requestCount(), 0) << "hidden, the window does not fetch";
    EXPECT_TRUE(w.rebuildPending());
    w.show();
    ASSERT_TRUE(waitRows(w, 6));
    EXPECT_EQ(service.requests().back().target, "/api/panels/options-chain?symbol=AAPL");
    EXPECT_EQ(w.selectedExpiry(), "2099-01-16");
    EXPECT_TRUE(w.expiryLabelText().startsWith("2099-01-16 (")) << w.expiryLabelText().toStdString();
    EXPECT_TRUE(w.expiryLabelText().endsWith(QString::fromUtf8("d)  \u25be"))) << "three expiries offer a picker";

    w.chooseExpiry("2099-02-20");
    EXPECT_TRUE(w.isSwitching());
    EXPECT_EQ(w.overlay(), OptionsChainWindow::OverlayLoading);
    EXPECT_EQ(w.overlayBody(), "Fetching AAPL for the 2099-02-20 expiration.");
    EXPECT_EQ(w.model()->rowCount(), 0);
    ASSERT_TRUE(waitRows(w, 7));
    EXPECT_EQ(service.requests().back().target, "/api/panels/options-chain?symbol=AAPL&expiry=2099-02-20");
    EXPECT_EQ(w.selectedExpiry(), "2099-02-20");
    EXPECT_FALSE(w.isSwitching());
    EXPECT_TRUE(SnapshotStore::instance().rawOptionsChainJson("AAPL").contains("\"selected_expiry\":0"))
        << "the shared store keeps the default expiry's chain";

    w.setSymbol("MSFT");
    ASSERT_TRUE(waitRows(w, 3));
    EXPECT_EQ(service.requests().back().target, "/api/panels/options-chain?symbol=MSFT");
    w.setSymbol("AAPL");
    EXPECT_EQ(w.overlay(), OptionsChainWindow::OverlayLoading) << "back on AAPL its pick is asked for at once";
    ASSERT_TRUE(waitRows(w, 7));
    EXPECT_EQ(service.requests().back().target, "/api/panels/options-chain?symbol=AAPL&expiry=2099-02-20");

    // A reply for another expiry while the pick is still offered is not displayed.
    ChainDoc other = aaplChain(6, 0);
    EXPECT_FALSE(w.applyChainPayload("AAPL", chainJson(other)));
    EXPECT_EQ(w.chosenExpiry("aapl"), "2099-02-20");

    // The backend stops offering the pick: the server's own expiry is shown and asked for.
    offered = {QStringLiteral("2099-01-16"), QStringLiteral("2099-03-20")};
    w.fetchChain();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.chosenExpiry("AAPL").isEmpty(); }, 5000));
    ASSERT_TRUE(waitRows(w, 6));
    EXPECT_EQ(w.selectedExpiry(), "2099-01-16");
    w.fetchChain();
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.requests().back().target.endsWith("symbol=AAPL"); }, 5000));
}

// Back on a symbol with an expiry picked while the panel is hidden: the last symbol's refusal,
// still on its way, leaves that switch alone, where it ended it and the panel said no feed
// until the pick was asked for at the next show.
TEST_F(OptionsChainWindowTest, TheOldSymbolsLateRefusalLeavesAHiddenSwitchAlone) {
    startService();
    QSemaphore esGoes;
    service.setHandler("/api/panels/options-chain", [&esGoes](const testkit::HttpRequestRecord& r) {
        const QString symbol = r.queryItem("symbol");
        HttpReply reply;
        if (symbol == QLatin1String("ES")) {
            reply.computed = [&esGoes] {
                esGoes.acquire(); // the refusal leaves once the panel is hidden and back on NQ
                return HttpReply::withStatus(404);
            };
            return reply;
        }
        const int selected = std::max(0, int(kExpiries.indexOf(r.queryItem("expiry"))));
        ChainDoc d = aaplChain(3 + selected, selected);
        d.underlying = symbol;
        return HttpReply::json(chainJson(d));
    });
    int finished = 0;
    QObject::connect(sharedNetworkAccess(), &QNetworkAccessManager::finished, &service, [&finished] { ++finished; });
    OptionsChainWindow w(&engine);
    w.resize(900, 500);
    w.setSymbol("NQ");
    w.show();
    ASSERT_TRUE(waitRows(w, 3));
    w.chooseExpiry("2099-02-20");
    ASSERT_TRUE(waitRows(w, 4));
    w.setSymbol("ES");
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.requests().back().target.contains("symbol=ES"); }, 5000));
    const int before = finished;
    w.hide();
    w.setSymbol("NQ");
    ASSERT_TRUE(w.isSwitching());
    esGoes.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished > before; }, testkit::kMustHappenMs));
    QApplication::processEvents();
    EXPECT_TRUE(w.isSwitching()) << "ES's refusal ended NQ's switch";
    EXPECT_EQ(w.overlay(), OptionsChainWindow::OverlayLoading);
    EXPECT_EQ(w.overlayBody(), "Fetching NQ for the 2099-02-20 expiration.");

    w.show();
    ASSERT_TRUE(waitRows(w, 4));
    EXPECT_EQ(service.requests().back().target, "/api/panels/options-chain?symbol=NQ&expiry=2099-02-20");
    EXPECT_EQ(w.selectedExpiry(), "2099-02-20");
}

TEST_F(OptionsChainWindowTest, TheExpiryReadsItsDaysOnNewYorksCalendar) {
    // Friday 15 January 2027's expiry. From 19:00 in New York (midnight UTC in winter) the UTC
    // date is already the next one: counted in UTC, it read 0 days out all Thursday evening.
    const auto utc = [](int day, int hour, int minute) { return utcMs(2027, 1, day, hour, minute); };
    const struct {
        const char* what;
        qint64 now;
        const char* days;
    } cases[] = {{"Thursday 16:30 in New York", utc(14, 21, 30), "(1d)"},
                 {"Thursday 20:30, past midnight UTC", utc(15, 1, 30), "(1d)"},
                 {"Friday 10:00", utc(15, 15, 0), "(0d)"},
                 {"Friday 15:59", utc(15, 20, 59), "(0d)"},
                 // From the close the series trades no more, though the service may list it on.
                 {"Friday 16:00, at the close", utc(15, 21, 0), "(expired)"},
                 {"Monday after", utc(18, 15, 0), "(expired)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SnapshotStore::instance().clear();
        OptionsChainWindow w(&engine);
        w.setClockForTest([now = c.now] { return now; });
        w.resize(900, 500);
        w.setSymbol("AAPL");
        w.show();
        ChainDoc d = aaplChain(5);
        d.expiries = {QStringLiteral("2027-01-15")};
        ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("AAPL", chainJson(d)));
        ASSERT_TRUE(waitRows(w, 5));
        EXPECT_EQ(w.expiryLabelText(), QStringLiteral("2027-01-15 ") + c.days);
    }
}

TEST_F(OptionsChainWindowTest, ForeignUnderlyingGoesToTheStoreAndAFailedSwitchEnds) {
    startService();
    bool refuse = false;
    service.setHandler("/api/panels/options-chain", [&refuse](const testkit::HttpRequestRecord& r) {
        if (refuse)
            return HttpReply::withStatus(404);
        ChainDoc d = aaplChain(4);
        d.underlying = r.queryItem("symbol") == QLatin1String("ES") ? QStringLiteral("spx") : r.queryItem("symbol");
        return HttpReply::json(chainJson(d));
    });
    OptionsChainWindow w(&engine);
    w.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !SnapshotStore::instance().rawOptionsChainJson("SPX").isEmpty(); }, 5000))
        << "a reply about another underlying is stored under that underlying";
    settleBuilds();
    EXPECT_EQ(w.model()->rowCount(), 0) << "and leaves the ES table alone";
    EXPECT_TRUE(SnapshotStore::instance().rawOptionsChainJson("ES").isEmpty());

    w.setSymbol("AAPL");
    ASSERT_TRUE(waitRows(w, 4));
    refuse = true;
    w.chooseExpiry("2099-03-20");
    EXPECT_EQ(w.overlay(), OptionsChainWindow::OverlayLoading);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isSwitching(); }, 5000)) << "a failed fetch ends the switch";
    EXPECT_EQ(w.overlay(), OptionsChainWindow::OverlayNoFeed) << "no rows: the no-feed overlay";
    EXPECT_EQ(w.overlayTitle(), "Options chain unavailable") << "the service refused, no broker is missing";
}

TEST_F(OptionsChainWindowTest, TheOverlaySaysWhyNoChainIsShown) {
    // The service down, answering with an empty chain or with one the engine cannot read: each
    // said as such, not as a broker to connect.
    startService();
    for (const AbsentChain& c : absentAaplChains()) {
        SCOPED_TRACE(c.name);
        SnapshotStore::instance().clear();
        service.setReply("/api/panels/options-chain", c.reply);
        const int asked = service.requestCount();
        OptionsChainWindow w(&engine);
        w.resize(700, 400);
        w.setSymbol("AAPL");
        w.show();
        ASSERT_TRUE(service.waitForRequests(asked + 1, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.overlayTitle() == QLatin1String(c.title); }, 5000))
            << w.overlayTitle().toStdString();
        EXPECT_EQ(w.overlay(), OptionsChainWindow::OverlayNoFeed);
        EXPECT_TRUE(w.overlayBody().contains(QLatin1String(c.bodyPart))) << w.overlayBody().toStdString();
        EXPECT_TRUE(w.overlayBody().contains(QLatin1String("AAPL"))) << w.overlayBody().toStdString();
        EXPECT_EQ(w.model()->rowCount(), 0);
        if (QLatin1String(c.name) == QLatin1String("refused"))
            saveChainShot(w, "options_chain_unavailable.png");

        // Another symbol starts from what is known of it: nothing yet.
        w.hide();
        w.setSymbol("MSFT");
        EXPECT_EQ(w.overlayTitle(), "No live options feed");
    }
}

TEST_F(OptionsChainWindowTest, SymbolAndExpiryCannotAddParametersToTheRequest) {
    startService();
    service.setDefaultReply(HttpReply::json(R"({"entries":[]})"));
    OptionsChainWindow w(&engine);
    w.show();
    w.setSymbol("BRK&token=1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.requestCount() > 0 &&
                                             service.requests().back().target.contains("BRK"); }, 5000));
    const testkit::HttpRequestRecord r = service.requests().back();
    EXPECT_EQ(r.target, "/api/panels/options-chain?symbol=BRK%26TOKEN%3D1");
    EXPECT_EQ(r.queryItem("symbol"), "BRK&TOKEN=1");
    EXPECT_TRUE(r.queryItem("token").isEmpty());
}

TEST_F(OptionsChainWindowTest, MalformedChainIsReportedWithoutClearingTheLastGoodRows) {
    OptionsChainWindow w(&engine);
    w.setSymbol("AAPL");
    w.show();
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("AAPL", chainJson(aaplChain(6))));
    ASSERT_TRUE(waitRows(w, 6));

    const QByteArray unreadable = R"({"underlying":"AAPL","entries":[{"strike":"not a number"}]})";
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("AAPL", unreadable)) << "the store takes any entries";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.lastError().isEmpty(); }, 5000));
    EXPECT_EQ(w.model()->rowCount(), 6);
    EXPECT_EQ(w.overlay(), OptionsChainWindow::OverlayNone);
    EXPECT_TRUE(w.lastError().startsWith("EngineError(")) << w.lastError().toStdString();
    auto* notice = w.findChild<QWidget*>("chainErrorNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());

    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("AAPL", chainJson(aaplChain(4))));
    ASSERT_TRUE(waitRows(w, 4));
    EXPECT_TRUE(w.lastError().isEmpty());
    EXPECT_FALSE(notice->isVisible());

    // A payload that is not even JSON never reaches the store; the rows stay as they were.
    EXPECT_FALSE(SnapshotStore::instance().ingestOptionsChainJson("AAPL", "<html>"));
    w.rebuildWorkspace();
    settleBuilds();
    EXPECT_EQ(w.model()->rowCount(), 4);
}

TEST_F(OptionsChainWindowTest, TableColumnsColoursAndHeader) {
    OptionsChainModel model;
    ChainDoc d = aaplChain(5);
    model.setWorkspace(std::make_unique<OptionsChainV2Workspace>(
        OptionsChainV2Workspace::computeFromJson("AAPL", chainJson(d))));
    ASSERT_EQ(model.columnCount(), 19);
    ASSERT_EQ(model.rowCount(), 5);
    const char* headers[] = {"Volm", "OI", "Bid", "Ask", "IV", "\u0394", "\u0393", "\u0398", "V", "Strike",
                             "V", "\u0398", "\u0393", "\u0394", "IV", "Ask", "Bid", "OI", "Volm"};
    for (int c = 0; c < 19; ++c)
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(headers[c])) << c;
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    const int atm = model.atmRow();
    ASSERT_EQ(atm, 2);
    struct Cell {
        int column;
        const char* text;
    } cells[] = {{0, "300"}, {2, "9.50"}, {4, "22.0%"}, {5, "0.500"}, {6, "0.0100"}, {9, "200.00"},
                 {13, "-0.500"}, {14, "24.0%"}, {16, "2.50"}, {17, "900"}};
    for (const Cell& c : cells)
        EXPECT_EQ(model.data(model.index(atm, c.column)).toString(), QString::fromUtf8(c.text)) << c.column;
    for (int r = 0; r < 5; ++r) {
        const QVariant bg = model.data(model.index(r, 0), Qt::BackgroundRole);
        EXPECT_EQ(bg.isValid(), r == atm) << "only the at-the-money row has a background";
        EXPECT_EQ(model.data(model.index(r, 3), OptionsChainModel::AtmDistanceRole).toInt(), r - atm);
    }
    EXPECT_EQ(model.data(model.index(atm, 0), Qt::BackgroundRole).value<QBrush>().color(), QColor(46, 40, 22));
    EXPECT_EQ(model.data(model.index(0, 9), Qt::ForegroundRole).value<QBrush>().color(), kTextPrimary);
    EXPECT_EQ(model.data(model.index(0, 3), Qt::ForegroundRole).value<QBrush>().color(), kLong);
    EXPECT_EQ(model.data(model.index(0, 15), Qt::ForegroundRole).value<QBrush>().color(), kShort);
    EXPECT_EQ(model.data(model.index(0, 17), OptionsChainModel::RawValueRole).toUInt(), 900u);
    EXPECT_FALSE(model.data(model.index(7, 0)).isValid());
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);

    // The window: one expiry offers no picker; a missing "selected_expiry" picks the first,
    // one out of range picks none and the label falls back to the chain's own expiry time.
    OptionsChainWindow w(&engine);
    w.setSymbol("AAPL");
    w.show();
    ChainDoc single = aaplChain(3);
    single.expiries = {QStringLiteral("2099-01-16")};
    single.hasSelected = false;
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("AAPL", chainJson(single)));
    ASSERT_TRUE(waitRows(w, 3));
    EXPECT_EQ(w.selectedExpiry(), "2099-01-16");
    EXPECT_FALSE(w.expiryLabelText().contains(QString::fromUtf8("\u25be")));
    EXPECT_EQ(w.atmIvText(), "23.0%") << "the 200 strike's call and put volatility, averaged";
    ChainDoc outside = aaplChain(3);
    outside.selected = 7;
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("AAPL", chainJson(outside)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.selectedExpiry().isEmpty(); }, 5000));
    EXPECT_EQ(w.expiryLabelText(), QString::fromUtf8("--  \u25be")) << "no expiry time without a selected expiry";
    EXPECT_EQ(w.expiryPickerText("not a date"), QString::fromUtf8("--  \u25be"));
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("AAPL", chainJson(aaplChain(12, 1))));
    ASSERT_TRUE(waitRows(w, 12));
    const QImage dark = saveChainShot(w, "options_chain_dark.png");
    // The at-the-money band survives the application's style sheet.
    const QRect atmCell = w.table()->visualRect(w.model()->index(w.model()->atmRow(), 9));
    const QPoint inShot = w.table()->viewport()->mapTo(&w, atmCell.topLeft() + QPoint(2, 2));
    EXPECT_TRUE(colourNear(dark.pixel(inShot), QColor(46, 40, 22), 8)) << inShot.x() << "," << inShot.y();
    applyTheme(Theme::Light);
    OptionsChainWindow light(&engine);
    light.setSymbol("AAPL");
    light.show();
    ASSERT_TRUE(waitRows(light, 12));
    saveChainShot(light, "options_chain_light.png");
    applyTheme(Theme::Dark);
}

TEST_F(OptionsChainWindowTest, ASideTheStrikeIsNotListedWithReadsMissing) {
    // 95 is listed with its call only and 100 with its put only; the 97.5 call is bid at
    // nothing (a real quote, offered at 0.05) with no volatility given.
    const QByteArray chain =
        R"({"underlying":"ONE","underlying_price":97,"entries":[)"
        R"({"strike":95,"call_bid":6,"call_ask":6.5,"call_iv":25,"call_delta":0.8,"call_oi":10},)"
        R"({"strike":97.5,"call_bid":0,"call_ask":0.05,"call_delta":0.02,"call_oi":3,)"
        R"("put_bid":1,"put_ask":1.1,"put_iv":30,"put_delta":-0.45},)"
        R"({"strike":100,"put_bid":3,"put_ask":3.2,"put_iv":28,"put_delta":-0.7,"put_volume":40}]})";
    OptionsChainModel model;
    model.setWorkspace(
        std::make_unique<OptionsChainV2Workspace>(OptionsChainV2Workspace::computeFromJson("ONE", chain)));
    ASSERT_EQ(model.rowCount(), 3);
    const QString dash = QString::fromUtf8("\u2014");
    const auto cell = [&model](int row, int column) { return model.data(model.index(row, column)).toString(); };
    for (int c = 10; c < 19; ++c)
        EXPECT_EQ(cell(0, c), dash) << "95 has no put, column " << c;
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(cell(2, c), dash) << "100 has no call, column " << c;
    const struct {
        int row, column;
        const char* text;
    } shown[] = {{0, 2, "6.00"}, {0, 4, "25.0%"}, {0, 9, "95.00"},  {1, 9, "97.50"}, {1, 2, "0.00"},
                 {1, 3, "0.05"}, {1, 5, "0.020"}, {1, 14, "30.0%"}, {2, 16, "3.00"}, {2, 18, "40"}};
    for (const auto& c : shown)
        EXPECT_EQ(cell(c.row, c.column), QString::fromUtf8(c.text)) << c.row << "," << c.column;
    EXPECT_EQ(cell(1, 4), dash) << "a volatility the chain does not give is no 0.0 %";
    EXPECT_DOUBLE_EQ(model.data(model.index(0, 16), OptionsChainModel::RawValueRole).toDouble(), 0)
        << "the figures underneath stay as the chain gives them";
}

// A broker quotes a contract before its model has worked out a volatility (the first polls of a
// chain, or a contract it models not at all); the greeks it has not worked out come as 0, and
// 0.000 would read as a call that does not move with its underlying. A greek the feed gives, and
// every greek of a side with a volatility, stays as given.
TEST_F(OptionsChainWindowTest, GreeksAFeedHasNotWorkedOutReadMissing) {
    const QByteArray chain =
        R"({"underlying":"ONE","underlying_price":100,"entries":[)"
        R"({"strike":100,"call_bid":2,"call_ask":2.2,"call_delta":0,"call_gamma":0,"call_theta":0,"call_vega":0,)"
        R"("put_bid":1.9,"put_ask":2.1,"put_iv":22,"put_delta":-0.48,"put_gamma":0.04,"put_theta":0,"put_vega":0.3},)"
        R"({"strike":105,"call_bid":0.5,"call_ask":0.6,"call_delta":0.21}]})";
    OptionsChainModel model;
    model.setWorkspace(
        std::make_unique<OptionsChainV2Workspace>(OptionsChainV2Workspace::computeFromJson("ONE", chain)));
    ASSERT_EQ(model.rowCount(), 2);
    const QString dash = QString::fromUtf8("\u2014");
    const auto cell = [&model](int row, int column) { return model.data(model.index(row, column)).toString(); };
    for (int c = 4; c <= 8; ++c)
        EXPECT_EQ(cell(0, c), dash) << "the 100 call's model is not in, column " << c;
    const struct {
        int row, column;
        const char* text;
    } shown[] = {{0, 2, "2.00"},  {0, 3, "2.20"},  {0, 14, "22.0%"}, {0, 13, "-0.480"}, {0, 12, "0.0400"},
                 {0, 11, "0.000"}, {0, 10, "0.300"}, {1, 5, "0.210"},  {1, 2, "0.50"}};
    for (const auto& c : shown)
        EXPECT_EQ(cell(c.row, c.column), QString::fromUtf8(c.text)) << c.row << "," << c.column;
    for (int c = 6; c <= 8; ++c)
        EXPECT_EQ(cell(1, c), dash) << "the 105 call gives its delta alone, column " << c;
}

TEST_F(OptionsChainWindowTest, NoChainShowsTheNoFeedOverlayAndItsButtonAsksForConnections) {
    OptionsChainWindow w(&engine);
    w.resize(700, 400);
    w.setSymbol("QQQ");
    w.show();
    EXPECT_EQ(w.overlay(), OptionsChainWindow::OverlayNoFeed);
    EXPECT_EQ(w.overlayTitle(), "No live options feed");
    EXPECT_EQ(w.spotText(), "--");
    QSignalSpy asked(&w, &OptionsChainWindow::openBrokerConnectionsRequested);
    auto* button = w.findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    button->click();
    EXPECT_EQ(asked.count(), 1);
    saveChainShot(w, "options_chain_nofeed.png");
}
