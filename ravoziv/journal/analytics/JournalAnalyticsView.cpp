// The analytics page's frame: the filter and board state, the lazy recompute from one filtered
// copy of the book, the page layout, the clickable areas and the shared fetch helper. The boards
// themselves are painted in the view's other sources.
#include "journal/analytics/JournalAnalyticsView.h"

#include "core/DeskDay.h"
#include "core/Theme.h"
#include "data/PanelDataFetcher.h"
#include "journal/LevelsBoardSource.h"
#include "journal/TradeStore.h"
#include "journal/window/JournalPeriod.h"
#include "core/Translation.h"

#include <QCollator>
#include <QEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <utility>

namespace quorvane {

// Keeps the view's state and turns it into one painted board. Filter, board and language changes
// mostly raise stale flags and ask for a repaint; the next paint runs recompute if dataStale_ is
// set, then hands the area to the drawing methods of the chosen board. The fill and plan boards
// have flags and jobs of their own, rebuilt outside the paint. Painting refills hits_ with
// clickable rectangles, and a mouse press searches that same list, so a click acts on what was
// last painted. A click changes sort, curve or month state and repaints without recomputing.
JournalAnalyticsView::JournalAnalyticsView(QWidget* parent) : QWidget(parent) { setMinimumSize(860, 540); }

// The store is held by pointer and not owned, so it must outlive the view: later recomputes go
// back to it.
JournalAnalyticsView::JournalAnalyticsView(TradeStore& store, QWidget* parent) : QWidget(parent), store_(&store) {
    setMinimumSize(860, 540);
}

JournalAnalyticsView::~JournalAnalyticsView() = default;

TradeStore& JournalAnalyticsView::store() const { return store_ ? *store_ : TradeStore::instance(); }

// A hidden view queues nothing here. Its stale flag stays set, and showEvent asks for the paint
// once the view appears.
void JournalAnalyticsView::scheduleRepaint() {
    if (isVisible())
        update();
}

// All three stale flags go up, but only the jobs of the board on screen are rebuilt now. The other
// pipeline waits until setBoardMode selects its board, so changing the filter on the overview
// starts no job rebuild.
void JournalAnalyticsView::setFilter(const TradeFilter& filter, const QString& scopeLabel) {
    filter_ = filter;
    scopeLabel_ = scopeLabel;
    dataStale_ = true;
    fillJobsStale_ = true;
    planJobsStale_ = true;
    // The fetching boards do not wait for a paint: their jobs are rebuilt here even while the view
    // is hidden.
    if (boardMode_ == FillQualityBoard)
        rebuildFillJobs();
    if (boardMode_ == HeldToPlan)
        rebuildPlanJobs();
    scheduleRepaint();
}

void JournalAnalyticsView::setBoardMode(int board) {
    const int b = board >= Overview && board <= HeldToPlan ? board : Overview;
    // Compared after the range check, so 9 or -1 on the overview counts as the same board and
    // returns here without a repaint.
    if (b == boardMode_)
        return;
    boardMode_ = b;
    // The levels store is read only while its board is shown, so every visit reads it afresh.
    if (b == Levels)
        dataStale_ = true;
    // A visit rebuilds the jobs only if the flag is still up, for example after the filter changed
    // while another board was shown.
    if (b == HeldToPlan && planJobsStale_)
        rebuildPlanJobs();
    if (b == FillQualityBoard && fillJobsStale_)
        rebuildFillJobs();
    scheduleRepaint();
}

void JournalAnalyticsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Picks up the changes made while hidden, whose repaint scheduleRepaint had dropped.
    if (dataStale_)
        update();
}

// The axis labels are the desk language's dates, made with the figures: a switch makes them again.
void JournalAnalyticsView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        dataStale_ = true;
        update();
    }
}

// Hit kinds without a sort, the series chips and month arrows, get a default state: column 0,
// descending.
JournalAnalyticsView::SortState JournalAnalyticsView::sortState(int hitKind) const {
    switch (hitKind) {
    case TagSort:
        return tagSort_;
    case SymbolSort:
        return symbolSort_;
    case PlaybookSort:
        return playbookSort_;
    case LevelKindSort:
        return levelKindSort_;
    case LevelSymbolSort:
        return levelSymbolSort_;
    default:
        return {};
    }
}

// The order of the steps matters: the tag candidates come from edgeByTag_, the curves need the
// candidates, the labels need the curves' close times, and the calendar month needs the day
// aggregates. The stale flag is cleared at the very end.
void JournalAnalyticsView::recompute() {
    ++recomputeCount_;
    TradeStore& s = store();
    // One copy of the filtered book: every figure of every board is computed from it.
    const QList<RoundTripTrade> closed = s.pricedClosed(filter_);
    ++bookReads_;
    edgeByTag_ = edgeRowsByTagOf(closed, s.tags());
    edgeBySymbol_ = edgeRowsBySymbolOf(closed);
    edgeByPlaybook_ = edgeRowsByPlaybookOf(closed);
    edgeByRegime_ = edgeRowsByRegimeOf(closed);
    equityTagCandidates_.clear();
    // At most eight candidates, taken from the top of edgeByTag_ in the order its builder returned
    // them.
    for (qsizetype i = 0; i < edgeByTag_.size() && i < 8; ++i)
        equityTagCandidates_ << edgeByTag_[i].id;
    // Preselects the first three candidates once, at the first recompute that has some. The flag
    // keeps a selection the trader has emptied from filling itself again at the next recompute.
    if (!equitySelectionSeeded_ && !equityTagCandidates_.isEmpty()) {
        equitySelection_ = equityTagCandidates_.mid(0, 3);
        equitySelectionSeeded_ = true;
    }
    // A selected tag that drops out of the candidates is forgotten, not just hidden: if a later
    // filter brings it back, it has to be selected again.
    equitySelection_.removeIf([this](int id) { return !equityTagCandidates_.contains(id); });
    equityCurves_ = equityCurvesOf(closed, equityTagCandidates_);
    // The axis labels are made here once, a day's label reused for all its trades.
    equityLabels_.clear();
    // One more than the closes, because the first label is prepended below for the curve's leading
    // zero point. Three closes give four labels.
    equityLabels_.reserve(equityCurves_.closeTimesMs.size() + 1);
    DeskDayCursor days;
    QDate labelDay;
    QString label;
    for (const qint64 ms : std::as_const(equityCurves_.closeTimesMs)) {
        const QDate day = days.dateOf(ms);
        // labelDay starts as an invalid date, which equals no real day, so the first close makes a
        // label. Five closes over two consecutive days then format only two dates.
        if (day != labelDay) {
            labelDay = day;
            label = uiDate(day, QStringLiteral("MMM d"));
        }
        equityLabels_ << label;
    }
    if (!equityLabels_.isEmpty())
        equityLabels_.prepend(equityLabels_.first());
    QSet<int> mistakes;
    for (const JournalTag& tag : s.tags())
        if (tag.kind == JournalTag::Mistake)
            mistakes.insert(tag.id);
    mistakesCost_ = computeMistakesCost(closed, mistakes);
    dayAggregates_ = dayAggregatesOf(closed);
    rHistogram_ = rHistogramOf(closed);
    stats_ = analyticsStatsOf(closed);
    exitEfficiency_ = computeExitEfficiency(closed, tagColorsOf(s.tags()));
    // Until the trader pages the calendar it follows the newest day with trades, which is the last
    // key because a QMap is sorted; without trades it is today. A pinned month survives filter
    // changes.
    if (!calendarPinned_)
        calendarMonth_ = dayAggregates_.isEmpty() ? journalToday() : dayAggregates_.lastKey();
    // Kept on the first of the month so that stepping stays exact: addMonths from the 31st would
    // be cut to the length of a shorter month.
    calendarMonth_ = QDate(calendarMonth_.year(), calendarMonth_.month(), 1);
    // Refreshed only while the levels board is shown. On other boards these members keep the
    // values of the last visit, which is why setBoardMode marks the data stale on entering.
    if (boardMode_ == Levels) {
        const LevelsBoardData d = levelsBoardData();
        levelsAvailable_ = d.available;
        scorecardsByKind_ = d.byKind;
        scorecardsBySymbol_ = d.bySymbol;
        reactionDistribution_ = d.reactions;
        decayBuckets_ = d.decay;
        bestArchetype_ = d.best;
        // Reset first, so that without level prices the board does not keep the result of an
        // earlier recompute.
        loopExpectancy_ = {};
        if (d.available && !d.levelPrices.isEmpty()) {
            // The expectancy at levels is over every closed trade but practice, whatever the filter.
            TradeFilter all;
            all.excludeDrills = true;
            all.includeOpen = false;
            // This is a second read of the store, so a levels recompute that has prices adds two
            // to bookReads_ where the others add one.
            ++bookReads_;
            loopExpectancy_ = computeLevelsLoopExpectancy(tripsWithKnownMoney(s.trades(all)), d.levelPrices, 3);
        }
    }
    dataStale_ = false;
}

void JournalAnalyticsView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(rect(), kBg);
    if (dataStale_)
        recompute();
    // The boards append their areas while drawing. Without this the list would grow at every
    // paint, and since a click takes the first match it could land on an area of a board no longer
    // shown.
    hits_.clear();
    const int W = width();
    const int H = height();
    switch (boardMode_) {
    case Playbook:
        drawPlaybookBoard(p, QRect(4, 4, W - 8, H - 8));
        return;
    case Levels:
        drawLevelsBoard(p, QRect(4, 4, W - 8, H - 8));
        return;
    case Exits:
        drawExitBoard(p, QRect(4, 4, W - 8, H - 8));
        return;
    case Regime:
        drawRegimeBoard(p, QRect(4, 4, W - 8, H - 8));
        return;
    case FillQualityBoard:
        drawFillBoard(p, QRect(4, 4, W - 8, H - 8));
        return;
    case HeldToPlan:
        drawPlanBoard(p, QRect(4, 4, W - 8, H - 8));
        return;
    default:
        break;
    }
    // Four-pixel margins and gaps around a 58% left column and a 47% top row. At 860 by 540, L is
    // 491, T is 248 and M is 243: the left column spans 4 to 494, the right one 499 to 855, and
    // the second edge table starts at 251 and ends at 494, flush with the equity board above it.
    const int L = int((W - 12) * 0.58);
    const int T = int((H - 12) * 0.47);
    const int M = (L - 4) / 2;
    drawEquityBoard(p, QRect(4, 4, L, T));
    drawCalendarBoard(p, QRect(L + 8, 4, W - L - 12, T));
    drawEdgeTable(p, QRect(4, T + 8, M, H - T - 12), tr_("EDGE — BY TAG"), edgeByTag_, EdgeByTag);
    drawEdgeTable(p, QRect(M + 8, T + 8, L - M - 4, H - T - 12), tr_("EDGE — BY SYMBOL"), edgeBySymbol_, EdgeBySymbol);
    drawRBoard(p, QRect(L + 8, T + 8, W - L - 12, H - T - 12));
}

void JournalAnalyticsView::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    for (const Hit& h : std::as_const(hits_)) {
        if (!h.rect.contains(at))
            continue;
        const auto sortRule = [&](SortState* s) {
            // The tag table starts on column 3, descending. A click on column 3 turns it
            // ascending, and a click on column 0 after that sorts the names A to Z.
            if (s->column == h.value) {
                s->descending = !s->descending;
            } else {
                s->column = h.value;
                s->descending = h.value != 0; // names start A to Z, figures largest first
            }
        };
        switch (h.kind) {
        case SeriesChip:
            // The negative values are the two fixed curves and any other value is a tag id. Each
            // click toggles, and a newly selected tag goes to the end of the selection.
            if (h.value == -1)
                showAllCurve_ = !showAllCurve_;
            else if (h.value == -2)
                showExMistakesCurve_ = !showExMistakesCurve_;
            else if (equitySelection_.contains(h.value))
                equitySelection_.removeAll(h.value);
            else
                equitySelection_ << h.value;
            break;
        case PrevMonth:
        case NextMonth:
            calendarMonth_ = calendarMonth_.addMonths(h.kind == PrevMonth ? -1 : 1);
            calendarPinned_ = true;
            break;
        case TagSort:
            sortRule(&tagSort_);
            break;
        case SymbolSort:
            sortRule(&symbolSort_);
            break;
        case PlaybookSort:
            sortRule(&playbookSort_);
            break;
        case LevelKindSort:
            sortRule(&levelKindSort_);
            break;
        case LevelSymbolSort:
            sortRule(&levelSymbolSort_);
            break;
        default:
            break;
        }
        // dataStale_ stays as it is: a click changes how the figures are shown, not the figures.
        update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

// Each request has its own fetcher, a child of the view, so it is destroyed with the view if no
// answer has come by then. Both callbacks must hold a function, since calling an empty
// std::function throws.
void JournalAnalyticsView::requestPath(const QString& path, std::function<void(const QByteArray&)> onReply,
                                       std::function<void()> onFailure) {
    auto* fetcher = new PanelDataFetcher(this);
    connect(fetcher, &PanelDataFetcher::fetched, this, [fetcher, onReply = std::move(onReply)](const QByteArray& b) {
        // deleteLater and not delete, because this runs inside a signal of the fetcher itself.
        fetcher->deleteLater();
        onReply(b);
    });
    connect(fetcher, &PanelDataFetcher::failed, this, [fetcher, onFailure = std::move(onFailure)](const QString&) {
        fetcher->deleteLater();
        onFailure();
    });
    // Started after both connections are made, so an answer that arrives during the call is not
    // lost.
    fetcher->fetch(path, kFetchTimeoutMs);
}

void JournalAnalyticsView::sortRows(QList<EdgeRow>* rows, int column, bool descending,
                                   const std::function<QString(const QString&)>& shownName) {
    if (!rows || column < 0 || column > 9)
        return;
    if (column == 0) {
        // The stored names are English; a Japanese or German trader reads the translated ones,
        // so those are what the column is ordered by, with the collation of the shown language.
        QStringList shown;
        shown.reserve(rows->size());
        for (const EdgeRow& r : std::as_const(*rows))
            shown << (shownName ? shownName(r.label) : r.label);
        const QCollator collator{QLocale(currentLocale())};
        // Sorts positions and not rows, so each painted name is made once and not at every
        // comparison. Names C, A, B in ascending order give the positions 1, 2, 0, and the rows
        // are then copied in that order.
        QList<qsizetype> order(rows->size());
        std::iota(order.begin(), order.end(), qsizetype(0));
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            const int c = collator.compare(shown[a], shown[b]);
            // Strict in both directions, so equal names keep their earlier order.
            return descending ? c > 0 : c < 0;
        });
        QList<EdgeRow> sorted;
        sorted.reserve(rows->size());
        for (const qsizetype i : std::as_const(order))
            sorted << rows->at(i);
        *rows = std::move(sorted);
        return;
    }
    const auto field = [column](const EdgeRow& r) -> double {
        switch (column) {
        case 2:
            return r.winRate;
        case 3:
            return r.net;
        case 4:
            return r.avgR;
        case 5:
            return r.profitFactor;
        case 6:
            return r.bestWin;
        case 7:
            return r.worstLoss;
        case 8:
            return r.sumR;
        case 9:
            return r.maxDrawdown;
        default:
            return 0;
        }
    };
    std::stable_sort(rows->begin(), rows->end(), [&](const EdgeRow& a, const EdgeRow& b) {
        if (column == 1)
            return descending ? a.trades > b.trades : a.trades < b.trades;
        // NaN compares false with everything, which would break the ordering stable_sort requires,
        // so it is handled before the values are compared. The figures 2, NaN, 5 come out as 5, 2,
        // NaN descending and 2, 5, NaN ascending.
        const double x = field(a), y = field(b);
        // Unknown figures stay at the bottom whichever way the column is sorted.
        if (std::isnan(x) || std::isnan(y))
            return !std::isnan(x) && std::isnan(y);
        return descending ? x > y : x < y;
    });
}

} // namespace quorvane
