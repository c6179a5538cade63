// The gamma profile panel's rules for the session axis, the Levels view's lines, the projection
// caption, the scrub window and the statistics boxes; see GexProfileRules.h.
#include "options/gex/GexProfileRules.h"

#include "core/DisplayClock.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "market/FloorDiv.h"
#include "market/SessionClock.h"
#include "render/dense.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace quorvane::gexprofile {
namespace {

// A function-local static is built once, on first use, and then shared by the calls that follow.
// Fixing it to US English keeps digit grouping and the decimal point the same on every machine,
// whatever the system locale.
const QLocale& gexBoxesLocale() {
    static const QLocale us(QLocale::English, QLocale::UnitedStates);
    return us;
}

// Takes an instant in ms since the epoch, reads it as UTC, and moves it to the display clock
// before formatting. Passing a time already shifted to local would shift it twice.
QString gexBoxesClock(int64_t ms) {
    return displayDateTime(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)).toString(QStringLiteral("HH:mm"));
}

} // namespace

int64_t newYorkEightAmOf(int64_t ms) {
    // Floor division keeps instants before 1970 in the right second: -1 ms gives second -1, where
    // plain integer division would give 0.
    const int64_t sec = floorDiv(ms, 1000);
    // The date is read on the New York clock, not in UTC, so 02:00 UTC belongs to the previous New
    // York day. 8 * 60 is the minute of the day, and the result goes from seconds back to ms.
    return newYorkInstant(newYorkTime(sec).date, 8 * 60) * 1000;
}

SessionAxis sessionAxis(int view, const QList<QPointF>& path, const QList<GexWallPoint>& trail) {
    SessionAxis a;
    double start = 0, end = 0;
    if (!path.isEmpty()) {
        // The path is read by its two ends alone, so it must be in ascending time order. The trail
        // branch below scans every point and needs no order.
        start = path.first().x();
        end = path.last().x();
    } else if (!trail.isEmpty()) {
        start = std::numeric_limits<double>::infinity();
        end = -start;
        for (const GexWallPoint& w : trail) {
            start = std::min(start, w.t);
            end = std::max(end, w.t);
        }
    } else {
        return a;
    }
    if (view == 2 && end > start) {
        // The day is taken from the axis end, not from the present moment, so an older session
        // gets 08:00 of its own date.
        const double eight = double(newYorkEightAmOf(int64_t(end)));
        int after = 0;
        for (const GexWallPoint& w : trail)
            if (w.t >= eight)
                ++after;
        // Without more than four trail points from 08:00 on, the limit is 21600000 ms, six hours,
        // before the end. An axis ending at 15:00 with three such points starts no earlier than
        // 09:00; with five it starts no earlier than 08:00.
        const double bound = after > 4 ? eight : end - 21600000.0;
        // The maximum means the bound can shorten the axis but never stretch it back before the
        // first data point.
        start = std::max(start, bound);
    }
    a.startMs = start;
    a.endMs = end;
    // A single point, or several at one instant, leaves no width to divide by. startMs and endMs
    // are filled in even then, so callers must check valid first.
    a.valid = end > start;
    return a;
}

bool regularSessionBand(const QList<QPointF>& path, double* first, double* last) {
    double f = 0, l = 0;
    for (const QPointF& p : path) {
        const int64_t sec = int64_t(std::floor(p.x() / 1000.0));
        // The test sees just the minute of the day in New York, so daylight saving is settled by
        // newYorkTime and the date plays no part.
        if (isRegularSessionMinute(newYorkTime(sec).minute)) {
            // Zero stands for "no point found yet", so the first in-session time is kept while l
            // moves on with each later one. This relies on ascending times.
            if (!(f > 0))
                f = p.x();
            l = p.x();
        }
    }
    // One in-session point gives l == f and therefore no band. On false the two outputs are left
    // untouched.
    if (!(f > 0) || !(l > f))
        return false;
    *first = f;
    *last = l;
    return true;
}

QString projectionCaption(const GexProjection& p, double spotPrice, int decimals) {
    // The rates are held as fractions: a riskFree of 0.0525 prints as 5.25%.
    const QString rate = p.ratesStated ? QStringLiteral("r %1% \u00b7 q %2%")
                                             .arg(numtext::number(p.riskFree * 100, 'f', 2),
                                                  numtext::number(p.dividendYield * 100, 'f', 2))
                                       : tr_("r/q not stated");
    // A basis other than the recognised one is shown by its raw identifier, so the caption never
    // claims a constant IV the payload did not state. The OI basis is treated the same way.
    const QString iv = p.ivSource == QLatin1String("chain_iv_held_constant") ? tr_("IV held constant")
                                                                             : tr_("IV basis: %1").arg(p.ivSource);
    const QString oi =
        p.oiBasis == QLatin1String("frozen_at_cycle") ? tr_("OI frozen") : tr_("OI basis: %1").arg(p.oiBasis);
    const QString basis = QStringLiteral("%1 \u00b7 %2").arg(iv, oi);
    const QString sep = QStringLiteral(" \u00b7 ");
    // The contracts are counted in their own part, in the form the trader's language gives them.
    QString caption = QStringList{tr_(QString::fromUtf8("\u03b3 PROJECTION (MODEL, not a forecast) \u2014 net \u03b3 "
                                                        "recomputed on the HELD book at each spot \u00d7 horizon")),
                                  basis, rate, trCountArg("%1 contract", "%1 contracts", p.contracts),
                                  tr_("%1 OI").arg(dense::fmtCompactCount(p.totalOi))}
                          .join(sep);
    // The axis must ascend, since its first and last entries serve as the grid's limits. A price
    // exactly on a limit counts as on the grid, and an unknown price (0) or an empty axis adds no
    // note.
    if (spotPrice > 0 && !p.spotAxis.isEmpty() && (spotPrice < p.spotAxis.first() || spotPrice > p.spotAxis.last()))
        caption += sep + tr_("price %1 is off this grid (centred %2)")
                             .arg(numtext::fixed(gexBoxesLocale(), spotPrice, decimals),
                                  numtext::fixed(gexBoxesLocale(), p.spotRef, decimals));
    if (p.stale)
        caption += sep + tr_("rate assumptions unreviewed");
    caption +=
        sep + tr_(QString::fromUtf8("+\u03b3 blue \u00b7 \u2212\u03b3 red \u00b7 amber = projected zero-\u03b3"));
    return caption;
}

QString horizonLabel(int m) {
    if (m == 0)
        return tr_("NOW");
    // Whole hours must be caught before the general hour case, or 120 would read "+2h0" instead of
    // "+2h". Minutes are not padded: 125 gives 125 / 60 = 2 and 125 % 60 = 5, so "+2h5".
    if (m >= 60 && m % 60 == 0)
        return QStringLiteral("+%1h").arg(m / 60);
    if (m >= 60)
        return QStringLiteral("+%1h%2").arg(m / 60).arg(m % 60);
    return QStringLiteral("+%1m").arg(m);
}

// Each result looks only backwards, so appending a point never changes earlier results. Prices are
// compared for exact equality, so they must already be rounded to a common step.
QList<double> consensusPrices(const QList<double>& rounded) {
    QList<double> out;
    out.reserve(rounded.size());
    for (qsizetype i = 0; i < rounded.size(); ++i) {
        const qsizetype from = std::max<qsizetype>(0, i - 14);
        double best = rounded[from];
        int bestCount = 0;
        for (qsizetype j = from; j <= i; ++j) {
            int count = 0;
            for (qsizetype k = from; k <= i; ++k)
                if (rounded[k] == rounded[j])
                    ++count;
            // The strict comparison is what lets the earliest price win a tie. For 100, 105, 105,
            // 100 both prices count 2; 100 is met first and stays.
            if (count > bestCount) {
                bestCount = count;
                best = rounded[j];
            }
        }
        out.append(best);
    }
    return out;
}

// The window is centred, two points to each side, so the last two results can still change when
// new prices arrive.
QList<double> zeroGammaMedians(const QList<double>& prices) {
    QList<double> out;
    out.reserve(prices.size());
    const qsizetype last = prices.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        // At most five values: an insertion sort on the stack.
        std::array<double, 5> window{};
        size_t n = 0;
        // The window shrinks at the ends of the list: the first point sees at most three prices,
        // the second at most four.
        for (qsizetype j = std::max<qsizetype>(0, i - 2); j <= std::min(i + 2, last) && n < window.size(); ++j) {
            size_t k = n++;
            for (; k > 0 && window[k - 1] > prices[j]; --k)
                window[k] = window[k - 1];
            window[k] = prices[j];
        }
        // With an even count, n / 2 picks the upper of the two middle values. For 10, 40, 20, 30
        // the second point sees all four, sorted 10, 20, 30, 40, and index 2 gives 30.
        out.append(window[n / 2]);
    }
    return out;
}

double levelRoundingStep(const QString& symbol, double strikeStep) {
    if (symbol.compare(QLatin1String("NQ"), Qt::CaseInsensitive) == 0)
        return 25;
    if (symbol.compare(QLatin1String("ES"), Qt::CaseInsensitive) == 0)
        return 5;
    // Falling back to 1 keeps the step positive when there are too few strikes to measure one, so
    // a caller can divide by it.
    return strikeStep > 0 ? strikeStep : 1;
}

// The match is case-sensitive, as in the rule for price texts.
int priceDecimalsFor(const QString& symbol) { return symbol == QLatin1String("ES") ? 2 : 0; }

int64_t scrubWindowStartMs(int64_t nowMs) {
    const int64_t start = newYorkEightAmOf(nowMs);
    // At 08:20 the difference is 1200000 ms, so the window opens at 02:20; from exactly 08:30 it
    // opens at 08:00. Before 08:00 the difference is negative and takes the same branch.
    if (nowMs - start < 1800000)
        return nowMs - 21600000;
    return start;
}

QString signedCompact(double v) {
    // The sign is written separately and the count gets the absolute value, so no second minus can
    // appear. Zero takes the plus.
    return (v < 0 ? QString::fromUtf8("\u2212") : QStringLiteral("+")) + dense::fmtCompactCount(std::fabs(v));
}

QList<StatRow> statisticsRows(const StatInputs& in, bool* levelHistory) {
    const QColor positive(0x6c, 0xb2, 0xff), negative(0xff, 0x6c, 0x7a), callWall(0x1e, 0x4f, 0xa6),
        putWall(0xa0, 0x2e, 0x38), zero(0xe8, 0xb9, 0x23), neutral(0xa0, 0xa5, 0xaa);
    const bool delta = in.view == 4;
    const QString M = delta ? QString::fromUtf8("\u0394") : QString::fromUtf8("\u03b3");
    const int decimals = priceDecimalsFor(in.symbol);
    const auto price = [&](double p) { return numtext::fixed(gexBoxesLocale(), p, decimals); };
    // best and worst start at 0, so a strike becomes the major positive or negative one only with
    // a volume value of that sign. A strike of 0 afterwards means none was found, and its row is
    // left out.
    double sumNet = 0, sumVol = 0, best = 0, worst = 0, upStrike = 0, downStrike = 0;
    for (const GexStrike& s : in.sortedStrikes) {
        const double net = delta ? s.netDex : s.netGex;
        const double vol = delta ? s.netDexVol : s.netGexVol;
        sumNet += net;
        sumVol += vol;
        // Being strict, the test keeps the first strike in list order when two share the same
        // extreme.
        if (vol > best) {
            best = vol;
            upStrike = s.strike;
        }
        if (vol < worst) {
            worst = vol;
            downStrike = s.strike;
        }
    }
    QList<StatRow> rows;
    // View 1 shows its sums regardless of the leg flags. Delta without legs gets one dimmed row in
    // place of the sums.
    const bool legs = in.hasLegs || in.view == 1;
    if (legs) {
        if (in.hasOiValues || in.view == 1)
            rows.append({tr_(QString::fromUtf8("%1 \u03a3 OI")).arg(M), signedCompact(sumNet),
                         sumNet >= 0 ? positive : negative});
        if (in.hasVolumeLeg)
            rows.append({tr_(QString::fromUtf8("%1 \u03a3 VOL")).arg(M), signedCompact(sumVol),
                         sumVol >= 0 ? positive : negative});
    } else if (delta) {
        rows.append({tr_(QString::fromUtf8("\u0394 legs")), tr_("not in this payload"), in.fgDimmed});
    }
    if (in.spotPrice > 0)
        rows.append({tr_("spot"), price(in.spotPrice), in.accent});
    if (in.hasVolumeLeg && upStrike > 0)
        rows.append({tr_("major +%1 VOL").arg(M), price(upStrike), positive});
    if (in.hasVolumeLeg && downStrike > 0)
        rows.append({tr_(QString::fromUtf8("major \u2212%1 VOL")).arg(M), price(downStrike), negative});
    const struct {
        int kind;
        QString label;
        QColor colour;
    } levelRows[] = {{0, tr_("major +\u03b3 OI"), callWall},
                     {1, tr_("major \u2212\u03b3 OI"), putWall},
                     {2, tr_("zero \u03b3"), zero}};
    // levelPrice returns 0 for a kind that is absent, which drops that row instead of printing a
    // zero price.
    for (const auto& lr : levelRows)
        if (const double p = levelPrice(in.levels, lr.kind); p > 0)
            rows.append({lr.label, price(p), lr.colour});

    const PosHistStats& h = in.posHist;
    *levelHistory = !h.horizons.isEmpty() || !h.status.isEmpty();
    // The flag is written on every call, before this early return, so the caller never reads an
    // old value. A status text alone is enough to open the history block.
    if (!*levelHistory)
        return rows;
    rows.append(
        {tr_("\u03b3 level history"),
         h.lookbackDays >= 1
             ? QString::fromUtf8("%1d \u00b7 \u00b1%2%").arg(h.lookbackDays).arg(numtext::asprintf("%.0f", h.bandPct))
             : QString::fromUtf8("\u2014"),
         neutral});
    if (h.computedMs >= 1)
        rows.append({tr_("conditioned on"), tr_("%1 cycle").arg(gexBoxesClock(h.computedMs)), neutral});
    if (!h.status.isEmpty())
        rows.append({tr_("history"), h.status, in.fgDimmed});
    const auto sign = [](double v) { return v < 0 ? QString::fromUtf8("\u2212") : QStringLiteral("+"); };
    for (const PosHistHorizon& z : h.horizons) {
        const QString label = QString::fromUtf8("+%1m \u00b7 n %2").arg(z.horizonMin).arg(z.n);
        if (z.enough) {
            rows.append({label,
                         tr_("med %1%2 \u00b7 up %3%")
                             .arg(sign(z.medianMove), price(std::fabs(z.medianMove)),
                                  numtext::asprintf("%.0f", z.upShare * 100)),
                         z.medianMove >= 0 ? positive : negative});
            rows.append({trCountArg("\u00b7 %1 visit", "\u00b7 %1 visits", z.episodes),
                         QStringLiteral("q25 %1%2 \u00b7 q75 %3%4")
                             .arg(sign(z.q25), price(std::fabs(z.q25)), sign(z.q75), price(std::fabs(z.q75))),
                         neutral});
        } else {
            // Tells apart the two reasons for withholding figures. With minSamples 30 and
            // minEpisodes 5, n = 40 from 3 episodes reads "only 3 separate visits", while n = 20
            // reads "not enough history". A minEpisodes of 0 switches the visit wording off.
            const bool fewVisits = h.minEpisodes >= 1 && z.n >= h.minSamples && z.episodes < h.minEpisodes;
            rows.append({label,
                         fewVisits ? trCountArg("only %1 separate visit", "only %1 separate visits", z.episodes)
                                   : tr_("not enough history"),
                         in.fgDimmed});
        }
    }
    return rows;
}

QList<StatRow> measuredRows(const RvThrottle& v, int readings, int64_t sinceMs, double tMin, double tMax,
                            const QColor& fgDimmed) {
    const QColor positive(0x6c, 0xb2, 0xff), negative(0xff, 0x6c, 0x7a), neutral(0xa0, 0xa5, 0xaa),
        rv(0xd4, 0xdf, 0xe8);
    QList<StatRow> rows;
    rows.append({tr_("measured"), tr_("live book / our tape"), neutral});
    if (v.valid) {
        rows.append({QString::fromUtf8("\u03b3 / RV"), signedCompact(v.ratio), v.ratio >= 0 ? positive : negative});
        rows.append({tr_("net \u03b3 \u03a3"), signedCompact(v.bookGamma), v.bookGamma >= 0 ? positive : negative});
        // Small readings keep an extra decimal: 9.87 prints as 9.87%, 12.34 as 12.3%.
        rows.append(
            {tr_("RV ann."), QStringLiteral("%1%").arg(numtext::number(v.rvPct, 'f', v.rvPct < 10 ? 2 : 1)), rv});
    } else {
        rows.append({QString::fromUtf8("\u03b3 / RV"), tr_("withheld"), fgDimmed});
        rows.append({tr_("reason"), v.note.isEmpty() ? tr_("no local tape samples yet") : v.note, fgDimmed});
    }
    // The sample row follows a withheld reading too, so the trader sees how much tape there was.
    // The span is cut to whole seconds: 59900 ms shows 59.
    rows.append({tr_("sample"), tr_("%1 \u00b7 %2s of tape").arg(v.samples).arg(v.spanMs / 1000), neutral});
    // A range needs two readings to have two ends, and it is hidden while the current reading is
    // withheld.
    if (v.valid && readings >= 2)
        rows.append({tr_("seen since %1").arg(gexBoxesClock(sinceMs)),
                     QString::fromUtf8("%1 \u2026 %2").arg(dense::fmtCompactCount(tMin), dense::fmtCompactCount(tMax)),
                     neutral});
    return rows;
}

} // namespace quorvane::gexprofile
