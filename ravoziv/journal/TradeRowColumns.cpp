// One reading of the trades table's columns, so the page readers and the whole-book reader
// cannot drift apart when a column is added.
#include "journal/TradeRowColumns.h"

#include "journal/SharedTexts.h"
#include "journal/SqliteStatement.h"
#include "market/JournalRecords.h"

#include <QLatin1Char>
#include <QString>
#include <QStringList>

#include <cmath>
#include <limits>

namespace quorvane {

void readTradeColumns(const SqliteStatement& q, SharedTexts& shared, RoundTripTrade& t) {
    t.id = q.integerAt(0);
    t.account = shared.of(q.utf8At(1));
    t.symbol = shared.of(q.utf8At(2));
    t.direction = int(q.integerAt(3));
    t.qtyMax = q.realAt(4);
    t.multiplier = q.realAt(5);
    // A journal written before its amounts were kept to the money grid reads as one that was.
    t.grossPnl = journalMoney(q.realAt(6));
    t.fees = journalMoney(q.realAt(7));
    t.netPnl = journalMoney(q.realAt(8));
    t.openMs = q.integerAt(9);
    t.closeMs = q.integerAt(10);
    t.plannedStop = q.optionalAt(11);
    t.plannedTarget = q.optionalAt(12);
    t.initialRisk = q.optionalAt(13);
    t.rMultiple = q.optionalAt(14);
    // A trade closed with no money at risk (an unpriced future) was once stored with an R of
    // the fees over nothing: that is no R.
    if (!std::isnan(t.rMultiple) && !std::isfinite(t.rMultiple))
        t.rMultiple = std::numeric_limits<double>::quiet_NaN();
    if (t.initialRisk == 0)
        t.initialRisk = std::numeric_limits<double>::quiet_NaN();
    // Risk and R written before they were kept to their grids read as they would be now.
    t.initialRisk = journalMoney(t.initialRisk);
    t.rMultiple = journalR(t.rMultiple);
    t.mfe = journalMoney(q.realAt(15));
    t.mae = journalMoney(q.realAt(16));
    t.timeToMfeMs = q.integerAt(17);
    t.timeToMaeMs = q.integerAt(18);
    t.rating = int(q.integerAt(19));
    t.note = q.textAt(20);
    const QString shots = q.textAt(21);
    if (!shots.isEmpty())
        t.screenshots = shots.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    t.playbookSnapshotId = q.integerAt(22);
    t.playbookNodeId = int(q.integerAt(23));
    t.playbookLabel = shared.of(q.utf8At(24));
    t.playbookColorIndex = int(q.integerAt(25));
    t.contextJson = q.textAt(26);
    t.gammaSign = int(q.integerAt(27));
    t.gammaZeroDte = q.optionalAt(28);
    t.gammaWallDist = q.optionalAt(29);
}

void appendFillColumns(const SqliteStatement& q, int first, SharedTexts& shared, RoundTripTrade& t) {
    TradeFill fill;
    fill.unixMs = q.integerAt(first);
    fill.price = q.realAt(first + 1);
    fill.qty = int(q.integerAt(first + 2));
    fill.fee = q.realAt(first + 3);
    fill.orderId = q.textAt(first + 4);
    fill.intentPrice = q.realAt(first + 5);
    fill.source = shared.of(q.utf8At(first + 7));
    fill.importKey = q.textAt(first + 8);
    fill.feeSource = static_cast<FeeSource>(q.integerAt(first + 9));
    (q.integerAt(first + 6) != 0 ? t.exitFills : t.entryFills).append(fill);
}

} // namespace quorvane
