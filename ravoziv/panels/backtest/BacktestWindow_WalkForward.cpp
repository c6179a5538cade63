// The walk-forward analysis: per pair of neighbouring folds, every candidate slow period on the
// in-sample window, then the winner once on the out-of-sample window it never saw. Requests go
// strictly one after another; the out-of-sample curves are stitched end to end.
#include "panels/backtest/BacktestWindow.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>

#include <cmath>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "panels/backtest/backtests.h"
#include "core/ShownWords.h"

namespace quorvane {

// Checks the inputs, freezes them in the wf members and starts a chain of requests that runs until
// the folds are used up. fireWfRequest sends one spec, and its reply callback records the outcome
// in wfPairs and calls fireWfRequest again with the next pair and candidate indexes. Once the pair
// index passes the last pair, finalizeWalkForward turns wfPairs into the table, the curve and the
// status text. wfBusy has to be set before the first request, because the callback drops replies
// while it is false, and finalizeWalkForward clears it again.
void BacktestWindow::onWalkForward() {
    if (busy())
        return;
    const QString source = editor->toPlainText();
    if (source.trimmed().isEmpty()) {
        showRunError(tr_("Write a strategy first."));
        return;
    }
    if (!source.contains(QLatin1String("slow_len"))) {
        showRunError(tr_("The strategy must reference 'slow_len' so walk-forward can optimize it \u2014 "
                         "reload a template if you removed it."));
        return;
    }
    const std::vector<int> range = sweepValues();
    // With a single period there is nothing to rank in-sample, so the range needs two distinct
    // values.
    if (range.size() < 2) {
        showRunError(tr_("Set a valid slow-period range (from below to, 2+ steps) \u2014 walk-forward "
                         "optimizes over the sweep range."));
        return;
    }
    int fast = 0;
    std::vector<int> candidates;
    if (!slowPeriodsAboveFast(range,
                              QT_TR_NOOP("Set a slow-period range above the fast period (%1), with 2+ values there "
                                         "\u2014 walk-forward optimizes over the sweep range."),
                              &fast, &candidates))
        return;
    // Falls back to 4 folds when the spin box was not created.
    const int folds = foldsSpin ? foldsSpin->value() : 4;
    // Folds are cut by whole days: 30 days in 4 folds start at days 0, 7, 15 and 22, and day 30
    // closes the last, which makes five boundaries. An empty list means an invalid date or fewer
    // than 2 days a fold, so 4 folds need at least 8 days.
    const QList<QDate> bounds = backtests::foldBoundaries(fromDate->date(), toDate->date(), folds);
    if (bounds.isEmpty()) {
        showRunError(trCount("Date range too short for %1 fold \u2014 each fold needs at least 2 days. Widen From/To "
                             "or lower the fold count.",
                             "Date range too short for %1 folds \u2014 each fold needs at least 2 days. Widen From/To "
                             "or lower the fold count.",
                             folds)
                         .arg(folds));
        return;
    }
    wfPairs.clear();
    // Three consecutive boundaries make one pair, so N folds give N - 1 pairs: 4 folds have 5
    // boundaries and 3 pairs. The out-of-sample window of one pair is the in-sample window of the
    // next, so the out-of-sample windows follow each other without a gap and their curves can be
    // joined. The first fold serves in-sample only.
    for (int i = 0; i + 2 < int(bounds.size()); ++i) {
        WfPair pair;
        pair.isStart = bounds[i];
        pair.isEnd = bounds[i + 1];
        pair.oosStart = bounds[i + 1];
        pair.oosEnd = bounds[i + 2];
        wfPairs.push_back(pair);
    }
    // The later requests read these copies and not the widgets, so all runs of one analysis share
    // the same source, fast period and candidates.
    wfCandidates = candidates;
    wfFast = fast;
    wfSource = source;
    wfBusy = true;
    setControlsEnabled(false);
    equityPoints.clear();
    renderEquityCurve();
    fireWfRequest(0, 0);
}

// Works as a state machine over (pairIndex, candidate): a candidate below the candidate count is
// an in-sample run, and a candidate equal to the count is the out-of-sample run of the winner.
// With 3 pairs and 4 candidates the steps go (0,0) to (0,3), then (0,4) out-of-sample, then (1,0),
// for at most 15 requests.
void BacktestWindow::fireWfRequest(int pairIndex, int candidate) {
    if (pairIndex < 0 || pairIndex >= int(wfPairs.size())) {
        finalizeWalkForward();
        return;
    }
    WfPair& pair = wfPairs[size_t(pairIndex)];
    const int candidates = int(wfCandidates.size());
    const int pairs = int(wfPairs.size());
    int slow = 0;
    QDate start, end;
    if (candidate < candidates) {
        slow = wfCandidates[size_t(candidate)];
        start = pair.isStart;
        end = pair.isEnd;
        // The numbers are captured by value, so the text can be built again later without reading
        // the pair or the loop state.
        showLocaleText(statusLabel,
                       LocaleText([a0 = pairIndex + 1, a1 = pairs, a2 = slow, a3 = candidate + 1, a4 = candidates] {
                           return tr_("Walk-forward fold %1/%2: in-sample slow=%3 (%4/%5)\u2026")
                               .arg(a0)
                               .arg(a1)
                               .arg(a2)
                               .arg(a3)
                               .arg(a4);
                       }));
    } else {
        // A bestSlow of -1 means that no candidate qualified, so there is no period to test
        // out-of-sample. The reasons are tried from the furthest stage reached: if a candidate
        // traded and there is still no winner, then the returns of the trading runs were all
        // missing.
        if (pair.bestSlow == -1) {
            pair.oosOk = false;
            // Kept English, as the service's reasons are; shown translated in the folds table.
            pair.error = pair.inSampleTraded
                             ? QStringLiteral(QT_TR_NOOP("in-sample: no return sent \u2014 nothing to rank"))
                         : pair.inSampleRan ? QStringLiteral(QT_TR_NOOP("in-sample: no candidate traded"))
                                            : QStringLiteral(QT_TR_NOOP("in-sample: no candidate ran"));
            // No request was sent for this pair, so no callback will continue the chain; it has to
            // be moved on here.
            fireWfRequest(pairIndex + 1, 0);
            return;
        }
        slow = pair.bestSlow;
        start = pair.oosStart;
        end = pair.oosEnd;
        showLocaleText(
            statusLabel, LocaleText([a0 = pairIndex + 1, a1 = pairs, a2 = slow] {
                return tr_("Walk-forward fold %1/%2: OUT-OF-SAMPLE with slow=%3\u2026").arg(a0).arg(a1).arg(a2);
            }));
    }
    const QString body = buildSpecJson(wfSource, wfFast, slow, start, end);
    // The callback captures indexes and not the pair reference, which would dangle if wfPairs were
    // cleared or refilled before the reply arrives.
    postSpec(body, [this, pairIndex, candidate](int status, bool transportError, const backtests::ReplyRead& reply) {
        // A reply that comes after the analysis has ended, or whose pair no longer exists, is
        // dropped and does not continue the chain.
        if (!wfBusy || pairIndex >= int(wfPairs.size()))
            return;
        WfPair& p = wfPairs[size_t(pairIndex)];
        QString failure;
        // Read in place: the reply carries its whole equity curve, and only a success reads it.
        const backtests::ReplyRead& r = reply;
        // The reply's own error text comes first, and the HTTP status stands in when it is empty.
        // A 200 can still be a failure, since readReply reports script errors and unreadable
        // bodies through the kind.
        if (transportError || status != 200) {
            failure = reply.errorText;
            if (failure.isEmpty())
                failure = QStringLiteral("HTTP %1").arg(status);
        } else {
            if (r.kind == backtests::ReplyRead::ScriptError)
                failure = r.scriptMessage.isEmpty() ? QStringLiteral("script error") : r.scriptMessage;
            else if (r.kind == backtests::ReplyRead::Unreadable)
                failure = QString::fromLatin1(backtests::kUnreadableReply);
        }
        const bool success = failure.isEmpty();
        if (candidate < int(wfCandidates.size())) {
            // A failed candidate is dropped; an unreadable reply, a run that never traded or one
            // whose runner sent no return is no winner.
            p.inSampleRan = p.inSampleRan || success;
            p.inSampleTraded = p.inSampleTraded || (success && r.trades > 0);
            // The first qualifying candidate is taken whatever its return, even a loss; later ones
            // must be strictly better, so the earlier candidate wins a tie. Returns of -3, 1.5 and
            // 1.5 pick the second. The NaN test matters because a NaN taken first would never
            // compare below a later return and would keep its place.
            if (success && r.trades > 0 && !std::isnan(r.totalReturnPct) &&
                (p.bestSlow == -1 || p.bestIsReturnPct < r.totalReturnPct)) {
                p.bestSlow = wfCandidates[size_t(candidate)];
                p.bestIsReturnPct = r.totalReturnPct;
            }
            // Moves on after a failure too. After the last candidate, the index equals the
            // candidate count, which selects the out-of-sample run.
            fireWfRequest(pairIndex, candidate + 1);
            return;
        }
        // Unlike in-sample, a run without trades or without a return still counts as completed
        // here; finalizeWalkForward deals with the NaN.
        if (success) {
            p.oosOk = true;
            p.oosReturnPct = r.totalReturnPct;
            p.oosTrades = r.trades;
            p.oosMaxDrawdownPct = r.maxDrawdownPct;
            p.oosEquity = r.equity;
        } else {
            p.oosOk = false;
            p.error = failure;
        }
        fireWfRequest(pairIndex + 1, 0);
    });
}

void BacktestWindow::finalizeWalkForward() {
    wfBusy = false;
    setControlsEnabled(true);
    // Old items have to go first: a fold without a winner writes no in-sample return and a failed
    // one no trade count, so those cells would otherwise keep the text of an earlier result.
    statsTable->clearContents();
    statsTable->setColumnCount(7);
    setWordHeaders(statsTable, {"Fold", "IS window", "Best slow", "IS ret %", "OOS window", "OOS ret %", "OOS trades"});
    statsTable->setColumnWidth(0, 44);
    statsTable->setRowCount(int(wfPairs.size()));
    equityPoints.clear();
    // offset is the money carried from earlier folds, while growth is the compounded account
    // factor: folds of +10% and -5% give 1.1 * 0.95 = 1.045, shown as 4.50%.
    double offset = 0, growth = 1, inSampleSum = 0;
    int completed = 0;
    // A fold whose runner sent no return leaves the compounded total unknown, not 0 % or a
    // total of the others.
    bool totalKnown = true;
    const QString dayFormat = QStringLiteral("MM-dd");
    auto cell = [this](int row, int column, const QString& text, const QColor& colour = QColor(), bool right = true) {
        auto* item = new QTableWidgetItem(text);
        if (right)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (colour.isValid())
            item->setForeground(colour);
        // The table takes ownership of the item.
        statsTable->setItem(row, column, item);
    };
    for (int i = 0; i < int(wfPairs.size()); ++i) {
        const WfPair& p = wfPairs[size_t(i)];
        cell(i, 0, QString::number(i + 1));
        cell(i, 1, QStringLiteral("%1 \u2192 %2").arg(p.isStart.toString(dayFormat), p.isEnd.toString(dayFormat)));
        cell(i, 4, QStringLiteral("%1 \u2192 %2").arg(p.oosStart.toString(dayFormat), p.oosEnd.toString(dayFormat)));
        if (p.bestSlow == -1) {
            cell(i, 2, QStringLiteral("\u2014"));
        } else {
            cell(i, 2, QString::number(p.bestSlow));
            cell(i, 3, QStringLiteral("%1%").arg(numtext::number(p.bestIsReturnPct, 'f', 2)),
                 p.bestIsReturnPct >= 0 ? kLong : kShort);
        }
        if (p.oosOk) {
            cell(i, 5, backtests::percentText(p.oosReturnPct, 2),
                 std::isnan(p.oosReturnPct) ? QColor()
                 : p.oosReturnPct >= 0      ? kLong
                                            : kShort);
            cell(i, 6, QString::number(p.oosTrades));
            // The curve adds up the money results; the headline compounds the returns.
            for (const double v : p.oosEquity)
                equityPoints.push_back(v + offset);
            ++completed;
            // Sums the winners of completed folds alone, so that the average below divides by the
            // matching count. A completed fold has a winner, so this return is never NaN.
            inSampleSum += p.bestIsReturnPct;
            // A fold that lost the whole account (or more, a leveraged one that went below
            // zero) ends the compounding: nothing is left to grow, and a second loss times a
            // negative account would read as a gain.
            if (std::isnan(p.oosReturnPct))
                totalKnown = false;
            else if (growth > 0)
                growth *= 1 + p.oosReturnPct / 100.0;
            // Each curve starts from its own initial equity, so the next one is raised by where
            // this one ended: after a fold that closes at +500, points 0 and 120 are plotted at
            // 500 and 620. An empty curve leaves the offset alone, as back() on it would be
            // undefined.
            if (!p.oosEquity.empty())
                offset += p.oosEquity.back();
        } else {
            cell(i, 5, p.error.isEmpty() ? tr_("failed") : trShown(p.error), kShort, false);
        }
    }
    renderEquityCurve();
    // The two branches that divide by completed both require it to be above zero; with no
    // completed fold the last branch shows a hint instead.
    if (completed > 0 && !totalKnown)
        statusLabel->setText(trCount("Walk-forward done across %1 fold, but it sent no return: no total OUT-OF-SAMPLE "
                                     "return to show (in-sample winners averaged %2%). The curve only shows windows "
                                     "the optimizer never saw. Real data, no fabrication.",
                                     "Walk-forward done across %1 folds, but a fold sent no return: no total "
                                     "OUT-OF-SAMPLE return to show (in-sample winners averaged %2%). The curve only "
                                     "shows windows the optimizer never saw. Real data, no fabrication.",
                                     completed)
                                 .arg(completed)
                                 .arg(numtext::number(inSampleSum / completed, 'f', 2)));
    else if (completed > 0)
        statusLabel->setText(trCount("Walk-forward done: %1% total OUT-OF-SAMPLE across %2 fold (in-sample winners "
                                     "averaged %3%). The curve only shows windows the optimizer never saw. Real data, "
                                     "no fabrication.",
                                     "Walk-forward done: %1% total OUT-OF-SAMPLE across %2 folds (in-sample winners "
                                     "averaged %3%). The curve only shows windows the optimizer never saw. Real data, "
                                     "no fabrication.",
                                     completed)
                                 .arg(numtext::number((growth - 1) * 100.0, 'f', 2))
                                 .arg(completed)
                                 .arg(numtext::number(inSampleSum / completed, 'f', 2)));
    else
        statusLabel->setText(tr_("Walk-forward: no out-of-sample fold completed \u2014 widen the date range, lower the "
                                 "folds, or use a smaller timeframe."));
}

} // namespace quorvane
