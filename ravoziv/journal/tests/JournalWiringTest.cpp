// The journal's places in the window, through the core's tables: the start-up step that hands
// the process store's signals to the reactions each floor filled, the per-symbol summaries that
// move open trips by the batch's high, low and last, the one-time conversion step, and the seam
// the ladder's session box reads; the Journal menu and its one backup dialog; the stored import
// folder loaded with its toast connected.
#include "LocaleScope.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "WsGateway.h"

#include "data/FeedReceivers.h"
#include "data/FeedSummaries.h"
#include "data/SessionStats.h"
#include "data/MarketFeed.h"
#include "journal/JournalPanelRows.h"
#include "journal/JournalWiring.h"
#include "journal/TradeStore.h"
#include "journal/window/JournalBlotterModel.h"
#include "journal/window/JournalWindow.h"
#include "selftest/FixedClock.h"
#include "journal/archive/JournalBackupDialog.h"
#include "journal/import/WatchedFolderImport.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/ToastManager.h"
#include "shell/ToastWidget.h"
#include "shell/menus/MenuBar.h"

#include <DockWidget.h>

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <string>

using namespace quorvane;

namespace {

// Drives the journal from an AppCore and a shell window, then checks what the process store holds
// and what the menu, cards and panel show. Each test registers the journal on its core before it
// makes the window, since the window's steps and menus work from what was registered. A window
// made with true leaves the test to call the wire steps it needs; one made with false runs its own
// start-up wiring. The store, the watched folder, the toast manager, the settings and the pinned
// clock are reached process-wide, so tests use symbols of their own and put back the folder,
// anchor and clock they set.
class JournalWiringTest : public testkit::TerminalFixture {};

} // namespace

TEST_F(JournalWiringTest, TheWindowsStepsReachTheProcessStore) {
    // The entries must be in the settings before the conversion step runs below. STOPPED counts as
    // an execution here: the buy at 10 and the stopped sell at 9 make the one ZZWL round trip
    // counted later.
    QSettings().setValue(
        QStringLiteral("journal/entries"),
        QByteArray(
            R"([{"status":"FILLED","timestamp":"2025-01-02T14:30:00Z","symbol":"ZZWL","side":"BUY","qty":1,"price":10},
                                       {"status":"STOPPED","timestamp":"2025-01-02T14:35:00Z","symbol":"ZZWL","side":"SELL","qty":1,"price":9}])"));
    AppCore core(&engine, &dispatcher);
    registerJournal(core);
    QList<qint64> closedSeen;
    QList<qint64> openedSeen;
    // Both reactions are filled before the signals are wired, so the first recorded fill already
    // finds them. The lambdas write to the lists by reference; the lists are declared before the
    // window and so outlive it.
    tradeStoreReactions(core).closed.fill(TradeClosedReaction::EdgeRefresh,
                                          [&](ShellHost&, qint64 id) { closedSeen << id; });
    tradeStoreReactions(core).opened.fill(TradeOpenedReaction::EntrySnapshot,
                                          [&](ShellHost&, qint64 id) { openedSeen << id; });
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    // Only the ranges under test are called, in start-up order: first the store's signals, then
    // the settings conversion. Without the first, a fill would reach neither list and a summary
    // would move no trip.
    core.tables().wire.callRange(WireStep::TradeStoreSignals, WireStep::FolderImportAndFrecency, window);
    core.tables().wire.callRange(WireStep::LegacyTradeImport, WireStep::AutoDesk, window);

    TradeStore& store = TradeStore::instance();
    TradeFilter legacy;
    legacy.symbol = QStringLiteral("ZZWL");
    EXPECT_EQ(store.countTrades(legacy), 1) << "the settings journal was converted at start-up";

    // One unit bought at 100 opens a trip and announces it once. Its id comes through the opened
    // reaction, and is the only handle the test has on the open trip.
    ASSERT_TRUE(store.recordFill(QStringLiteral("ZZWR"), QStringLiteral("BUY"), 1, 100, 0, QString(), 0,
                                 QStringLiteral("PAPER")));
    ASSERT_EQ(openedSeen.size(), 1);
    // The batch stands for a stretch of prints on the long from 100: high 104 gives an excursion
    // of 104 - 100 = 4, low 97 gives -3, and last 101 leaves an open profit of 1. Were the high or
    // the low applied after the last price, the gross would stay at 4 or -3.
    SymAgg batch;
    batch.symbol = QStringLiteral("ZZWR");
    batch.high = 104;
    batch.low = 97;
    batch.lastPrice = 101;
    core.receivers().summaries.call(batch);
    RoundTripTrade open;
    ASSERT_TRUE(store.trade(openedSeen.first(), &open));
    EXPECT_DOUBLE_EQ(open.mfe, 4) << "the batch's high reached the trip";
    EXPECT_DOUBLE_EQ(open.mae, -3) << "and its low";
    EXPECT_DOUBLE_EQ(open.grossPnl, 1) << "last price last";
    // Selling the same unit on the same account closes the trip, so the closed reaction must fire
    // exactly once. With no fees the net is 102 - 100 = 2, the amount the session box has to show.
    ASSERT_TRUE(store.recordFill(QStringLiteral("ZZWR"), QStringLiteral("SELL"), 1, 102, 0, QString(), 0,
                                 QStringLiteral("PAPER")));
    ASSERT_EQ(closedSeen.size(), 1);

    // The request names no store: the numbers can only come through the seam that the wiring
    // installed. The trip was booked on PAPER, so leaving out SIM keeps it, and the symbol keeps
    // the converted ZZWL trip out of the count.
    SessionStatsRequest request;
    request.symbol = QStringLiteral("ZZWR");
    request.excludeAccount = QStringLiteral("SIM");
    const SymbolSessionStats box = computeSymbolSessionStats(request, nullptr);
    EXPECT_EQ(box.trades, 1) << "the ladder's box reads the process journal through the seam";
    EXPECT_DOUBLE_EQ(box.netPnl, 2);
}

TEST_F(JournalWiringTest, TheJournalMenuOpensTheOneBackupDialog) {
    AppCore core(&engine, &dispatcher);
    registerJournal(core);
    menus::registerMenus(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    // In menu text a single ampersand marks the shortcut letter and a doubled one is a literal
    // ampersand, so the entry reads Backup & Export. The text has to match the menu's source
    // string, ellipsis character included.
    QAction* backup = menus::findEntry(window.menuBar(), QStringLiteral("&Backup && Export…"));
    ASSERT_NE(backup, nullptr);
    EXPECT_TRUE(backup->isEnabled());
    for (const char* live : {"&Journal Board", "&Today's Review", "&Playbook Tree"})
        EXPECT_TRUE(menus::findEntry(window.menuBar(), QString::fromUtf8(live))->isEnabled()) << live;
    // Entries without a window behind them stay in the menu but disabled, with a tooltip that says
    // why. Once one of them opens something, it belongs in the enabled list above.
    for (const char* waiting : {"Trade &Gallery",
                                "Sim &Gym — Trade a Past Session…", "&Eval Gym — Rehearse a Funded Evaluation…"}) {
        QAction* a = menus::findEntry(window.menuBar(), QString::fromUtf8(waiting));
        ASSERT_NE(a, nullptr) << waiting;
        EXPECT_FALSE(a->isEnabled()) << waiting;
        EXPECT_EQ(a->toolTip(), QStringLiteral("Not available yet")) << waiting;
    }
    EXPECT_EQ(menus::findEntry(window.menuBar(), QStringLiteral("&Journal Board"))->shortcut(),
              QKeySequence(QStringLiteral("Ctrl+Alt+J")));

    // The dialog is not modal, so trigger returns at once and the second choice can be made while
    // the first dialog is still open. A modal exec would block the test here.
    backup->trigger();
    backup->trigger();
    QList<JournalBackupDialog*> dialogs = window.findChildren<JournalBackupDialog*>();
    ASSERT_EQ(dialogs.size(), 1) << "the second choice raises the first";
    EXPECT_TRUE(dialogs.first()->isVisible());
    EXPECT_FALSE(dialogs.first()->isModal());
    dialogs.first()->close();
    // Deletion on close is only posted, and no event loop runs at this point. Sending the posted
    // DeferredDelete events carries it out now; without this line findChildren would still find
    // the closed dialog.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.findChildren<JournalBackupDialog*>().isEmpty()) << "closing deletes it";
    backup->trigger();
    dialogs = window.findChildren<JournalBackupDialog*>();
    ASSERT_EQ(dialogs.size(), 1) << "the next choice makes a fresh one";
    dialogs.first()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(JournalWiringTest, TheStoredImportFolderLoadsWithItsToastConnected) {
    // Header and rows are counted together from 1, so W3 is row 4 of the file. W1 and W2 buy and
    // sell one contract and make two fills and one round trip; W3 has no readable price, is left
    // out, and so leaves no open position behind.
    const QString drop = sandbox.path(QStringLiteral("drop"));
    sandbox.writeFile(QStringLiteral("drop/executions.csv"),
                      "Account,Ticket,Symbol,Time,Action,Quantity,Price,Commission\n"
                      "SIMU,W1,ZZWF,01/05/2026 09:30:00,BOT,1,5000.00,2.10\n"
                      "SIMU,W2,ZZWF,01/05/2026 09:45:00,SLD,1,5010.00,2.10\n"
                      "SIMU,W3,ZZWF,01/05/2026 10:00:00,BOT,1,n/a,2.10\n");
    // The folder is stored before the window is made, because the window's own start-up wiring is
    // what loads it.
    QSettings().setValue(QStringLiteral("journal/watchedImportFolder"), drop);
    AppCore core(&engine, &dispatcher);
    registerJournal(core);
    // The whole window: its own start-up wiring runs the step, the folder's part in place.
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    ToastManager::instance().setAnchor(&window);
    WatchedFolderImport* folder = WatchedFolderImport::instance();
    EXPECT_EQ(folder->folder(), drop);
    EXPECT_TRUE(folder->scanPending()) << "the first scan is scheduled";
    {
        // The scan reads and books on workers; the toast follows its end.
        QSignalSpy done(folder, &WatchedFolderImport::scanFinished);
        // The spy is set up before the scan starts so that the end cannot be missed.
        // QSignalSpy::wait counts only new emissions, so if the scan had already ended inside
        // scanNow it would run out its 60 seconds; hence the check for an empty spy first.
        folder->scanNow();
        if (done.isEmpty()) {
            ASSERT_TRUE(done.wait(60000));
        }
    }
    // A card's title, summary and warning are separate labels, and other cards may be up as well,
    // so the texts of all labels are gathered and searched for whole matches.
    QStringList texts;
    for (ToastWidget* card : ToastManager::instance().cards())
        for (QLabel* l : card->findChildren<QLabel*>())
            texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Journal auto-import"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("executions.csv — 2 fills, 1 round trip")))
        << texts.join(QLatin1Char('|')).toStdString();
    // The row that could not be read is said with the file, not left out in silence.
    EXPECT_TRUE(texts.contains(
        QStringLiteral("executions.csv was imported in part — a fill that could not be read was left out (row 4).")))
        << texts.join(QLatin1Char('|')).toStdString();
    // The store is asked too, so a card that reports a trip nobody booked would not pass.
    TradeFilter f;
    f.symbol = QStringLiteral("ZZWF");
    EXPECT_EQ(TradeStore::instance().countTrades(f), 1);

    // Each language counts the fills and round trips of an import in its own forms.
    {
        const i18n_testing::EnglishAfterScope english;
        // One import to stage and the words its card must use: counts is the part that follows the
        // file name and the dash.
        struct Said {
            const char* locale;
            int fills;
            int trips;
            QString counts;
        };
        const auto n = [](const char* text, int count) { return QString::fromUtf8(text).arg(count); };
        // German takes the singular for exactly 1 and the plural for everything else, zero
        // included: de(1, 0) gives "1 Fill, 0 Round Trips".
        const auto de = [&](int fills, int trips) {
            return (fills == 1 ? n("%1 Fill", fills) : n("%1 Fills", fills)) + QStringLiteral(", ") +
                   (trips == 1 ? n("%1 Round Trip", trips) : n("%1 Round Trips", trips));
        };
        // Japanese has no plural forms, so one pattern serves each count and only the number
        // changes.
        const auto ja = [&](int fills, int trips) { return n("約定 %1 件、", fills) + n("往復トレード %1 件", trips); };
        // Trips are half the fills, rounded down, because the rows alternate buy and sell: 11
        // fills make 5 trips and leave one position open. The numbers are picked for Arabic, which
        // has separate forms for none, one, two, 3 to 10 and 11 to 99; fills and trips fall into
        // different forms within a row, so each must be inflected by its own count.
        const Said cases[] = {
            {"de", 1, 0, de(1, 0)},
            {"de", 2, 1, de(2, 1)},
            {"de", 5, 2, de(5, 2)},
            {"de", 11, 5, de(11, 5)},
            {"de", 22, 11, de(22, 11)},
            {"ja", 1, 0, ja(1, 0)},
            {"ja", 5, 2, ja(5, 2)},
            {"ja", 22, 11, ja(22, 11)},
            {"ar", 1, 0, QStringLiteral("عملية تنفيذ واحدة، لا صفقات ذهابًا وإيابًا")},
            {"ar", 2, 1, QStringLiteral("عمليتا تنفيذ، صفقة واحدة ذهابًا وإيابًا")},
            {"ar", 5, 2, QStringLiteral("5 عمليات تنفيذ، صفقتان ذهابًا وإيابًا")},
            {"ar", 11, 5, QStringLiteral("11 عمليةَ تنفيذ، 5 صفقات ذهابًا وإيابًا")},
            {"ar", 22, 11, QStringLiteral("22 عمليةَ تنفيذ، 11 صفقةً ذهابًا وإيابًا")},
        };
        char name = 'a';
        for (const Said& c : cases) {
            SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.fills));
            // The running letter gives each case its own file and symbol: counts-a.csv with ZZCA,
            // then counts-b.csv with ZZCB. Cases with an odd number of fills end with an open
            // position, and on a shared symbol the next case would close it and change its count
            // of trips.
            const QString file = QStringLiteral("counts-%1.csv").arg(QChar::fromLatin1(name));
            const QString symbol = QStringLiteral("ZZC%1").arg(QChar::fromLatin1(name).toUpper());
            ++name;
            QByteArray rows = "Account,Ticket,Symbol,Time,Action,Quantity,Price,Commission\n";
            // Fills are one minute apart from 10:00 and start with a buy, so each odd one closes
            // the one before it. The ticket is the symbol plus the index, for example ZZCA0, which
            // keeps it unique across files as well as within one.
            for (int i = 0; i < c.fills; ++i)
                rows += QStringLiteral("SIMU,%1%2,%1,01/05/2026 %3,%4,1,5000.00,2.10\n")
                            .arg(symbol)
                            .arg(i)
                            .arg(QTime(10, 0).addSecs(60 * i).toString(QStringLiteral("HH:mm:ss")),
                                 i % 2 ? QStringLiteral("SLD") : QStringLiteral("BOT"))
                            .toUtf8();
            // The language is switched before the scan, so that the card made at its end is worded
            // in it.
            setCurrentLocale(QString::fromLatin1(c.locale));
            sandbox.writeFile(QStringLiteral("drop/") + file, rows);
            QSignalSpy done(folder, &WatchedFolderImport::scanFinished);
            folder->scanNow();
            if (done.isEmpty()) {
                ASSERT_TRUE(done.wait(60000));
            }
            QStringList shown;
            for (ToastWidget* card : ToastManager::instance().cards())
                for (QLabel* l : card->findChildren<QLabel*>())
                    shown << l->text();
            // Cards from earlier cases may still be showing. The file name at the front ties the
            // expected line to this case's import.
            const QString expected = file + QStringLiteral(" — ") + c.counts;
            EXPECT_TRUE(shown.contains(expected))
                << expected.toStdString() << " not in " << shown.join(QLatin1Char('|')).toStdString();
            // The card's title is the desk's too.
            const QString title = QString::fromUtf8(c.locale[0] == 'd'   ? "Journal-Autoimport"
                                                    : c.locale[0] == 'j' ? "日誌の自動取り込み"
                                                                         : "الاستيراد التلقائي لليومية");
            EXPECT_TRUE(shown.contains(title))
                << title.toStdString() << " not in " << shown.join(QLatin1Char('|')).toStdString();
            setCurrentLocale(QStringLiteral("en"));
        }
    }
    // The folder import and the toast manager outlive this test. The folder is cleared so that
    // later tests do not go on with this sandbox's directory, and the anchor is let go before the
    // window is destroyed.
    folder->setFolder(QString());
    ToastManager::instance().setAnchor(nullptr);
}

// The stored folder is on a drive that is not connected this morning: the desk says so in a
// card instead of importing nothing in silence.
TEST_F(JournalWiringTest, AStoredImportFolderThatIsGoneIsSaidInACard) {
    // The path lies inside the sandbox but is never created, which looks the same to the scan as a
    // drive that is not connected.
    const QString drop = sandbox.path(QStringLiteral("unplugged/drop"));
    QSettings().setValue(QStringLiteral("journal/watchedImportFolder"), drop);
    AppCore core(&engine, &dispatcher);
    registerJournal(core);
    WatchedFolderImport* folder = WatchedFolderImport::instance();
    // The spy is attached before the window exists, since the window's start-up wiring schedules
    // the first scan. The anchor can still be set after that, because the test returns to the
    // event loop only in the wait below.
    QSignalSpy gone(folder, &WatchedFolderImport::folderUnavailable);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    ToastManager::instance().setAnchor(&window);
    ASSERT_TRUE(gone.wait(60000)) << "the first scan after the start said nothing";
    QStringList texts;
    for (ToastWidget* card : ToastManager::instance().cards())
        for (QLabel* l : card->findChildren<QLabel*>())
            texts << l->text();
    // The card shows the path with the platform's own separators, so the expected text has to
    // convert it too; on Windows the slashes become backslashes.
    const QString said = QDir::toNativeSeparators(drop) +
                         QStringLiteral(" cannot be read — the folder is gone (moved, renamed or its drive not "
                                        "connected); imports resume once it is back.");
    EXPECT_TRUE(texts.contains(said)) << texts.join(QLatin1Char('|')).toStdString();
    folder->setFolder(QString());
    ToastManager::instance().setAnchor(nullptr);
}

// An import leaves CLG27, GCG27 and ESH27 open; the gateway prints their roots as the desk
// follows them (the default watchlist holds CL and GC). On Tuesday 5 January 2027 each is its
// root's front contract by the root's own cycle (crude's February, gold's even months, the
// index's March), so the journal's blotter shows every trip marked by its root's last print.
TEST_F(JournalWiringTest, DatedContractsOfEveryRootAreMarkedLiveByTheirRootsPrints) {
    // The pinned clock is process-wide, so it is reset by a destructor: a failed ASSERT returns
    // from the test early, and later tests would otherwise run in 2027. Declared first, it is
    // destroyed last, after the window and the core.
    const struct PinBack {
        ~PinBack() { fixedNowMsRef() = 0; }
    } unpin;
    // 15:00 UTC is 10:00 in New York in January, so the fills stamped 14:30 UTC below lie half an
    // hour back on the same trading day.
    fixedNowMsRef() = QDateTime(QDate(2027, 1, 5), QTime(15, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    AppCore core(&engine, &dispatcher);
    registerJournalPanelRows(core.panels());
    registerJournal(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    core.tables().wire.callRange(WireStep::TradeStoreSignals, WireStep::FolderImportAndFrecency, window);

    // The expected amounts are the move times the contract's size: crude 2.50 x 1000 barrels =
    // 2500, gold 12.3 x 100 ounces = 1230, the index 4 x 50 = 200. The text has two decimals and
    // no thousands separator. A new row needs a contract that is its root's front month on the
    // pinned date.
    const struct {
        const char* contract;
        const char* root;
        double entry, print;
        const char* shown; // the blotter's net P&L once the root printed
    } trips[] = {
        {"CLG27", "CL", 70.00, 72.50, "+$2500.00"},
        {"GCG27", "GC", 2600.0, 2612.3, "+$1230.00"},
        {"ESH27", "ES", 6000.0, 6004.0, "+$200.00"},
    };
    QList<TradeStore::ImportedFill> fills;
    for (const auto& t : trips) {
        TradeStore::ImportedFill f;
        // This morning on the pinned clock, so the blotter's TODAY (the desk's day) lists them.
        f.timeMs = QDateTime(QDate(2027, 1, 5), QTime(14, 30), QTimeZone::utc()).toMSecsSinceEpoch();
        f.symbol = QString::fromLatin1(t.contract);
        f.side = QStringLiteral("BUY");
        f.qty = 1;
        f.price = t.entry;
        f.account = QStringLiteral("LIVE");
        // Import keys tell repeated fills from new ones, so each fill needs its own; the contract
        // name will do, as each contract appears once.
        f.importKey = f.symbol;
        fills << f;
    }
    ASSERT_TRUE(TradeStore::instance()
                    .importFills(fills, QStringLiteral("IMPORT"), QString(), QStringLiteral("motivewave"))
                    .ok);

    ads::CDockWidget* dock = window.openPanel(QStringLiteral("journal"));
    auto* journal = dock ? dock->findChild<JournalWindow*>() : nullptr;
    ASSERT_NE(journal, nullptr);
    const JournalBlotterModel* blotter = journal->blotterModel();
    // The column is looked up by its heading, so reordering the blotter does not break the test,
    // while renaming the heading stops it at the assertion below.
    int pnlColumn = -1;
    for (int c = 0; c < blotter->columnCount(); ++c)
        if (blotter->headerData(c, Qt::Horizontal).toString() == QLatin1String("NET P&L"))
            pnlColumn = c;
    ASSERT_GE(pnlColumn, 0);
    // The row is searched anew on each call, because rows may move as the blotter updates. A
    // contract that is not listed gives "no row", which a failure message sets apart from a wrong
    // amount.
    const auto shownPnl = [&](const char* contract) {
        for (int row = 0; row < blotter->rowCount(); ++row)
            if (blotter->tradeAt(row).symbol == QLatin1String(contract))
                return blotter->data(blotter->index(row, pnlColumn)).toString();
        return QStringLiteral("no row");
    };
    // Until a price arrives a trip stands at its entry, so a later amount can only come from the
    // prints sent below.
    for (const auto& t : trips)
        EXPECT_EQ(shownPnl(t.contract), QStringLiteral("$0.00")) << t.contract << " before any print";

    core.startHeadlessFeed();
    ASSERT_TRUE(gateway.waitForConnections(1));
    // The roots are subscribed, not the dated contracts: matching CL to CLG27 is the journal's
    // part, and the one under test.
    for (const auto& t : trips)
        core.feed()->invokeOnStream("subscribeSymbol", QString::fromLatin1(t.root));
    ASSERT_TRUE(testkit::WsGateway::waitFor(
        [&] {
            // Frames are joined into one text, so it does not matter whether the desk asks for the
            // channels in one frame or in several.
            const QString asked = gateway.frameTexts().join(QLatin1Char(' '));
            return asked.contains(QLatin1String("trades:CL")) && asked.contains(QLatin1String("trades:GC"));
        },
        10000));
    // The price is written with two decimals as a bare JSON number, so 72.5 goes out as 72.50.
    for (const auto& t : trips)
        gateway.sendToAll(
            QStringLiteral(R"({"channel":"trades:%1","data":{"symbol":"%1","price":%2,"size":1,"side":"buy"}})")
                .arg(QLatin1String(t.root))
                .arg(t.print, 0, 'f', 2));
    // Prints travel through the feed asynchronously, so the blotter is polled until all three rows
    // are right at the same moment. If that takes over 20 seconds, the message shows what each row
    // held.
    ASSERT_TRUE(testkit::WsGateway::waitFor(
        [&] {
            for (const auto& t : trips)
                if (shownPnl(t.contract) != QLatin1String(t.shown))
                    return false;
            return true;
        },
        20000))
        << shownPnl("CLG27").toStdString() << " " << shownPnl("GCG27").toStdString() << " "
        << shownPnl("ESH27").toStdString();
}
