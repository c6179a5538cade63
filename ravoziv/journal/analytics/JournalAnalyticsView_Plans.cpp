// The held-to-plan board and its pipeline: a job per bracketed live trade of the filter (at most
// 200, the newest first), the recorded one-minute bars after each entry fetched at most three at
// a time, each bracket replayed and kept by a key that includes the bracket, so an edited stop
// or target is replayed again and an unchanged one never is.
#include "journal/analytics/JournalAnalyticsView.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "journal/TradeStore.h"
#include "market/ChartFetchSymbol.h"
#include "market/Instruments.h"
#include "market/NewYorkClock.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"

#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// Turns bracketed trades into replayed results and paints them as tiles and a table. A rebuild
// fills the job list and starts the first requests; each answer or failure closes one job,
// recomputes the summary and lets the next request out. Every rebuild raises a generation number,
// and an answer carrying an older number is dropped, since its index belongs to a list that is
// gone. Results sit in two maps: one survives rebuilds, the other is emptied by each. Painting
// asks for nothing and reads only what these steps left behind.
constexpr qint64 kPlanHorizonMs = 21600000; // six hours of tape after the entry

// NaN, infinity, zero and negative values all count as "no level", so a trade may carry one usable
// side of its bracket, both or neither.
bool plUsable(double level) { return std::isfinite(level) && level > 0; }

// The New York date and time are placed in a QDateTime only to be formatted. Its own epoch value
// need not equal ms, so never convert it back.
QString plNewYork(qint64 ms, const char* format) {
    return QDateTime(newYorkDate(ms), newYorkClockTime(ms)).toString(QString::fromLatin1(format));
}

} // namespace

void JournalAnalyticsView::rebuildPlanJobs() {
    // Raised before anything else is reset: requests of the previous build may still be running,
    // and their callbacks must no longer match. That is also what allows planInFlight_ to drop to
    // zero below.
    ++planGeneration_;
    planJobs_.clear();
    planBuildReplays_.clear();
    planCursor_ = 0;
    planInFlight_ = 0;
    planFailures_ = 0;
    planJobsStale_ = false;
    TradeFilter closedOnly = filter_;
    closedOnly.includeOpen = false;
    for (const RoundTripTrade& t : store().trades(closedOnly)) {
        // The cap counts accepted jobs, so the trades skipped below do not use up a place.
        if (planJobs_.size() >= kMaxPlanJobs)
            break;
        // One usable level is enough to make a job. The test for entry fills is also what lets
        // drawPlanBoard call entryFills.first() without a check of its own.
        if (!fillQualityJudged(t) || (!plUsable(t.plannedStop) && !plUsable(t.plannedTarget)) || t.entryFills.isEmpty())
            continue;
        PlanJob job;
        job.trade = t;
        // Levels are written with up to 12 significant digits. Id 7 opened at 1700000000000 with
        // target 4510.25 and stop 4500 gives "7:1700000000000:4510.25:4500"; moving the stop to
        // 4499 gives a new key and so a new replay.
        job.key = QStringLiteral("%1:%2:%3:%4")
                      .arg(t.id)
                      .arg(t.openMs)
                      .arg(t.plannedTarget, 0, 'g', 12)
                      .arg(t.plannedStop, 0, 'g', 12);
        // A job whose result is already kept starts as done, and pumpPlanFetches then passes over
        // it without a request.
        job.done = planCache_.contains(job.key);
        planJobs_ << job;
    }
    // Runs before any answer can come, so kept results show at once and the previous filter's
    // summary does not linger, even when the new list is empty or fully cached.
    finishPlans();
    pumpPlanFetches();
}

// Rebuilds a stale list first, so the count matches the current filter. That rebuild also starts
// requests unless planFetchSuppressed_ is set.
int JournalAnalyticsView::planJobCountForTest() {
    if (planJobsStale_)
        rebuildPlanJobs();
    return int(planJobs_.size());
}

// Fills the free request slots from the cursor onward. It is called after a rebuild and again
// whenever a slot is given back. The cursor only moves forward, so a job is requested at most once
// per build and a failed one waits for the next rebuild.
void JournalAnalyticsView::pumpPlanFetches() {
    if (planFetchSuppressed_)
        return;
    while (planInFlight_ < kMaxInFlight && planCursor_ < planJobs_.size()) {
        const int index = planCursor_++;
        const PlanJob& job = planJobs_[index];
        if (job.done)
            continue;
        // Counted before the request goes out, so a callback that ran at once would still find its
        // slot to give back.
        ++planInFlight_;
        const RoundTripTrade& t = job.trade;
        const QString root = fillBookRoot(t.symbol);
        // Rounds the entry down to the start of its minute, in seconds, so the bar that holds the
        // entry is part of the window: 1700000045123 becomes 1700000040.
        const qint64 from = t.openMs / 60000 * 60000 / 1000;
        // Ends at the horizon or at the present, whichever comes first, but at least 60 seconds
        // after the start. An entry 20 seconds into a minute, asked for 5 seconds later, would
        // otherwise end 25 seconds after the start, less than one bar.
        const qint64 to =
            std::max<qint64>(std::min<qint64>(fixedOrWallNowMs(), t.openMs + kPlanHorizonMs) / 1000, from + 60);
        // Copied into both callbacks together with the index, because the index means nothing once
        // the list has been rebuilt.
        const int generation = planGeneration_;
        // A symbol outside the book table is the trade's own (typed, imported): encoded, so that
        // an "&" or "#" in it ("M&M") cannot ask for another symbol's bars or cut the window off,
        // and filled in one pass, so that an escape ("%2F" of "BRK/B") is no place for a figure.
        // A coin goes in the chart endpoint's own notation (BTCUSDT is asked for as BTC-USD), as
        // every other reader of that endpoint asks for it.
        const QString symbol =
            QString::fromLatin1(QUrl::toPercentEncoding(root.isEmpty() ? chartFetchSymbol(t.symbol) : root));
        requestPath(QStringLiteral("/api/chart?symbol=%1&resolution=1m&from=%2&to=%3")
                        .arg(symbol, QString::number(from), QString::number(to)),
            [this, generation, index](const QByteArray& b) { onPlanBarsFetched(generation, index, b); },
            [this, generation, index] { onPlanFailed(generation, index); });
    }
}

// A failure also closes its job, so the progress count can reach the total. No replay is stored,
// so the trade gets no table row and appears only in the footer's failure count.
void JournalAnalyticsView::onPlanFailed(int generation, int index) {
    // A late answer must leave before the decrement below: the rebuild has already zeroed the
    // counter, and the slots now counted belong to the new list.
    if (index < 0 || generation != planGeneration_ || index >= planJobs_.size())
        return;
    planInFlight_ = std::max(planInFlight_ - 1, 0);
    planJobs_[index].done = true;
    ++planFailures_;
    finishPlans();
    pumpPlanFetches();
}

void JournalAnalyticsView::onPlanBarsFetched(int generation, int index, const QByteArray& body) {
    if (index < 0 || generation != planGeneration_ || index >= planJobs_.size())
        return;
    planInFlight_ = std::max(planInFlight_ - 1, 0);
    PlanJob& job = planJobs_[index];
    // Set whatever the body holds, so an answer without usable bars still ends the job for this
    // build.
    job.done = true;
    const std::vector<MinuteBar> bars = parseMinuteBars(body);
    const PlanReplay replay = replayPlan(job.trade, bars, tickSizeForSymbol(job.trade.symbol));
    // No tape yet, or a bracket still open at the end of a tape that has not reached its six
    // hours: shown for this build and asked again at the next rebuild, not frozen for the view.
    const bool tapeWhole = fixedOrWallNowMs() >= job.trade.openMs + kPlanHorizonMs;
    // An entry at 15:00 read at 18:00 with neither level reached stays provisional; read at 21:00
    // or later, the same outcome is kept for good. An outcome other than these two is kept at
    // once, however short the tape.
    if (replay.outcome == NoTape || (replay.outcome == Open && !tapeWhole)) {
        planBuildReplays_.insert(job.key, replay);
    } else {
        planCache_.insert(job.key, replay);
        planBuildReplays_.remove(job.key);
    }
    finishPlans();
    pumpPlanFetches();
}

// Looks in the lasting cache first, then among this build's provisional results. Null means not
// answered yet or failed. The pointer leads into the map, so use it before either map changes.
const PlanReplay* JournalAnalyticsView::planReplayOf(const PlanJob& job) const {
    if (auto it = planCache_.constFind(job.key); it != planCache_.cend())
        return &*it;
    if (auto it = planBuildReplays_.constFind(job.key); it != planBuildReplays_.cend())
        return &*it;
    return nullptr;
}

// Rebuilds the list from the jobs instead of appending each answer, so the replays stay in job
// order however the answers arrive. Jobs without a replay are left out of the summary.
void JournalAnalyticsView::finishPlans() {
    planReplays_.clear();
    for (const PlanJob& job : std::as_const(planJobs_))
        if (const PlanReplay* r = planReplayOf(job))
            planReplays_ << *r;
    planSummary_ = summarizePlans(planReplays_);
    scheduleRepaint();
}

void JournalAnalyticsView::drawPlanBoard(QPainter& p, const QRect& r) {
    p.save();
    const int L = r.left(), T = r.top(), R = r.right(), Bm = r.bottom();
    dense::sectionBanner(p, L, T, R - L + 1, tr_("HELD TO PLAN · MY BRACKET ON THE RECORDED TAPE"), 16);
    const int B = T + 16;
    // Counts cached, answered and failed jobs alike: with 40 jobs and 3 requests still out, the
    // label reads 37 of 40.
    int done = 0;
    for (const PlanJob& j : std::as_const(planJobs_))
        done += j.done ? 1 : 0;
    QFont f8 = p.font();
    f8.setPointSizeF(8);
    p.setFont(f8);
    p.setPen(kTextDimmed);
    p.drawText(QRect(QPoint(L, T), QPoint(R - 4, T + 15)), Qt::AlignRight | Qt::AlignVCenter,
               done < planJobs_.size()
                   ? trCount("replaying %1 of %2 trades", "replaying %1 of %2 trades", planJobs_.size())
                         .arg(done)
                         .arg(planJobs_.size())
                   : tr_("model fills · 1-minute tape"));
    const PlanSummary& s = planSummary_;
    // With nothing replayed the sums carry no meaning, so the tiles show a muted dash where a
    // coloured zero would look like a result.
    const bool none = s.replayed < 1;
    const auto signColour = [none](double v) { return none ? kTextMuted : v >= 0 ? kLong : kShort; };
    const QString dash = QStringLiteral("—");
    const QList<QRect> cells = dense::gridLayout(QRect(QPoint(L, B), QPoint(R, B + 49)), 1, 4, 2, 3);
    if (cells.size() == 4) {
        dense::statTile(p, cells[0], tr_("HELD TO PLAN"), none ? dash : dense::fmtCompactDollars(s.planTotal),
                        signColour(s.planTotal));
        dense::statTile(p, cells[1], tr_("AS TRADED"), none ? dash : dense::fmtCompactDollars(s.actualTotal),
                        signColour(s.actualTotal));
        // Positive when the bracket would have done better: 300 by plan against 220 traded gives
        // 80, and -100 against 50 gives -150.
        const double edge = s.planTotal - s.actualTotal;
        dense::statTile(p, cells[2], tr_("THE PLAN'S EDGE"), none ? dash : dense::fmtCompactDollars(edge),
                        signColour(edge));
        dense::statTile(p, cells[3], tr_("REPLAYED"), QStringLiteral("%1 / %2").arg(s.replayed).arg(s.considered),
                        none ? kTextMuted : kTextPrimary);
    }
    QStringList notes{tr_("TARGET = 1 TICK THROUGH IT"), tr_("STOP = THE STOP OR THE GAP'S OPEN"), tr_("GROSS P&L")};
    if (s.ambiguous > 0)
        notes << trCountArg("%1 AMBIGUOUS (A MINUTE REACHED BOTH)", "%1 AMBIGUOUS (A MINUTE REACHED BOTH)",
                            s.ambiguous);
    if (s.noTape > 0)
        notes << trCountArg("%1 WITH NO RECORDED TAPE", "%1 WITH NO RECORDED TAPE", s.noTape);
    if (planFailures_ > 0)
        notes << trCountArg("%1 COULD NOT BE FETCHED", "%1 COULD NOT BE FETCHED", planFailures_);
    // Drawn before the table because its return value, F, is the lower limit for the rows and for
    // the empty message.
    const int F = dense::legendFooter(p, QRect(QPoint(L + 2, T), QPoint(R - 2, Bm)), notes.join(QStringLiteral(" · ")),
                                      {{tr_("PLAN AHEAD"), kLong}}, true);
    if (planReplays_.isEmpty()) {
        dense::honestEmpty(p, QRect(QPoint(L, B + 55), QPoint(R, F - 7)),
                           planJobs_.isEmpty() ? tr_("no live trade in this filter was opened with a bracket "
                                                     "- the plan is the TP/SL at entry")
                                               : tr_("reading the recorded tape after each entry"));
        p.restore();
        return;
    }
    const int Y = dense::sectionBanner(p, L, B + 55, R - L + 1, tr_("EACH TRADE AGAINST ITS OWN PLAN"), 15);
    // A right-to-left desk reads each trade from the right: the time there, the difference at the left.
    const dense::TableSpan side = dense::tableSpan(p, L, R - L + 1);
    int y = dense::columnHeaders(
        p, L, Y + 1, R - L + 1,
        {tr_("WHEN"), tr_("SYMBOL"), tr_("SIDE"), tr_("AS TRADED"), tr_("PLAN"), tr_("HELD TO PLAN"),
         tr_("DIFFERENCE")},
        {96, 70, 50, 84, 116, 84, 0}, -1, false,
        {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight}, 4,
        4, side.mirrored);
    // Running sums of the column widths given to columnHeaders (96, then 96 + 70 = 166, and so
    // on); change both together. The closing -1 is never read, as the last column ends at R - 5.
    static const int kStarts[8] = {0, 96, 166, 216, 300, 416, 500, -1};
    int drawn = 0;
    for (const PlanJob& job : std::as_const(planJobs_)) {
        const PlanReplay* replay = planReplayOf(job);
        if (!replay)
            continue;
        // A row covers y to y + 16, so this keeps the last one at least 7 pixels above the footer.
        if (y > F - 23)
            break;
        dense::zebraRow(p, side.box(QRect(QPoint(L, y), QPoint(R, y + 16))), drawn++, 0, 0);
        p.setFont(f8);
        // Draws one cell, with 5 pixels free at its right and, when left-aligned, 4 at its left.
        // Column 3 runs from L + 216 to L + 295. Coordinates are computed left to right, and side
        // mirrors them at the end.
        const auto col = [&](int c, const QString& text, const QColor& colour, bool leftAligned) {
            const int S = L + kStarts[c];
            const int x0 = leftAligned ? S + 4 : S;
            const int x1 = c == 6 ? R - 5 : L + kStarts[c + 1] - 5;
            p.setPen(colour);
            p.drawText(side.box(QRect(QPoint(x0, y), QPoint(x1, y + 16))),
                       side.align((leftAligned ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter), text);
        };
        const RoundTripTrade& t = job.trade;
        // The sign of the first entry fill's quantity decides the side.
        const bool isLong = t.entryFills.first().qty > 0;
        col(0, plNewYork(t.openMs, "MM-dd HH:mm"), kTextDimmed, true);
        col(1, t.symbol, kTextPrimary, true);
        col(2, isLong ? tr_("LONG") : tr_("SHORT"), isLong ? kLong : kShort, true);
        col(3, dense::fmtCompactDollars(t.grossPnl), t.grossPnl >= 0 ? kLong : kShort, false);
        const bool resolved = planResolved(replay->outcome);
        const QString outcome = tr_(planOutcomeText(replay->outcome));
        col(4, resolved ? QStringLiteral("%1 %2").arg(outcome, plNewYork(replay->exitMs, "HH:mm")) : outcome,
            replay->outcome == Target ? kLong
            : replay->outcome == Stop ? kShort
                                      : kTextMuted,
            true);
        // A resolved replay can still lack an amount. NaN fails every comparison, so without this
        // branch it would be painted in the losing colour.
        if (resolved && std::isnan(replay->planPnl)) {
            col(5, tr_("unknown"), kTextMuted, false);
            col(6, tr_("unknown"), kTextMuted, false);
        } else if (resolved) {
            col(5, dense::fmtCompactDollars(replay->planPnl), replay->planPnl >= 0 ? kLong : kShort, false);
            const double diff = replay->planPnl - t.grossPnl;
            col(6, dense::fmtCompactDollars(diff), diff >= 0 ? kLong : kShort, false);
        } else {
            col(5, dash, kTextMuted, false);
            col(6, dash, kTextMuted, false);
        }
        y += 17;
    }
    p.restore();
}

} // namespace quorvane
