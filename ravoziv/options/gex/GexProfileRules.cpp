// The gamma profile panel's rules; see GexProfileRules.h.
#include "options/gex/GexProfileRules.h"

#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "market/SessionClock.h"
#include "render/dense.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace quorvane::gexprofile {
namespace {

// Holds the gamma panel's calculations apart from its painting: which view follows which, the
// texts of chips, pill and title, the visible price range, the pixel geometry and the bar values
// of a strike. Nearly all of it works from its arguments alone; the exceptions are the price
// samples, which the caller owns and which are trimmed in place, and the held window, which
// carries the scale from one call to the next. A range from priceWindow is the kind of low and
// high that pixelWindow steadies and rowGeometry measures rows against. Views are plain indexes
// into the table below, and level kinds 0, 1, 2 and 3 are call wall, put wall, zero gamma and max
// pain.
struct GexViewRow {
    const char* name;
    int next;
};

// The position in this table is the view number used throughout. The next links form one ring
// through all nine views, 0, 1, 4, 6, 7, 8, 2, 3, 5 and back to 0; a new view must be linked into
// it or it cannot be reached by stepping.
constexpr std::array<GexViewRow, kViewCount> kGexViews = {{{"Spot", 1},
                                                           {"Full", 4},
                                                           {"Levels", 3},
                                                           {"Positioning (Delayed est.)", 5},
                                                           {"Delta", 6},
                                                           {"Projection (model)", 0},
                                                           {"Open Interest (EOD)", 7},
                                                           {"Vanna (vol-shift hedge)", 8},
                                                           {"Charm (time-decay hedge)", 2}}};

// Tries the form with milliseconds first, then the plain one. The caller must look at the flag,
// since 0 is also a real time.
int64_t gexProfileIsoMs(const QString& text, bool* ok) {
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(text, Qt::ISODate);
    *ok = t.isValid();
    return t.isValid() ? t.toMSecsSinceEpoch() : 0;
}

// Widens the half-height to take in the walls and the flip that lie close to the centre.
double gexProfileWiden(double c, double h, const QList<RavozivGexLevel>& levels, double nearShare, double factor) {
    // Max pain, kind 3, has no say here. With a centre of 6000, a half-height of 96, a share of
    // 0.035 and a factor of 1.05, a wall at 6150 is 150 away, within 210, and widens it to 157.5;
    // a flip at 5750 is 250 away and is ignored.
    for (int kind : {0, 1, 2}) {
        const double price = levelPrice(levels, kind);
        if (!(price > 0))
            continue;
        const double d = std::fabs(price - c);
        if (d <= c * nearShare && d > h)
            h = d * factor;
    }
    return h;
}

} // namespace

int nextView(int view) {
    // An unknown view number, perhaps from a stored setting, steps to view 0 instead of reading
    // outside the table.
    if (view < 0 || view >= kViewCount)
        return 0;
    return kGexViews[static_cast<size_t>(view)].next;
}

QString viewName(int view) {
    if (view < 0 || view >= kViewCount)
        return {};
    return QString::fromUtf8(kGexViews[static_cast<size_t>(view)].name);
}

// This is 64-bit FNV-1a over the UTF-8 bytes, with the xor before the multiply. Unlike a seeded
// qHash it gives the same value in every run, and it is case-sensitive.
uint64_t hashSymbol(const QString& symbol) {
    uint64_t h = 14695981039346656037ULL;
    for (const char byte : symbol.toUtf8()) {
        h ^= static_cast<uint8_t>(byte);
        h *= 1099511628211ULL;
    }
    return h;
}

double strikeStepOf(const QList<GexStrike>& strikes) {
    if (strikes.size() < 2)
        return 0;
    QList<double> prices;
    prices.reserve(strikes.size());
    for (const GexStrike& s : strikes)
        prices.append(s.strike);
    std::sort(prices.begin(), prices.end());
    QList<double> gaps;
    // Repeated strikes give a gap of 0 and are left out, so they cannot pull the step down to
    // nothing.
    for (qsizetype i = 1; i < prices.size(); ++i)
        if (prices[i] - prices[i - 1] > 0)
            gaps.append(prices[i] - prices[i - 1]);
    if (gaps.isEmpty())
        return 0;
    std::sort(gaps.begin(), gaps.end());
    // The median ignores a few wide holes: strikes 100, 105, 110 and 120 have gaps 5, 5 and 10,
    // giving a step of 5. With an even number of gaps the upper of the middle two is taken.
    return gaps[gaps.size() / 2];
}

QList<QPointF> sessionPathFromBars(const QList<QPointF>& secondsAndClose) {
    QList<QPointF> pts;
    pts.reserve(secondsAndClose.size());
    for (const QPointF& b : secondsAndClose)
        pts.append(QPointF(b.x() * 1000.0, b.y()));
    // The stable sort keeps bars of equal time in arrival order, which lets the loop below keep
    // the last one received for each time.
    std::stable_sort(pts.begin(), pts.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    if (pts.size() <= 2)
        return pts;
    QList<QPointF> kept;
    for (const QPointF& p : pts) {
        if (!kept.isEmpty() && kept.last().x() == p.x())
            kept.last() = p;
        else
            kept.append(p);
    }
    if (kept.size() < 3)
        return kept;
    QList<double> gaps;
    // Only the newest 30 gaps set the usual bar spacing, so the older part of the data does not
    // influence it.
    for (qsizetype i = kept.size() - 1; i >= 1 && gaps.size() < 30; --i)
        gaps.append(kept[i].x() - kept[i - 1].x());
    std::sort(gaps.begin(), gaps.end());
    const double ref = std::max(1.0, gaps[gaps.size() / 2]);
    qsizetype start = 0;
    // Searches from the newest bar back, so the cut falls at the latest long break. With
    // one-minute bars the median is 60000 ms and a gap must exceed 480000 ms; one of exactly eight
    // minutes is kept as part of the session.
    for (qsizetype i = kept.size() - 1; i >= 1; --i) {
        if (kept[i].x() - kept[i - 1].x() > 8 * ref) {
            start = i;
            break;
        }
    }
    return kept.mid(start);
}

// Keeps at most one sample per clock second, the latest price winning, so a fast tape does not
// fill the count that readThrottle requires. Samples older than 15 minutes are dropped from the
// front, which relies on calls coming in time order.
void noteRvSample(QList<RvSample>& samples, int64_t nowMs, double price) {
    if (!samples.isEmpty() && samples.last().timeMs / 1000 == nowMs / 1000)
        samples.last() = RvSample{nowMs, price};
    else
        samples.append(RvSample{nowMs, price});
    while (!samples.isEmpty() && samples.first().timeMs < nowMs - 900000)
        samples.removeFirst();
}

RvThrottle readThrottle(QList<RvSample>& samples, int64_t nowMs, const GexSummary& summary) {
    // Trimmed here too, because on a quiet tape no new sample may have come along to push the old
    // ones out.
    while (!samples.isEmpty() && samples.first().timeMs < nowMs - 900000)
        samples.removeFirst();
    RvThrottle r;
    r.samples = samples.size();
    r.spanMs = samples.size() >= 2 ? samples.last().timeMs - samples.first().timeMs : 0;
    if (r.samples < 120) {
        // The noun agrees with the window's size, the part it holds stays a figure.
        r.note = trCount("%1 of %2 price samples in %3m", "%1 of %2 price samples in %3m", 120)
                     .arg(r.samples)
                     .arg(120)
                     .arg(15);
        return r;
    }
    // Enough samples can still cover too short a time: 120 samples at one per second span about
    // two minutes, and ten are needed.
    if (r.spanMs < 600000) {
        r.note = tr_("tape covered %1m of the %2m window").arg(numtext::number(r.spanMs / 60000.0, 'f', 1)).arg(15);
        return r;
    }
    double sum = 0;
    for (qsizetype i = 1; i < samples.size(); ++i) {
        const double a = samples[i - 1].price, b = samples[i].price;
        // A price of zero or below spoils both pairs it belongs to; they are skipped, since the
        // logarithm needs positive prices.
        if (a > 0 && b > 0) {
            const double l = std::log(b / a);
            sum += l * l;
        }
    }
    const double spanSec = r.spanMs / 1000.0;
    if (!(spanSec > 0) || !std::isfinite(sum)) {
        r.note = tr_("sample window is degenerate");
        return r;
    }
    // Annualises the squared log returns by the seconds in 365.25 days. A sum of 0.000001 over 900
    // s gives 0.0351 a year, whose root is 0.187, or about 18.7 percent.
    r.rvPct = 100.0 * std::sqrt(sum / spanSec * 31557600.0);
    // Besides explaining a still tape, this floor keeps the division below away from zero.
    if (!std::isfinite(r.rvPct) || r.rvPct < 0.01) {
        r.note = tr_("tape did not move over the window");
        return r;
    }
    if (!summary.hasTotalGex) {
        r.note = tr_("book total \u03b3 not in this payload");
        return r;
    }
    r.valid = true;
    r.bookGamma = summary.totalGex;
    // Keeps the sign of the book's gamma, as the volatility is positive here.
    r.ratio = r.bookGamma / r.rvPct;
    return r;
}

GexProjection validatedProjection(const GexProjection& in) {
    if (!in.present)
        return in;
    const qsizetype nh = in.horizonsMin.size();
    // Every per-horizon list must have one entry per horizon, and each gamma row one value per
    // spot on the axis, so that code indexing them together stays in range.
    bool shape = nh > 0 && in.spotAxis.size() >= 2 && in.netGex.size() == nh && in.flip.size() == nh &&
                 in.liveContracts.size() == nh && in.expiredOiShare.size() == nh;
    for (const QList<double>& row : in.netGex)
        shape = shape && row.size() == in.spotAxis.size();
    if (!shape) {
        GexProjection out;
        out.note = tr_("the projection in this payload is malformed and was not drawn");
        return out;
    }
    // A well-formed projection is still withheld when either basis is blank. The result carries
    // only a note, which lets sectionTitle tell a refused projection from one that never came.
    if (in.ivSource.isEmpty() || in.oiBasis.isEmpty()) {
        GexProjection out;
        out.note = tr_("the feed did not state this model's IV / OI basis, so it is not drawn");
        return out;
    }
    return in;
}

// The first match wins, so history hides the delayed and model pills, and those hide the stale
// one. An update time that cannot be read gives no pill at all.
Pill headerPill(bool historyShown, int view, const QString& updatedAt, int64_t nowUtcMs, bool shotSwitch) {
    const QColor orange(0xff, 0x6b, 0x35);
    if (historyShown)
        return {tr_("HISTORY"), orange};
    if (view == 3)
        return {tr_("DELAYED"), orange};
    if (view == 5)
        return {tr_("MODEL"), orange};
    if (!shotSwitch && !updatedAt.isEmpty()) {
        bool ok = false;
        const int64_t t = gexProfileIsoMs(updatedAt, &ok);
        // An age of exactly five minutes still counts as fresh. On a weekend the stale pill is
        // orange instead of red.
        if (ok && nowUtcMs - t >= 300001) {
            return {tr_("STALE"), isStandardTimeWeekend(nowUtcMs) ? orange : QColor(0xff, 0x4d, 0x6e)};
        }
    }
    return {};
}

// Returns 0 when the kind is absent, which is why callers test for a price above 0. If a kind
// occurs more than once, the last entry counts.
double levelPrice(const QList<RavozivGexLevel>& levels, int kind) {
    double price = 0;
    for (const RavozivGexLevel& l : levels)
        if (l.kind == kind)
            price = l.price;
    return price;
}

QString priceText(const QString& symbol, double price) {
    static const QLocale us(QLocale::English, QLocale::UnitedStates);
    return numtext::fixed(us, price, symbol == QLatin1String("ES") ? 2 : 0);
}

QString posScaleToken(const GexPositioning& p, bool longForm) {
    if (p.source.isEmpty())
        return longForm ? tr_("strike source unstated") : tr_("source unstated");
    const QString src = p.source.toUpper();
    const double m = p.scaleRatio;
    // A ratio of 1, within rounding, or one not above zero is worded as measured on the source.
    // Source "spx" with ratio 10.02 reads "from SPX ×10.02" in the short form.
    if (m > 0 && std::fabs(m - 1) > 1e-9)
        return (longForm ? tr_("strikes scaled from %1 \u00d7%2") : tr_("from %1 \u00d7%2"))
            .arg(src, numtext::asprintf("%.2f", m));
    return (longForm ? tr_("strikes measured on %1") : tr_("from %1")).arg(src);
}

QList<Chip> statusChips(const ChipInputs& in) {
    const QColor red(0xef, 0x44, 0x44), blue(0x3b, 0x82, 0xf6), light(0xe8, 0xec, 0xf2), amber(0xe8, 0xb9, 0x23);
    QList<Chip> chips;
    if (in.historyShown) {
        // Until a stored ladder's compute time is known, the chip shows an ellipsis; after that it
        // shows the time in the machine's own zone.
        const QString at = in.historyComputedMs >= 1
                               ? QDateTime::fromMSecsSinceEpoch(in.historyComputedMs).toString(QStringLiteral("HH:mm"))
                               : QString::fromUtf8("\u2026");
        chips.append({tr_("HISTORY"), at, red});
    }
    if (in.view == 3) {
        chips.append({tr_("DELAYED"), tr_("est."), red});
        chips.append({tr_("strike scale"), posScaleToken(in.positioning, false), in.dimmed});
    }
    if (in.view == 5)
        chips.append({tr_("PROJECTION"), tr_("model"), red});
    if (in.spotPrice > 0)
        chips.append({tr_("spot"), priceText(in.symbol, in.spotPrice), in.accent});
    const struct {
        int kind;
        QString label;
        QColor colour;
    } levelChips[] = {
        {2, tr_("zero-\u03b3"), amber}, {0, tr_("call"), light}, {1, tr_("put"), light}, {3, tr_("max pain"), light}};
    for (const auto& lc : levelChips) {
        const double p = levelPrice(in.levels, lc.kind);
        if (p > 0)
            chips.append({lc.label, priceText(in.symbol, p), lc.colour});
    }
    if (!in.summary.regime.isEmpty()) {
        const bool pos = in.summary.regime.startsWith(QLatin1String("pos"), Qt::CaseInsensitive);
        chips.append({tr_("regime"), pos ? tr_("POSITIVE") : tr_("NEGATIVE"), pos ? blue : red});
    }
    if (in.summary.hasTotalGex) {
        const bool neg = in.summary.totalGex < 0;
        // The sign is written separately from the absolute value, so that a true minus sign is
        // used and a positive total carries a plus.
        chips.append({tr_(QString::fromUtf8("total \u03b3")),
                      (neg ? QString::fromUtf8("\u2212") : QStringLiteral("+")) +
                          dense::fmtCompactCount(std::fabs(in.summary.totalGex)),
                      neg ? red : blue});
    }
    // A share of 0 is a real reading and gets its chip; a negative or non-finite one does not.
    if (std::isfinite(in.summary.zeroDtePct) && in.summary.zeroDtePct >= 0)
        chips.append({QStringLiteral("0DTE"), numtext::asprintf("%.0f%%", in.summary.zeroDtePct), light});
    return chips;
}

// Picks a centre and a half-height by view, then applies pan and zoom. A view that lacks its own
// data falls through to the general case near the end. When no centre can be found it returns
// false and leaves both outputs untouched, so the caller must check the result before using them.
bool priceWindow(const WindowInputs& in, double* lo, double* hi) {
    const QList<GexStrike>& ss = in.sortedStrikes;
    const double flip = levelPrice(in.levels, 2);
    double c = 0, h = 0;
    bool done = false;
    if ((in.view == 1 || in.view == 4) && !ss.isEmpty()) {
        const double sLo = ss.first().strike, sHi = ss.last().strike;
        if (in.historyShown) {
            // A stored ladder is centred on its own middle strike, because today's spot and levels
            // need not lie near the prices of that minute.
            c = ss[ss.size() / 2].strike;
            h = c * 0.016;
        } else {
            c = in.spotPrice > 0 ? in.spotPrice : flip > 0 ? flip : (sLo + sHi) / 2;
            h = gexProfileWiden(c, c * 0.016, in.levels, 0.035, 1.05);
        }
        // The height never exceeds half the strike range plus 4 percent, so a short chain fills
        // the plot. Strikes from 5900 to 6100 cap it at 104. The tiny floor covers a single
        // strike, whose range is 0.
        h = std::min(std::max(h, 1e-6), std::max((sHi - sLo) / 2 * 1.04, 1e-6));
        done = true;
    }
    if (!done && in.view == 2 && (!in.wallTrail.isEmpty() || !in.sessionPath.isEmpty())) {
        // Starting with the bounds crossed lets the test below tell whether any positive price was
        // seen; if none was, the general case takes over.
        double l = std::numeric_limits<double>::infinity(), u = -l;
        const auto take = [&](double p) {
            if (p > 0) {
                l = std::min(l, p);
                u = std::max(u, p);
            }
        };
        for (const GexWallPoint& w : in.wallTrail) {
            take(w.callWall);
            take(w.putWall);
            take(w.zeroGamma);
        }
        for (const QPointF& p : in.sessionPath)
            take(p.y());
        take(in.spotPrice);
        if (u >= l) {
            c = (l + u) / 2;
            h = std::max((u - l) / 2 * 1.08, 1e-6);
            done = true;
        }
    }
    if (!done && in.view == 5 && in.projection.present && in.projection.spotAxis.size() >= 2) {
        const double a = in.projection.spotAxis.first(), b = in.projection.spotAxis.last();
        c = (a + b) / 2;
        // The absolute difference makes this work for an axis that runs downwards too.
        h = std::max(std::fabs(b - a) / 2 * 1.02, 1e-6);
        done = true;
    }
    if (!done) {
        const double call = levelPrice(in.levels, 0), put = levelPrice(in.levels, 1);
        // The order is one of preference: the stored ladder's middle, spot, flip, the midpoint of
        // both walls, then the middle strike.
        if (in.historyShown && !ss.isEmpty())
            c = ss[ss.size() / 2].strike;
        else if (in.spotPrice > 0)
            c = in.spotPrice;
        else if (flip > 0)
            c = flip;
        else if (call > 0 && put > 0)
            c = (call + put) / 2;
        else if (!ss.isEmpty())
            c = ss[ss.size() / 2].strike;
        if (!(c > 0))
            return false;
        h = in.historyShown ? c * 0.013 : gexProfileWiden(c, c * 0.013, in.levels, 0.026, 1.06);
    }
    // Pan is an offset in price and zoom multiplies the height, so a zoom above 1 shows more
    // prices. Both come after the per-view limits and may go past them.
    c += in.pan;
    h *= in.zoom;
    *lo = c - h;
    *hi = c + h;
    // Guarantees a span above zero, which later divisions by the price range depend on.
    if (*hi - *lo < 1e-6)
        *hi = *lo + 1;
    return true;
}

// Keeps the chart from shimmering as the range drifts: the held scale is reused while the new span
// is within 0.5 percent of it, and the window then moves by whole pixels only. With a held span of
// 100 over 500 pixels, a pixel is 0.2; a centre moving from 6000 to 6000.33 is 1.65 pixels,
// rounded to 2, so the window is centred on 6000.4.
PixelWindow pixelWindow(double lo, double hi, int plotHeight, HeldWindow* held) {
    PixelWindow w;
    w.lo = lo;
    w.hi = hi;
    const double span = hi - lo;
    if (plotHeight <= 0 || !(span > 0))
        return w;
    const double centre = (lo + hi) / 2;
    // A hold with span 0, meaning none yet, never fits. The distance limit of 2^20 pixels keeps
    // the slide well within an int and makes a far jump take a new hold.
    const auto fits = [&](double heldSpan, double heldCentre) {
        return heldSpan > 0 && std::fabs(span / heldSpan - 1) <= 0.005 &&
               std::fabs((centre - heldCentre) / (heldSpan / plotHeight)) < double(1 << 20);
    };
    if (!fits(held->span, held->centre)) {
        auto& earlier = held->earlier;
        // An earlier hold that fits is taken back in preference to a new one, so switching between
        // two ranges returns to the same scale.
        const auto back = std::find_if(earlier.begin(), earlier.end(),
                                       [&](const HeldWindow::Hold& h) { return fits(h.span, h.centre); });
        // Copied by value, because the shift below overwrites the slot it is read from.
        const HeldWindow::Hold now = back != earlier.end() ? *back : HeldWindow::Hold{span, centre};
        // The hold left goes first among the earlier ones; the one taken back leaves them, or
        // else the oldest does.
        const auto last = back != earlier.end() ? back : earlier.end() - 1;
        // Moves the entries before that slot down by one and frees the front. With earlier holds
        // A, B, C and B taken back, A moves into B's place and the list becomes the hold just
        // left, A, C.
        std::move_backward(earlier.begin(), last, last + 1);
        earlier.front() = {held->span, held->centre};
        held->span = now.span;
        held->centre = now.centre;
    }
    const auto slide = [&] { return (centre - held->centre) / (held->span / plotHeight); };
    w.pricePerPixel = held->span / plotHeight;
    w.heldCentre = held->centre;
    w.slidePixels = int(std::lround(slide()));
    const double slid = held->centre + w.slidePixels * w.pricePerPixel;
    // The bounds are rebuilt from the held span, so they can differ slightly from the ones passed
    // in; drawing must use these for prices to meet their pixels.
    w.lo = slid - held->span / 2;
    w.hi = slid + held->span / 2;
    return w;
}

// Panels from 700 pixels wide get a right margin for level tags and more room under the strip. At
// 800 by 600 with the strip ending at 40, the plot runs from x 54 to 710 and y 68 to 556, with the
// footer at 574.
PlotLayout plotLayout(int W, int H, int stripBottom) {
    const bool wide = W >= 700;
    PlotLayout p;
    p.left = wide ? 54 : 46;
    p.stripBottom = stripBottom;
    p.top = stripBottom + (wide ? 28 : 6);
    p.right = wide ? W - 90 : W - 8;
    p.footerTop = wide ? H - 26 : H - 14;
    p.bottom = p.footerTop - 18;
    return p;
}

// Expects the strikes sorted upwards and a price range above zero. A gap of 5 in a range of 500
// over 600 pixels gives a pitch of 6, bars of 2.52 and 1.386 and a band of 6. At a pitch of 30 the
// limits hold them at 5.5, 3 and 16.
RowGeometry rowGeometry(const QList<double>& inside, double priceLo, double priceHi, double plotHeight) {
    RowGeometry g;
    QList<double> gaps;
    for (qsizetype i = 1; i < inside.size(); ++i)
        gaps.append(inside[i] - inside[i - 1]);
    std::sort(gaps.begin(), gaps.end());
    // With fewer than two strikes in view there is no gap to measure, so one row counts as the
    // whole window.
    g.medianGap = inside.size() < 2 || gaps.isEmpty() ? priceHi - priceLo : gaps[gaps.size() / 2];
    g.rowPitch = g.medianGap / (priceHi - priceLo) * plotHeight;
    g.oiThickness = std::clamp(0.42 * g.rowPitch, 2.0, 5.5);
    g.volThickness = std::clamp(0.55 * g.oiThickness, 1.2, 3.0);
    g.bandHeight = std::clamp(g.rowPitch, 4.0, 16.0);
    return g;
}

// The order of tests matters: a missing projection and the level history keep their own titles
// even with the lens on, while the lens replaces the titles of the views tested after it. Without
// the lens, view 3 and a projection that is present get an empty title.
QString sectionTitle(int view, bool lens, bool vol, const GexProjection& projection) {
    if (view == 5 && !projection.present)
        return projection.note.isEmpty()
                   ? tr_("\u03b3 PROJECTION (MODEL) \u2014 no projection in this payload")
                   : tr_("\u03b3 PROJECTION (MODEL) \u2014 nothing here this panel can state honestly");
    if (view == 2)
        return tr_("LEVEL HISTORY \u2014 today's session \u00b7 raw cycles dotted \u00b7 consensus majors \u00b7 "
                   "zero-\u03b3 median \u00b7 vs price");
    if (lens)
        return tr_("0DTE \u03b3 BY STRIKE \u2014 nearest expiry only \u00b7 relative units");
    if (view == 4)
        return vol ? tr_("\u0394 BY STRIKE \u2014 \u2212\u0394 left \u00b7 +\u0394 right \u00b7 OI dark \u00b7 VOLUME "
                         "bright \u00b7 \u0394\u00d7OI\u00d7100 index-book units \u00b7 \u03b3-ranked strikes")
                   : tr_("\u0394 BY STRIKE \u2014 \u2212\u0394 left \u00b7 +\u0394 right \u00b7 open interest \u00b7 "
                         "\u0394\u00d7OI\u00d7100 index-book units \u00b7 \u03b3-ranked strikes");
    if (view == 7)
        return tr_("VANNA BY STRIKE \u2014 \u2212left \u00b7 +right \u00b7 \u2202\u0394/\u2202\u03c3\u00d7OI\u00d7100 "
                   "index-book units \u00b7 how the hedge moves when VOL moves \u00b7 \u03b3-ranked strikes");
    if (view == 8)
        return tr_("CHARM BY STRIKE \u2014 \u2212left \u00b7 +right \u00b7 \u2212\u2202\u0394/\u2202T\u00d7OI\u00d7100 "
                   "index-book units \u00b7 how the hedge moves as TIME passes \u00b7 \u03b3-ranked strikes");
    if (view == 6)
        return tr_("OPEN INTEREST BY STRIKE \u2014 puts left \u00b7 calls right \u00b7 CONTRACTS, end-of-day \u00b7 "
                   "\u03b3-ranked strikes");
    if (view == 1)
        return vol ? tr_("FULL CHAIN \u2014 \u2212\u03b3 left \u00b7 +\u03b3 right \u00b7 OI dark \u00b7 VOLUME bright "
                         "\u00b7 relative units")
                   : tr_("FULL CHAIN \u2014 \u2212\u03b3 left \u00b7 +\u03b3 right \u00b7 open interest \u00b7 "
                         "relative "
                         "units");
    if (view == 0)
        return vol ? tr_("\u03b3 BY STRIKE \u2014 OI dark \u00b7 VOLUME bright \u00b7 priors dotted \u00b7 relative "
                         "units")
                   : tr_("\u03b3 BY STRIKE \u2014 open interest \u00b7 volume leg pending \u00b7 relative units");
    return {};
}

RowValues rowValues(const GexStrike& s, int view) {
    RowValues r;
    switch (view) {
    case 4:
        r = {s.callDex, s.putDex, s.netDex, s.callDexVol, s.putDexVol};
        break;
    case 6:
        // Open interest is a plain count, so the put side is negated to draw left: 1200 calls and
        // 900 puts become 1200, -900 and a net of 300.
        r = {s.callOi, -s.putOi, s.callOi - s.putOi, 0, 0};
        break;
    case 7:
        // There is one signed figure per strike, so it fills the leg on its own side and leaves
        // the other at 0; charm is split the same way.
        r = {s.vanna > 0 ? s.vanna : 0, s.vanna < 0 ? s.vanna : 0, s.vanna, 0, 0};
        break;
    case 8:
        r = {s.charm > 0 ? s.charm : 0, s.charm < 0 ? s.charm : 0, s.charm, 0, 0};
        break;
    default:
        r = {s.callGex, s.putGex, s.netGex, s.callGexVol, s.putGexVol};
        break;
    }
    // Looks at the first two legs only, so a row with just a net or volume figure is not marked as
    // having legs.
    r.byLegs = r.call != 0 || r.put != 0;
    return r;
}

} // namespace quorvane::gexprofile
