// The slow-period sweep: one ordinary backtest request per slow period, strictly one after
// another, ranked by return in one table with the best period's curve on the canvas. Only its
// refusals reach the result bus.
#include "panels/backtest/BacktestWindow.h"

#include <QFont>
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

// Runs the sweep as a chain of replies. onSweep checks the script and range, fills sweepPoints
// with one entry per slow period and fires the first request; each reply fills its entry and fires
// the next, and the last one leads to finalizeSweep. sweepBusy is the state that keeps the chain
// alive, and the script and fast period are held in members so that later requests use the ones
// the sweep began with. finalizeSweep then builds the table, curve and status line from the stored
// entries alone.
std::vector<int> BacktestWindow::sweepValues() const {
    return backtests::sweepValues(sweepFrom->value(), sweepTo->value(), sweepSteps->value());
}

// Both outputs are written even when the answer is false, so callers use them only after true. A
// range of 10, 20, 30, 40 with fast period 20 leaves 30 and 40 and passes; with fast period 30
// only 40 is left and the call refuses.
bool BacktestWindow::slowPeriodsAboveFast(const std::vector<int>& range, const char* refusal, int* fast,
                                          std::vector<int>* values) {
    int slow = 0;
    currentFastSlow(*fast, slow);
    // A slow period at or below the fast one never crosses it: it is neither swept nor a candidate.
    *values = backtests::slowValuesAbove(range, *fast);
    if (values->size() >= 2)
        return true;
    showRunError(tr_(refusal).arg(*fast));
    return false;
}

void BacktestWindow::onSweep() {
    if (busy())
        return;
    const QString source = editor->toPlainText();
    if (source.trimmed().isEmpty()) {
        showRunError(tr_("Write a strategy first."));
        return;
    }
    // Requests of one sweep differ only in the slow period, so a script without this name would
    // have nothing to vary.
    if (!source.contains(QLatin1String("slow_len"))) {
        showRunError(tr_("The strategy must reference 'slow_len' for the sweep to vary it \u2014 reload a "
                         "template if you removed it."));
        return;
    }
    const std::vector<int> range = sweepValues();
    if (range.size() < 2) {
        showRunError(tr_("Set a valid slow-period range (from below to, 2+ steps) to sweep."));
        return;
    }
    int fast = 0;
    std::vector<int> values;
    // QT_TR_NOOP only marks the text for translation; slowPeriodsAboveFast translates it and fills
    // in the fast period.
    if (!slowPeriodsAboveFast(
            range, QT_TR_NOOP("Set a slow-period range above the fast period (%1), with 2+ values there, to sweep."),
            &fast, &values))
        return;
    sweepFast = fast;
    sweepSource = source;
    sweepPoints.clear();
    for (const int value : values) {
        SweepPoint point;
        point.slow = value;
        sweepPoints.push_back(point);
    }
    // Must be set before the first request goes out, because the reply handler ignores replies
    // while it is false.
    sweepBusy = true;
    setControlsEnabled(false);
    // Takes the previous curve off the canvas, which shows the hint text until the sweep ends.
    equityPoints.clear();
    renderEquityCurve();
    fireSweepPoint(0);
}

void BacktestWindow::fireSweepPoint(int index) {
    if (index < 0 || index >= int(sweepPoints.size())) {
        finalizeSweep();
        return;
    }
    const int slow = sweepPoints[size_t(index)].slow;
    const QString body = buildSpecJson(sweepSource, sweepFast, slow);
    // The numbers are captured by value, so building the text never reaches back into sweepPoints.
    // The first of three periods, 30, reads "slow=30 (1/3)".
    showLocaleText(statusLabel, LocaleText([a0 = slow, a1 = index + 1, a2 = sweepPoints.size()] {
                       return tr_("Sweep: slow=%1 (%2/%3)\u2026").arg(a0).arg(a1).arg(a2);
                   }));
    postSpec(body, [this, index](int status, bool transportError, const backtests::ReplyRead& r) {
        // A reply that finds the sweep over, or its entry gone, stores nothing and does not
        // continue the chain.
        if (!sweepBusy || index >= int(sweepPoints.size()))
            return;
        SweepPoint& point = sweepPoints[size_t(index)];
        // A failed request marks only its own point. With no error text and no HTTP status, the
        // row reads "HTTP 0".
        if (transportError || status != 200) {
            point.ok = false;
            point.error = r.errorText;
            if (point.error.isEmpty())
                point.error = QStringLiteral("HTTP %1").arg(status);
        } else {
            // A reply with status 200 can still report a script error or be unreadable; ok then
            // keeps its default of false.
            if (r.kind == backtests::ReplyRead::ScriptError) {
                point.error = r.scriptMessage.isEmpty() ? QStringLiteral("script error") : r.scriptMessage;
            } else if (r.kind == backtests::ReplyRead::Unreadable) {
                point.error = QString::fromLatin1(backtests::kUnreadableReply);
            } else {
                point.ok = true;
                point.returnPct = r.totalReturnPct;
                point.sharpe = r.sharpe;
                point.winRate = r.winRate;
                point.trades = r.trades;
                point.maxDrawdownPct = r.maxDrawdownPct;
                point.finalEquity = r.finalEquity;
                point.equity = r.equity;
            }
        }
        // The next request starts only here, after this reply is stored, so results arrive in
        // index order and a failed point does not end the sweep.
        if (index + 1 < int(sweepPoints.size()))
            fireSweepPoint(index + 1);
        else
            finalizeSweep();
    });
}

void BacktestWindow::finalizeSweep() {
    sweepBusy = false;
    setControlsEnabled(true);
    // Old cells have to go, because a failed row fills only its first two columns and would
    // otherwise show leftovers in the rest.
    statsTable->clearContents();
    statsTable->setColumnCount(6);
    setWordHeaders(statsTable, {"Slow period", "Return %", "Sharpe", "Trades", "Win %", "Max DD %"});
    statsTable->setColumnWidth(0, 110);
    statsTable->setRowCount(int(sweepPoints.size()));
    int best = -1;
    int okCount = 0;
    int tradedCount = 0;
    for (int i = 0; i < int(sweepPoints.size()); ++i) {
        const SweepPoint& p = sweepPoints[size_t(i)];
        statsTable->setItem(i, 0, new QTableWidgetItem(QString::number(p.slow)));
        if (!p.ok) {
            auto* failed = new QTableWidgetItem(p.error.isEmpty() ? tr_("failed") : trShown(p.error));
            failed->setForeground(kShort);
            statsTable->setItem(i, 1, failed);
            continue;
        }
        ++okCount;
        // A point that never traded is shown but never ranked: its 0 % is no result. Only a
        // strictly greater return replaces the best, so equal returns keep the smaller period.
        // A point whose runner sent no return has nothing to rank by either.
        if (p.trades > 0) {
            ++tradedCount;
            // NaN is kept out before the comparison: as the best it would make each later "greater
            // than" false and block real results. Returns of 4, NaN and 6.5 pick the third point.
            if (!std::isnan(p.returnPct) && (best < 0 || p.returnPct > sweepPoints[size_t(best)].returnPct))
                best = i;
        }
        // winRate is a fraction, so 0.55 shows as 55.0; without trades there is no rate, and the
        // missing mark stands in.
        const QString cells[5] = {
            backtests::percentText(p.returnPct, 2),
            numtext::number(p.sharpe, 'f', 2),
            QString::number(p.trades),
            p.trades > 0 ? backtests::percentText(p.winRate * 100.0, 1) : numtext::missing(),
            backtests::percentText(p.maxDrawdownPct, 2),
        };
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Only the return cell is coloured. Zero counts as a gain, and a missing return keeps
            // the default colour.
            if (c == 0 && !std::isnan(p.returnPct))
                item->setForeground(p.returnPct >= 0 ? kLong : kShort);
            statsTable->setItem(i, c + 1, item);
        }
    }
    equityPoints.clear();
    if (best >= 0) {
        // Rows stay in the order the periods were tried, so bold type is what marks the winner.
        for (int c = 0; c < 6; ++c) {
            QTableWidgetItem* item = statsTable->item(best, c);
            if (!item) {
                item = new QTableWidgetItem;
                statsTable->setItem(best, c, item);
            }
            QFont font = item->font();
            font.setWeight(QFont::Bold);
            item->setFont(font);
        }
        // Copied, so the canvas keeps its curve whatever happens to sweepPoints later. Without a
        // winner the curve stays empty and the hint is drawn.
        equityPoints = sweepPoints[size_t(best)].equity;
    }
    renderEquityCurve();
    // The verb agrees with the values that ran, the noun with all the values tried.
    const char* const doneText = "Sweep done: best slow=%1 \u2192 %2% return (%3 %4 ran). Curve shows the winner. Real "
                                 "data, no fabrication.";
    // The cases run from most to least success, and each relies on the ones before it having
    // failed. Values that traded without a best mean that each of their returns was NaN. With 3 of
    // 5 periods run, the first message says "3 of 5 values ran".
    if (best >= 0)
        statusLabel->setText(trCount(doneText, doneText, okCount)
                                 .arg(sweepPoints[size_t(best)].slow)
                                 .arg(numtext::number(sweepPoints[size_t(best)].returnPct, 'f', 2))
                                 .arg(okCount)
                                 .arg(trCountArg("of %1 value", "of %1 values", qint64(sweepPoints.size()))));
    else if (tradedCount > 0)
        statusLabel->setText(trCountArg("Sweep: %1 value traded, but no return sent \u2014 nothing to rank. Check the "
                                        "strategy.",
                                        "Sweep: %1 values traded, but no return sent \u2014 nothing to rank. Check the "
                                        "strategy.",
                                        tradedCount));
    else if (okCount > 0)
        statusLabel->setText(trCountArg("Sweep: the %1 value that ran made no trade \u2014 nothing to rank. Try "
                                        "another range or a longer date range.",
                                        "Sweep: none of the %1 values that ran made a trade \u2014 nothing to rank. "
                                        "Try another range or a longer date range.",
                                        okCount));
    else
        statusLabel->setText(trCountArg("Sweep: the %1 value failed \u2014 try a lower timeframe or smaller periods "
                                        "(not enough bars), or check the strategy.",
                                        "Sweep: all %1 values failed \u2014 try a lower timeframe or smaller periods "
                                        "(not enough bars), or check the strategy.",
                                        qint64(sweepPoints.size())));
}

} // namespace quorvane
