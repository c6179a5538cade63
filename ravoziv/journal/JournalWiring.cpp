// The journal's registrations; see JournalWiring.h.
#include "journal/JournalWiring.h"

#include "data/FeedReceivers.h"
#include "data/FeedSummaries.h"
#include "data/TradeJournalStore.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"
#include "journal/archive/JournalBackupDialog.h"
#include "journal/import/WatchedFolderImport.h"
#include "journal/window/JournalWindow.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/ShellHost.h"
#include "shell/commands/ActionTargets.h"
#include "shell/ShellTables.h"
#include "shell/ToastManager.h"
#include "shell/menus/MenuBar.h"

#include <DockWidget.h>
#include <QAction>
#include <QDir>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

namespace quorvane {

namespace {

// Connects the journal to the application by filling tables and setting callbacks that run later.
// registerJournal puts in the store's signals, the price summaries, the menu filler, the dock
// builder and the start of the folder import. What other subsystems add is kept in two ways:
// reactions and menu entries hang on the core as named child objects, while the chart handler and
// the broker source are process-wide statics. The menu and a journal dock read these when they are
// built, so a later change does not reach one that already exists; trade reactions are looked up
// again at each signal.
class JournalReactionsHolder : public QObject {
public:
    explicit JournalReactionsHolder(QObject* parent) : QObject(parent) {
        // tradeStoreReactions finds the holder by this exact name. The class has no Q_OBJECT, so
        // the name alone tells it from the core's other direct children and must stay unique among
        // them.
        setObjectName(QStringLiteral("journalReactions"));
    }
    TradeStoreReactions reactions;
};

// Returns a reference to the one function of the process, so the setter assigns through it and the
// dock builder reads it. It is empty until someone sets it, and callers test for that.
std::function<bool(ShellHost&)>& brokerSessionLiveSource() {
    static std::function<bool(ShellHost&)> source;
    return source;
}

std::function<void(ShellHost&, qint64)>& showTradeOnChartHandler() {
    static std::function<void(ShellHost&, qint64)> handler;
    return handler;
}

using JournalMenuEntries = QHash<QString, std::function<void(ShellHost&)>>;

// Ties the menu entries to the core's lifetime: as a child of the core, the table is deleted with
// it.
class JournalMenuEntriesHolder : public QObject {
public:
    explicit JournalMenuEntriesHolder(QObject* parent) : QObject(parent) {
        setObjectName(QStringLiteral("journalMenuEntries"));
    }
    // Keyed by the English menu text, with its ampersands and ellipsis.
    JournalMenuEntries entries;
};

// Finds the core's entry table or makes it on first use. A null core gets a shared table that
// stays empty, so a menu can be filled without a core and its open entries simply wait.
JournalMenuEntries& journalMenuEntries(AppCore* core) {
    static JournalMenuEntries none;
    if (!core)
        return none;
    auto* holder =
        core->findChild<JournalMenuEntriesHolder*>(QStringLiteral("journalMenuEntries"), Qt::FindDirectChildrenOnly);
    if (!holder)
        holder = new JournalMenuEntriesHolder(core);
    return holder->entries;
}

// The journal window of the window's journal dock, opened (and surfaced) on the way.
JournalWindow* openJournalWindow(ShellHost& w) {
    ads::CDockWidget* dock = w.openPanel(QStringLiteral("journal"));
    // The cast gives null when the dock holds some other widget, and a missing dock gives null
    // too, so callers check the result before using it.
    return dock ? qobject_cast<JournalWindow*>(dock->widget()) : nullptr;
}

void showTodaysReview(ShellHost& w) {
    if (JournalWindow* journal = openJournalWindow(w))
        journal->focusTodayReview();
}

// The Journal menu; the gallery, the playbooks and the gyms stand waiting until they exist.
void fillJournalMenu(ShellHost& w, QMenu* menu) {
    // One row of the menu. A null run leaves the entry to whatever setJournalMenuEntry registered
    // under the same text; a null shortcut means no key.
    struct Entry {
        const char* text;
        const char* shortcut;
        void (*run)(ShellHost&);
        bool separatorBefore;
    };
    const Entry entries[] = {
        {"&Journal Board", "Ctrl+Alt+J", [](ShellHost& win) { openJournalWindow(win); }, false},
        {"&Today's Review", nullptr, showTodaysReview, false},
        {"Trade &Gallery", nullptr, nullptr, false},
        {"&Playbook Tree", nullptr, [](ShellHost& win) { win.openPanelByOpener("onAddPlaybookPanel"); }, false},
        {"&Backup && Export…", nullptr, showJournalBackupDialog, false},
        {"Sim &Gym — Trade a Past Session…", nullptr, nullptr, true},
        {"&Eval Gym — Rehearse a Funded Evaluation…", nullptr, nullptr, false},
    };
    // The row's own run wins, then a registered handler, then the waiting mark. A handler
    // registered for "&Playbook Tree" is therefore ignored, while one for "Trade &Gallery" makes
    // that entry live.
    for (const Entry& e : entries) {
        if (e.separatorBefore)
            menu->addSeparator();
        QAction* action = menus::addEnglishEntry(
            menu, e.text, e.shortcut ? QKeySequence(QString::fromLatin1(e.shortcut)) : QKeySequence());
        // The function pointer is copied into the lambda because the table of rows is gone when
        // the action fires. With the window as context, the connection ends when the window does.
        if (e.run)
            QObject::connect(action, &QAction::triggered, &w, [&w, run = e.run] { run(w); });
        else if (auto set = journalMenuEntries(w.core()).value(QString::fromUtf8(e.text)))
            QObject::connect(action, &QAction::triggered, &w, [&w, set] { set(w); });
        else
            menus::markEntryWaiting(action);
    }
}

} // namespace

// The text must match the row in fillJournalMenu character for character, "Trade &Gallery" and not
// "Trade Gallery"; otherwise the entry goes on waiting. A second call with the same text replaces
// the first handler.
void setJournalMenuEntry(AppCore& core, const QString& englishText, std::function<void(ShellHost&)> run) {
    journalMenuEntries(&core).insert(englishText, std::move(run));
}

void showJournalBackupDialog(ShellHost& window) { JournalBackupDialog::showOne(&window); }

// A journal dock copies the handler when it is built, so docks already open keep the one they
// started with.
void setShowTradeOnChartHandler(std::function<void(ShellHost&, qint64)> handler) {
    showTradeOnChartHandler() = std::move(handler);
}

void setBrokerSessionLiveSource(std::function<bool(ShellHost&)> source) {
    brokerSessionLiveSource() = std::move(source);
}

// Repeated calls for one core return the same object, which lives as long as the core.
// registerJournal relies on this when it keeps a pointer to it.
TradeStoreReactions& tradeStoreReactions(AppCore& core) {
    auto* holder =
        core.findChild<JournalReactionsHolder*>(QStringLiteral("journalReactions"), Qt::FindDirectChildrenOnly);
    if (!holder)
        holder = new JournalReactionsHolder(&core);
    return holder->reactions;
}

void registerJournal(AppCore& core) {
    TradeJournalStore::setProcessFactory([]() -> const TradeJournalStore* { return &TradeStore::instance(); });
    // The lambdas below hold this pointer rather than a copy, so reactions filled after this call
    // still run.
    TradeStoreReactions* reactions = &tradeStoreReactions(core);
    core.tables().wire.fill(WireStep::TradeStoreSignals, [reactions](ShellHost& w) {
        TradeStore& store = TradeStore::instance();
        // A file that was not a journal was moved aside at the open, or a newer version's journal
        // was left alone beside this version's own: the trader hears which and where.
        if (const QString notice = JournalDb::instance()->setAsideNotice(); !notice.isEmpty())
            ToastManager::instance().push(ToastManager::Error, tr_("Journal"), notice);
        // The connections below already end with the window as their context; the weak pointer
        // adds a check before the window is dereferenced.
        QPointer<ShellHost> win(&w);
        QObject::connect(&store, &TradeStore::tradeClosed, &w, [reactions, win](qint64 id) {
            if (win)
                reactions->closed.call(*win, id);
        });
        QObject::connect(&store, &TradeStore::tradeOpened, &w, [reactions, win](qint64 id) {
            if (win)
                reactions->opened.call(*win, id);
        });
        QObject::connect(&store, &TradeStore::tradeUpdated, &w, [reactions, win](qint64 id) {
            if (win)
                reactions->updated.call(*win, id);
        });
        // Both ids are passed on, so a reaction that keeps something under the old id can move it
        // to the new one.
        QObject::connect(&store, &TradeStore::tradeIdChanged, &w, [reactions, win](qint64 oldId, qint64 newId) {
            if (win)
                reactions->idChanged.call(*win, oldId, newId);
        });
    });
    // The batch's extremes first, so an excursion between two batches is still seen.
    core.receivers().summaries.fill(SummaryReceiver::TradeStore, [](const SymAgg& s) {
        TradeStore& store = TradeStore::instance();
        // A high or low of zero or less counts as absent and is skipped. With high 101.5, low 99
        // and last 100 the store sees 101.5, 99, 100, and so ends on the last price.
        if (s.high > 0)
            store.onTick(s.symbol, s.high);
        if (s.low > 0)
            store.onTick(s.symbol, s.low);
        store.onTick(s.symbol, s.lastPrice);
    });
    menus::setJournalMenuFiller(fillJournalMenu);
    core.dockBuilders().set(QStringLiteral("journal"), [](DockHost& w, ads::CDockWidget* dock) -> QWidget* {
        auto* journal = new JournalWindow(dock);
        dock->setWidget(journal);
        // Asked once, while the dock is being built. Without a source the window keeps its own
        // starting state.
        if (const auto& live = brokerSessionLiveSource())
            journal->setBrokerSessionLive(live(w.shellWindow()));
        QPointer<ShellHost> win(&w.shellWindow());
        // Without a handler the signal stays unconnected. The lambda takes its own copy of the
        // function, which outlives this reference.
        if (const auto& show = showTradeOnChartHandler()) {
            QObject::connect(journal, &JournalWindow::showTradeOnChartRequested, journal, [win, show](qint64 id) {
                if (win)
                    show(*win, id);
            });
        }
        // Replays and re-trades go to the film room once there is one.
        const ActionTargets* targets = ActionTargets::find(w.core());
        // Decided when the dock is built: without a film opener neither signal is connected and
        // the window is not told that the film is available.
        if (targets && targets->openGameFilm) {
            QObject::connect(journal, &JournalWindow::replayRequested, journal,
                             [win](const QString& symbol, qint64 from, qint64 to, const QString& caption) {
                                 // Replay and re-trade share one call. A replay passes false and
                                 // trade id 0, a re-trade passes true and the id of the trade it
                                 // repeats.
                                 if (win)
                                     win->openGameFilm(symbol, from, to, false, caption, false, 0);
                             });
            QObject::connect(journal, &JournalWindow::retradeRequested, journal,
                             [win](const QString& symbol, qint64 from, qint64 to, const QString& caption, qint64 id) {
                                 if (win)
                                     win->openGameFilm(symbol, from, to, true, caption, false, id);
                             });
            journal->setGameFilmAvailable(true);
        }
        return journal;
    });
    // The card comes from the journal window, so the action opens the panel first and does nothing
    // if no journal window results.
    ActionTargets::of(core).windowActions.insert(QStringLiteral("journal.dayCard"), [](ShellHost& w) {
        if (JournalWindow* journal = openJournalWindow(w))
            journal->onDayCardToClipboard();
    });
    // The toast is connected before the stored folder loads, so the first scan's imports show.
    setFolderImportStart([](ShellHost& w) {
        WatchedFolderImport* folder = WatchedFolderImport::instance();
        QObject::connect(
            folder, &WatchedFolderImport::filesImported, &w, [](int fills, int roundTrips, int, const QString& source) {
                // The three texts go in with one arg call, so a percent sign in the source name is
                // not taken for a placeholder. One fill and two trips read "1 fill, 2 round
                // trips".
                ToastManager::instance().push(ToastManager::Fill, tr_("Journal auto-import"),
                                              tr_("%1 — %2, %3")
                                                  .arg(source, trCountArg("%1 fill", "%1 fills", fills),
                                                       trCountArg("%1 round trip", "%1 round trips", roundTrips)));
            });
        // A recognised export that booked nothing is said, not dropped in silence.
        QObject::connect(folder, &WatchedFolderImport::importFailed, &w,
                         [](const QString& fileName, const QString& reason) {
                             ToastManager::instance().push(ToastManager::Warn, tr_("Journal auto-import"),
                                                           tr_("%1 was not imported — %2").arg(fileName, reason));
                         });
        // So are the rows of a booked file that could not be read: their trip is short a fill.
        QObject::connect(folder, &WatchedFolderImport::rowsLeftOut, &w,
                         [](const QString& fileName, const QString& reason) {
                             ToastManager::instance().push(ToastManager::Warn, tr_("Journal auto-import"),
                                                           tr_("%1 was imported in part — %2").arg(fileName, reason));
                         });
        // So is a folder that went away: nothing would be imported and nothing would say why.
        QObject::connect(folder, &WatchedFolderImport::folderUnavailable, &w,
                         [](const QString& dir, const QString& reason) {
                             // The folder is shown with the platform's separators, so C:/fills
                             // reads C:\fills on Windows.
                             ToastManager::instance().push(ToastManager::Warn, tr_("Journal auto-import"),
                                                           tr_("%1 cannot be read — %2")
                                                               .arg(QDir::toNativeSeparators(dir), reason));
                         });
        // Must stay after the four connections, since a signal sent during loading would otherwise
        // reach no toast.
        folder->loadPersisted();
    });
    core.tables().wire.fill(WireStep::LegacyTradeImport,
                            [](ShellHost&) { TradeStore::instance().importLegacySettingsOnce(); });
}

} // namespace quorvane
