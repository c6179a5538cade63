// The cockpit vitals model; see CockpitVitals.h.
#include "core/CockpitVitals.h"
#include "core/numtext.h"
#include "market/JournalRecords.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace vitals_detail {

// Takes the list by value, so sorting leaves the caller's order alone. An even count averages the
// middle pair: 4, 1, 3, 2 gives 2.5.
double median(QList<double> values) {
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    if (n % 2 == 1)
        return values.at(n / 2);
    return (values.at(n / 2 - 1) + values.at(n / 2)) / 2.0;
}

// Whole numbers lose their decimals, so a median of 12.0 reads "12" while 2.5 keeps its one
// decimal. The tolerance absorbs floating-point residue.
QString num(double x) {
    const double whole = std::round(x); // half away from zero
    if (std::fabs(x - whole) < 1e-9)
        return QString::number(qint64(whole));
    return numtext::number(x, 'f', 1);
}

} // namespace vitals_detail

using vitals_detail::median;
using vitals_detail::num;

// History and today's trades both pass this filter, so a trade is measured against a baseline
// built under the same rules.
bool vitalsJudged(const RoundTripTrade& trade) {
    if (trade.account.trimmed().isEmpty() || isDrillAccount(trade.account))
        return false;
    // The automated paper desk signs its trades' notes with this sentence.
    if (trade.note.contains(QLatin1String("Veylor desk, paper.")))
        return false;
    // A theoretical entry is no decision of the trader's; a theoretical exit leaves the entry his.
    for (const TradeFill& fill : trade.entryFills)
        if (fill.source == QLatin1String("SIM_THEO"))
            return false;
    return true;
}

// An open trade ends up with closeMs 0, which the later "closeMs < 1" tests skip. The symbol is
// normalised here because sizes and tape events are looked up by it.
VitalsTrip vitalsTripFrom(const RoundTripTrade& trade, const QDate& day) {
    VitalsTrip t;
    t.symbol = trade.symbol.trimmed().toUpper();
    t.openMs = trade.openMs;
    t.closeMs = std::max<qint64>(trade.closeMs, 0);
    t.qty = trade.qtyMax;
    t.netPnl = trade.netPnl;
    t.day = day;
    return t;
}

// Trades are split by their opening time: one opened before dayStartMs and closed since counts as
// history, and one still open from before then is dropped.
VitalsInputs vitalsInputsFrom(const QList<RoundTripTrade>& trades, qint64 focusTradeId, qint64 dayStartMs,
                              const QDate& today, const VitalsDayOf& dayOf, bool withHistory) {
    VitalsInputs in;
    for (const RoundTripTrade& trade : trades) {
        if (!vitalsJudged(trade))
            continue;
        if (trade.openMs < dayStartMs) {
            // Without dayOf the trip carries an invalid date, and fitVitalsBaseline leaves such
            // trips out.
            if (withHistory && trade.closeMs > 0)
                in.history.append(vitalsTripFrom(trade, dayOf ? dayOf(trade.openMs) : QDate()));
            continue;
        }
        // Read before the append, so the size is the position this trade is about to take. If the
        // focus trade is filtered out or opened earlier, focusIndex keeps its initial value.
        if (trade.id == focusTradeId)
            in.focusIndex = in.today.size();
        in.today.append(vitalsTripFrom(trade, today));
    }
    return in;
}

// Works day by day, so neither a gap nor a preceding loss reaches across two days. A median with
// too few samples stays unset, while its sample count is still reported.
VitalsBaseline fitVitalsBaseline(const QList<VitalsTrip>& history) {
    VitalsBaseline b;
    QMap<QDate, QList<VitalsTrip>> byDay; // ascending dates
    for (const VitalsTrip& t : history) {
        if (t.day.isValid() && t.openMs >= 1)
            byDay[t.day].append(t);
    }
    QList<double> gaps;
    QHash<QString, QList<double>> sizes;
    QHash<QString, QList<double>> afterLoss;
    for (auto it = byDay.begin(); it != byDay.end(); ++it) {
        QList<VitalsTrip>& day = it.value();
        std::stable_sort(day.begin(), day.end(),
                         [](const VitalsTrip& a, const VitalsTrip& c) { return a.openMs < c.openMs; });
        ++b.sessions;
        for (qsizetype i = 0; i < day.size(); ++i) {
            const VitalsTrip& t = day.at(i);
            ++b.trades;
            if (i > 0)
                gaps.append(double(t.openMs - day.at(i - 1).openMs) / 60000.0);
            // A trip without a quantity still counts as a trade and towards the gaps, but gives no
            // size sample.
            if (t.qty <= 0)
                continue;
            sizes[t.symbol].append(t.qty);
            const VitalsTrip* last = nullptr;
            // The day is sorted by opening, not closing, so the whole day is searched for the
            // latest close at or before this opening. With A held 10:00 to 10:30 and B 10:05 to
            // 10:10, an entry at 10:40 follows A, whatever its symbol.
            for (qsizetype j = 0; j < day.size(); ++j) {
                const VitalsTrip& c = day.at(j);
                if (j == i || c.closeMs < 1 || c.closeMs > t.openMs)
                    continue;
                if (last == nullptr || c.closeMs > last->closeMs)
                    last = &c;
            }
            if (last != nullptr && last->netPnl < 0)
                afterLoss[t.symbol].append(t.qty);
        }
    }
    b.gaps = int(gaps.size());
    if (b.gaps >= kVitalsMinGaps)
        b.medianGapMin = median(gaps);
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
        VitalsSize s;
        s.samples = int(it.value().size());
        if (s.samples >= kVitalsMinSizeSamples)
            s.medianQty = median(it.value());
        const QList<double> losses = afterLoss.value(it.key());
        s.lossSamples = int(losses.size());
        if (s.lossSamples >= kVitalsMinLossSamples)
            s.medianQtyAfterLoss = median(losses);
        b.sizes.insert(it.key(), s);
    }
    return b;
}

namespace {

// Looks for a run of at least three entries, ending with the judged one, whose mean gap is under a
// third of the usual median.
QString vitalsPaceFact(const VitalsBaseline& b, const QList<VitalsTrip>& today, const VitalsTrip& s,
                       const VitalsTranslator& tr) {
    QList<qint64> t;
    for (const VitalsTrip& o : today) {
        if (o.openMs >= 1 && o.openMs <= s.openMs && o.day == s.day)
            t.append(o.openMs);
    }
    std::sort(t.begin(), t.end());
    const qsizetype n = t.size();
    // The longest run is tried first, so the largest qualifying count is quoted. With a median of
    // 12 min and entries at minutes 0, 60, 62 and 64, four entries average 21.3 min and fail; the
    // last three average 2 min, and 2 * 3 < 12 gives "3 entries in 4 min".
    for (qsizetype f = n; f >= 3; --f) {
        const double span = double(t.at(n - 1) - t.at(n - f)) / 60000.0;
        const double meanGap = span / double(f - 1);
        if (meanGap * 3 < b.medianGapMin) {
            // A burst within seconds would round to 0 min, so at least 1 is shown.
            const qint64 shown = std::max<qint64>(qint64(std::round(span)), 1);
            return tr
                .trCount("%1 entry in %2 min · your median gap %3 min", "%1 entries in %2 min · your median gap %3 min",
                         f)
                .arg(QString::number(f), QString::number(shown), num(b.medianGapMin));
        }
    }
    return {};
}

// Speaks only if the latest trade closed by this opening lost money; a break-even result gives
// nothing. That trade may be in another symbol, but the size is compared within this one.
QString vitalsSizeFact(const VitalsBaseline& b, const QList<VitalsTrip>& today, qsizetype index,
                       const VitalsTranslator& tr) {
    const VitalsTrip& s = today.at(index);
    const VitalsTrip* last = nullptr;
    for (qsizetype j = 0; j < today.size(); ++j) {
        const VitalsTrip& c = today.at(j);
        if (j == index || c.closeMs < 1 || c.closeMs > s.openMs || c.day != s.day)
            continue;
        if (last == nullptr || c.closeMs > last->closeMs)
            last = &c;
    }
    const auto size = b.sizes.constFind(s.symbol);
    if (last == nullptr || last->netPnl >= 0 || size == b.sizes.cend())
        return {};
    // The after-loss median is preferred, and the overall one stands in when it is unset. With a
    // reference of 2, a size of 3 is reported.
    const bool afterLoss = size->medianQtyAfterLoss > 0;
    const double reference = afterLoss ? size->medianQtyAfterLoss : size->medianQty;
    if (!(reference > 0) || s.qty < 1.5 * reference)
        return {};
    const QString text = afterLoss ? tr(QStringLiteral("%1 size %2 right after a loss · your median after a loss %3"))
                                   : tr(QStringLiteral("%1 size %2 right after a loss · your median %3"));
    return text.arg(s.symbol, num(s.qty), num(reference));
}

} // namespace

// Gives no facts until the baseline has enough sessions and trades, or when the index is outside
// today's list. Pace comes before size.
QList<QString> vitalsFacts(const VitalsBaseline& baseline, const QList<VitalsTrip>& today, qint64 index, bool checkPace,
                           const VitalsTranslator& tr) {
    QList<QString> facts;
    if (baseline.sessions < kVitalsMinSessions || baseline.trades < kVitalsMinTrades || index < 0 ||
        index >= today.size())
        return facts;
    const VitalsTrip& s = today.at(index);
    if (checkPace && baseline.medianGapMin > 0) {
        const QString pace = vitalsPaceFact(baseline, today, s, tr);
        if (!pace.isEmpty())
            facts.append(pace);
    }
    if (s.qty > 0) {
        const QString size = vitalsSizeFact(baseline, today, qsizetype(index), tr);
        if (!size.isEmpty())
            facts.append(size);
    }
    return facts;
}

VitalsTape vitalsTapeFromEvents(const QList<SessionEvent>& events) {
    VitalsTape tape;
    for (const SessionEvent& e : events) {
        const QString symbol = e.sym.trimmed().toUpper();
        if (e.kind == SessionEventKind::Fill)
            tape.fills[symbol].append(e.tMs);
        // Trailing-stop steps move the order without the trader's hand.
        else if (e.kind == SessionEventKind::OrderModify && !e.detail.startsWith(QLatin1String("trail")))
            tape.moves[symbol].append(e.tMs);
    }
    return tape;
}

// The tape is a copy of its own because the binary searches below need sorted lists.
VitalsMoveBaseline fitVitalsMoves(const QList<VitalsTrip>& history, VitalsTape tape) {
    for (QList<qint64>& list : tape.fills)
        std::sort(list.begin(), list.end());
    for (QList<qint64>& list : tape.moves)
        std::sort(list.begin(), list.end());
    QList<int> samples;
    for (const VitalsTrip& t : history) {
        if (t.closeMs < 1 || t.openMs < 1)
            continue;
        const auto fills = tape.fills.constFind(t.symbol);
        if (fills == tape.fills.cend() || fills->isEmpty())
            continue;
        // The first fill no earlier than 5 s before the opening must also be no later than 5 s
        // after it.
        const auto seen = std::lower_bound(fills->cbegin(), fills->cend(), t.openMs - 5000);
        if (seen == fills->cend() || *seen > t.openMs + 5000)
            continue; // the session log never saw this entry
        int count = 0;
        const auto moves = tape.moves.constFind(t.symbol);
        if (moves != tape.moves.cend()) {
            // Moves at the exact opening and closing times both count. A trade without moves still
            // adds a 0 sample, which keeps the percentile honest.
            const auto from = std::lower_bound(moves->cbegin(), moves->cend(), t.openMs);
            const auto to = std::upper_bound(moves->cbegin(), moves->cend(), t.closeMs);
            count = int(std::max<qsizetype>(to - from, 0));
        }
        samples.append(count);
    }
    const int n = int(samples.size());
    // A p90 of -1 marks too few samples, and vitalsMoveFact then stays silent.
    if (n < kVitalsMinMoveSamples)
        return {n, -1};
    std::sort(samples.begin(), samples.end());
    // Nearest-rank 90th percentile: 25 samples give k = 23, the 23rd smallest, at index 22.
    const int k = int(std::ceil(0.9 * n));
    const int index = k < 1 ? 0 : std::min(k - 1, n - 1);
    return {n, samples.at(index)};
}

QString vitalsMoveFact(const VitalsMoveBaseline& baseline, const QString& symbol, int moves,
                       const VitalsTranslator& tr) {
    if (baseline.p90 < 0)
        return {};
    // The fact appears at exactly two counts, not on each further move: a p90 of 4 speaks at 5 and
    // 10, and a p90 of 0 at 3 and 6, since the floor of 2 keeps one or two moves quiet.
    const int threshold = std::max(baseline.p90, 2) + 1;
    if (moves != threshold && moves != 2 * threshold)
        return {};
    if (baseline.p90 > 0)
        return tr
            .trCount("%1 order move on this %2 trade · 9 in 10 of your trades have %3 or fewer",
                     "%1 order moves on this %2 trade · 9 in 10 of your trades have %3 or fewer", moves)
            .arg(QString::number(moves), symbol, QString::number(baseline.p90));
    return tr
        .trCount("%1 order move on this %2 trade · 9 in 10 of your trades have none",
                 "%1 order moves on this %2 trade · 9 in 10 of your trades have none", moves)
        .arg(QString::number(moves), symbol);
}

} // namespace quorvane
