// The fill-quality board and its pipeline: a job per live fill of the filter (at most 400, the
// newest trades first), the placement of each fill matched in the session log, the recorded top
// of book around each fill fetched at most three at a time, the 20-level book at the placement,
// and every grade kept for the view's life so a filter switched back and forth costs no network.
#include "journal/analytics/JournalAnalyticsView.h"
#include "core/UrlQueryValue.h"

#include "core/SessionEventLog.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "journal/TradeStore.h"
#include "market/Instruments.h"
#include "market/NewYorkClock.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// With a fill at 1,000,000 ms these two bounds request the book from 997,000 to 1,061,000. The
// tail runs one second beyond the 60-second mark shown on the board, and the same end bound later
// decides whether a reply can be kept for good.
constexpr qint64 kWindowBeforeMs = 3000;
constexpr qint64 kWindowAfterMs = 61000;
// Seven hours. The log is read from this far before the earliest fill, so an order that rested for
// hours before filling can still be paired with its placement.
constexpr qint64 kSessionLookBackMs = 25200000;

// A body that isn't valid JSON, or has no such array, comes out as an empty array, so callers
// handle it exactly like a reply with no snapshots.
QJsonArray flSnapshots(const QByteArray& body) {
    return QJsonDocument::fromJson(body).object().value(QLatin1String("snapshots")).toArray();
}

// Levels keep the order of the JSON, and a missing price or size becomes 0. The caller has to sort
// before relying on best-first order.
std::vector<BookLevel> flLevels(const QJsonArray& side) {
    std::vector<BookLevel> out;
    out.reserve(size_t(side.size()));
    for (const QJsonValue& v : side) {
        const QJsonObject o = v.toObject();
        out.push_back({o.value(QLatin1String("p")).toDouble(0), o.value(QLatin1String("s")).toDouble(0)});
    }
    return out;
}

QString flFmtTicks(double v) { return numtext::asprintf("%+.2f", v); }

QString flNewYork(qint64 ms, const char* format) {
    return QDateTime(newYorkDate(ms), newYorkClockTime(ms)).toString(QString::fromLatin1(format));
}

} // namespace

// Starts a new build: lists the jobs, marks those whose grade is already known, pairs fills with
// placements, then publishes what the cache can answer and begins fetching the rest. The grade
// cache is the one store not cleared here.
void JournalAnalyticsView::rebuildFillJobs() {
    // Replies still under way carry the old number and are dropped by their handlers before they
    // touch the counters. That is what allows the in-flight count to restart at zero below.
    ++fillGeneration_;
    fillJobs_.clear();
    fillBuildGrades_.clear();
    fillPumpCursor_ = 0;
    fillInFlight_ = 0;
    fillFetchFailures_ = 0;
    fillJobsStale_ = false;
    TradeFilter closedOnly = filter_;
    closedOnly.includeOpen = false;
    for (const RoundTripTrade& t : store().trades(closedOnly)) {
        if (fillJobs_.size() >= kMaxFillJobs)
            break;
        if (!fillQualityJudged(t))
            continue;
        const QString root = fillBookRoot(t.symbol);
        const double tick = tickSizeForSymbol(t.symbol);
        const double pointValue = t.multiplier > 0 ? t.multiplier : contractMultiplier(t.symbol);
        // The limit is tested here as well as in the outer loop, so the last trade may be cut
        // partway. With 398 jobs and a trade of three entries and one exit, two entries are added
        // and the rest is left out.
        const auto add = [&](const QList<TradeFill>& fills, QChar letter) {
            for (qsizetype i = 0; i < fills.size() && fillJobs_.size() < kMaxFillJobs; ++i) {
                FillJob job;
                job.tradeId = t.id;
                job.fill = fills[i];
                job.symbol = t.symbol;
                job.bookRoot = root;
                // This key has to come out the same on each rebuild, because it is how a cached
                // grade is found again. The letter separates entry 0 from exit 0 of one trade; the
                // second exit of trade 12 gets 12:x:1: followed by its time. A changed fill time
                // makes a new key.
                job.key = QStringLiteral("%1:%2:%3:%4").arg(t.id).arg(letter).arg(i).arg(fills[i].unixMs);
                job.tickSize = tick;
                job.pointValue = pointValue;
                // A job with no book root has nothing to request and a cached one needs nothing,
                // so both start as done. The pump skips them and the board doesn't count them as
                // pending.
                job.windowDone = root.isEmpty() || fillGradeCache_.contains(job.key);
                fillJobs_ << job;
            }
        };
        add(t.entryFills, QLatin1Char('e'));
        add(t.exitFills, QLatin1Char('x'));
    }
    if (!fillJobs_.isEmpty()) {
        // Jobs follow the order of the trades, entries before exits, not the order of time, so
        // both ends of the span have to be searched for.
        qint64 earliest = fillJobs_.first().fill.unixMs, latest = earliest;
        for (const FillJob& j : std::as_const(fillJobs_)) {
            earliest = std::min(earliest, j.fill.unixMs);
            latest = std::max(latest, j.fill.unixMs);
        }
        // One read of the session log for the whole span, not one per fill.
        const QVector<SessionEvent> events =
            SessionEventLog::instance().eventsInRange(earliest - kSessionLookBackMs, latest, QString());
        const QList<SessionEvent> eventList(events.cbegin(), events.cend());
        for (FillJob& j : fillJobs_) {
            if (j.bookRoot.isEmpty())
                continue;
            const PlacementMatch m = matchPlacement(j.fill, j.symbol, j.tickSize, eventList);
            // Two or more possible placements count as no match: a queue figure taken from the
            // wrong order would mislead, so the fill goes without one.
            if (m.found && m.candidates == 1) {
                j.placeMatched = true;
                j.placedMs = m.placedMs;
                j.placeDone = fillGradeCache_.contains(j.key);
            }
        }
    }
    // Publishing before pumping puts cached grades on the board at once, and it also covers the
    // case where the pump sends nothing.
    finishFillGrades();
    pumpFillFetches();
}

// The job list is built lazily, so a stale one is rebuilt first; otherwise the count would
// describe an earlier filter.
int JournalAnalyticsView::fillJobCountForTest() {
    if (fillJobsStale_)
        rebuildFillJobs();
    return int(fillJobs_.size());
}

// Fills the free request slots. The cursor moves forward only, so a job gets at most one window
// request per build, and each handler for a current reply calls back here to use the slot it
// released. Finished jobs are passed over without taking a slot.
void JournalAnalyticsView::pumpFillFetches() {
    if (fetchesSuppressed_)
        return;
    while (fillInFlight_ < kMaxInFlight && fillPumpCursor_ < fillJobs_.size()) {
        const int index = fillPumpCursor_++;
        const FillJob& job = fillJobs_[index];
        if (job.windowDone)
            continue;
        ++fillInFlight_;
        const int generation = fillGeneration_;
        // The callbacks hold an index and a generation instead of a reference to the job, since a
        // rebuild replaces the list while a request is under way. One level per side is enough
        // here because grading uses just the top of book.
        requestPath(
            QStringLiteral("/api/depth?symbol=%1&from=%2&to=%3&levels=1")
                .arg(urlQueryValue(job.bookRoot))
                .arg(job.fill.unixMs - kWindowBeforeMs)
                .arg(job.fill.unixMs + kWindowAfterMs),
            [this, generation, index](const QByteArray& b) { onFillWindowFetched(generation, index, b); },
            [this, generation, index] { onFillWindowFailed(generation, index); });
    }
}

void JournalAnalyticsView::onFillWindowFetched(int generation, int index, const QByteArray& body) {
    // A stale reply leaves without lowering the in-flight count: the rebuild has already reset it,
    // and lowering it again would release a slot that belongs to a newer request.
    if (index < 0 || index >= fillJobs_.size() || generation != fillGeneration_)
        return;
    fillInFlight_ = std::max(fillInFlight_ - 1, 0);
    FillJob& job = fillJobs_[index];
    job.windowDone = true;
    const QJsonArray snapshots = flSnapshots(body);
    std::vector<BookTop> tops;
    tops.reserve(size_t(snapshots.size()));
    qint64 lastSampleMs = 0;
    for (const QJsonValue& v : snapshots) {
        const QJsonObject o = v.toObject();
        const QJsonArray bids = o.value(QLatin1String("bids")).toArray();
        const QJsonArray asks = o.value(QLatin1String("asks")).toArray();
        const qint64 t = qint64(o.value(QLatin1String("t")).toDouble(0));
        // Updated before the one-sided check on purpose: a snapshot with an empty side gives no
        // usable top, yet it still proves that the recording reached this time.
        lastSampleMs = std::max(lastSampleMs, t);
        if (bids.isEmpty() || asks.isEmpty())
            continue;
        tops.push_back({t, bids.first().toObject().value(QLatin1String("p")).toDouble(0),
                        asks.first().toObject().value(QLatin1String("p")).toDouble(0)});
    }
    // Puts the tops in ascending time whatever order the reply had; snapshots with equal times
    // keep their order from the reply.
    std::stable_sort(tops.begin(), tops.end(), [](const BookTop& a, const BookTop& b) { return a.tMs < b.tMs; });
    const FillGrade grade =
        gradeFill(job.fill, job.tradeId, job.symbol, job.bookRoot, tops, job.tickSize, job.pointValue);
    // A window the service had not recorded, or not yet to its end (a fill of the last minute),
    // is shown for this build and asked again at the next one instead of staying ungraded or
    // without its markouts for the view's life.
    const qint64 windowEnd = job.fill.unixMs + kWindowAfterMs;
    // For a fill at 1,000,000 the window ends at 1,061,000. A last sample at 1,060,000 or later is
    // complete, and so is an earlier one once the clock has reached 1,061,000, because no more
    // samples can fall inside the window. An empty reply is not complete at any time.
    const bool complete = !snapshots.isEmpty() && (lastSampleMs >= windowEnd - 1000 || fixedOrWallNowMs() >= windowEnd);
    if (complete) {
        fillGradeCache_.insert(job.key, grade);
        fillBuildGrades_.remove(job.key);
    } else {
        fillBuildGrades_.insert(job.key, grade);
    }
    // The grade has to be stored first, because the placement reply writes into it. Starting this
    // before the pump hands the slot just released to the placement request.
    if (job.placeMatched && !job.placeDone)
        startPlacementFetch(index);
    finishFillGrades();
    pumpFillFetches();
}

void JournalAnalyticsView::onFillWindowFailed(int generation, int index) {
    if (index < 0 || index >= fillJobs_.size() || generation != fillGeneration_)
        return;
    fillInFlight_ = std::max(fillInFlight_ - 1, 0);
    // Marking the job done takes it out of the pending count, so the progress text can finish. No
    // grade is stored, which means the next rebuild will request this window again.
    fillJobs_[index].windowDone = true;
    ++fillFetchFailures_;
    finishFillGrades();
    pumpFillFetches();
}

// Doesn't test the in-flight limit itself. It relies on being called right after a reply has given
// back a slot, so a new caller would have to keep to that or the limit could be exceeded.
void JournalAnalyticsView::startPlacementFetch(int index) {
    if (index < 0 || index >= fillJobs_.size() || fetchesSuppressed_)
        return;
    const FillJob& job = fillJobs_[index];
    if (!job.placeMatched || job.placeDone)
        return;
    ++fillInFlight_;
    const int generation = fillGeneration_;
    requestPath(
        QStringLiteral("/api/depth?symbol=%1&from=%2&to=%3&levels=20")
            .arg(urlQueryValue(job.bookRoot))
            .arg(job.placedMs - 1500)
            .arg(job.placedMs + 500),
        [this, generation, index](const QByteArray& b) { onFillPlaceFetched(generation, index, b); },
        [this, generation, index] { onFillPlaceFailed(generation, index); });
}

void JournalAnalyticsView::onFillPlaceFetched(int generation, int index, const QByteArray& body) {
    if (index < 0 || index >= fillJobs_.size() || generation != fillGeneration_)
        return;
    fillInFlight_ = std::max(fillInFlight_ - 1, 0);
    FillJob& job = fillJobs_[index];
    job.placeDone = true;
    const QJsonArray snapshots = flSnapshots(body);
    // Serves as a found flag. The snapshot itself is copied into the variable below, because the
    // loop's own object is gone after each pass.
    const QJsonObject* best = nullptr;
    QJsonObject chosen;
    qint64 bestT = 0;
    for (const QJsonValue& v : snapshots) {
        const QJsonObject o = v.toObject();
        const qint64 t = qint64(o.value(QLatin1String("t")).toDouble(0));
        // Size that arrived after the order was placed is not ahead of it, so later snapshots are
        // refused. With a placement at 10,000, samples at 8,400 and 10,200 are rejected, 9,000 and
        // 10,000 qualify, and 10,000 is used.
        if (t < job.placedMs - 1500 || t > job.placedMs)
            continue;
        // Picks the latest qualifying snapshot without needing the reply to be in time order; on
        // equal times the later entry in the array wins.
        if (!best || t >= bestT) {
            chosen = o;
            best = &chosen;
            bestT = t;
        }
    }
    // The grade is amended in place wherever the window reply left it, in the lasting cache or in
    // this build's store. If there is none, the placement result is discarded.
    FillGrade* cached = nullptr;
    if (auto it = fillGradeCache_.find(job.key); it != fillGradeCache_.end())
        cached = &*it;
    else if (auto b = fillBuildGrades_.find(job.key); b != fillBuildGrades_.end())
        cached = &*b;
    if (best && cached) {
        BookSnap snap;
        snap.tMs = bestT;
        snap.bids = flLevels(chosen.value(QLatin1String("bids")).toArray());
        snap.asks = flLevels(chosen.value(QLatin1String("asks")).toArray());
        // Best price first on both sides: bids from high to low, asks from low to high.
        std::sort(snap.bids.begin(), snap.bids.end(),
                  [](const BookLevel& a, const BookLevel& b) { return a.price > b.price; });
        std::sort(snap.asks.begin(), snap.asks.end(),
                  [](const BookLevel& a, const BookLevel& b) { return a.price < b.price; });
        // The sign of the quantity selects the side, positive being a buy. The time on the next
        // line is plain subtraction: placed at 10,000 and filled at 12,500 gives 2,500 ms.
        cached->queueAhead = queueAheadAt(job.fill.qty > 0, job.fill.price, snap, job.tickSize);
        cached->placeToFillMs = job.fill.unixMs - job.placedMs;
    }
    // The published list holds copies of the grades, so the change made above reaches the board
    // only once that list is built again.
    finishFillGrades();
    pumpFillFetches();
}

// The fill keeps the grade it already has, just without a queue figure. No grade changed, so
// nothing is summarized again, and the footer's failure count covers window requests alone.
void JournalAnalyticsView::onFillPlaceFailed(int generation, int index) {
    if (index < 0 || index >= fillJobs_.size() || generation != fillGeneration_)
        return;
    fillInFlight_ = std::max(fillInFlight_ - 1, 0);
    fillJobs_[index].placeDone = true;
    pumpFillFetches();
}

// Rebuilds the published list from scratch in job order and derives the summary from it, so the
// two can't drift apart. A job with neither a cached nor a build grade is left out until its reply
// arrives.
void JournalAnalyticsView::finishFillGrades() {
    fillGrades_.clear();
    for (const FillJob& j : std::as_const(fillJobs_)) {
        if (j.bookRoot.isEmpty()) {
            // Carries just the identity of the fill, so that a symbol with no recorded book still
            // enters the summary.
            FillGrade g;
            g.tradeId = j.tradeId;
            g.fillMs = j.fill.unixMs;
            g.symbol = j.symbol;
            g.qty = j.fill.qty;
            g.price = j.fill.price;
            fillGrades_ << g;
        } else if (auto it = fillGradeCache_.constFind(j.key); it != fillGradeCache_.cend()) {
            fillGrades_ << *it;
        } else if (auto b = fillBuildGrades_.constFind(j.key); b != fillBuildGrades_.cend()) {
            fillGrades_ << *b;
        }
    }
    fillQuality_ = summarizeFills(fillGrades_);
    scheduleRepaint();
}

// Paints from state the pipeline has already published and starts no fetch. The painter state
// saved here must be restored on both ways out, including the early return for an empty board.
void JournalAnalyticsView::drawFillBoard(QPainter& p, const QRect& r) {
    p.save();
    const int left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
    const QRect banner(QPoint(left, top), QPoint(right - 4, top + 15));
    const int y0 =
        dense::sectionBanner(p, left, top, right - left + 1, tr_("FILL QUALITY · AGAINST THE RECORDED BOOK"), 16);
    // Counts jobs still waiting for their window. With 40 jobs and 12 waiting, the banner reads
    // "grading 28 of 40 fills"; at zero it switches to the fixed description.
    int pending = 0;
    for (const FillJob& j : std::as_const(fillJobs_))
        pending += j.windowDone ? 0 : 1;
    const int jobs = int(fillJobs_.size());
    QFont f8 = p.font();
    f8.setPointSizeF(8);
    p.setFont(f8);
    p.setPen(kTextDimmed);
    p.drawText(banner, Qt::AlignRight | Qt::AlignVCenter,
               pending == 0 ? tr_("live fills only · 1 s book")
                            : trCount("grading %1 of %2 fill", "grading %1 of %2 fills", jobs)
                                  .arg(QString::number(jobs - pending), QString::number(jobs)));
    const FillQuality& q = fillQuality_;
    // NaN stands for "no average" and is what the tile tests below before choosing the dash.
    const double avgSlip = q.graded >= 1 ? q.slipTicksSum / q.graded : std::nan("");
    // Sums and counts are pooled over the hours rather than averaging hourly averages. One hour
    // with a single fill at +4 and another with three fills summing to 0 give 4 / 4 = +1.00, not
    // +2.00.
    double after60 = 0;
    int after60N = 0;
    for (const FillHourRow& row : q.byHour) {
        after60 += row.after60Sum;
        after60N += row.after60N;
    }
    const QString dash = QStringLiteral("—");
    const QList<QRect> cells = dense::gridLayout(QRect(QPoint(left, y0), QPoint(right, y0 + 49)), 1, 5, 2, 3);
    if (cells.size() == 5) {
        dense::statTile(p, cells[0], tr_("SPREAD + SLIPPAGE"),
                        q.graded < 1 ? dash : dense::fmtCompactDollars(q.costSum),
                        q.graded < 1    ? kTextMuted
                        : q.costSum > 0 ? kShort
                                        : kLong);
        dense::statTile(p, cells[1], tr_("AVG PER FILL"),
                        std::isnan(avgSlip) ? dash : numtext::asprintf("%+.2f ticks", avgSlip),
                        std::isnan(avgSlip) ? kTextMuted : kTextPrimary);
        dense::statTile(p, cells[2], tr_("60 S AFTER"),
                        after60N < 1 ? dash : numtext::asprintf("%+.2f ticks", after60 / after60N),
                        after60N < 1   ? kTextMuted
                        : after60 >= 0 ? kLong
                                       : kShort);
        dense::statTile(p, cells[3], tr_("GRADED FILLS"), QStringLiteral("%1 / %2").arg(q.graded).arg(q.fills),
                        q.graded < 1 ? kTextMuted : kTextPrimary);
        dense::statTile(
            p, cells[4], tr_("QUEUE AHEAD"),
            q.queueN < 1 ? dash : QStringLiteral("%1 · n %2").arg(numtext::number(q.queueMedian, 'f', 0)).arg(q.queueN),
            q.queueN < 1 ? kTextMuted : kTextPrimary);
    }
    QStringList notes{tr_("SLIPPAGE = FILL vs ARRIVAL MID, + = PAID"), tr_("AFTER = MID 60 s LATER, + = WENT MY WAY")};
    if (q.queueN > 0)
        notes << tr_("AHEAD = SIZE AT MY PRICE WHEN PLACED (A PAPER FILL ASSUMED 0)");
    if (q.noBook > 0)
        notes << trCountArg("%1 ON SYMBOLS WITH NO RECORDED BOOK", "%1 ON SYMBOLS WITH NO RECORDED BOOK", q.noBook);
    const int noBookAtFill = q.fills - q.noBook - pending - q.graded;
    if (noBookAtFill > 0)
        notes << trCountArg("%1 WITH NO BOOK AT THE FILL", "%1 WITH NO BOOK AT THE FILL", noBookAtFill);
    if (fillFetchFailures_ > 0)
        notes << trCountArg("%1 COULD NOT BE FETCHED", "%1 COULD NOT BE FETCHED", fillFetchFailures_);
    // The returned y is the lower limit for everything drawn after this, so the footer has to be
    // laid out before the tables.
    const int F = dense::legendFooter(p, QRect(QPoint(left + 2, top), QPoint(right - 2, bottom)),
                                      notes.join(QStringLiteral(" · ")), {{tr_("PAID"), kShort}}, true);
    const int y1 = y0 + 55;
    // The message is chosen in order: no jobs at all, then windows still being read, and finally
    // that no book was found. Testing pending before the last case avoids claiming a missing book
    // while replies are due.
    if (q.graded < 1) {
        dense::honestEmpty(p, QRect(QPoint(left, y1), QPoint(right, F - 7)),
                           jobs == 0     ? tr_("no live fills in this filter - sim, replay and the Veylor desk "
                                                   "are not graded")
                           : pending > 0 ? tr_("reading the recorded book around each fill")
                                         : tr_("none of these fills has a recorded book at its time"));
        p.restore();
        return;
    }
    // Integer form of 45% of the width after a 10-pixel gap. A width of 1000 gives 44,550 / 100 =
    // 445 here, and the second table gets 1000 - 455 = 545.
    const int L = ((right - left + 1) * 45 - 450) / 100;
    // A right-to-left desk reads the two tables from the right: the hours there, the costliest
    // fills at the left, each row's first column at its right.
    const dense::TableSpan side = dense::tableSpan(p, left, right - left + 1);
    // Callers give left-to-right coordinates and the mirroring happens here, so text drawn without
    // this helper would land on the wrong side in a right-to-left layout.
    const auto cell = [&](int x0, int x1, int y) { return side.box(QRect(QPoint(x0, y), QPoint(x1, y + 16))); };
    const Qt::Alignment leftCell = side.align(Qt::AlignLeft | Qt::AlignVCenter);
    const Qt::Alignment rightCell = side.align(Qt::AlignRight | Qt::AlignVCenter);
    const int yb = dense::sectionBanner(p, side.left(left, L), y1, L, tr_("BY HOUR (NEW YORK)"), 15);
    const int hourRight = left + L - 6;
    int y = dense::columnHeaders(p, side.left(left, L), yb + 1, L,
                                 {tr_("HOUR"), tr_("FILLS"), tr_("PAID"), tr_("AVG TICKS")}, {56, 46, 70, 0}, -1, false,
                                 {Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight}, 4, 4, side.mirrored);
    int index = 0;
    // A row covers y to y + 16, so the last one allowed ends at F - 8, clear of the footer. Hours
    // that don't fit are not drawn.
    for (auto it = q.byHour.cbegin(); it != q.byHour.cend() && y <= F - 24; ++it, ++index) {
        dense::zebraRow(p, side.box(QRect(QPoint(left, y), QPoint(left + L - 1, y + 16))), index, 0, 0);
        p.setFont(f8);
        const FillHourRow& row = *it;
        p.setPen(kTextPrimary);
        // The offsets 56, 102 and 172 are running sums of the header widths 56, 46 and 70; change
        // both together or the values leave their headings. Hour 9 prints as 09:00.
        p.drawText(cell(left + 4, left + 56 - 5, y), leftCell,
                   QStringLiteral("%1:00").arg(it.key(), 2, 10, QLatin1Char('0')));
        p.setPen(kTextSecondary);
        p.drawText(cell(left + 56, left + 102 - 5, y), rightCell, QString::number(row.fills));
        p.setPen(row.cost > 0 ? kShort : kLong);
        p.drawText(cell(left + 102, left + 172 - 5, y), rightCell, dense::fmtCompactDollars(row.cost));
        p.setPen(kTextPrimary);
        p.drawText(cell(left + 172, hourRight, y), rightCell,
                   numtext::asprintf("%+.2f", row.fills < 1 ? 0.0 : row.slipTicks / row.fills));
        y += 17;
    }
    const int x = left + L + 10;
    const int W = right + 1 - x;
    const int cb = dense::sectionBanner(p, side.left(x, W), y1, W, tr_("COSTLIEST FILLS"), 15);
    y = dense::columnHeaders(
        p, side.left(x, W), cb + 1, W,
        {tr_("WHEN"), tr_("SYMBOL"), tr_("QTY"), tr_("TICKS"), tr_("PAID"), tr_("AHEAD"), tr_("60 S AFTER")},
        {86, 70, 44, 56, 60, 56, 0}, -1, false,
        {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight},
        4, 4, side.mirrored);
    // Running sums of the header widths above: 86, 86 + 70 = 156, 156 + 44 = 200, and so on to
    // 372. The closing -1 is not read, because the last column takes its right edge from the
    // board.
    static const int kEdges[8] = {0, 86, 156, 200, 256, 316, 372, -1};
    index = 0;
    for (const FillGrade& g : q.worst) {
        if (y > F - 24)
            break;
        dense::zebraRow(p, side.box(QRect(QPoint(x, y), QPoint(right, y + 16))), index++, 0, 0);
        p.setFont(f8);
        const auto col = [&](int c, const QString& text, const QColor& colour, bool leftAligned) {
            const int x0 = x + kEdges[c] + (c == 0 ? 4 : 0);
            const int x1 = c == 6 ? right - 5 : x + kEdges[c + 1] - 5;
            p.setPen(colour);
            p.drawText(cell(x0, x1, y), leftAligned ? leftCell : rightCell, text);
        };
        col(0, flNewYork(g.fillMs, "MM-dd HH:mm"), kTextDimmed, true);
        // The book root is added when it differs from the traded symbol, so the reader can see
        // that the grade came from another symbol's book.
        col(1, g.symbol == g.bookRoot ? g.symbol : QStringLiteral("%1·%2").arg(g.symbol, g.bookRoot), kTextPrimary,
            true);
        col(2, QString::asprintf("%+d", g.qty), g.qty > 0 ? kLong : kShort, false);
        col(3, flFmtTicks(g.slipTicks), kTextPrimary, false);
        col(4, dense::fmtCompactDollars(g.slipCost), g.slipCost > 0 ? kShort : kLong, false);
        // A fill with no matched placement, or none in the book data, has no finite figure here
        // and gets a muted dash, which keeps it distinct from a real queue of 0.
        if (std::isfinite(g.queueAhead))
            col(5, numtext::number(g.queueAhead, 'f', 0), kTextPrimary, false);
        else
            col(5, dash, kTextMuted, false);
        if (std::isfinite(g.after60s))
            col(6, flFmtTicks(g.after60s), g.after60s >= 0 ? kLong : kShort, false);
        else
            col(6, dash, kTextMuted, false);
        y += 17;
    }
    p.restore();
}

} // namespace quorvane
