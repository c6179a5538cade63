// The trading panels' wiring on the application core: the trade receiver hands every print to
// the open tape with the print's own time, and the "panel.timesales." commands act on a tape;
// a display-zone change re-renders the tape's times; the ticket shows and follows what the
// route can take as the FIX session comes and goes, and while it is online sends ticket orders
// to the broker rather than to paper; the watchlist's symbols are subscribed at
// the gateway (at once, when added, on a reconnect and after a sign-in) and its rows follow the stream's prints.
#include "trading/panels/TradingPanels.h"

#include <algorithm>

#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDoubleSpinBox>
#include <QFont>
#include <QSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QTest>
#include <QList>
#include <QPair>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStringList>
#include <QTableView>
#include <QTimeZone>

#include <DockWidget.h>

#include <gtest/gtest.h>

#include "FixTestWorld.h"
#include "LocaleScope.h"
#include "LookupCountingCore.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "ToastCards.h"
#include "TraderChoices.h"
#include "WsGateway.h"
#include "chart/Chart.h"
#include "chart/ChartEvents.h"
#include "chart/ChartDock.h"
#include "core/DisplayClock.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "data/FeedReceivers.h"
#include "data/MarketFeed.h"
#include "data/SnapshotStore.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/ToastManager.h"
#include "shell/ToastWidget.h"
#include "shell/commands/ActionTargets.h"
#include "shell/docks/PanelDocks.h"
#include "trading/TradingDesk.h"
#include "trading/panels/OrderEntryWindow.h"
#include "trading/panels/OrdersModel.h"
#include "trading/panels/OrdersWindow.h"
#include "trading/panels/TicketRouting.h"
#include "core/WidgetRetranslation.h"
#include "trading/panels/TimeSalesModel.h"
#include "trading/panels/TimeSalesWindow.h"
#include "trading/panels/WatchlistModel.h"
#include "trading/panels/WatchlistWindow.h"
#include "trading/paper/PaperDesk.h"
#include "trading/paper/PaperTradingEngine.h"
#include "trading/risk/RiskLockout.h"
#include "trading/route/LiveRoute.h"
#include "journal/TradeStore.h"
#include "journal/JournalDb.h"
#include "selftest/FixedClock.h"

using namespace quorvane;

namespace {

// The paper book and the live route publish their rows into the process-wide snapshot store,
// which every orders panel made later reads first. A test that lets them publish empties it on
// its way out, also when an assertion ends it early: declared before the window, it runs after
// the window and its books are gone.
struct SnapshotStoreEmptiedAfter {
    SnapshotStoreEmptiedAfter() = default;
    SnapshotStoreEmptiedAfter(const SnapshotStoreEmptiedAfter&) = delete;
    SnapshotStoreEmptiedAfter& operator=(const SnapshotStoreEmptiedAfter&) = delete;
    ~SnapshotStoreEmptiedAfter() { SnapshotStore::instance().clear(); }
};

class TradingPanelsWiring : public testkit::TerminalFixture {
protected:
    QWidget* build(AppCore& core, ShellHost& window, const char* key) {
        ads::CDockWidget* dock = window.panelDocks()->newDock(QString::fromLatin1(key));
        const DockBuilder* builder = core.dockBuilders().find(QString::fromLatin1(key));
        EXPECT_NE(builder, nullptr) << key;
        return builder ? (*builder)(window, dock) : nullptr;
    }
    // The window's ticket and desk over a journal of their own, with the FIX route online.
    struct TicketOnFix {
        std::unique_ptr<AppCore> core;
        std::unique_ptr<ShellHost> window;
        std::unique_ptr<JournalDb> db;
        std::unique_ptr<TradeStore> store;
        fixtest::FixWorld fix;
        TradingDesk* desk = nullptr;
        OrderEntryWindow* ticket = nullptr;
        ~TicketOnFix() {
            if (desk)
                desk->setupFixSession(fix.config, false);
        }
        // The window's paper book with ES last traded at `price`; null when there is none.
        PaperTradingEngine* paperBookWithEsAt(double price) const {
            PaperTradingEngine* book = PaperDesk::of(*window)->engine();
            if (book)
                book->onLiveTrade(QStringLiteral("ES"), price);
            return book;
        }
        // The new orders the broker got since its `from`th message.
        int newOrders(int from) const {
            int n = 0;
            for (const auto& r : fix.acceptor.received().mid(from))
                n += r.type() == "D" ? 1 : 0;
            return n;
        }
    };
    // The window's ticket and desk over a journal of their own, trading on paper with ES last
    // traded at 5000; toasts land on the window while it lives.
    struct PaperTicket {
        std::unique_ptr<AppCore> core;
        std::unique_ptr<ShellHost> window;
        std::unique_ptr<JournalDb> db;
        std::unique_ptr<TradeStore> store;
        TradingDesk* desk = nullptr;
        OrderEntryWindow* ticket = nullptr;
        PaperTradingEngine* book = nullptr;
        ~PaperTicket() { ToastManager::instance().setAnchor(nullptr); }
        // What the ticket's log says of the order it places now (a limit 10 points off 5000):
        // sent, or why not.
        QString place(bool buy, int qty, bool market) const {
            (buy ? ticket->buyRadio() : ticket->sellRadio())->setChecked(true);
            ticket->typeBox()->setCurrentIndex(market ? 0 : 1);
            ticket->qtyBox()->setValue(qty);
            if (!market)
                ticket->limitBox()->setValue(buy ? 4990.0 : 5010.0);
            const qsizetype logBefore = ticket->logText().size();
            ticket->onPlaceOrder();
            return ticket->logText().mid(logBefore);
        }
        // Long `qty` ES on paper from a filled ticket market buy.
        bool longEs(int qty) const {
            place(true, qty, true);
            book->ingestPrint(QStringLiteral("ES"), 5000.0, qty, true, false);
            return book->positionFor(QStringLiteral("ES")).quantity == qty;
        }
    };
    // Null (and a failure) when the ticket or the paper book is not built.
    std::unique_ptr<PaperTicket> paperTicket(const char* journal) {
        QSettings().clear();
        auto t = std::make_unique<PaperTicket>();
        t->core = std::make_unique<AppCore>(&engine, &dispatcher);
        registerPaper(*t->core);
        registerTradingPanels(*t->core);
        t->window = testkit::makeShellWindow(t->core.get(), nullptr, true);
        ToastManager::instance().setAnchor(t->window.get());
        t->db = std::make_unique<JournalDb>(sandbox.path(QStringLiteral("wiring/") + QLatin1String(journal)));
        t->store = std::make_unique<TradeStore>(*t->db);
        t->desk = new TradingDesk(*t->window, *t->db, *t->store);
        t->ticket = qobject_cast<OrderEntryWindow*>(build(*t->core, *t->window, "orderEntry"));
        t->book = PaperDesk::of(*t->window)->engine();
        EXPECT_NE(t->ticket, nullptr);
        EXPECT_NE(t->book, nullptr);
        if (!t->ticket || !t->book)
            return nullptr;
        t->book->ingestPrint(QStringLiteral("ES"), 5000.0, 1, true, false);
        return t;
    }
    // Null (and a failure) when the ticket is not built or the session does not come online.
    std::unique_ptr<TicketOnFix> ticketOnFix() {
        QSettings().clear();
        auto t = std::make_unique<TicketOnFix>();
        t->core = std::make_unique<AppCore>(&engine, &dispatcher);
        registerPaper(*t->core);
        registerTradingPanels(*t->core);
        t->window = testkit::makeShellWindow(t->core.get(), nullptr, true);
        t->db = std::make_unique<JournalDb>(sandbox.path(QStringLiteral("wiring/journal.db")));
        t->store = std::make_unique<TradeStore>(*t->db);
        t->desk = new TradingDesk(*t->window, *t->db, *t->store);
        t->ticket = qobject_cast<OrderEntryWindow*>(build(*t->core, *t->window, "orderEntry"));
        EXPECT_NE(t->ticket, nullptr);
        t->desk->setupFixSession(t->fix.config, true);
        const bool online = t->fix.waitState(*t->desk->session(), FixSession::State::Online);
        EXPECT_TRUE(online);
        return t->ticket && online ? std::move(t) : nullptr;
    }
};

TEST_F(TradingPanelsWiring, TapeReceiverAndCommands) {
    AppCore core(&engine, &dispatcher);
    registerTradingPanels(core);
    ASSERT_NE(core.dockBuilders().find(QStringLiteral("timeSales")), nullptr);
    for (const char* key : {"orderEntry", "orders", "account", "watchlist", "marketClock"})
        EXPECT_NE(core.dockBuilders().find(QString::fromLatin1(key)), nullptr) << key;

    auto* tape = new TimeSalesWindow;
    setTimeSalesWindow(core, tape);
    tape->setSymbol(QStringLiteral("ES"));

    // A backlog print keeps the time it traded.
    const int64_t traded = QDateTime::currentMSecsSinceEpoch() - 120000;
    TradeTickList batch;
    batch.append(TradeTick{QStringLiteral("ES"), 5000.25, 3, true, traded * 1000});
    batch.append(TradeTick{QStringLiteral("NQ"), 21000.0, 1, false, traded * 1000});
    core.receivers().trades.call(batch);
    tape->model()->flushPending();
    ASSERT_EQ(tape->model()->rowCount(), 1);
    EXPECT_EQ(tape->model()->rowAt(0)->time.toMSecsSinceEpoch(), traded);
    EXPECT_EQ(tape->model()->rowAt(0)->side, TradeSide::Buy);

    const ActionTargets& t = ActionTargets::of(core);
    ASSERT_TRUE(t.panelActions.contains(QStringLiteral("panel.timesales.filterUp")));
    EXPECT_EQ(t.panelActions.value(QStringLiteral("panel.timesales.filterUp")).className,
              QByteArray("quorvane::TimeSalesWindow"));
    t.panelActions.value(QStringLiteral("panel.timesales.filterUp")).run(tape);
    EXPECT_EQ(tape->minSizeFilter(), 5);
    t.panelActions.value(QStringLiteral("panel.timesales.filterDown")).run(tape);
    EXPECT_EQ(tape->minSizeFilter(), 0);
    t.panelActions.value(QStringLiteral("panel.timesales.clear")).run(tape);
    EXPECT_EQ(tape->model()->rowCount(), 0);
    delete tape;
    core.receivers().trades.call(batch); // a closed tape is simply not fed
}

} // namespace

TEST(TicketRouting, RouteCapabilityTable) {
    const QString liveNotice = QStringLiteral(
        "A live account is attached. Order Entry does not route live entries yet — place them with your broker's "
        "own front end. Cancels, modifies and F2 flatten stay available.");
    const QString bracketNotice = QStringLiteral(
        "The attached broker session sends a single order per submit — it cannot carry a take-profit or stop-loss "
        "leg. Place the protective order yourself once you are filled.");
    const struct {
        bool futures, identity, fix;
        bool live, brackets, ticketRoutes;
        const char* name;
    } cases[] = {
        {true, true, false, true, true, false, "Rithmic"}, {true, true, true, true, true, false, "Rithmic"},
        {true, false, true, true, false, true, "FIX"},     {false, true, true, true, false, true, "FIX"},
        {true, false, false, false, true, false, ""},      {false, false, false, false, true, false, ""},
    };
    for (const auto& c : cases) {
        const RouteCapability r = resolveRouteCapability(c.futures, c.identity, c.fix);
        const std::string at = std::to_string(c.futures) + std::to_string(c.identity) + std::to_string(c.fix);
        EXPECT_EQ(r.liveRouteAttached, c.live) << at;
        EXPECT_EQ(r.bracketsAllowed, c.brackets) << at;
        EXPECT_EQ(r.ticketRoutesLive, c.ticketRoutes) << at;
        EXPECT_EQ(r.routeName, QString::fromLatin1(c.name)) << at;
        EXPECT_EQ(r.liveEntryNotice, r.routeName == QLatin1String("Rithmic") ? liveNotice : QString()) << at;
        EXPECT_EQ(r.bracketNotice, r.routeName == QLatin1String("FIX") ? bracketNotice : QString()) << at;
    }

    // On the ticket: the futures route holds the place button, FIX takes the bracket away.
    OrderEntryWindow ticket(nullptr);
    applyRouteCapability(ticket, resolveRouteCapability(true, true, false));
    EXPECT_FALSE(ticket.placeButton()->isEnabled());
    EXPECT_EQ(ticket.placeButton()->toolTip(), liveNotice);
    EXPECT_TRUE(ticket.bracketFieldsEnabled());
    applyRouteCapability(ticket, resolveRouteCapability(false, false, true));
    EXPECT_TRUE(ticket.placeButton()->isEnabled());
    EXPECT_FALSE(ticket.bracketFieldsEnabled());
    EXPECT_EQ(ticket.takeProfitBox()->toolTip(), bracketNotice);
    EXPECT_EQ(ticket.routeNotice()->text(), bracketNotice);
    applyRouteCapability(ticket, resolveRouteCapability(false, false, false));
    EXPECT_TRUE(ticket.placeButton()->isEnabled());
    EXPECT_TRUE(ticket.bracketFieldsEnabled());
    EXPECT_TRUE(ticket.routeNotice()->text().isEmpty());
}

TEST_F(TradingPanelsWiring, TicketFollowsTheFixSession) {
    QSettings().clear();
    AppCore core(&engine, &dispatcher);
    registerPaper(core);
    registerTradingPanels(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    JournalDb db(sandbox.path(QStringLiteral("wiring/journal.db")));
    TradeStore store(db);
    auto* desk = new TradingDesk(window, db, store);

    auto* ticket = qobject_cast<OrderEntryWindow*>(build(core, window, "orderEntry"));
    ASSERT_NE(ticket, nullptr);
    EXPECT_TRUE(ticket->bracketFieldsEnabled()) << "no live route: the paper book takes brackets";
    EXPECT_TRUE(ticket->placeButton()->isEnabled());

    fixtest::FixWorld fix;
    desk->setupFixSession(fix.config, true);
    ASSERT_TRUE(fix.waitState(*desk->session(), FixSession::State::Online));
    EXPECT_FALSE(ticket->bracketFieldsEnabled()) << "the FIX session cannot carry a bracket";
    EXPECT_FALSE(ticket->routeNotice()->isHidden());
    EXPECT_TRUE(ticket->placeButton()->isEnabled());

    // While the FIX route is online a ticket order goes to the broker once, not to paper; an
    // order with a bracket is refused and nothing is sent; the orders panel lists the live
    // order and its cancel reaches the broker.
    auto* orders = qobject_cast<OrdersWindow*>(build(core, window, "orders"));
    ASSERT_NE(orders, nullptr);
    PaperTradingEngine* book = PaperDesk::of(window)->engine();
    ASSERT_NE(book, nullptr);
    const auto framesOf = [&](const char* type, int from) {
        int n = 0;
        for (const auto& r : fix.acceptor.received().mid(from))
            n += r.type() == type ? 1 : 0;
        return n;
    };
    const int from = static_cast<int>(fix.acceptor.received().size());
    emit ticket->orderSubmitted(QStringLiteral("ES"), QStringLiteral("BUY"), 1, 4990.0, 0.0, QStringLiteral("LIMIT"),
                                QStringLiteral("DAY"), 0.0, 0.0);
    ASSERT_TRUE(fix.waitFor([&] { return framesOf("D", from) == 1; }));
    EXPECT_TRUE(book->ordersFor(QStringLiteral("ES")).isEmpty()) << "nothing went to paper";
    ASSERT_EQ(orders->model()->rowCount(), 1);
    const QString liveId = orders->model()->rows().front().orderId;
    EXPECT_TRUE(liveId.startsWith(QLatin1String("quorvane-"))) << liveId.toStdString();
    // The paper book's next publication resets the table; the live order stays listed.
    orders->model()->setRows({});
    ASSERT_EQ(orders->model()->rowCount(), 1);
    EXPECT_EQ(orders->model()->rows().front().orderId, liveId);
    emit ticket->orderSubmitted(QStringLiteral("ES"), QStringLiteral("BUY"), 1, 4990.0, 0.0, QStringLiteral("LIMIT"),
                                QStringLiteral("DAY"), 5010.0, 4980.0);
    ASSERT_TRUE(fix.caughtUp());
    EXPECT_EQ(framesOf("D", from), 1) << "a bracketed order is refused, not sent without its legs";
    EXPECT_TRUE(book->ordersFor(QStringLiteral("ES")).isEmpty());
    {
        // The refusal's card reads in the trader's language.
        const i18n_testing::EnglishAfterScope english;
        ToastManager::instance().setAnchor(&window);
        const struct {
            const char* locale;
            const char* title;
            const char* opening;
        } said[] = {
            {"de", "ORDER NICHT GESENDET", "NQ hat einen Take-Profit-/Stop-Loss-Teil"},
            {"ja", "注文は送信されていません", "NQ には利確/損切の注文が付いていますが"},
            {"ar", "لم يُرسل الأمر", "يحمل NQ ساق جني الأرباح/وقف الخسارة"},
        };
        for (const auto& c : said) {
            SCOPED_TRACE(c.locale);
            setCurrentLocale(QString::fromLatin1(c.locale));
            emit ticket->orderSubmitted(QStringLiteral("NQ"), QStringLiteral("BUY"), 1, 17990.0, 0.0,
                                        QStringLiteral("LIMIT"), QStringLiteral("DAY"), 18010.0, 17980.0);
            QStringList shown;
            for (ToastWidget* card : ToastManager::instance().cards())
                for (QLabel* l : card->findChildren<QLabel*>())
                    shown << l->text();
            EXPECT_TRUE(shown.contains(QString::fromUtf8(c.title))) << shown.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(std::any_of(shown.cbegin(), shown.cend(), [&](const QString& t) {
                return t.startsWith(QString::fromUtf8(c.opening));
            })) << shown.join(QLatin1Char('|')).toStdString();
            setCurrentLocale(QStringLiteral("en"));
        }
        ToastManager::instance().setAnchor(nullptr);
        EXPECT_EQ(framesOf("D", from), 1) << "no refused order went out in any language";
    }
    emit orders->cancelRequested(liveId);
    EXPECT_TRUE(fix.waitFor([&] { return framesOf("F", from) == 1; }));

    // A session replaced by one that is not online: the ticket gets its bracket fields back.
    desk->setupFixSession(fix.config, false);
    EXPECT_TRUE(ticket->bracketFieldsEnabled());
    EXPECT_TRUE(ticket->routeNotice()->isHidden());

    // A ticket opened while the session is online shows it at once.
    desk->setupFixSession(fix.config, true);
    ASSERT_TRUE(fix.waitState(*desk->session(), FixSession::State::Online));
    auto* second = qobject_cast<OrderEntryWindow*>(build(core, window, "orderEntry"));
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->bracketFieldsEnabled());
    desk->setupFixSession(fix.config, false);
}

// The live route's refusal shows in the status bar for its time; a language switch meanwhile
// writes it in the new language, and the order it refused still went nowhere.
TEST_F(TradingPanelsWiring, ARouteRefusalInTheStatusBarFollowsALanguageSwitch) {
    const std::unique_ptr<TicketOnFix> live = ticketOnFix();
    ASSERT_NE(live, nullptr);
    ShellHost& window = *live->window;
    OrderEntryWindow* ticket = live->ticket;
    fixtest::FixWorld& fix = live->fix;
    const int from = static_cast<int>(fix.acceptor.received().size());

    const i18n_testing::EnglishAfterScope english;
    const char* refusal = "Order refused \u2014 a symbol and a quantity of at least 1 are needed";
    emit ticket->orderSubmitted(QStringLiteral("ES"), QStringLiteral("BUY"), 0, 4990.0, 0.0, QStringLiteral("LIMIT"),
                                QStringLiteral("DAY"), 0.0, 0.0);
    ASSERT_EQ(window.statusBar()->currentMessage(), QString::fromUtf8(refusal));
    for (const char* code : {"de", "ar", "en"}) {
        SCOPED_TRACE(code);
        setCurrentLocale(QString::fromLatin1(code));
        retranslateWidgetTree();
        EXPECT_EQ(window.statusBar()->currentMessage(), tr_(refusal));
        if (QLatin1String(code) != QLatin1String("en"))
            EXPECT_NE(window.statusBar()->currentMessage(), QString::fromUtf8(refusal));
    }
    for (const auto& r : fix.acceptor.received().mid(from))
        EXPECT_NE(r.type(), "D") << "the refused order went nowhere";
}

// With the FIX route online, the ticket's log tells an order the broker got from one the route
// refused: a limit placed on an open day goes out ("WOULD SUBMIT" and its wire preview), the same
// order on a locked day is refused by the route's risk gate and logged as refused, not sent.
TEST_F(TradingPanelsWiring, ALiveTicketOrderTheRouteRefusesIsLoggedAsRefusedNotAsSubmitted) {
    const std::unique_ptr<TicketOnFix> live = ticketOnFix();
    ASSERT_NE(live, nullptr);
    TradingDesk* desk = live->desk;
    OrderEntryWindow* ticket = live->ticket;
    fixtest::FixWorld& fix = live->fix;
    const auto newOrders = [&](int from) { return live->newOrders(from); };
    const struct {
        const char* what;
        bool locked;
        int sent;
    } cases[] = {{"an open day", false, 1}, {"a locked day", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.locked)
            desk->lockout().enter(-600, 500, false);
        ticket->typeBox()->setCurrentIndex(1);
        ticket->limitBox()->setValue(4990.0);
        const int from = static_cast<int>(fix.acceptor.received().size());
        const qsizetype logBefore = ticket->logText().size();
        ticket->onPlaceOrder();
        const QString logged = ticket->logText().mid(logBefore);
        const QString seq = QStringLiteral(" #%1 ").arg(ticket->submitSeq());
        if (c.sent) {
            ASSERT_TRUE(fix.waitFor([&] { return newOrders(from) == 1; }));
            EXPECT_TRUE(logged.contains(seq + QStringLiteral("WOULD SUBMIT: {"))) << logged.toStdString();
            EXPECT_TRUE(logged.contains(QLatin1String("\n    FIX 4.4 ("))) << logged.toStdString();
            EXPECT_FALSE(logged.contains(QLatin1String("REFUSED"))) << logged.toStdString();
        } else {
            ASSERT_TRUE(fix.caughtUp());
            EXPECT_EQ(newOrders(from), 0);
            EXPECT_FALSE(logged.contains(QLatin1String("WOULD SUBMIT"))) << logged.toStdString();
            EXPECT_FALSE(logged.contains(QLatin1String("FIX 4.4"))) << logged.toStdString();
            EXPECT_TRUE(logged.contains(seq + QStringLiteral("REFUSED, NOT SENT: {"))) << logged.toStdString();
            EXPECT_TRUE(logged.contains(QStringLiteral("}\n    Broker order refused by the risk limits")))
                << logged.toStdString();
        }
    }
}

// The broker link drops while the trader works the ticket of a live FIX session, and the
// session is reconnecting: a limit placed then went to the paper book instead and was logged as
// WOULD SUBMIT, with nothing said; the trader took it for a live order. Until the
// session is back, or the trader ends it, an order is refused by the live route in words and
// reaches neither the broker nor the paper book; once it is back online, an order goes out.
TEST_F(TradingPanelsWiring, ATicketOrderWhileTheBrokerLinkIsDownIsRefusedNotFilledOnPaper) {
    const std::unique_ptr<TicketOnFix> live = ticketOnFix();
    ASSERT_NE(live, nullptr);
    TradingDesk* desk = live->desk;
    OrderEntryWindow* ticket = live->ticket;
    fixtest::FixWorld& fix = live->fix;
    PaperTradingEngine* book = live->paperBookWithEsAt(5000.0);
    ASSERT_NE(book, nullptr);
    const auto place = [&] {
        ticket->typeBox()->setCurrentIndex(1);
        ticket->limitBox()->setValue(5001.0);
        const qsizetype logBefore = ticket->logText().size();
        ticket->onPlaceOrder();
        return ticket->logText().mid(logBefore);
    };
    const auto newOrders = [&](int from) { return live->newOrders(from); };
    fix.acceptor.dropConnection();
    ASSERT_TRUE(fix.waitFor([&] { return desk->session()->state() != FixSession::State::Online; }));
    ASSERT_NE(desk->session()->state(), FixSession::State::OffLine) << "the session is on its way back";
    const int from = static_cast<int>(fix.acceptor.received().size());
    const QString logged = place();
    EXPECT_TRUE(book->ordersFor(QStringLiteral("ES")).isEmpty());
    EXPECT_TRUE(book->fillsOfTradeDay().isEmpty()) << "nothing filled on paper";
    EXPECT_FALSE(logged.contains(QLatin1String("WOULD SUBMIT"))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QLatin1String("REFUSED, NOT SENT"))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QLatin1String("Broker session offline"))) << logged.toStdString();

    // Back online, the same order goes to the broker.
    ASSERT_TRUE(fix.online(*desk->session()));
    const int back = static_cast<int>(fix.acceptor.received().size());
    const QString sent = place();
    EXPECT_TRUE(sent.contains(QLatin1String("WOULD SUBMIT"))) << sent.toStdString();
    EXPECT_TRUE(fix.waitFor([&] { return newOrders(back) == 1; }));
    EXPECT_EQ(newOrders(from), 1) << "only the order placed online reached the broker";
    EXPECT_TRUE(book->ordersFor(QStringLiteral("ES")).isEmpty());
}

// The broker logs the session out while the trader works the ticket: the session stays offline
// until the trader reconnects, and the ticket's orders go to the paper book. The ticket kept the
// face and the log of a live one (no notice, "WOULD SUBMIT" and a FIX preview), so a paper fill
// passed for a live one. Its notice and its log now say the orders go to the paper book, until
// the session is back.
TEST_F(TradingPanelsWiring, AfterTheBrokerLogsTheSessionOutTheTicketSaysItsOrdersGoToPaper) {
    const std::unique_ptr<TicketOnFix> live = ticketOnFix();
    ASSERT_NE(live, nullptr);
    TradingDesk* desk = live->desk;
    OrderEntryWindow* ticket = live->ticket;
    fixtest::FixWorld& fix = live->fix;
    PaperTradingEngine* book = live->paperBookWithEsAt(5000.0);
    ASSERT_NE(book, nullptr);
    const auto saysPaper = [ticket] {
        return !ticket->routeNotice()->isHidden() && ticket->routeNotice()->text().contains(QLatin1String("paper book"));
    };
    ASSERT_FALSE(saysPaper()) << ticket->routeNotice()->text().toStdString();
    fix.acceptor.send("5", {{58, "Account suspended by the risk desk"}});
    ASSERT_TRUE(fix.waitState(*desk->session(), FixSession::State::OffLine));
    EXPECT_TRUE(fix.waitFor(saysPaper)) << "the ticket says where its orders go now: "
                                        << ticket->routeNotice()->text().toStdString();

    ticket->typeBox()->setCurrentIndex(1);
    ticket->limitBox()->setValue(4999.0);
    const qsizetype logBefore = ticket->logText().size();
    ticket->onPlaceOrder();
    const QString logged = ticket->logText().mid(logBefore);
    ASSERT_EQ(book->ordersFor(QStringLiteral("ES")).size(), 1) << "the order rests on paper";
    EXPECT_TRUE(logged.contains(QLatin1String("WOULD SUBMIT"))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QLatin1String("PAPER book"))) << logged.toStdString();

    // Back online, the ticket is the broker's again and says nothing of paper.
    desk->session()->connectToBroker();
    ASSERT_TRUE(fix.waitState(*desk->session(), FixSession::State::Online));
    EXPECT_FALSE(saysPaper()) << ticket->routeNotice()->text().toStdString();
}

TEST_F(TradingPanelsWiring, ModifyOfALiveOrderGoesToTheBrokerAsAReplace) {
    QSettings().clear();
    AppCore core(&engine, &dispatcher);
    registerPaper(core);
    registerTradingPanels(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    JournalDb db(sandbox.path(QStringLiteral("wiring/modify.sqlite")));
    TradeStore store(db);
    auto* desk = new TradingDesk(window, db, store);
    auto* ticket = qobject_cast<OrderEntryWindow*>(build(core, window, "orderEntry"));
    auto* orders = qobject_cast<OrdersWindow*>(build(core, window, "orders"));
    ASSERT_NE(ticket, nullptr);
    ASSERT_NE(orders, nullptr);

    fixtest::FixWorld fix;
    // The broker acknowledges every new order and confirms every replace.
    fix.acceptor.onMessage = [&](const testkit::FixReceived& m) {
        if (m.type() == "D") {
            fix.acceptor.send("8", fixtest::execReport(m.value(11), "E-" + m.value(11)));
        } else if (m.type() == "G") {
            testkit::FixFields f = fixtest::execReport(m.value(11), "E-" + m.value(11), "5", "0");
            f.append({41, m.value(41)});
            fix.acceptor.send("8", f);
        }
    };
    desk->setupFixSession(fix.config, true);
    ASSERT_TRUE(fix.waitState(*desk->session(), FixSession::State::Online));

    emit ticket->orderSubmitted(QStringLiteral("ES"), QStringLiteral("BUY"), 2, 4990.0, 0.0, QStringLiteral("LIMIT"),
                                QStringLiteral("DAY"), 0.0, 0.0);
    ASSERT_TRUE(fix.waitFor([&] {
        const OrderRow* r = orders->model()->rowCount() == 1 ? &orders->model()->rows().front() : nullptr;
        return r && r->status == OrderStatus::Working;
    }));
    const QString liveId = orders->model()->rows().front().orderId;

    // Declining the price sends nothing; a price moves the order at the broker.
    std::vector<double> answers{0.0, 4987.5};
    setModifyPriceAsker([&](QWidget*, const OrderRow& row, double* price) {
        EXPECT_EQ(row.orderId, liveId);
        const double a = answers.front();
        answers.erase(answers.begin());
        if (a <= 0)
            return false;
        *price = a;
        return true;
    });
    emit orders->modifyRequested(liveId);
    ASSERT_TRUE(fix.caughtUp());
    EXPECT_EQ(fix.receivedCount("G"), 0) << "a declined modify sends nothing";
    emit orders->modifyRequested(liveId);
    ASSERT_TRUE(fix.waitFor([&] { return fix.receivedCount("G") == 1; }));
    const testkit::FixReceived g = fix.acceptor.receivedOfType("G").front();
    EXPECT_EQ(g.value(41), liveId.toUtf8());
    EXPECT_EQ(g.value(44).toDouble(), 4987.5);
    EXPECT_EQ(g.value(38), QByteArray("2"));
    EXPECT_EQ(g.value(54), QByteArray("1"));
    EXPECT_TRUE(PaperDesk::of(window)->engine()->ordersFor(QStringLiteral("ES")).isEmpty()) << "nothing went to paper";

    // The confirmation ends the old id and lists the order under its new id at the new price.
    const QString newId = QString::fromUtf8(g.value(11));
    ASSERT_TRUE(fix.waitFor([&] {
        const OrderRow* r = orders->model()->rowByOrderId(newId);
        return r && r->status == OrderStatus::Working;
    }));
    EXPECT_DOUBLE_EQ(orders->model()->rowByOrderId(newId)->limitPrice, 4987.5);
    const auto stored = desk->route().registry().byClOrdId(newId.toUtf8());
    ASSERT_TRUE(stored.has_value());
    EXPECT_DOUBLE_EQ(stored->price, 4987.5);
    EXPECT_EQ(desk->route().registry().byClOrdId(liveId.toUtf8())->status, OrderStatus::Cancelled);

    // Refusals that send nothing: an order already replaced, a price of zero, a session down.
    const struct {
        QString id;
        double price;
        bool online;
        const char* says;
    } refusals[] = {
        {liveId, 4985.0, true, "already complete"},
        {newId, 0.0, true, "must be above 0"},
        {newId, 4985.0, false, "offline"},
    };
    for (const auto& c : refusals) {
        if (!c.online)
            desk->setupFixSession(fix.config, false);
        QString why;
        EXPECT_FALSE(desk->route().requestModify(c.id.toUtf8(), c.price, &why)) << c.says;
        EXPECT_TRUE(why.contains(QLatin1String(c.says))) << why.toStdString();
    }
    EXPECT_EQ(fix.receivedCount("G"), 1);
    setModifyPriceAsker({});
}

TEST_F(TradingPanelsWiring, ChartOrderEntriesPlacePaperOrdersAtTheMenuPrice) {
    QSettings().clear();
    const SnapshotStoreEmptiedAfter storeEmptied;
    AppCore core(&engine, &dispatcher);
    registerPaper(core);
    registerTradingPanels(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    JournalDb db(sandbox.path(QStringLiteral("wiring/chart.sqlite")));
    TradeStore store(db);
    auto* desk = new TradingDesk(window, db, store);
    auto* ticket = qobject_cast<OrderEntryWindow*>(build(core, window, "orderEntry"));
    auto* orders = qobject_cast<OrdersWindow*>(build(core, window, "orders"));
    ASSERT_NE(ticket, nullptr);
    ASSERT_NE(orders, nullptr);
    ticket->qtyBox()->setValue(3);

    // The primary chart's order entries reach the trading side.
    auto* chart = dynamic_cast<Chart*>(
        buildPrimaryChartDock(window, window.panelDocks()->newDock(QStringLiteral("chartCanvasV3"))));
    ASSERT_NE(chart, nullptr);

    PaperTradingEngine* book = PaperDesk::of(window)->engine();
    ASSERT_NE(book, nullptr);
    book->ingestPrint(QStringLiteral("ES"), 5000.0, 1, true, false);
    const struct {
        bool buy;
        double price;
        bool stop;
        const char* kind;
    } entries[] = {
        {true, 4987.25, false, "LMT"},
        {true, 5010.0, true, "STP"},
        {false, 5012.5, false, "LMT"},
        {false, 4975.75, true, "STP"},
    };
    for (const auto& e : entries)
        emit chart->events().chartOrderRequested(QStringLiteral("ES"), e.buy, e.price, e.stop);
    const QList<PaperOrder> resting = book->ordersFor(QStringLiteral("ES"));
    ASSERT_EQ(resting.size(), int(std::size(entries)));
    for (const auto& e : entries) {
        const auto it = std::find_if(resting.begin(), resting.end(), [&](const PaperOrder& o) {
            return o.buy == e.buy && o.price == e.price;
        });
        ASSERT_NE(it, resting.end()) << e.price;
        EXPECT_EQ(it->kind, QString::fromLatin1(e.kind)) << e.price;
        EXPECT_EQ(it->quantity, 3) << "the ticket's clip";
    }
    // Listed at once in the orders panel, pending until the book publishes.
    EXPECT_EQ(orders->model()->rowCount(), int(std::size(entries)));

    // While the FIX route is online an entry goes to the broker instead, a stop as a stop.
    fixtest::FixWorld fix;
    desk->setupFixSession(fix.config, true);
    ASSERT_TRUE(fix.waitState(*desk->session(), FixSession::State::Online));
    emit chart->events().chartOrderRequested(QStringLiteral("ES"), true, 5010.0, true);
    ASSERT_TRUE(fix.waitFor([&] { return fix.receivedCount("D") == 1; }));
    const testkit::FixReceived d = fix.acceptor.receivedOfType("D").front();
    EXPECT_EQ(d.value(40), QByteArray("3"));
    EXPECT_EQ(d.value(99).toDouble(), 5010.0);
    EXPECT_EQ(d.value(38), QByteArray("3"));
    EXPECT_EQ(d.value(54), QByteArray("1"));
    EXPECT_EQ(book->ordersFor(QStringLiteral("ES")).size(), int(std::size(entries))) << "nothing more on paper";

    // The link drops and the session is reconnecting: an entry is refused in words and placed
    // neither at the broker nor on paper (it rested on the paper book, said by nothing).
    fix.acceptor.dropConnection();
    ASSERT_TRUE(fix.waitFor([&] { return desk->session()->state() != FixSession::State::Online; }));
    ASSERT_NE(desk->session()->state(), FixSession::State::OffLine);
    emit chart->events().chartOrderRequested(QStringLiteral("ES"), true, 4980.0, false);
    EXPECT_EQ(book->ordersFor(QStringLiteral("ES")).size(), int(std::size(entries))) << "nothing more on paper";
    EXPECT_TRUE(window.statusBar()->currentMessage().contains(QLatin1String("Broker session offline")))
        << window.statusBar()->currentMessage().toStdString();
    EXPECT_EQ(fix.receivedCount("D"), 1);
    desk->setupFixSession(fix.config, false);
}

// A paper book saved by an earlier build kept a resting market order as working; the terminal's
// start filled it at the first print, maybe hours later, with no word. The start now opens the
// book without it and a card says it was cancelled, not filled.
TEST_F(TradingPanelsWiring, AStartCancelsAnOldBooksRestingMarketOrderAndSaysSo) {
    QSettings().clear();
    const QString path = PaperTradingEngine::stateFilePathFor(QStringLiteral("paper"));
    ASSERT_FALSE(path.isEmpty());
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QJsonObject market{{"id", 5},   {"sym", "NQ"}, {"buy", false},   {"qty", 2},   {"px", 0},
                             {"kind", "MKT"}, {"gid", 0}, {"child", false}, {"tick", 0}};
    const QJsonObject limit{{"id", 4},   {"sym", "ES"}, {"buy", true},    {"qty", 1},   {"px", 4990.0},
                            {"kind", "LMT"}, {"gid", 0}, {"child", false}, {"tick", 0.25}};
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{"fmt", "quorvane.paper.state"},
                                          {"ver", 1},
                                          {"nextId", 6},
                                          {"orders", QJsonArray{limit, market}}})
                    .toJson(QJsonDocument::Compact));
    }
    AppCore core(&engine, &dispatcher);
    registerPaper(core);
    registerTradingPanels(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    ToastManager::instance().setAnchor(&window);
    const QList<ToastWidget*> before = ToastManager::instance().cards();
    PaperTradingEngine& book = PaperDesk::of(window)->ensurePaperEngine();
    const QStringList shown = testkit::newCardTexts(before);
    const auto card = std::find_if(shown.cbegin(), shown.cend(),
                                   [](const QString& t) { return t.contains(QStringLiteral("SELL 2 NQ")); });
    const QString said = card == shown.cend() ? QString() : *card;
    EXPECT_TRUE(said.contains(QStringLiteral("cancelled, not filled"))) << said.toStdString();
    EXPECT_EQ(book.ordersFor(QStringLiteral("ES")).size(), 1) << "the rest of the book is kept";
    EXPECT_TRUE(book.ordersFor(QStringLiteral("NQ")).isEmpty());
    book.onLiveTrade(QStringLiteral("NQ"), 21000.0);
    EXPECT_EQ(book.positionFor(QStringLiteral("NQ")).quantity, 0) << "never filled at the first print after the start";
    QFile::remove(path);
}

// The ticket's and the chart's paper orders pass the desk's gates as the ladder's do: on a day
// the daily loss limit has locked, or over the size cap, nothing is placed and the gate's card
// says why; within the cap the order rests. The ticket's paper road placed them all. The ticket's
// log tells the support desk which went: a refused order (by a gate or by the paper book) is
// logged as refused with its reason, never with the "WOULD SUBMIT" line of an order that went.
TEST_F(TradingPanelsWiring, ALockedDayOrTheSizeCapPlacesNoPaperOrderFromTheTicketOrTheChart) {
    const std::unique_ptr<PaperTicket> t = paperTicket("gates.sqlite");
    ASSERT_TRUE(t);
    TradingDesk* desk = t->desk;
    OrderEntryWindow* ticket = t->ticket;
    PaperTradingEngine* book = t->book;
    auto* chart = dynamic_cast<Chart*>(
        buildPrimaryChartDock(*t->window, t->window->panelDocks()->newDock(QStringLiteral("chartCanvasV3"))));
    ASSERT_NE(chart, nullptr);
    const auto newCardTitled = [](const QList<ToastWidget*>& before, const QString& title) {
        return testkit::newCardTexts(before).contains(title);
    };
    const struct {
        const char* what;
        bool locked;
        int qty;
        double limit;
        const char* card; // the gate's card, or none when the order rests
        int placed;       // of the ticket's order and the chart's
        const char* why;  // the refusal the ticket's log gives, or none when the order went
    } cases[] = {
        {"a locked day", true, 1, 4990.0, "RISK LOCKED", 0,
         "Order ticket refused \u2014 daily loss limit hit. Exits, cancels and F2 flatten stay available; trading "
         "unlocks at the 18:00-ET session."},
        {"over the size cap", false, 3, 4990.0, "RISK CAP", 0,
         "Order of 3 refused \u2014 max order size is 2 (Settings \u2192 Risk)."},
        {"within the cap", false, 2, 4990.0, nullptr, 2, nullptr},
        {"a limit the paper book refuses", false, 1, 0.0, "Paper book", 1,
         "A limit order needs a limit price above 0 \u2014 nothing was sent"},
    };
    QSettings().setValue(QStringLiteral("risk/max_order_qty"), 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.locked)
            desk->lockout().enter(-600, 500, false);
        else if (desk->lockout().locked())
            desk->lockout().exit();
        ticket->qtyBox()->setValue(c.qty);
        ticket->typeBox()->setCurrentIndex(1);
        ticket->limitBox()->setValue(c.limit);
        const qsizetype before = book->ordersFor(QStringLiteral("ES")).size();
        const QList<ToastWidget*> cardsBefore = ToastManager::instance().cards();
        const qsizetype logBefore = ticket->logText().size();
        ticket->onPlaceOrder();
        const QString logged = ticket->logText().mid(logBefore);
        emit chart->events().chartOrderRequested(QStringLiteral("ES"), true, 4985.0, false);
        const qsizetype placed = book->ordersFor(QStringLiteral("ES")).size() - before;
        EXPECT_EQ(placed, c.placed);
        if (c.card)
            EXPECT_TRUE(newCardTitled(cardsBefore, QString::fromLatin1(c.card)));
        const QString seq = QStringLiteral(" #%1 ").arg(ticket->submitSeq());
        if (c.why) {
            EXPECT_FALSE(logged.contains(QLatin1String("WOULD SUBMIT"))) << logged.toStdString();
            EXPECT_FALSE(logged.contains(QLatin1String("FIX 4.4"))) << logged.toStdString();
            EXPECT_TRUE(logged.contains(seq + QStringLiteral("REFUSED, NOT SENT: {"))) << logged.toStdString();
            EXPECT_TRUE(logged.contains(QStringLiteral("}\n    ") + QString::fromUtf8(c.why))) << logged.toStdString();
        } else {
            EXPECT_TRUE(logged.contains(seq + QStringLiteral("WOULD SUBMIT: {"))) << logged.toStdString();
            EXPECT_FALSE(logged.contains(QLatin1String("REFUSED"))) << logged.toStdString();
        }
    }
    QSettings().remove(QStringLiteral("risk/max_order_qty"));
}

// The max position holds on the paper book the ticket trades: against the position it holds, and
// against the entries it already has working on the same side, which would fill into it.
TEST_F(TradingPanelsWiring, TheMaxPositionCountsThePaperPositionAndItsWorkingEntries) {
    const std::unique_ptr<PaperTicket> t = paperTicket("cap.sqlite");
    ASSERT_TRUE(t);
    PaperTradingEngine* book = t->book;
    const QString es = QStringLiteral("ES");
    QSettings().setValue(QStringLiteral("risk/max_position_qty"), 2);
    const auto place = [&t](bool buy, int qty, bool market) { return t->place(buy, qty, market); };
    // Flat: a resting buy of 2 is within the cap; one more bought while it works would reach 3.
    EXPECT_TRUE(place(true, 2, false).contains(QLatin1String("WOULD SUBMIT")));
    QString logged = place(true, 1, false);
    EXPECT_TRUE(logged.contains(QStringLiteral("Position would reach 3 ES \u2014 max position is 2"))) << logged.toStdString();
    EXPECT_EQ(book->ordersFor(es).size(), 1);
    // A sell works on the other side of the book: it opens no more than 2 short on its own.
    EXPECT_TRUE(place(false, 2, false).contains(QLatin1String("WOULD SUBMIT")));
    for (const PaperOrder& o : book->ordersFor(es))
        book->cancel(o.id);
    // Long 2 from a filled market buy: a buy of 1 more would reach 3, a sell of 1 reduces.
    ASSERT_TRUE(t->longEs(2));
    logged = place(true, 1, false);
    EXPECT_TRUE(logged.contains(QStringLiteral("Position would reach 3 ES \u2014 max position is 2"))) << logged.toStdString();
    EXPECT_TRUE(place(false, 1, false).contains(QLatin1String("WOULD SUBMIT")));
    // The same market named by its contract adds to the same position.
    t->ticket->symbolBox()->setCurrentText(QStringLiteral("ESH7"));
    book->ingestPrint(QStringLiteral("ESH7"), 5000.0, 1, true, false);
    logged = place(true, 1, false);
    EXPECT_TRUE(logged.contains(QStringLiteral("Position would reach 3 ESH7 \u2014 max position is 2")))
        << logged.toStdString();
    QSettings().remove(QStringLiteral("risk/max_position_qty"));
}

// A locked day refuses entries, not exits: the ticket still closes the position, up to what the
// exits already working leave of it.
TEST_F(TradingPanelsWiring, ALockedDayStillTakesATicketExitOfThePosition) {
    const std::unique_ptr<PaperTicket> t = paperTicket("locked-exit.sqlite");
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->longEs(2));
    t->desk->lockout().enter(-600, 500, false);
    const QString locked = QStringLiteral("Order ticket refused \u2014 daily loss limit hit.");
    QString logged = t->place(true, 1, false);
    EXPECT_TRUE(logged.contains(locked)) << "an entry: " << logged.toStdString();
    logged = t->place(false, 3, false);
    EXPECT_TRUE(logged.contains(locked)) << "a reversal: " << logged.toStdString();
    logged = t->place(false, 2, false);
    EXPECT_TRUE(logged.contains(QLatin1String("WOULD SUBMIT"))) << "the exit: " << logged.toStdString();
    logged = t->place(false, 1, false);
    EXPECT_TRUE(logged.contains(locked)) << "a second exit past the position: " << logged.toStdString();
    EXPECT_EQ(t->book->ordersFor(QStringLiteral("ES")).size(), 1);
}

TEST_F(TradingPanelsWiring, DisplayZoneChangeRerendersTheTape) {
    AppCore core(&engine, &dispatcher);
    registerTradingPanels(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    auto* tape = qobject_cast<TimeSalesWindow*>(build(core, window, "timeSales"));
    ASSERT_NE(tape, nullptr);
    tape->setSymbol(QStringLiteral("ES"));
    const int64_t traded = QDateTime(QDate(2026, 9, 8), QTime(14, 30, 5), QTimeZone::utc()).toMSecsSinceEpoch();
    TradeTickList batch;
    batch.append(TradeTick{QStringLiteral("ES"), 5000.25, 3, true, traded * 1000});
    core.receivers().trades.call(batch);
    tape->model()->flushPending();
    ASSERT_EQ(tape->model()->rowCount(), 1);

    setDisplayClock(DisplayTzMode::Custom, QByteArrayLiteral("America/New_York"));
    const QString before = tape->model()->index(0, 0).data().toString();
    QSignalSpy changed(tape->model(), &QAbstractItemModel::dataChanged);
    // The trader picks Tokyo's clock in the preferences; the table's first position, which the
    // window runs after their OK, sets the clock from it.
    ASSERT_TRUE(testkit::choosePreferences(nullptr, QStringLiteral("General"),
                                           {{"prefTzMode", QStringLiteral("custom")},
                                            {"prefTzIana", QStringLiteral("Asia/Tokyo")}}));
    core.tables().displayTimezone.call(window);
    EXPECT_GE(changed.count(), 1) << "the time column is re-rendered";
    const QString after = tape->model()->index(0, 0).data().toString();
    EXPECT_NE(before, after);
    EXPECT_TRUE(after.startsWith(QLatin1String("23:30:05"))) << after.toStdString();
    setDisplayClock(DisplayTzMode::Exchange, QByteArray());
}

// The feed's receivers run on every print, tick and batch summary: they reach the tape, the
// watchlist, the ticket and the paper book the core keeps without looking any of them up by
// name, and a tape closed and made anew is followed at the next batch.
TEST_F(TradingPanelsWiring, PrintsTicksAndSummariesReachTheKeptPanelsWithoutALookUpByName) {
    QSettings().clear();
    testkit::LookupCountingCore core(&engine, &dispatcher);
    registerTradingPanels(core);
    registerPaper(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    auto* list = qobject_cast<WatchlistWindow*>(build(core, window, "watchlist"));
    ASSERT_NE(list, nullptr);
    const QString listed = list->symbolsToSubscribe().front();
    auto* ticket = qobject_cast<OrderEntryWindow*>(build(core, window, "orderEntry"));
    ASSERT_NE(ticket, nullptr);
    auto tape = std::make_unique<TimeSalesWindow>();
    setTimeSalesWindow(core, tape.get());
    tape->setSymbol(QStringLiteral("ES"));
    PaperTradingEngine& book = PaperDesk::ensure(window).ensurePaperEngine();
    ASSERT_NE(book.submitAbs(QStringLiteral("ES"), true, 1, 5000.0, false, false, 0.0, 0.0), 0u);

    const int64_t nowUs = QDateTime::currentMSecsSinceEpoch() * 1000;
    const auto batchAt = [&](double price) {
        TradeTickList batch;
        batch.append(TradeTick{QStringLiteral("ES"), price, 2, true, nowUs});
        return batch;
    };
    core.lookups = 0;
    for (int step = 0; step < 20; ++step) {
        const double price = 5001.0 - 0.25 * step;
        core.receivers().trades.call(batchAt(price));
        core.receivers().ticks.call(listed, 100.0 + step);
        core.receivers().summaries.call(SymAgg{ticket->currentSymbol(), 4000.0 + step, 1, true, 0, 0});
    }
    EXPECT_EQ(core.lookups, 0);
    tape->model()->flushPending();
    EXPECT_EQ(tape->model()->rowCount(), 20);
    const int row = list->model()->rowForSymbol(listed);
    ASSERT_GE(row, 0);
    EXPECT_EQ(list->model()->rowAt(row)->last, 119.0);
    EXPECT_EQ(ticket->marketPrice(), 4019.0);
    // The resting buy at 5000 filled on the first print at or under it.
    EXPECT_EQ(book.positionFor(QStringLiteral("ES")).quantity, 1);

    // A tape closed is not fed; the next one made takes the next batch.
    tape.reset();
    core.receivers().trades.call(batchAt(5002.0));
    auto again = std::make_unique<TimeSalesWindow>();
    setTimeSalesWindow(core, again.get());
    again->setSymbol(QStringLiteral("ES"));
    core.receivers().trades.call(batchAt(5002.25));
    again->model()->flushPending();
    ASSERT_EQ(again->model()->rowCount(), 1);
    EXPECT_EQ(again->model()->rowAt(0)->price, 5002.25);
}

// The trader switches the ticket from one streamed symbol to another by typing it: a price is
// weighed against the market of the symbol it is for. Weighed against the last symbol's, a
// fat-fingered ES limit at CL's price went out without a question, and a sound CL limit was
// held as far from ES's market; a symbol never summarised gets no verdict.
TEST_F(TradingPanelsWiring, TheTicketWeighsAPriceAgainstTheMarketOfTheSymbolItShows) {
    QSettings().clear();
    AppCore core(&engine, &dispatcher);
    registerTradingPanels(core);
    registerPaper(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    auto* ticket = qobject_cast<OrderEntryWindow*>(build(core, window, "orderEntry"));
    ASSERT_NE(ticket, nullptr);
    QStringList questions;
    OrderEntryWindow::setConfirmHook([&questions](QWidget*, const QString&, const QString& text) {
        questions << text;
        return false;
    });
    core.receivers().summaries.call(SymAgg{QStringLiteral("ES"), 6000.0, 1, true, 0, 0});
    core.receivers().summaries.call(SymAgg{QStringLiteral("CL"), 70.0, 1, true, 0, 0});
    ASSERT_EQ(ticket->marketPrice(), 6000.0);
    // The orders go to the paper book, whose rows reach the shared snapshot store.
    SnapshotStore::instance().clear();
    QWidget* top = ticket->window();
    top->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top));
    const auto typeSymbol = [ticket](const char* symbol) {
        QLineEdit* edit = ticket->symbolBox()->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(symbol));
    };
    const auto placeLimitAt = [ticket](const char* price) {
        ticket->typeBox()->setCurrentIndex(1);
        ticket->limitBox()->setFocus();
        ticket->limitBox()->selectAll();
        QTest::keyClicks(ticket->limitBox(), QString::fromLatin1(price));
        QTest::mouseClick(ticket->placeButton(), Qt::LeftButton);
    };
    QSignalSpy sent(ticket, &OrderEntryWindow::orderSubmitted);
    const struct {
        const char* symbol;
        const char* price;
        double market; // what the ticket weighs against
        bool asked;
    } cases[] = {
        {"CL", "69.50", 70.0, false},  // CL's own market: no question
        {"ES", "70.00", 6000.0, true}, // a CL price on ES is far from ES's market
        {"ES", "5990.00", 6000.0, false},
        {"GC", "2000.00", 0.0, false}, // nothing known of GC: no verdict
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        questions.clear();
        sent.clear();
        typeSymbol(c.symbol);
        // CL keeps printing whatever the ticket shows.
        core.receivers().summaries.call(SymAgg{QStringLiteral("CL"), 70.0, 1, true, 0, 0});
        EXPECT_EQ(ticket->marketPrice(), c.market);
        placeLimitAt(c.price);
        EXPECT_EQ(questions.size(), c.asked ? 1 : 0) << questions.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(sent.count(), c.asked ? 0 : 1);
    }
    OrderEntryWindow::setConfirmHook({});
    QCoreApplication::processEvents();
    SnapshotStore::instance().clear();
}

// A quit and a new start on the same files: the orders panel of the new start reads each working
// paper order's own placing time, not the time the terminal started again.
TEST_F(TradingPanelsWiring, AWorkingPaperOrderKeepsItsTimeInTheOrdersPanelAcrossARestart) {
    QSettings().clear();
    const SnapshotStoreEmptiedAfter storeEmptied;
    struct ClockBack {
        ~ClockBack() { fixedNowMsRef() = 0; }
    } clockBack;
    const int64_t placedAt = 1765900800000; // a Tuesday, 11:00 New York
    const int64_t startedAgain = placedAt + 3 * 3600000 + 17000;
    const QString es = QStringLiteral("ES");
    uint64_t first = 0, second = 0;
    {
        fixedNowMsRef() = placedAt;
        AppCore core(&engine, &dispatcher);
        registerPaper(core);
        registerTradingPanels(core);
        const std::unique_ptr<ShellHost> window = testkit::makeShellWindow(&core, nullptr, true);
        ASSERT_NE(build(core, *window, "orders"), nullptr);
        PaperTradingEngine* book = PaperDesk::of(*window)->engine();
        ASSERT_NE(book, nullptr);
        first = book->submit(es, true, 1, 4990.0, false);
        fixedNowMsRef() = placedAt + 65000;
        second = book->submit(es, false, 2, 5090.0, false);
        ASSERT_NE(first, 0u);
        ASSERT_NE(second, 0u);
    } // the quit
    SnapshotStore::instance().clear();

    fixedNowMsRef() = startedAgain;
    AppCore core(&engine, &dispatcher);
    registerPaper(core);
    registerTradingPanels(core);
    const std::unique_ptr<ShellHost> window = testkit::makeShellWindow(&core, nullptr, true);
    auto* orders = qobject_cast<OrdersWindow*>(build(core, *window, "orders"));
    ASSERT_NE(orders, nullptr);
    const auto shownTime = [orders](uint64_t id) -> QString {
        const OrderRow* r = orders->model()->rowByOrderId(QString::number(id));
        if (!r)
            return {};
        const int row = int(r - orders->model()->rows().data());
        return orders->model()->index(row, OrdersModel::ColTime).data().toString();
    };
    if (shownTime(first).isEmpty()) {
        QSignalSpy published(&SnapshotStore::instance(), &SnapshotStore::ordersIngested);
        ASSERT_TRUE(published.wait(5000));
    }
    const auto clock = [](int64_t ms) {
        return displayDateTime(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)).toString(QStringLiteral("HH:mm:ss"));
    };
    EXPECT_EQ(shownTime(first).toStdString(), clock(placedAt).toStdString());
    EXPECT_EQ(shownTime(second).toStdString(), clock(placedAt + 65000).toStdString());
}

// A drain's ticks move the watchlist's figures as they come and its rows are reported when the
// drain's end reaches the drain receivers: once per row that moved, however often it printed.
TEST_F(TradingPanelsWiring, ADrainsTicksReportEachWatchlistRowOnceAtItsEnd) {
    QSettings().clear();
    AppCore core(&engine, &dispatcher);
    registerTradingPanels(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    auto* list = qobject_cast<WatchlistWindow*>(build(core, *windowOwner, "watchlist"));
    ASSERT_NE(list, nullptr);
    const QStringList symbols = list->symbolsToSubscribe();
    ASSERT_GE(symbols.size(), 2);
    QSignalSpy reported(list->model(), &QAbstractItemModel::dataChanged);
    const struct {
        const char* what;
        QList<QPair<int, double>> ticks;
        int reports;
    } drains[] = {
        {"first prices of two rows", {{0, 100.0}, {1, 200.0}}, 2},
        {"one row printing three times", {{0, 100.01}, {0, 100.02}, {0, 100.01}}, 1},
        {"both rows, each twice", {{1, 200.01}, {0, 100.02}, {1, 200.02}, {0, 100.01}}, 2},
    };
    for (const auto& drain : drains) {
        SCOPED_TRACE(drain.what);
        reported.clear();
        for (const auto& [row, price] : drain.ticks) {
            core.receivers().ticks.call(symbols[row], price);
            EXPECT_EQ(list->model()->rowAt(list->model()->rowForSymbol(symbols[row]))->last, price);
        }
        EXPECT_EQ(reported.count(), 0) << "nothing is reported while the drain runs";
        core.receivers().drains.call(int(drain.ticks.size()), 0);
        EXPECT_EQ(reported.count(), drain.reports);
    }
}

TEST_F(TradingPanelsWiring, WatchlistSymbolsStreamAndItsRowsFollowThePrints) {
    QSettings().clear();
    AppCore core(&engine, &dispatcher);
    registerTradingPanels(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    // Made before the stream: its symbols reach the gateway when the stream connects.
    auto* list = qobject_cast<WatchlistWindow*>(build(core, window, "watchlist"));
    ASSERT_NE(list, nullptr);
    ASSERT_FALSE(list->symbolsToSubscribe().isEmpty());
    list->addSymbol(QStringLiteral("ZB"));
    const QString first = list->symbolsToSubscribe().front();

    core.startHeadlessFeed();
    ASSERT_TRUE(gateway.waitForConnections(1));
    core.tables().connected.call(window);
    const auto subscribed = [&](const QString& s) {
        return gateway.frameTexts().join(' ').contains(QStringLiteral("trades:") + s);
    };
    ASSERT_TRUE(
        testkit::WsGateway::waitFor([&] { return subscribed(first) && subscribed(QStringLiteral("ZB")); }, 5000))
        << gateway.frameTexts().join('\n').toStdString();

    // A symbol added later is subscribed as it is added.
    list->addSymbol(QStringLiteral("HG"));
    ASSERT_TRUE(testkit::WsGateway::waitFor([&] { return subscribed(QStringLiteral("HG")); }, 5000));

    // The stream's prints reach the row through the coalescer's ticks.
    const int ticks = list->tickCount();
    gateway.sendToAll(
        QStringLiteral(R"({"channel":"trades:HG","data":{"symbol":"HG","price":4.5125,"size":1,"side":"buy"}})"));
    ASSERT_TRUE(testkit::WsGateway::waitFor(
        [&] {
            const int r = list->model()->rowForSymbol(QStringLiteral("HG"));
            return r >= 0 && list->model()->rowAt(r)->last == 4.5125;
        },
        5000));
    EXPECT_GT(list->tickCount(), ticks);

    // A symbol the stream let go of (another window unsubscribed it) is asked for again once a
    // sign-in settles.
    const auto subscribes = [&](const QString& s) {
        int n = 0;
        for (const QString& f : gateway.frameTexts())
            n += f.contains(QLatin1String("\"subscribe\"")) && f.contains(QStringLiteral("trades:") + s) ? 1 : 0;
        return n;
    };
    const int before = subscribes(QStringLiteral("ZB"));
    ASSERT_GE(before, 1);
    core.feed()->invokeOnStream("unsubscribeSymbol", QStringLiteral("ZB"));
    ASSERT_TRUE(testkit::WsGateway::waitFor(
        [&] { return gateway.frameTexts().join(' ').contains(QLatin1String("unsubscribe")); }, 5000));
    window.runAuthSettledRefetch();
    EXPECT_TRUE(testkit::WsGateway::waitFor([&] { return subscribes(QStringLiteral("ZB")) == before + 1; }, 5000))
        << gateway.frameTexts().join('\n').toStdString();
}

// The trader types ZB into the ticket, which no other window streams, and sends a paper market
// order: the ticket's symbol is subscribed once it is typed in whole, and the first ZB print
// fills the order. Unsubscribed, no print came and the order rested for good.
TEST_F(TradingPanelsWiring, TheTicketsSymbolStreamsSoAPaperMarketOrderInItFills) {
    QSettings().clear();
    AppCore core(&engine, &dispatcher);
    registerPaper(core);
    registerTradingPanels(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    auto* ticket = qobject_cast<OrderEntryWindow*>(build(core, window, "orderEntry"));
    ASSERT_NE(ticket, nullptr);
    core.startHeadlessFeed();
    ASSERT_TRUE(gateway.waitForConnections(1));
    core.tables().connected.call(window);
    const auto subscribed = [&](const QString& s) {
        return gateway.frameTexts().join(' ').contains(QStringLiteral("trades:") + s);
    };
    ASSERT_TRUE(testkit::WsGateway::waitFor([&] { return subscribed(QStringLiteral("ES")); }, 5000))
        << "the ticket's first symbol: " << gateway.frameTexts().join('\n').toStdString();
    QWidget* top = ticket->window();
    top->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top));
    QLineEdit* edit = ticket->symbolBox()->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("ZB"));
    QTest::mouseClick(ticket->placeButton(), Qt::LeftButton);
    PaperTradingEngine* book = PaperDesk::of(window)->engine();
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(book->ordersFor(QStringLiteral("ZB")).size(), 1) << "a market order resting for its first print";
    ASSERT_TRUE(testkit::WsGateway::waitFor([&] { return subscribed(QStringLiteral("ZB")); }, 5000))
        << gateway.frameTexts().join('\n').toStdString();
    EXPECT_FALSE(gateway.frameTexts().join(' ').contains(QRegularExpression(QStringLiteral("trades:Z(?![A-Z0-9])"))))
        << "not at every letter";
    EXPECT_TRUE(core.feed()->symbolsInUse().collect().contains(QStringLiteral("ZB")));
    gateway.sendToAll(
        QStringLiteral(R"({"channel":"trades:ZB","data":{"symbol":"ZB","price":117.5,"size":1,"side":"buy"}})"));
    ASSERT_TRUE(
        testkit::WsGateway::waitFor([&] { return book->positionFor(QStringLiteral("ZB")).quantity == 1; }, 5000));
    EXPECT_TRUE(book->ordersFor(QStringLiteral("ZB")).isEmpty());
    EXPECT_DOUBLE_EQ(book->positionFor(QStringLiteral("ZB")).averagePrice, 117.5);
    QCoreApplication::processEvents();
    SnapshotStore::instance().clear();
}

// Crude printed -37.63. A CL long whose stream goes below zero is marked there and flattened
// there: the book once kept the last print above zero and closed a $15,005 loss as none.
TEST_F(TradingPanelsWiring, ACrudePrintBelowZeroFromTheStreamMarksAndClosesThePaperLong) {
    QSettings().clear();
    AppCore core(&engine, &dispatcher);
    registerPaper(core);
    registerTradingPanels(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    PaperTradingEngine& book = PaperDesk::ensure(window).ensurePaperEngine();
    book.submit(QStringLiteral("CL"), true, 1, 0.0, true, 0, 0, 0.01);
    core.startHeadlessFeed();
    ASSERT_TRUE(gateway.waitForConnections(1));
    core.tables().connected.call(window);
    ASSERT_TRUE(testkit::WsGateway::waitFor(
        [&] { return gateway.frameTexts().join(' ').contains(QStringLiteral("trades:CL")); }, 5000))
        << gateway.frameTexts().join('\n').toStdString();
    const auto print = [&](const char* price) {
        gateway.sendToAll(
            QStringLiteral(R"({"channel":"trades:CL","data":{"symbol":"CL","price":%1,"size":1,"side":"sell"}})")
                .arg(QLatin1String(price)));
    };
    print("10.00");
    ASSERT_TRUE(
        testkit::WsGateway::waitFor([&] { return book.positionFor(QStringLiteral("CL")).quantity == 1; }, 5000));
    print("-5.00");
    ASSERT_TRUE(
        testkit::WsGateway::waitFor([&] { return book.positionFor(QStringLiteral("CL")).markPrice == -5.0; }, 5000))
        << "mark " << book.positionFor(QStringLiteral("CL")).markPrice;
    QSignalSpy fills(&book, &PaperTradingEngine::filled);
    book.flatten(QStringLiteral("CL"), 0.01);
    ASSERT_EQ(fills.count(), 1);
    EXPECT_NEAR(fills.at(0).at(3).toDouble(), -5.005, 1e-9);
    EXPECT_EQ(book.positionFor(QStringLiteral("CL")).quantity, 0);
    EXPECT_NEAR(book.positionFor(QStringLiteral("CL")).realized, -15.005, 1e-9);
    QCoreApplication::processEvents();
    SnapshotStore::instance().clear();
}

TEST_F(TradingPanelsWiring, AnUnknownLiveOrderIsListedAsUnknownHoweverThePanelIsFilled) {
    QSettings().clear();
    const SnapshotStoreEmptiedAfter storeEmptied;
    AppCore core(&engine, &dispatcher);
    registerPaper(core);
    registerTradingPanels(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    JournalDb db(sandbox.path(QStringLiteral("wiring/unknown.sqlite")));
    TradeStore store(db);
    fixtest::FixWorld fix;
    QByteArray id;
    {
        // An earlier run sent the order; nothing answered it before that run ended.
        LiveRoute earlier(db, store);
        FixSession session(fix.config);
        earlier.attach(&session);
        session.connectToBroker();
        ASSERT_TRUE(fix.waitState(session, FixSession::State::Online));
        OrderIntent in;
        in.symbol = QStringLiteral("ESZ6");
        in.qty = 2;
        in.price = 4990;
        id = earlier.submit(in).clOrdId;
        ASSERT_FALSE(id.isEmpty());
        ASSERT_TRUE(fix.waitFor([&] { return fix.receivedCount("D") == 1; }));
    }
    auto* desk = new TradingDesk(window, db, store);
    ASSERT_EQ(desk->route().unknownOrders().size(), 1);
    const QString sid = QString::fromUtf8(id);
    const auto shownUnknown = [&](OrdersWindow* panel) {
        const OrdersModel* m = panel->model();
        const OrderRow* r = m->rowByOrderId(sid);
        if (!r)
            return ::testing::AssertionFailure() << "not listed";
        const int row = int(r - m->rows().data());
        const QModelIndex status = m->index(row, OrdersModel::ColStatus);
        const QModelIndex symbol = m->index(row, OrdersModel::ColSymbol);
        if (status.data().toString() != QStringLiteral("Unknown"))
            return ::testing::AssertionFailure() << "status cell: " << status.data().toString().toStdString();
        // Not the look of a working order: the warning colour, the row slanted.
        if (status.data(Qt::ForegroundRole).value<QColor>() != kWarning ||
            !symbol.data(Qt::FontRole).value<QFont>().italic())
            return ::testing::AssertionFailure() << "looks like a working order";
        if (status.data(OrdersModel::kCanModifyRole).toBool())
            return ::testing::AssertionFailure() << "offers a modify";
        return ::testing::AssertionSuccess();
    };

    // Opened before the logon.
    auto* before = qobject_cast<OrdersWindow*>(build(core, window, "orders"));
    ASSERT_NE(before, nullptr);
    EXPECT_TRUE(shownUnknown(before));
    // A paper order: the book's publication fills the table anew, and the unknown order stays.
    QSignalSpy refilled(before->model(), &QAbstractItemModel::modelReset);
    PaperTradingEngine* book = PaperDesk::of(window)->engine();
    ASSERT_NE(book, nullptr);
    ASSERT_NE(book->submit(QStringLiteral("NQ"), true, 1, 20000.0, false), 0u);
    ASSERT_TRUE(refilled.wait(5000));
    EXPECT_TRUE(shownUnknown(before));

    // The logon: still unknown until the broker answers, and so in a panel opened after it.
    desk->setupFixSession(fix.config, true);
    ASSERT_TRUE(fix.waitState(*desk->session(), FixSession::State::Online));
    ASSERT_TRUE(fix.waitFor([&] { return fix.receivedCount("H") == 1; }));
    EXPECT_TRUE(shownUnknown(before));
    auto* after = qobject_cast<OrdersWindow*>(build(core, window, "orders"));
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(shownUnknown(after));

    // The broker's answer settles it: a working order looks like one again.
    fix.acceptor.send("8", fixtest::execReport(id, {}, "I", "0"));
    ASSERT_TRUE(fix.waitFor([&] {
        const OrderRow* r = after->model()->rowByOrderId(sid);
        return r && r->status == OrderStatus::Working;
    }));
    const int row = int(after->model()->rowByOrderId(sid) - after->model()->rows().data());
    EXPECT_EQ(after->model()->index(row, OrdersModel::ColStatus).data().toString(), QStringLiteral("WORKING"));
    EXPECT_FALSE(after->model()->index(row, OrdersModel::ColSymbol).data(Qt::FontRole).value<QFont>().italic());
    desk->setupFixSession(fix.config, false);
}
