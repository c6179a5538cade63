// The live feed's fan-out: one ordered receiver table per kind of delivery (single ticks, coalescer
// drains, engine heartbeats, trade batches, per-symbol batch summaries, depth books). Each
// enumeration names every receiver position in the order the terminal calls them; a subsystem
// fills its own position from its own folder, and a position nobody filled is skipped. The
// positions the feed keeps for itself (the per-symbol fan-out, the last-trade table, the book
// snapshots, the rate estimate) are filled by MarketFeed.
#pragma once

#include <QString>

#include "data/DepthBook.h"
#include "data/FeedSummaries.h"
#include "data/OrderedTable.h"
#include "data/TradeTick.h"

class QDateTime;

namespace quorvane {

// A coalesced tick of kind trade: symbol and price.
enum class TickReceiver { Watchlist, Positions, Count };

// One drain of the tick coalescer that delivered something: events and drain time in µs. It
// follows the drain's ticks, so a receiver that held what they changed lets it go here.
enum class DrainReceiver { FeedLamp, FeedRate, AmbientSound, AliveLayer, Watchlist, Count };

// One engine heartbeat.
enum class HeartbeatReceiver { Coalescer, AliveLayer, Count };

// One trade batch, on the GUI thread.
enum class TradeReceiver {
    PrimaryChart,
    LocalFeedCache,
    MarketTickerSound,
    ChartGrid,
    StudyMarketFeed,
    PerSymbolFanOut,
    IndexBaskets,
    AlertsWindow,
    LevelTouches,
    Ladders,
    TimeSales,
    PaperBook,
    AutoDesk,
    OrderflowGauge,
    WallBoards,
    ReconTape,
    CorrelatedMarkets,
    Count
};

// One symbol's summary of a batch, per symbol (in no particular order between symbols).
enum class SummaryReceiver {
    LastTradeTable,
    TpoWindow,
    FootprintWindow,
    VolumeProfileWindow,
    GexProfileWindow,
    IndexMarquee,
    Positions,
    OrderEntry,
    TradeStore,
    Count
};

// One depth book (the pointer may be null), on the GUI thread.
enum class DepthReceiver {
    StudyMarketFeed,
    BookSnapshot,
    LocalFeedCache,
    PrimaryChart,
    ExtraCharts,
    Ladders,
    QuoteCard,
    Narrator,
    Count
};

// The stream connected (again), on the GUI thread before any frame of that connection: the
// gateway's depth numbering may start over (a restarted gateway counts from 1 again).
enum class DepthRestartReceiver { Ladders, Count };

struct FeedReceivers {
    OrderedTable<TickReceiver, const QString&, double> ticks{"tick fan-out"};
    OrderedTable<DrainReceiver, int, int> drains{"drain fan-out"};
    OrderedTable<HeartbeatReceiver, const QDateTime&> heartbeats{"heartbeat fan-out"};
    OrderedTable<TradeReceiver, const TradeTickList&> trades{"trade fan-out"};
    OrderedTable<SummaryReceiver, const SymAgg&> summaries{"per-symbol fan-out"};
    OrderedTable<DepthReceiver, const QString&, const DepthBookPtr&> depth{"depth fan-out"};
    OrderedTable<DepthRestartReceiver> depthRestart{"depth restart"};
};

} // namespace quorvane
