// The level scorecards, computed on demand from the level-touch join; see LevelScorecard.h.
#include "levels/LevelScorecard.h"
#include "levels/LevelsStore.h"

#include "core/Logging.h"

#include <QHash>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// A double, so that ages divided by it keep their fraction of a day.
constexpr double kScDayMs = 86400000.0;

// Turns the two decided counts into percentages that add up to 100: 3 respected and 1 broken give
// 75 and 25. With nothing decided both are NaN rather than 0, so "no data" differs from "never
// respected". breakRate may be null for a caller that wants only the first rate; respectRate may
// not.
void scRates(int32_t respected, int32_t broken, double* respectRate, double* breakRate) {
    const int32_t decided = respected + broken;
    if (decided < 1) {
        *respectRate = std::numeric_limits<double>::quiet_NaN();
        if (breakRate)
            *breakRate = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    *respectRate = respected * 100.0 / decided;
    if (breakRate)
        *breakRate = broken * 100.0 / decided;
}

} // namespace

// Runs once per join row of a group. The level id and backfill start are taken before the touch
// test, so a level that has no touches still counts in levelCount and scoredSinceMs.
void accIngest(BucketAcc& acc, const LvlTouchJoin& e) {
    acc.levelIds.insert(e.levelId);
    // Zero stands for "no backfill" on both sides: it never replaces a real start, and the first
    // real start replaces it.
    if (e.backfilledFromMs > 0 && (acc.earliestBackfillMs == 0 || e.backfilledFromMs < acc.earliestBackfillMs))
        acc.earliestBackfillMs = e.backfilledFromMs;
    if (e.touchKind < 0)
        return;
    LevelScorecard& c = acc.card;
    ++c.totalTouches;
    // Kind 0, a touch without a verdict, raises only totalTouches, so the three counters may add
    // up to less than the total.
    if (e.touchKind == 3)
        ++c.retestCount;
    else if (e.touchKind == 2)
        ++c.brokenCount;
    else if (e.touchKind == 1)
        ++c.respectedCount;
    c.maxReactionTicks = std::max(c.maxReactionTicks, e.reactionTicks);
    c.lastTouchMs = std::max(c.lastTouchMs, e.touchTsMs);
    // A touch without a usable creation time, or dated before it, still counts in the totals but
    // stays out of the age average.
    if (e.createdMs >= 1 && e.touchTsMs >= e.createdMs) {
        // Until accFinish divides it by agedCount, this field holds a sum of days, not an average.
        c.avgAgeDays += double(e.touchTsMs - e.createdMs) / kScDayMs;
        ++acc.agedCount;
    }
    // Only positive reactions enter the average: 0, 4 and 6 ticks average to 5, not 3.33.
    if (e.reactionTicks > 0) {
        acc.reactionSum += e.reactionTicks;
        ++acc.reactionCount;
    }
}

// Works on a copy of the card, so the accumulator keeps its raw sums and can take more rows
// afterwards.
LevelScorecard accFinish(const BucketAcc& acc) {
    LevelScorecard c = acc.card;
    c.levelCount = int32_t(acc.levelIds.size());
    c.avgAgeDays = acc.agedCount < 1 ? 0.0 : acc.card.avgAgeDays / acc.agedCount;
    c.avgReactionTicks = acc.reactionCount < 1 ? 0.0 : acc.reactionSum / acc.reactionCount;
    c.scoredSinceMs = acc.earliestBackfillMs;
    // Plain touches and retests are not decided visits and leave both rates unchanged.
    scRates(c.respectedCount, c.brokenCount, &c.respectRate, &c.breakRate);
    return c;
}

// Gives the touches of the matching levels, from memory when the store has no database behind it
// and from SQL otherwise. An empty symbol or a negative kind means no filter on that field. A
// missing connection or a failed query gives an empty list, which callers cannot tell from having
// no levels.
QList<LvlTouchJoin> LevelsStore::buildJoinRows(const QString& symbol, int kind) const {
    QList<LvlTouchJoin> rows;
    if (!m_backed) {
        for (const LevelObject& o : m_levels) {
            if (o.id == 0 || (!symbol.isEmpty() && o.symbol != symbol) || (kind >= 0 && int(o.kind) != kind))
                continue;
            LvlTouchJoin base;
            base.levelId = o.id;
            base.levelKind = int32_t(o.kind);
            base.symbol = o.symbol;
            base.createdMs = o.createdMs;
            base.backfilledFromMs = m_backfilledFrom.value(o.id);
            // The bare level row goes in even when touches follow. It adds no touch, and accIngest
            // keeps level ids in a set, so the level is not counted twice.
            rows.append(base);
            for (const LevelTouchRow& t : m_touches.value(o.id)) {
                LvlTouchJoin e = base;
                e.touchKind = int32_t(t.kind);
                e.touchTsMs = t.tsMs;
                e.reactionTicks = t.reactionTicks;
                rows.append(e);
            }
        }
        return rows;
    }
    QSqlDatabase db = connection();
    if (!db.isValid())
        return rows;
    // The left join keeps levels without touches, as one row whose touch columns are null. The
    // result columns are read by position below, so the two must change together.
    QString sql = QStringLiteral("SELECT l.id, l.kind, l.symbol, l.created_ms, l.backfilled_from_ms, t.kind, t.ts_ms, "
                                 "t.reaction_ticks FROM levels l LEFT JOIN level_touches t ON t.level_id = l.id");
    QStringList where;
    if (!symbol.isEmpty())
        where.append(QStringLiteral("l.symbol = ?"));
    if (kind >= 0)
        where.append(QStringLiteral("l.kind = ?"));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    QSqlQuery q(db);
    q.prepare(sql);
    // Values bind by position, so symbol must come before kind, just as their conditions were
    // appended.
    if (!symbol.isEmpty())
        q.addBindValue(symbol);
    if (kind >= 0)
        q.addBindValue(kind);
    if (!q.exec()) {
        logFormatted(LogLevel::Warn, "Levels store: scorecard join query failed — {}",
                     q.lastError().text().toStdString());
        return rows;
    }
    while (q.next()) {
        LvlTouchJoin e;
        e.levelId = q.value(0).toLongLong();
        e.levelKind = q.value(1).toInt();
        e.symbol = q.value(2).toString();
        e.createdMs = q.value(3).toLongLong();
        e.backfilledFromMs = q.value(4).toLongLong();
        // A null kind must be tested for here: toInt() would turn it into 0, which counts as a
        // real touch.
        if (!q.value(5).isNull()) {
            e.touchKind = q.value(5).toInt();
            e.touchTsMs = q.value(6).toLongLong();
            e.reactionTicks = q.value(7).toDouble();
        }
        rows.append(e);
    }
    return rows;
}

// The map's key order makes the result ascend by kind, which bestArchetype relies on to settle
// full ties.
QList<LevelScorecard> LevelsStore::groupByKind(const QList<LvlTouchJoin>& rows) const {
    QMap<int, BucketAcc> groups; // ascending by kind
    for (const LvlTouchJoin& e : rows) {
        BucketAcc& acc = groups[e.levelKind];
        acc.card.kind = e.levelKind;
        accIngest(acc, e);
    }
    QList<LevelScorecard> out;
    for (const BucketAcc& acc : groups)
        out.append(accFinish(acc));
    return out;
}

QList<LevelScorecard> LevelsStore::scorecardByKind() const { return groupByKind(buildJoinRows(QString(), -1)); }

QList<LevelScorecard> LevelsStore::scorecardBySymbol() const {
    QHash<QString, BucketAcc> groups;
    for (const LvlTouchJoin& e : buildJoinRows(QString(), -1)) {
        BucketAcc& acc = groups[e.symbol];
        acc.card.symbol = e.symbol;
        acc.card.kind = -1;
        accIngest(acc, e);
    }
    QList<LevelScorecard> out;
    for (const BucketAcc& acc : std::as_const(groups))
        out.append(accFinish(acc));
    // The hash has no stable order. Symbols are unique among the groups, so touches and then
    // symbol fix the order completely.
    std::sort(out.begin(), out.end(), [](const LevelScorecard& a, const LevelScorecard& b) {
        if (a.totalTouches != b.totalTouches)
            return a.totalTouches > b.totalTouches;
        return a.symbol < b.symbol; // code-unit order, case-sensitive
    });
    return out;
}

// Counts touches by reaction size. Upper bounds are inclusive: 4 ticks fall in bucket 2, 4.5 in
// bucket 3, and more than 16 in bucket 5.
ReactionHistogram LevelsStore::reactionDistribution(const QString& symbol, int kind) const {
    ReactionHistogram h;
    static constexpr double kBounds[] = {1, 2, 4, 8, 16};
    for (const LvlTouchJoin& e : buildJoinRows(symbol, kind)) {
        if (e.touchKind < 0)
            continue;
        // Written as a negation so that NaN lands here too, instead of in the last bucket.
        if (!(e.reactionTicks > 0)) {
            ++h.zeroReaction;
            continue;
        }
        int bucket = 5;
        for (int i = 0; i < 5; ++i)
            if (e.reactionTicks <= kBounds[i]) {
                bucket = i;
                break;
            }
        ++h.buckets[size_t(bucket)];
    }
    return h;
}

// Groups touches by the level's age at the moment of the touch, not its age today. One level can
// therefore appear in several bands, and the levelCount values may add up to more than the number
// of levels.
QList<DecayBucket> LevelsStore::decayAnalysis(const QString& symbol, int kind) const {
    QList<DecayBucket> bands(4);
    const char* const labels[] = {"<1d", "1-7d", "7-30d", ">30d"};
    QList<QSet<int64_t>> levelSets(4);
    for (int i = 0; i < 4; ++i)
        bands[i].label = QString::fromLatin1(labels[i]);
    for (const LvlTouchJoin& e : buildJoinRows(symbol, kind)) {
        if (e.touchKind < 0 || e.createdMs < 1 || e.touchTsMs < e.createdMs)
            continue;
        const int64_t age = e.touchTsMs - e.createdMs;
        // Each limit belongs to the older band: an age of exactly 86400000 ms is "1-7d".
        const int band = age < 86400000LL ? 0 : age < 604800000LL ? 1 : age < 2592000000LL ? 2 : 3;
        ++bands[band].touchCount;
        levelSets[band].insert(e.levelId);
        if (e.touchKind == 1)
            ++bands[band].respectedCount;
        else if (e.touchKind == 2)
            ++bands[band].brokenCount;
    }
    for (int i = 0; i < 4; ++i) {
        bands[i].levelCount = int32_t(levelSets[i].size());
        scRates(bands[i].respectedCount, bands[i].brokenCount, &bands[i].respectRate, nullptr);
    }
    return bands;
}

// Picks the kind with the highest respect rate among those with at least minDecided decided
// touches. At equal rates the larger sample wins: 16 of 20 beats 8 of 10. If both are equal the
// lower kind stays, and if none qualifies the pick keeps its defaults.
ArchetypePick LevelsStore::bestArchetype(const QString& symbol, int minDecided) const {
    const QList<LevelScorecard> rows = symbol.isEmpty() ? scorecardByKind() : groupByKind(buildJoinRows(symbol, -1));
    ArchetypePick pick;
    bool have = false;
    for (const LevelScorecard& r : rows) {
        const int decided = r.respectedCount + r.brokenCount;
        // With minDecided at 0 or below, an undecided kind would get past the count. Its NaN rate,
        // once picked, would lose no comparison and block the later kinds.
        if (decided < minDecided || std::isnan(r.respectRate))
            continue;
        if (!have || r.respectRate > pick.respectRate ||
            (r.respectRate == pick.respectRate && decided > pick.decided)) {
            pick.kind = r.kind;
            pick.respectRate = r.respectRate;
            pick.decided = decided;
            have = true;
        }
    }
    return pick;
}

} // namespace quorvane
