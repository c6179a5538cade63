// The journal's registrations; see JournalWiring.h.
#include "journal/JournalWiring.h"

#include "data/FeedReceivers.h"
#include "data/FeedSummaries.h"
#include "data/TradeJournalStore.h"
#include "journal/TradeStore.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"
#include "shell/ShellTables.h"

#include <QPointer>

namespace quorvane {

namespace {

class JournalReactionsHolder : public QObject {
public:
    explicit JournalReactionsHolder(QObject* parent) : QObject(parent) {
        setObjectName(QStringLiteral("journalReactions"));
    }
    TradeStoreReactions reactions;
};

} // namespace

TradeStoreReactions& tradeStoreReactions(AppCore& core) {
    auto* holder =
        core.findChild<JournalReactionsHolder*>(QStringLiteral("journalReactions"), Qt::FindDirectChildrenOnly);
    if (!holder)
        holder = new JournalReactionsHolder(&core);
    return holder->reactions;
}

void registerJournal(AppCore& core) {
    TradeJournalStore::setProcessFactory([]() -> const TradeJournalStore* { return &TradeStore::instance(); });
    TradeStoreReactions* reactions = &tradeStoreReactions(core);
    core.tables().wire.fill(WireStep::TradeStoreSignals, [reactions](MainShellWindow& w) {
        TradeStore& store = TradeStore::instance();
        QPointer<MainShellWindow> win(&w);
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
        QObject::connect(&store, &TradeStore::tradeIdChanged, &w, [reactions, win](qint64 oldId, qint64 newId) {
            if (win)
                reactions->idChanged.call(*win, oldId, newId);
        });
    });
    // The batch's extremes first, so an excursion between two batches is still seen.
    core.receivers().summaries.fill(SummaryReceiver::TradeStore, [](const SymAgg& s) {
        TradeStore& store = TradeStore::instance();
        if (s.high > 0)
            store.onTick(s.symbol, s.high);
        if (s.low > 0)
            store.onTick(s.symbol, s.low);
        store.onTick(s.symbol, s.lastPrice);
    });
    core.tables().wire.fill(WireStep::LegacyTradeImport,
                            [](MainShellWindow&) { TradeStore::instance().importLegacySettingsOnce(); });
}

} // namespace quorvane
