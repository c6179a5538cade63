// The chart's series: the engine workspace of its bars and the jobs that build it off the GUI
// thread from the stored history, the generations and the signature the caches key on, the
// market rules of the symbol (tick, sessions, bar length), the live bar and the tape the prints
// fold into, the poll that asks for history while the prints are quiet, and the paging of older
// history as the oldest bar comes into view. The chart holds one and hands its owners this object.
#pragma once

#include "chart/ChartBarsView.h"
#include "chart/ChartModes.h"
#include "chart/ChartLiveBar.h"
#include "chart/ChartLivePoll.h"
#include "chart/ChartTape.h"
#include "data/AnswerPrint.h"
#include "data/TradeTick.h"
#include "market/Instruments.h"
#include "market/PriceText.h"
#include "studies/StudyTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

struct QuorvaneChartV2HaBar;

namespace quorvane {

class ChartCanvasV3;
class FrameTimer;
class ChartV2Workspace;
struct SessionTemplate;

namespace studies {
class StudyManager;
struct StudyComputed;
} // namespace studies

// The result of one build job: handed across threads, never changed after the job returns. A
// study job leaves the workspace empty and hands over the manager it computed on the worker
// (its study objects carry the members the chart paints from and their running state) with the
// bars it computed over.
// What a workspace was built from, as the store told it: its packed head's size and print and the
// bytes after the head, or the whole document for one the store holds without a tail.
struct ChartBuiltFrom {
    qsizetype headSize = -1;
    AnswerPrint headPrint;
    QByteArray tail;
    QByteArray whole;
};

struct ChartComputedSnapshot {
    std::shared_ptr<ChartV2Workspace> workspace;
    ChartBuiltFrom builtFrom;
    std::shared_ptr<std::vector<studies::StudyComputed>> studies;
    std::shared_ptr<studies::StudyManager> computedStudies;
    std::vector<studies::Bar> studyBars;
    bool studyLastClosed = false;
};

class ChartSeries {
public:
    explicit ChartSeries(ChartCanvasV3& chart);
    ~ChartSeries();
    ChartSeries(const ChartSeries&) = delete;
    ChartSeries& operator=(const ChartSeries&) = delete;

    // --- the bars
    const QuorvaneChartV2HaBar* rows() const;
    uint64_t rowCount() const;
    uint64_t barCountForTest() const { return rowCount(); }
    // A stored bar time (seconds or milliseconds) in milliseconds.
    static int64_t rowTimeMs(int64_t t) { return t > 1000000000000LL ? t : t * 1000; }
    const std::shared_ptr<ChartV2Workspace>& workspace() const { return m_workspace; }
    // The loaded bar holding a wall-clock time (the last one starting at or before it), -1 before all.
    int64_t barIndexAt(int64_t timeMs) const;
    int64_t lastBarTimeSec() const;
    int64_t lastBarEndMs() const;
    int64_t loadedFirstBarMs() const;
    // What the closed bars the chart layer draws come to: a new value means they changed.
    uint64_t completedBarsSignature() const;
    // Whether the candles are drawn from the real bars rather than the Heikin-Ashi ones.
    bool realFamily() const;
    // The bars with `visible` of them in view from `first` (both clamped to the rows loaded).
    ChartBarsView barsInView(uint64_t first, uint64_t visible) const;

    // --- the style: how the price pass draws the series. A candle style of the other family
    // draws other bars, so the chart layer and the studies take them anew.
    ChartCandleStyle candleStyle() const { return m_candleStyle; }
    ChartType chartType() const { return m_chartType; }
    void setCandleStyle(ChartCandleStyle style);
    void setChartType(ChartType type);

    // --- the market: the rules of the symbol shown and the timeframe
    double tickSize() const { return m_tickSize; }
    const SessionTemplate* sessionTemplate() const { return m_sessionTemplate; }
    int64_t tfDurationMs() const { return m_tfDurationMs; }
    // The length of the bar starting at `startMs`: a day bar spans 23 or 25 hours across a clock change.
    int64_t effectiveBarLengthMs(int64_t startMs) const;
    int64_t computeTfDurationMs() const;
    QString historyKey() const;
    // Takes the bar length of the timeframe and the tick and sessions of `market`.
    void adoptMarket(const QString& market);
    // Whether `price` is one the market can have: above zero, or below it for a contract that
    // trades there (a future, a calendar spread). Zero is the feed's "no price" and the plot's
    // "no point", and a value that is no number is never a price.
    bool takesPrice(double price) const { return isMarketPrice(price, m_belowZero); }
    // Narrows the tick to the one the symbol trades in at `price` (a coin far below a cent, a
    // share under a dollar): its axis, readouts and drawn levels then keep those digits. A
    // contract's own tick stays. Returns whether the tick changed.
    bool adoptPriceLevel(double price);
    // The tick the symbol trades in at `price`, whatever the bars' level: a drawn SHIB level is
    // edited in its own digits before the bars have come.
    double tickAt(double price) const { return priceRuleAtLevel(m_priceRule, price).tick; }

    // --- the clock: the test clock when set, else the wall clock
    int64_t nowMs() const;
    // Replaces the wall clock of the data and live rules (tests only; 0 restores it).
    void setNowForTest(int64_t nowMs) { m_nowForTest = nowMs; }

    // --- loading and the build pipeline
    bool isLoading() const { return m_loading; }
    // Whether a build of the workspace is in flight, and whether one that landed during a pan
    // waits for the pan to end.
    bool isBuilding() const { return m_workspaceJobId != 0; }
    bool hasPendingWorkspace() const { return bool(m_pendingSnapshot); }
    int64_t loadStartMs() const { return m_loadStartMs; }
    // A symbol or timeframe switch: the live bar starts over (the tape too when the symbol
    // changed), nothing built for the old bars is applied, and the workspace is built anew.
    void restart(bool newSymbol);
    void onHistoryIngested(const QString& symbol);
    // The history asked for did not come (a `SnapshotStore::HistoryGap` and its detail): the chart
    // stops loading and, while it has no bars, says why; the next history that is ingested, or a
    // symbol or timeframe switch, ends it.
    void onHistoryMissing(const QString& symbol, int gap, const QString& detail);
    int historyGap() const { return m_historyGap; }
    const QString& historyGapDetail() const { return m_historyGapDetail; }
    void rebuildWorkspace(bool force);
    void onWorkspaceBuilt(quint64 token, std::shared_ptr<void> result);
    // A build that landed during a pan is applied once the pan ends.
    void applyPendingWorkspace();
    // Logs the time from the switch to the first painted candle, once per chart.
    void noteFirstCandlePainted();

    // --- generations: of the workspace, of what the chart layer draws from, of the study values
    uint64_t workspaceGeneration() const { return m_workspaceGeneration; }
    uint64_t dataGeneration() const { return m_dataGeneration; }
    uint64_t studyOutputsGeneration() const { return m_studyOutputsGeneration; }
    // What the chart layer draws from changed: it is drawn anew at the next frame.
    void invalidateData();
    // Only the generations move; the caller drops what it keyed on them.
    void noteDataChanged() { ++m_dataGeneration; }
    void noteStudyOutputsChanged() { ++m_studyOutputsGeneration; }

    // --- the live state: the last price, the forming bar and the tape of recent prints
    double lastTradePrice() const { return m_live.lastTradePrice(); }
    // What an alert's "above" is measured against: the last trade, or the newest bar's close
    // before any came (0 without bars).
    double referencePrice() const;
    const ChartLiveBar& liveBar() const { return m_live; }
    const ChartTape& tape() const { return m_tape; }
    ChartLivePoll& livePoll() { return m_poll; }
    const ChartLivePoll& livePoll() const { return m_poll; }
    bool lastBarBucketIsCurrent() const;
    // Opens or shuts the live fold as the newest bar's bucket is current or not.
    void refreshLiveFoldGate();
    void setLastTrade(const QString& symbol, double price, double size, bool isBuy);
    // A batch from the feed: every print goes on the tape at its own time; one stamped before the
    // newest bar moves neither the bar nor the last price.
    void setLastTrades(const TradeTickList& batch);
    // A replay that seeks: the forming bar starts over and the last price becomes the tape's at
    // the new position (0 while nothing has printed), so nothing of the moment it left is drawn.
    void rewindLastTrade(double price);
    // A replay's chart: its newest bar is current whatever the wall clock says, and a print
    // handed to it after the replay handed it bars waits for those bars to be built, then grows
    // their forming bar (the bars hold every print before them), so no print is lost to the build
    // or grows the minute before.
    void setFilmMode(bool on);
    bool isFilmMode() const { return m_filmMode; }
    // The replay handed bars that are still being built; its prints since wait for them.
    bool filmBarsPending() const { return m_filmAwaitingBars; }

    // --- paging of older history as the oldest loaded bar comes into view
    struct Paging {
        uint64_t knownBarCount = 0;
        int64_t knownFirstBarMs = 0;
        bool olderPending = false;
        int64_t olderRequestSec = 0;
        bool exhausted = false;
    };
    const Paging& paging() const { return m_paging; }
    // What the view lays out against what it laid out last: the bars prepended before the oldest
    // it knew (0 when none), and the bars appended after those it knew (0 when none or unknown).
    uint64_t barsPrependedSinceLaidOut() const;
    uint64_t barsAppendedSinceLaidOut() const;
    // The view took the prepended bars in (its bars stay where they were on screen); it laid out
    // the bars as they are now; the oldest bar left the view, so an older page may be asked again.
    void notePrependLaidOut(uint64_t added);
    void noteBarsLaidOut();
    void noteOldestOutOfView() { m_paging.olderPending = false; }
    // The view was framed from the oldest loaded bar on: it is the oldest the view knows.
    void noteOldestFramed();
    // Asks the owner for the bars before `beforeSec`, once per oldest bar.
    void requestOlderHistory(int64_t beforeSec);
    // The owner's answer: the bars it added, 0 when there are no more, below 0 when it failed.
    void noteOlderHistoryResult(int added);

private:
    int64_t newestBarStartMs() const;
    bool bucketIsCurrentAt(int64_t atMs) const;
    void applyComputedSnapshot(std::shared_ptr<ChartComputedSnapshot> snapshot);
    void forgetBuiltFrom();
    void finishAppliedWorkspace();
    void foldLastTrade(double price, double size, bool isBuy);
    void seedFormingBar();
    void onLivePoll();

    ChartCanvasV3& m_chart;

    // The style
    ChartType m_chartType = ChartType::Candles;
    ChartCandleStyle m_candleStyle = ChartCandleStyle::Candles;

    // The market and the clock
    int64_t m_tfDurationMs = 0;
    double m_tickSize = 0.01;
    bool m_belowZero = false; // the market trades below zero (a future, a calendar spread)
    PriceRule m_priceRule;
    const SessionTemplate* m_sessionTemplate = nullptr;
    bool m_loading = false;
    int m_historyGap = 0;
    QString m_historyGapDetail;
    int64_t m_loadStartMs = 0;
    bool m_filmMode = false;
    int64_t m_nowForTest = 0;
    bool m_firstCandleLogged = false;

    // The workspace, its build jobs and the generations
    std::shared_ptr<ChartV2Workspace> m_workspace;
    uint64_t m_workspaceGeneration = 0;
    // What the shown workspace was built from: the store's head length and print and the bytes
    // after its head, or the whole document when the store holds it whole. A poll whose head is
    // the one built from is read from its last bar on; one that is the same is not built again.
    ChartBuiltFrom m_builtFrom;
    uint64_t m_workspaceJobId = 0;
    bool m_workspaceRebuildPending = false;
    std::shared_ptr<ChartComputedSnapshot> m_pendingSnapshot;
    uint64_t m_barsSignature = 0;
    uint64_t m_dataGeneration = 0;
    uint64_t m_studyOutputsGeneration = 0;

    // The live price, forming bar, tape and polling
    ChartLiveBar m_live;
    // A replay's prints since it handed the chart bars that are not built yet.
    struct HeldPrint {
        double price, size;
        bool buy;
    };
    QList<HeldPrint> m_filmHeldPrints;
    bool m_filmAwaitingBars = false;
    ChartTape m_tape;
    ChartLivePoll m_poll;
    FrameTimer* m_livePollTimer = nullptr; // a child of the chart

    Paging m_paging;
};

} // namespace quorvane
