// See BookAnalytics.h.
#include "journal/BookAnalytics.h"

#include "journal/JournalTagPalette.h"
#include "journal/ResultsByCurrency.h"
#include "journal/TradeStatsOf.h"
#include "core/DeskDay.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace quorvane {

namespace {

// Stands for a figure that cannot be formed, such as a win rate with nothing decided. Test for it
// with isnan, since NaN compares unequal even to itself.
constexpr double kBaNaN = std::numeric_limits<double>::quiet_NaN();

// The deepest fall from a peak, walked in each currency on its own: a euro loss after a dollar
// gain is a euro drawdown, not a dollar one, since no rate says what the two net to.
struct DrawdownByCurrency {
    struct Leg {
        double sum = 0, peak = 0, deepest = 0;
        // The peak is raised before the fall is measured, so the fall is never negative, and it
        // starts at 0, so a losing first trade already counts as a drawdown. Steps of +100, -30,
        // -50 and +200 give sums of 100, 70, 20 and 220, and the deepest fall is 100 - 20 = 80.
        void step(double amount) {
            sum = journalMoney(sum + amount);
            peak = std::max(peak, sum);
            deepest = std::max(deepest, journalMoney(peak - sum));
        }
    };
    Leg dollars;
    QMap<QString, Leg> foreign;

    // A foreign currency's leg is created at zero by operator[] on its first trade. A trip with no
    // dollars steps the dollar leg by 0, which changes nothing.
    void add(const MoneyByCurrency& trip) {
        dollars.step(trip.dollars);
        for (auto it = trip.foreign.cbegin(); it != trip.foreign.cend(); ++it)
            foreign[it.key()].step(it.value());
    }
    // Dollars go in under the empty currency name. The falls of different currencies need not have
    // happened at the same time.
    MoneyByCurrency deepest() const {
        MoneyByCurrency m;
        m.add(dollars.deepest, QString());
        for (auto it = foreign.cbegin(); it != foreign.cend(); ++it)
            m.add(it->deepest, it.key());
        return m;
    }
};

// One group's running figures: the store's trade statistics plus its best and worst trade.
struct EdgeAccumulator {
    TradeStats s;
    ResultsByCurrency byCurrency;
    double bestWin = 0;
    double worstLoss = 0;

    // A result of exactly 0 counts as a trade but as neither win nor loss. s.net adds netPnl as
    // one plain number, while netMoney keeps the currencies apart.
    void add(const RoundTripTrade& t) {
        ++s.trades;
        s.net = journalMoney(s.net + t.netPnl);
        s.netMoney.add(tripNetMoney(t));
        byCurrency.add(t);
        if (t.netPnl > 0) {
            ++s.wins;
            bestWin = std::max(bestWin, t.netPnl);
        } else if (t.netPnl < 0) {
            ++s.losses;
            worstLoss = std::min(worstLoss, t.netPnl);
        }
        // One NaN would turn the whole sum into NaN, so trades without an R are left out, and fill
        // divides by countR, not by the trade count.
        if (!std::isnan(t.rMultiple)) {
            s.sumR += t.rMultiple;
            ++s.countR;
        }
    }
    void fill(EdgeRow* row) const {
        row->trades = s.trades;
        // Break-even trades are left out of the win rate but not of the average net: 3 wins, 1
        // loss and 1 flat trade give 75 percent, while the net is divided by 5. An empty group
        // gets NaN here and an average net of 0.
        row->winRate = s.wins + s.losses > 0 ? s.wins * 100.0 / (s.wins + s.losses) : kBaNaN;
        row->net = s.net;
        row->netMoney = s.netMoney;
        row->avgNet = s.trades > 0 ? s.net / s.trades : 0;
        row->avgR = s.countR > 0 ? s.sumR / s.countR : kBaNaN;
        // NaN keeps a group with no R at all apart from one whose R values add up to 0.
        row->sumR = s.countR > 0 ? s.sumR : kBaNaN;
        // Euros are never weighed against dollars: each currency's trips make their own ratio.
        row->profitFactor = byCurrency.profitFactor();
        row->profitFactors = byCurrency.profitFactors();
        row->avgNetMoney = byCurrency.average();
        row->bestWinMoney = byCurrency.best();
        row->worstLossMoney = byCurrency.worst();
        row->bestWin = bestWin;
        row->worstLoss = worstLoss;
    }
};

// Count descending, then the label by the locale.
void sortByCountThenLocale(QList<EdgeRow>* rows) {
    std::sort(rows->begin(), rows->end(), [](const EdgeRow& a, const EdgeRow& b) {
        if (a.trades != b.trades)
            return a.trades > b.trades;
        return QString::localeAwareCompare(a.label, b.label) < 0;
    });
}

} // namespace

QString RHistogram::bucketLabel(int bucket) {
    return bucket >= 0 && bucket < 8 ? QString::fromLatin1(kLabels[bucket]) : QString();
}

// Buckets are one R wide, with everything under -3 in bucket 0 and everything from 3 up in bucket
// 7. For -0.3 the floor is -1 and the bucket 3; 2.7 gives 2 and bucket 6. NaN must be kept out, as
// its conversion to int is undefined; rHistogramOf sets those trades aside first.
int RHistogram::bucketOf(double r) { return std::clamp(int(std::floor(r)), -4, 3) + 4; }

QList<EdgeRow> edgeRowsByTagOf(const QList<RoundTripTrade>& closedAscending, const QList<JournalTag>& tags) {
    QHash<int, EdgeAccumulator> groups;
    // A trade is added in full to each tag it carries, so the rows can add up to more than the
    // book.
    for (const RoundTripTrade& t : closedAscending)
        for (const int id : t.tagIds)
            groups[id].add(t);
    QList<EdgeRow> rows;
    for (const JournalTag& tag : tags) {
        const auto it = groups.constFind(tag.id);
        if (it == groups.cend())
            continue;
        EdgeRow row;
        row.label = tag.name;
        row.color = QColor::fromRgb(journalTagColor(tag.colorIndex));
        row.id = tag.id;
        row.kind = tag.kind;
        it->fill(&row);
        rows << row;
    }
    sortByCountThenLocale(&rows);
    return rows;
}

QList<EdgeRow> edgeRowsBySymbolOf(const QList<RoundTripTrade>& closedAscending) {
    QHash<QString, EdgeAccumulator> groups;
    for (const RoundTripTrade& t : closedAscending)
        groups[t.symbol].add(t);
    QList<EdgeRow> rows;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        EdgeRow row;
        row.label = it.key();
        it->fill(&row);
        rows << row;
    }
    // Labels are the hash's keys and so unique, which makes this order complete: the result does
    // not depend on QHash's iteration order.
    std::sort(rows.begin(), rows.end(), [](const EdgeRow& a, const EdgeRow& b) {
        return a.trades != b.trades ? a.trades > b.trades : a.label < b.label;
    });
    return rows;
}

QList<EdgeRow> edgeRowsByPlaybookOf(const QList<RoundTripTrade>& closedAscending) {
    struct Group {
        // Name, colour and ids come from the group's first trade, its oldest when the input
        // ascends.
        EdgeRow first;
        EdgeAccumulator acc;
        QList<double> nets;
        DrawdownByCurrency fall;
    };
    QHash<QString, Group> groups;
    for (const RoundTripTrade& t : closedAscending) {
        if (t.playbookSnapshotId == -1 || t.playbookNodeId == 0)
            continue;
        // Snapshot and node together make the group, so the same node under two snapshots gives
        // two rows. The colon keeps 1 with 23 apart from 12 with 3.
        const QString key = QStringLiteral("%1:%2").arg(t.playbookSnapshotId).arg(t.playbookNodeId);
        auto it = groups.find(key);
        if (it == groups.end()) {
            Group g;
            g.first.label =
                t.playbookLabel.isEmpty() ? QStringLiteral("(setup #%1)").arg(t.playbookNodeId) : t.playbookLabel;
            if (t.playbookColorIndex >= 0 && t.playbookColorIndex < kJournalTagPaletteSize)
                g.first.color = QColor::fromRgb(kJournalTagPalette[t.playbookColorIndex]);
            g.first.id = t.playbookNodeId;
            g.first.snapshotId = t.playbookSnapshotId;
            it = groups.insert(key, g);
        }
        it->acc.add(t);
        it->nets << t.netPnl;
        it->fall.add(tripNetMoney(t));
    }
    QList<EdgeRow> rows;
    for (const Group& g : std::as_const(groups)) {
        EdgeRow row = g.first;
        g.acc.fill(&row);
        // The same walk as in DrawdownByCurrency, but over netPnl as a single series whatever the
        // currency. Order matters: -30, +50, -30 falls by 30, while -30, -30, +50 falls by 60.
        double s = 0, peak = 0, drawdown = 0;
        for (const double net : g.nets) {
            s = journalMoney(s + net);
            peak = std::max(peak, s);
            drawdown = std::max(drawdown, journalMoney(peak - s));
        }
        row.maxDrawdown = drawdown;
        row.maxDrawdownMoney = g.fall.deepest();
        rows << row;
    }
    sortByCountThenLocale(&rows);
    return rows;
}

QList<RegimeEdgeRow> edgeRowsByRegimeOf(const QList<RoundTripTrade>& closedAscending) {
    EdgeAccumulator acc[3];
    QList<double> zeroDte[3];
    QList<double> wallDist[3];
    for (const RoundTripTrade& t : closedAscending) {
        // A sign of 0 lands in bucket 2. The numbering must match the order of kLabels below and
        // is also handed out as the row's regime.
        const int b = t.gammaSign > 0 ? 0 : t.gammaSign < 0 ? 1 : 2;
        acc[b].add(t);
        if (!std::isnan(t.gammaZeroDte))
            zeroDte[b] << t.gammaZeroDte;
        if (!std::isnan(t.gammaWallDist))
            wallDist[b] << t.gammaWallDist;
    }
    static const char* const kLabels[3] = {"POSITIVE GAMMA", "NEGATIVE GAMMA", "NO REGIME CAPTURED"};
    QList<RegimeEdgeRow> rows;
    for (int b = 0; b < 3; ++b) {
        RegimeEdgeRow r;
        r.regime = b;
        r.row.label = QString::fromLatin1(kLabels[b]);
        acc[b].fill(&r.row);
        r.zeroDteCount = int(zeroDte[b].size());
        if (r.zeroDteCount > 0) {
            double sum = 0;
            for (const double v : zeroDte[b])
                sum += v;
            r.avgZeroDte = sum / r.zeroDteCount;
        }
        r.wallDistCount = int(wallDist[b].size());
        // The median needs this guard too: with no values it would read index -1. Five values take
        // sorted[2]; four take the mean of sorted[1] and sorted[2].
        if (r.wallDistCount > 0) {
            QList<double> sorted = wallDist[b];
            std::sort(sorted.begin(), sorted.end());
            const qsizetype n = sorted.size();
            r.medianWallDist = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
        }
        rows << r;
    }
    return rows;
}

RHistogram rHistogramOf(const QList<RoundTripTrade>& closedAscending) {
    RHistogram h;
    // Each trade lands in noR or in exactly one bin, so together they add up to the number of
    // trades.
    for (const RoundTripTrade& t : closedAscending) {
        if (std::isnan(t.rMultiple))
            ++h.noR;
        else
            ++h.bins[size_t(RHistogram::bucketOf(t.rMultiple))];
    }
    return h;
}

AnalyticsStats analyticsStatsOf(const QList<RoundTripTrade>& closedAscending) {
    AnalyticsStats a;
    a.totals = tradeStatsOf(closedAscending);
    double s = 0, peak = 0, drawdown = 0, posSum = 0, negSum = 0;
    int posCount = 0, negCount = 0, winStreak = 0, lossStreak = 0;
    DrawdownByCurrency fall;
    for (const RoundTripTrade& t : closedAscending) {
        fall.add(tripNetMoney(t));
        if (std::isnan(t.rMultiple))
            ++a.noR;
        else if (t.rMultiple > 0) {
            posSum += t.rMultiple;
            ++posCount;
        } else if (t.rMultiple < 0) {
            negSum += t.rMultiple;
            ++negCount;
        }
        s = journalMoney(s + t.netPnl);
        peak = std::max(peak, s);
        drawdown = std::max(drawdown, journalMoney(peak - s));
        // A break-even trade leaves both streaks alone, so win, flat, win is a winning streak of
        // 2. The longest values are updated after every trade, which also counts a streak still
        // running at the end.
        if (t.netPnl > 0) {
            ++winStreak;
            lossStreak = 0;
        } else if (t.netPnl < 0) {
            ++lossStreak;
            winStreak = 0;
        }
        a.longestWinStreak = std::max(a.longestWinStreak, winStreak);
        a.longestLossStreak = std::max(a.longestLossStreak, lossStreak);
    }
    if (posCount > 0)
        a.avgWinR = posSum / posCount;
    if (negCount > 0)
        a.avgLossR = negSum / negCount;
    a.maxDrawdown = drawdown;
    a.maxDrawdownMoney = fall.deepest();
    return a;
}

EquityCurves equityCurvesOf(const QList<RoundTripTrade>& closedAscending, const QList<int>& tagIds) {
    EquityCurves c;
    const qsizetype n = closedAscending.size();
    // Curves by position while walking, so a trade costs no hash lookups per requested tag.
    std::vector<QList<double>> curves(size_t(tagIds.size()));
    std::vector<double> running(size_t(tagIds.size()), 0.0);
    for (QList<double>& curve : curves)
        curve.reserve(n);
    c.closeTimesMs.reserve(n);
    c.equity.reserve(n);
    double sum = 0;
    // Every curve gets a point for every trade, so one index means the same close in closeTimesMs,
    // equity and each tag's curve. A trade without the tag repeats that curve's last value.
    for (const RoundTripTrade& t : closedAscending) {
        c.closeTimesMs << t.closeMs;
        const MoneyByCurrency trip = tripNetMoney(t);
        // Foreign amounts are gathered in apart and stay out of the curves, which add dollars
        // only; a trade with no dollars draws a flat step.
        for (auto it = trip.foreign.cbegin(); it != trip.foreign.cend(); ++it)
            c.apart.add(it.value(), it.key());
        sum = journalMoney(sum + trip.dollars);
        c.equity << sum;
        for (size_t k = 0; k < curves.size(); ++k) {
            if (t.tagIds.contains(tagIds[qsizetype(k)]))
                running[k] = journalMoney(running[k] + trip.dollars);
            curves[k] << running[k];
        }
    }
    for (size_t k = 0; k < curves.size(); ++k)
        c.byTag.insert(tagIds[qsizetype(k)], curves[k]);
    return c;
}

QMap<QDate, DayAggregate> dayAggregatesOf(const QList<RoundTripTrade>& closedAscending) {
    QMap<QDate, DayAggregate> out;
    DeskDayCursor days;
    QDate lastDay;
    DayAggregate* d = nullptr;
    for (const RoundTripTrade& t : closedAscending) {
        const QDate day = days.dateOf(t.closeMs);
        // The pointer is renewed whenever the day changes, so a run of trades on one day costs one
        // map lookup. Testing d first covers the opening trade, when there is no entry to point
        // at. A trade out of order would still reach its own day through out[day].
        if (!d || day != lastDay) {
            d = &out[day];
            lastDay = day;
        }
        d->net = journalMoney(d->net + t.netPnl);
        d->netMoney.add(tripNetMoney(t));
        ++d->trades;
        d->wins += t.netPnl > 0 ? 1 : 0;
        d->losses += t.netPnl < 0 ? 1 : 0;
    }
    return out;
}

QHash<int, QColor> tagColorsOf(const QList<JournalTag>& tags) {
    QHash<int, QColor> colors;
    // Uses the same journalTagColor lookup as edgeRowsByTagOf, so a tag has one colour in both.
    for (const JournalTag& tag : tags)
        colors.insert(tag.id, QColor::fromRgb(journalTagColor(tag.colorIndex)));
    return colors;
}

} // namespace quorvane
