// The journal window's painted analytics page: seven boards over the round trips that pass the
// window's filter (the overview with equity curves, the P&L calendar, edge tables and the R
// distribution; playbook setups; levels; exits; dealer regime at entry; fill quality against the
// recorded book; held to plan on the recorded one-minute tape). Everything a board shows is
// computed lazily at the next paint from one filtered copy of the book; the fill and plan boards
// fetch the recorded book and bars at most three requests at a time, keep every grade and replay
// for the view's life and drop replies of an abandoned build.
#pragma once

#include "journal/BookAnalytics.h"
#include "journal/analytics/AnalyticsFormat.h"
#include "journal/analytics/ExitEfficiency.h"
#include "journal/analytics/FillGrading.h"
#include "journal/analytics/LevelsLoopExpectancy.h"
#include "journal/analytics/PlanReplay.h"
#include "market/JournalRecords.h"
#include "market/LevelScorecard.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <functional>

class QPainter;

namespace quorvane {

class TradeStore;

class JournalAnalyticsView : public QWidget {
    Q_OBJECT
public:
    enum AnalyticsBoard : int { Overview = 0, Playbook, Levels, Exits, Regime, FillQualityBoard, HeldToPlan };
    enum EdgeKind : int { EdgeByTag = 0, EdgeBySymbol = 1, EdgeByPlaybook = 2 };
    enum HitKind : int {
        SeriesChip = 0,
        PrevMonth,
        NextMonth,
        TagSort,
        SymbolSort,
        PlaybookSort,
        LevelKindSort,
        LevelSymbolSort
    };
    struct Hit {
        QRect rect;
        int kind = 0;
        int value = 0;
    };
    struct SortState {
        int column = 0;
        bool descending = true;
    };
    struct FillJob {
        qint64 tradeId = 0;
        TradeFill fill;
        QString symbol;
        QString bookRoot;
        QString key;
        double tickSize = 0;
        double pointValue = 0;
        bool windowDone = false;
        bool placeMatched = false;
        bool placeDone = true;
        qint64 placedMs = 0;
    };
    struct PlanJob {
        RoundTripTrade trade;
        QString key;
        bool done = false;
    };

    static constexpr int kMaxFillJobs = 400;
    static constexpr int kMaxPlanJobs = 200;
    static constexpr int kMaxInFlight = 3;
    static constexpr int kFetchTimeoutMs = 15000;

    // A null store is the process's journal.
    explicit JournalAnalyticsView(QWidget* parent = nullptr);
    explicit JournalAnalyticsView(TradeStore& store, QWidget* parent = nullptr);
    ~JournalAnalyticsView() override;

    void setFilter(const TradeFilter& filter, const QString& scopeLabel);
    // 0 overview … 6 held to plan; any other number is the overview. The same board changes nothing.
    void setBoardMode(int board);
    int boardMode() const { return boardMode_; }
    const TradeFilter& filter() const { return filter_; }
    QString scopeLabel() const { return scopeLabel_; }

    // The fill-quality pipeline.
    void rebuildFillJobs();
    void onFillWindowFetched(int generation, int index, const QByteArray& body);
    void onFillPlaceFetched(int generation, int index, const QByteArray& body);
    int fillJobCountForTest();
    // The plan pipeline.
    void rebuildPlanJobs();
    void onPlanBarsFetched(int generation, int index, const QByteArray& body);
    int planJobCountForTest();
    // Held by the self-test harness, which feeds the reply handlers itself.
    void setFetchesSuppressed(bool on) { fetchesSuppressed_ = on; }
    void setPlanFetchSuppressed(bool on) { planFetchSuppressed_ = on; }

    // What the boards read, for the harness and tests.
    int fillGeneration() const { return fillGeneration_; }
    int planGeneration() const { return planGeneration_; }
    const QList<FillJob>& fillJobs() const { return fillJobs_; }
    const QList<PlanJob>& planJobs() const { return planJobs_; }
    const FillQuality& fillQuality() const { return fillQuality_; }
    const QList<FillGrade>& fillGrades() const { return fillGrades_; }
    int fillFetchFailures() const { return fillFetchFailures_; }
    int fillInFlight() const { return fillInFlight_; }
    const QList<PlanReplay>& planReplays() const { return planReplays_; }
    const PlanSummary& planSummary() const { return planSummary_; }
    int planFailures() const { return planFailures_; }
    int planInFlight() const { return planInFlight_; }
    const QList<Hit>& hits() const { return hits_; }
    bool dataStale() const { return dataStale_; }
    int recomputeCount() const { return recomputeCount_; }
    // How often the view copied the filtered book out of the store (once per recompute, plus
    // one copy for the levels board's trades).
    int bookReadsForTest() const { return bookReads_; }
    const QList<int>& equityTagCandidates() const { return equityTagCandidates_; }
    const QList<int>& equitySelection() const { return equitySelection_; }
    bool showAllCurve() const { return showAllCurve_; }
    bool showExMistakesCurve() const { return showExMistakesCurve_; }
    QDate calendarMonth() const { return calendarMonth_; }
    bool calendarPinned() const { return calendarPinned_; }
    SortState sortState(int hitKind) const;
    const MistakesCost& mistakesCost() const { return mistakesCost_; }
    const ExitEfficiency& exitEfficiency() const { return exitEfficiency_; }
    const LevelsLoopExpectancy& loopExpectancy() const { return loopExpectancy_; }
    const QList<EdgeRow>& edgeByTag() const { return edgeByTag_; }
    const QList<EdgeRow>& edgeBySymbol() const { return edgeBySymbol_; }

    // The name column sorts by the names as painted (shownName of each stored label; the label
    // itself without one), in the order the trader's language reads them.
    static void sortRows(QList<EdgeRow>* rows, int column, bool descending,
                         const std::function<QString(const QString&)>& shownName = {});
    static void sortLevelScorecards(QList<LevelScorecard>* rows, int column, bool descending, bool byKind);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TradeStore& store() const;
    void scheduleRepaint();
    void recompute();

    // Overview (JournalAnalyticsView_Overview.cpp).
    void drawEquityBoard(QPainter& p, const QRect& r);
    void drawCalendarBoard(QPainter& p, const QRect& r);
    void drawEdgeTable(QPainter& p, const QRect& r, const QString& caption, const QList<EdgeRow>& rows, int kind);
    void drawRBoard(QPainter& p, const QRect& r);
    void drawPlaybookBoard(QPainter& p, const QRect& r);
    // Exits, regime and levels (JournalAnalyticsView_Boards.cpp).
    void drawExitBoard(QPainter& p, const QRect& r);
    void drawGivebackHistogram(QPainter& p, const QRect& r);
    void drawExitScatter(QPainter& p, const QRect& r);
    void drawRegimeBoard(QPainter& p, const QRect& r);
    void drawLevelsBoard(QPainter& p, const QRect& r);
    int drawScorecardTable(QPainter& p, const QRect& r, const QString& title, const QList<LevelScorecard>& rows,
                           bool byKind, int sortColumn, bool descending, int hitKind);
    void drawReactionHistogram(QPainter& p, const QRect& r);
    void drawDecayStrip(QPainter& p, const QRect& r);
    // Fills (JournalAnalyticsView_Fills.cpp) and plans (JournalAnalyticsView_Plans.cpp).
    void finishFillGrades();
    void pumpFillFetches();
    void startPlacementFetch(int index);
    void onFillWindowFailed(int generation, int index);
    void onFillPlaceFailed(int generation, int index);
    void drawFillBoard(QPainter& p, const QRect& r);
    void pumpPlanFetches();
    void onPlanFailed(int generation, int index);
    void finishPlans();
    void drawPlanBoard(QPainter& p, const QRect& r);
    // A request through the service fetcher, owned by the view and released after its answer.
    void requestPath(const QString& path, std::function<void(const QByteArray&)> onReply,
                     std::function<void()> onFailure);
    const PlanReplay* planReplayOf(const PlanJob& job) const;

    TradeStore* store_ = nullptr;
    TradeFilter filter_;
    QString scopeLabel_;
    int boardMode_ = Overview;
    bool dataStale_ = true;
    bool fillJobsStale_ = true;
    bool planJobsStale_ = true;
    int recomputeCount_ = 0;
    int bookReads_ = 0;

    QList<EdgeRow> edgeByTag_;
    QList<EdgeRow> edgeBySymbol_;
    QList<EdgeRow> edgeByPlaybook_;
    QList<RegimeEdgeRow> edgeByRegime_;
    QList<int> equityTagCandidates_;
    QList<int> equitySelection_;
    bool showAllCurve_ = true;
    bool showExMistakesCurve_ = true;
    bool equitySelectionSeeded_ = false;
    EquityCurves equityCurves_;
    QStringList equityLabels_; // one per curve point, the first repeated for the leading 0
    MistakesCost mistakesCost_;
    QMap<QDate, DayAggregate> dayAggregates_;
    RHistogram rHistogram_;
    AnalyticsStats stats_;
    ExitEfficiency exitEfficiency_;
    QDate calendarMonth_;
    bool calendarPinned_ = false;
    bool levelsAvailable_ = false;
    QList<LevelScorecard> scorecardsByKind_;
    QList<LevelScorecard> scorecardsBySymbol_;
    ReactionHistogram reactionDistribution_;
    QList<DecayBucket> decayBuckets_;
    ArchetypePick bestArchetype_;
    LevelsLoopExpectancy loopExpectancy_;

    SortState tagSort_{3, true};
    SortState symbolSort_{3, true};
    SortState playbookSort_{1, true};
    SortState levelKindSort_{2, true};
    SortState levelSymbolSort_{2, true};
    QList<Hit> hits_;

    QList<FillJob> fillJobs_;
    QHash<QString, FillGrade> fillGradeCache_;
    // Grades of this build that are not kept for later builds: a window the service had not
    // recorded (yet) is asked again at the next rebuild.
    QHash<QString, FillGrade> fillBuildGrades_;
    QList<FillGrade> fillGrades_;
    FillQuality fillQuality_;
    int fillPumpCursor_ = 0;
    int fillInFlight_ = 0;
    int fillGeneration_ = 0;
    int fillFetchFailures_ = 0;
    bool fetchesSuppressed_ = false;

    QList<PlanJob> planJobs_;
    QHash<QString, PlanReplay> planCache_;
    QHash<QString, PlanReplay> planBuildReplays_; // shown in this build only, asked again later
    QList<PlanReplay> planReplays_;
    PlanSummary planSummary_;
    int planCursor_ = 0;
    int planInFlight_ = 0;
    int planGeneration_ = 0;
    int planFailures_ = 0;
    bool planFetchSuppressed_ = false;
};

} // namespace quorvane
