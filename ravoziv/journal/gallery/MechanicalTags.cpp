// The mechanical tags; see MechanicalTags.h.
#include "journal/gallery/MechanicalTags.h"

#include "journal/TradeStore.h"
#include "market/Instruments.h"
#include "market/JournalRecords.h"

#include <cmath>

namespace quorvane {

namespace {

// The thresholds are fixed so a tag means the same on every trade and every day.
constexpr double kGaveBackTicks = 8;
// Share of the best open gain the net result must reach: with an mfe of 200 the line is 80, so a
// net of 70 is tagged and 90 is not.
constexpr double kGaveBackKept = 0.4;
constexpr double kLevelTicks = 3;
constexpr double kWallTicks = 6;
constexpr double kChaseTicks = 4;

struct MechanicalTagRow {
    const char* name;
    int colorIndex;
};

// The order is tied to applies[] in computeMechanicalTags, which picks names by position; a row
// added or moved here must be matched there.
constexpr MechanicalTagRow kMechanicalTags[] = {
    {"Gave it back", 1},
    {"At my level", 0},
    {"Into the wall", 7},
    {"Chased", 2},
};

// The gain must first reach 8 ticks of one contract: tick 0.25 and multiplier 50 give 12.50 a
// tick, so 100. Quantity does not raise that bar, and a net loss after such a gain also counts.
bool gaveItBack(const RoundTripTrade& t, double tick) {
    const double tickValue = tick * (t.multiplier > 0 ? t.multiplier : 1.0);
    return t.mfe > 0 && tickValue > 0 && t.mfe >= journalMoney(kGaveBackTicks * tickValue) &&
           t.netPnl < kGaveBackKept * t.mfe;
}

// `belowZero`: the trade's market trades below zero, so a level, wall or intent there is one.
bool atLevel(double entry, const QList<double>& levels, double tick, bool belowZero) {
    for (double p : levels)
        if (isMarketPrice(p, belowZero) && ticksApart(entry, p, tick) <= kLevelTicks)
            return true;
    return false;
}

// Only a wall ahead of the entry stands in the trade's way; one at the entry or behind it does not.
bool intoWall(double entry, bool isShort, const QList<double>& walls, double tick, bool belowZero) {
    // Long from 100.00 with a tick of 0.25, a wall at 101.50 is 6 ticks ahead and counts, while
    // 101.75 is too far.
    for (double w : walls)
        if (isMarketPrice(w, belowZero) && ticksApart(w, entry, tick) <= kWallTicks && (isShort ? w < entry : w > entry))
            return true;
    return false;
}

bool chased(const RoundTripTrade& t, double entry, bool isShort, double tick, bool belowZero) {
    double weighted = 0;
    double qty = 0;
    // Averages the intended price by fill size, leaving out fills without a usable one: 1 at 100
    // and 3 at 101 give 100.75. A long entered at 102 with tick 0.25 is 5 ticks worse and chased;
    // at 101.75 it is 4 and not.
    for (const TradeFill& f : t.entryFills)
        if (isMarketPrice(f.intentPrice, belowZero)) {
            weighted += f.intentPrice * std::abs(f.qty);
            qty += std::abs(f.qty);
        }
    // With no usable intent there is nothing to compare, and the division below would be by zero.
    if (qty <= 0)
        return false;
    const double intent = weighted / qty;
    const bool worse = isShort ? intent > entry : entry > intent;
    return worse && ticksApart(entry, intent, tick) > kChaseTicks;
}

bool isRealAccount(const QString& account) {
    return !account.trimmed().isEmpty() && !isDrillAccount(account);
}

// Case is ignored, so a context tag the trader already named "chased" is reused; 0 means there is
// none yet.
int contextTagNamed(const TradeStore& store, const QString& name) {
    for (const JournalTag& tag : store.tags())
        if (tag.kind == JournalTag::Context && tag.name.compare(name, Qt::CaseInsensitive) == 0)
            return tag.id;
    return 0;
}

} // namespace

QStringList computeMechanicalTags(const RoundTripTrade& trade, const QList<double>& walls, const QList<double>& levels,
                                  double tick) {
    QStringList out;
    // Written as a negation so that a NaN tick is turned away too.
    if (!(tick > 0) || trade.closeMs <= 0)
        return out;
    // Crude's trades below zero (CL at -37.63) are tagged as any other; a share's are not trades.
    const bool belowZero = canTradeBelowZero(trade.symbol);
    const double entry = trade.avgEntryPx();
    if (!isMarketPrice(entry, belowZero))
        return out;
    const bool isShort = trade.direction < 0;
    const bool applies[] = {gaveItBack(trade, tick), atLevel(entry, levels, tick, belowZero),
                            intoWall(entry, isShort, walls, tick, belowZero),
                            chased(trade, entry, isShort, tick, belowZero)};
    for (int i = 0; i < 4; ++i)
        if (applies[i])
            out << QString::fromLatin1(kMechanicalTags[i].name);
    return out;
}

QStringList applyMechanicalTags(TradeStore& store, qint64 tradeId, const QList<double>& walls,
                                const QList<double>& levels, double tick) {
    QStringList added;
    RoundTripTrade trade;
    if (tradeId <= 0 || !store.trade(tradeId, &trade) || trade.isOpen() || !isRealAccount(trade.account))
        return added;
    for (const QString& name : computeMechanicalTags(trade, walls, levels, tick)) {
        int id = contextTagNamed(store, name);
        if (id <= 0) {
            int colour = 0;
            for (const MechanicalTagRow& row : kMechanicalTags)
                if (name == QLatin1String(row.name))
                    colour = row.colorIndex;
            id = store.createTag(name, JournalTag::Context, colour, 0);
        }
        // A tag that could not be made is skipped, and the remaining names are still tried.
        if (id <= 0)
            continue;
        // Tags are toggled, so the trade is read afresh and left alone when it already carries
        // this one; a second run then adds nothing.
        RoundTripTrade now;
        if (store.trade(tradeId, &now) && !now.tagIds.contains(id) && store.toggleTag(tradeId, id))
            added << name;
    }
    return added;
}

} // namespace quorvane
