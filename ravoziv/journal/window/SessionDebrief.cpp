// See SessionDebrief.h.
#include "journal/window/SessionDebrief.h"

#include "journal/JournalTagPalette.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace quorvane {

// Folds a list of trades into one day's record in a single pass, then turns the tally of tag ids
// into named, coloured counts. The date is only stored: trades are not filtered by it, so the
// caller must pass the trades of that day.
SessionDebrief computeSessionDebrief(const QList<RoundTripTrade>& trades, const QList<JournalTag>& tags,
                                     const QDate& date) {
    SessionDebrief d;
    d.date = date;
    QMap<int, int> tally;
    for (const RoundTripTrade& t : trades) {
        if (t.closeMs <= 0)
            continue;
        ++d.trades;
        // Sums kept to the money grid: a day whose trades net to nothing is a scratch day.
        d.gross = journalMoney(d.gross + t.grossPnl);
        d.fees = journalMoney(d.fees + t.fees);
        d.net = journalMoney(d.net + t.netPnl);
        d.grossMoney.add(tripGrossMoney(t, t.grossPnl));
        d.netMoney.add(tripNetMoney(t));
        // The net result decides, not the gross: a trade with gross 4.00 and net -0.50 is a loss.
        if (t.netPnl > 0)
            ++d.wins;
        else if (t.netPnl < 0)
            ++d.losses;
        else
            ++d.scratches;
        // NaN marks a trade without an R multiple. Adding it would turn the whole sum into NaN, so
        // countR counts the trades that sumR covers.
        if (!std::isnan(t.rMultiple)) {
            d.sumR += t.rMultiple;
            ++d.countR;
        }
        d.totalHoldMs += t.openMs > 0 ? t.closeMs - t.openMs : 0;
        if (t.playbookSnapshotId != -1 && t.playbookNodeId != 0)
            ++d.playbookLinked;
        for (const int id : t.tagIds)
            ++tally[id];
        if (t.tagIds.isEmpty())
            ++d.untagged;
        // The first closed trade seeds both ends, so a day of only losses still has a best: nets
        // of -30 and -10 give best -10 and worst -30. The strict comparisons keep the earlier
        // trade on a tie.
        if (!d.hasBestWorst) {
            d.hasBestWorst = true;
            d.bestNet = d.worstNet = t.netPnl;
            d.bestNetMoney = d.worstNetMoney = tripNetMoney(t);
            d.bestSymbol = d.worstSymbol = t.symbol;
            d.bestCloseMs = d.worstCloseMs = t.closeMs;
        } else {
            if (t.netPnl > d.bestNet) {
                d.bestNet = t.netPnl;
                d.bestNetMoney = tripNetMoney(t);
                d.bestSymbol = t.symbol;
                d.bestCloseMs = t.closeMs;
            }
            if (t.netPnl < d.worstNet) {
                d.worstNet = t.netPnl;
                d.worstNetMoney = tripNetMoney(t);
                d.worstSymbol = t.symbol;
                d.worstCloseMs = t.closeMs;
            }
        }
    }
    for (auto it = tally.cbegin(); it != tally.cend(); ++it) {
        const auto tag = std::find_if(tags.cbegin(), tags.cend(), [&](const JournalTag& g) { return g.id == it.key(); });
        if (tag == tags.cend())
            continue;
        d.tagCounts.append({it.key(), tag->name, QColor::fromRgb(journalTagColor(tag->colorIndex)), it.value()});
    }
    std::sort(d.tagCounts.begin(), d.tagCounts.end(), [](const DebriefTagCount& a, const DebriefTagCount& b) {
        return a.count != b.count ? a.count > b.count : QString::localeAwareCompare(a.name, b.name) < 0;
    });
    return d;
}

} // namespace quorvane
