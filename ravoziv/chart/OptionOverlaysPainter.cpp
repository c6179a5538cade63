// The option overlays of the price pane: the payoff at expiry of a strategy built around the
// strike nearest the price, its delta and vega under a Black-Scholes model now and near expiry,
// the chain's greeks by strike, and the risk:reward planner. They share the spot price, the
// at-the-money strike, the strategy table, the title position and the status lines.
#include "chart/OptionOverlaysPainter.h"

#include <QHashFunctions>
#include <QRegularExpression>
#include <QString>

#include "chart/ChartDashes.h"
#include "chart/ChartOptionsChain.h"
#include "chart/ChartPolyline.h"
#include "chart/ChartTheme.h"
#include "chart/FrameKey.h"
#include "chart/StudyOverlayFrame.h"
#include "chart/Viewport.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "engine_bridge/OptionsChainV2Workspace.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkPathEffect.h"
#include "render/canvas/skia_text.h"
#include "studies/Study.h"
#include "studies/StudyManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace quorvane {
namespace {

// Multiplier optKey applies after it mixes in each value. Both cone caches and the payoff cache
// build their keys through it.
constexpr uint64_t kOptPrime = 1099511628211ull;

// One option of a strategy. strikeIndex is a position in the chain's greekPts list, not a price,
// and may lie outside the list until the caller has checked it. A negative qty is a sold option,
// so its price and greeks count with the opposite sign.
struct OptLeg {
    int32_t strikeIndex = 0;
    bool isCall = true;
    double qty = 1;
};

// Replaces the colour's own alpha instead of scaling it, so a theme colour that is already
// translucent still comes out at exactly the alpha given.
SkColor optAlpha(uint32_t argb, unsigned a) { return SkColorSetA(argb, a); }

// A short tick at the plot's left edge for each strike the legs use, once per strike.
void optStrikeTicks(SkCanvas* canvas, const std::vector<OptLeg>& legs, const std::vector<ChartOptionsChain::GreekPt>& pts,
                    double lo, double hi, const CoordinateMapper& m, float L, SkColor accent) {
    SkPaint tick(optAlpha(accent, 0x90));
    tick.setStyle(SkPaint::kStroke_Style);
    tick.setStrokeWidth(1);
    std::vector<int32_t> seen;
    for (const OptLeg& l : legs) {
        if (std::find(seen.begin(), seen.end(), l.strikeIndex) != seen.end())
            continue;
        seen.push_back(l.strikeIndex);
        // The index is used unchecked: both callers turn away a strategy with a leg outside the
        // list before they get here.
        const double k = pts[size_t(l.strikeIndex)].strike;
        if (k > lo && k < hi) {
            // Rounding and then adding half a pixel puts a one-pixel stroke in the middle of a
            // pixel row, so it is not smeared over two. The other horizontal level lines here are
            // placed the same way.
            const float y = std::round(m.priceToY(k)) + 0.5f;
            canvas->drawLine(L, y, L + 5, y, tick);
        }
    }
}

SkFont optFont(float size) { return SkFont(monoTypeface(), size); }

// The y given is the text's baseline, so callers place the text by its foot and not by its top.
void optText(SkCanvas* canvas, const QString& text, float x, float y, float size, SkColor color) {
    const QByteArray utf8 = text.toUtf8();
    SkPaint ink(color);
    ink.setAntiAlias(true);
    drawCachedText(canvas, utf8.constData(), x, y, optFont(size), ink);
}

// Measures with the font optText draws with, so text centred or right-aligned by this width lands
// where it was planned. The length passed is in UTF-8 bytes, which differs from the number of
// characters once the text is translated.
float optWidth(const QString& text, float size) {
    const QByteArray utf8 = text.toUtf8();
    return optFont(size).measureText(utf8.constData(), size_t(utf8.size()), SkTextEncoding::kUTF8);
}

// The chain's status as the chart keeps it (English, also logged), in the current language.
QString optChainStatusShown(const QString& status) {
    // The patterns are built once and anchored at both ends, so a status matches as a whole or not
    // at all. The variable part is captured and put into the translated sentence untranslated.
    static const QRegularExpression fetching(QStringLiteral("^fetching (.+)\\.\\.\\.$"));
    static const QRegularExpression error(QStringLiteral("^error: (.*)$"));
    static const QRegularExpression parse(QStringLiteral("^(\\S+) parse error$"));
    static const QRegularExpression strikes(QStringLiteral("^(\\d+) strikes \\((.+)\\)$"));
    static const QRegularExpression empty(QStringLiteral("^(\\S+) chain empty$"));
    QRegularExpressionMatch m;
    if ((m = fetching.match(status)).hasMatch())
        return tr_("fetching %1...").arg(m.captured(1));
    if ((m = error.match(status)).hasMatch())
        return tr_("error: %1").arg(m.captured(1));
    if ((m = parse.match(status)).hasMatch())
        return tr_("%1 parse error").arg(m.captured(1));
    // The count is used twice: as a number to choose the singular or plural form, and as the
    // captured text to be shown. "42 strikes (X)" asks for the plural with 42 and fills in "42"
    // and "X".
    if ((m = strikes.match(status)).hasMatch())
        return trCount("%1 strike (%2)", "%1 strikes (%2)", m.captured(1).toLongLong())
            .arg(m.captured(1), m.captured(2));
    if ((m = empty.match(status)).hasMatch())
        return tr_("%1 chain empty").arg(m.captured(1));
    // A status that fits no pattern is looked up whole. Fixed phrases such as "awaiting price"
    // take this way, as do the flat messages of the cones.
    return tr_(status);
}

// "HEAD: state" over an overlay that has nothing to draw yet; both parts are English here.
QString optStatusText(const char* head, const QString& state) {
    return tr_(head) + QStringLiteral(": ") + optChainStatusShown(state);
}

// The entries stand in the order of the kind's values, starting at 1: kind 1 gives the first name
// and kind 7 the last. Any other kind gives null, which the callers take as nothing to draw. The
// names are marked for translation here and translated when drawn.
const char* optKindName(int kind) {
    static const char* const names[] = {QT_TR_NOOP("LONG CALL"),        QT_TR_NOOP("LONG PUT"),
                                        QT_TR_NOOP("LONG STRADDLE"),    QT_TR_NOOP("LONG STRANGLE"),
                                        QT_TR_NOOP("BULL CALL SPREAD"), QT_TR_NOOP("BEAR PUT SPREAD"),
                                        QT_TR_NOOP("IRON CONDOR")};
    return kind >= 1 && kind <= 7 ? names[kind - 1] : nullptr;
}

// Builds the legs around the at-the-money index a in a chain of n strikes. The wing w is 8 % of
// the chain, at least one strike: n = 100 gives 8, n = 5 rounds to 0 and is raised to 1. With a =
// 50 and w = 8 the condor sells the put at 42 and the call at 58 and buys the put at 34 and the
// call at 66. Near the chain's ends these indexes can fall outside it, so callers must check them.
std::vector<OptLeg> optLegs(int kind, int n, int a) {
    // The upper bound is held at 1 or more because std::clamp needs its low bound not to exceed
    // its high one, even for an empty chain.
    const int w = std::clamp(int(std::lround(0.08 * n)), 1, std::max(n, 1));
    switch (kind) {
    case OptionOverlaysPainter::LongCall:
        return {{a, true, 1}};
    case OptionOverlaysPainter::LongPut:
        return {{a, false, 1}};
    case OptionOverlaysPainter::LongStraddle:
        return {{a, true, 1}, {a, false, 1}};
    case OptionOverlaysPainter::LongStrangle:
        return {{a + w, true, 1}, {a - w, false, 1}};
    case OptionOverlaysPainter::BullCallSpread:
        return {{a, true, 1}, {a + w, true, -1}};
    case OptionOverlaysPainter::BearPutSpread:
        return {{a, false, 1}, {a - w, false, -1}};
    case OptionOverlaysPainter::IronCondor:
        return {{a - w, false, -1}, {a - 2 * w, false, 1}, {a + w, true, -1}, {a + 2 * w, true, 1}};
    default:
        return {};
    }
}

// Index of the strike nearest the spot (the first on a tie); -1 when farther than 15 % away.
int optAtm(const std::vector<ChartOptionsChain::GreekPt>& pts, double spot) {
    int best = -1;
    double bestDistance = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const double d = std::abs(pts[i].strike - spot);
        // The strict comparison keeps the earlier strike on a tie: with strikes 90 and 110 and a
        // spot of 100, the one listed first wins.
        if (best < 0 || d < bestDistance) {
            best = int(i);
            bestDistance = d;
        }
    }
    // The limit grows with the price: at a spot of 100 the nearest strike may be up to 15 away. An
    // empty chain leaves best at -1, and so gives -1 as well.
    return best >= 0 && bestDistance <= 0.15 * spot ? best : -1;
}

// Profit at expiry if the price ends at the one given: each leg's intrinsic value less its mid
// price, times its quantity. A bought call at strike 100 with a mid of 3 gives 10 - 3 = 7 at 110
// and -3 at 95. A sold one gives the same numbers with the sign turned. Leg indexes must already
// be checked.
double optPnl(const std::vector<OptLeg>& legs, const std::vector<ChartOptionsChain::GreekPt>& pts, double price) {
    double v = 0;
    for (const OptLeg& l : legs) {
        const auto& p = pts[size_t(l.strikeIndex)];
        const double intrinsic = l.isCall ? std::max(price - p.strike, 0.0) : std::max(p.strike - price, 0.0);
        v += l.qty * (intrinsic - (l.isCall ? p.callMid : p.putMid));
    }
    return v;
}

// Sums over a strategy's legs, or the values of a single leg per unit held. Vega is per 1.00 of
// volatility, not per percentage point; the cone shows it only relative to its peak.
struct OptGreeks {
    double delta = 0, vega = 0;
};

// Black-Scholes delta and vega with no interest or dividend term; sigma is a fraction and t is in
// years. For S = K = 100, sigma 0.5 and t 0.25, st is 0.25 and d1 is 0.125, so a call's delta is
// about 0.55, the put's about -0.45, and vega about 19.8.
OptGreeks optLegGreeks(double S, double K, double sigma, double t, bool call) {
    // Without a positive price, strike, volatility and time the formula would divide by zero or
    // take a bad logarithm. The delta then becomes the step it has at expiry, with a half exactly
    // at the strike, and vega is 0.
    if (S <= 0 || K <= 0 || sigma <= 0 || t <= 0) {
        double d = 0;
        if (call)
            d = S > K ? 1 : (S == K ? 0.5 : 0);
        else
            d = S < K ? -1 : (S == K ? -0.5 : 0);
        return {d, 0};
    }
    const double st = sigma * std::sqrt(t);
    const double d1 = (std::log(S / K) + sigma * sigma * t / 2) / st;
    // The normal distribution's cumulative value written through erfc. A put's delta is this value
    // less 1, which keeps it between -1 and 0.
    const double nd1 = 0.5 * std::erfc(-d1 / std::sqrt(2.0));
    const double phi = std::exp(-d1 * d1 / 2) * 0.3989422804014327;
    return {call ? nd1 : nd1 - 1, S * std::sqrt(t) * phi};
}

OptGreeks optStrategy(const std::vector<OptLeg>& legs, const std::vector<ChartOptionsChain::GreekPt>& pts, double S,
                      double t) {
    OptGreeks g;
    for (const OptLeg& l : legs) {
        const auto& p = pts[size_t(l.strikeIndex)];
        // The chain gives volatility in percent, so 45 becomes 0.45. Each leg uses its own
        // strike's volatility and its own side's, and that volatility is held fixed while S runs
        // over the prices on screen.
        const OptGreeks leg = optLegGreeks(S, p.strike, (l.isCall ? p.callIv : p.putIv) / 100.0, t, l.isCall);
        g.delta += l.qty * leg.delta;
        g.vega += l.qty * leg.vega;
    }
    return g;
}

// Folds the values one after another, so the same values in another order give another key. The
// seed keeps overlays apart that fold alike values.
uint64_t optKey(uint64_t seed, std::initializer_list<uint64_t> values) {
    uint64_t k = seed;
    for (const uint64_t v : values)
        k = (k ^ v) * kOptPrime;
    return k;
}

// Turns a scaled number into a whole one for a key, so callers choose the precision by the factor:
// 1000 for prices keeps three decimals, 10 for pixels keeps tenths. Negative values wrap to large
// unsigned ones, which is harmless in a key.
uint64_t optRound(double v) { return uint64_t(int64_t(std::llround(v))); }

} // namespace

QString OptionOverlaysPainter::chainStatusShown(const QString& status) { return optChainStatusShown(status); }

// A status line is translated in two halves, so "PAYOFF: awaiting price" reuses both.
double OptionOverlaysPainter::spotPrice(const StudyOverlayFrame& f) {
    if (f.lastTradePrice > 0)
        return f.lastTradePrice;
    const auto* r = f.rows;
    const uint64_t n = f.rowCount;
    return r && n ? r[n - 1].ha_close : 0;
}

// Unlike spotPrice, the fallback is the last bar in view, not the newest bar loaded, so without a
// trade price the plan follows the chart as it is scrolled. It gives 0 when no bar is in view,
// which drawRrOverlay takes as nothing to draw.
double OptionOverlaysPainter::plannerEntry(const StudyOverlayFrame& f) {
    if (f.lastTradePrice > 0)
        return f.lastTradePrice;
    const auto* r = f.rows;
    return r && f.visibleCount > 0 ? r[f.visibleFirst + f.visibleCount - 1].ha_close : 0;
}

// Folds the chain's state together with the number the caller passes. The status text is folded
// besides the generation because the overlays print it while there are no strikes to draw.
uint64_t OptionOverlaysPainter::chromeKey(double about) const {
    FrameKey k;
    k.add(m_chain.chainGeneration()).add(uint64_t(m_chain.chainExpiryCloseSec())).add(qHash(m_chain.chainStatus()));
    k.add(uint64_t(m_chain.greekPts().size())).addD(about);
    return k.h;
}

// The greeks overlay writes its own labels on the baseline 14 below the plot's top, so while a
// greeks study is visible the strategy titles move down to 28 to stay clear of them.
float OptionOverlaysPainter::titleBaseline(const StudyOverlayFrame& f) {
    bool greeks = false;
    if (f.studies)
        for (const studies::StudyInstance& inst : f.studies->instances)
            greeks = greeks || (inst.visible && inst.study && std::strcmp(inst.study->typeId(), "greeks") == 0);
    return f.plotTop + (greeks ? 28.0f : 14.0f);
}

// Draws profit sideways against the chart's own price axis: each step of two pixels down the plot
// is turned into a price and then into a profit. Whatever is missing ends the drawing with one
// status line. The order of the checks matters, since the later steps index the chain and divide
// by the scale without checking again.
void OptionOverlaysPainter::drawPayoffOverlay(SkCanvas* canvas, const CoordinateMapper& m, const StudyOverlayFrame& f,
                                              PayoffKind kind) {
    const ChartTheme& theme = *f.theme;
    const std::vector<ChartOptionsChain::GreekPt>& pts = m_chain.greekPts();
    const float L = f.plotLeft, T = f.plotTop, R = f.plotLeft + f.plotWidth, B = f.plotTop + f.plotHeight;
    const float title = titleBaseline(f);
    const auto status = [&](const QString& text) {
        optText(canvas, text, L + 6, title, 9, theme.fgDimmed);
    };
    if (pts.empty()) {
        status(optStatusText(QT_TR_NOOP("PAYOFF"), m_chain.chainStatus().isEmpty()
                                                       ? QStringLiteral(QT_TR_NOOP("awaiting options chain"))
                                                       : m_chain.chainStatus()));
        return;
    }
    const double spot = spotPrice(f);
    // Written as a negation so that a price that is not a number is turned away along with zero
    // and negative ones.
    if (!(spot > 0)) {
        status(optStatusText(QT_TR_NOOP("PAYOFF"), QStringLiteral(QT_TR_NOOP("awaiting price"))));
        return;
    }
    const int n = int(pts.size());
    const int a = optAtm(pts, spot);
    if (a < 0) {
        status(optStatusText(QT_TR_NOOP("PAYOFF"), QStringLiteral(QT_TR_NOOP("chain not aligned"))));
        return;
    }
    const char* name = optKindName(kind);
    if (!name)
        return;
    const std::vector<OptLeg> legs = optLegs(kind, n, a);
    for (const OptLeg& l : legs) {
        // The range test must come first: the quote lookup after it indexes the chain. Past this
        // loop each leg has a valid index and a positive mid, which optPnl and the strike ticks
        // rely on.
        const bool inside = l.strikeIndex >= 0 && l.strikeIndex < n;
        if (!inside ||
            !((l.isCall ? pts[size_t(l.strikeIndex)].callMid : pts[size_t(l.strikeIndex)].putMid) > 0)) {
            status(QString::fromLatin1(name) + QStringLiteral(": incomplete quotes"));
            return;
        }
    }
    // What the position costs to open: bought legs add their mid, sold legs take it away. Buying
    // at 5 and selling at 2 gives 3, shown as DR 3.00; a negative sum is money received and is
    // shown as CR without its sign.
    double net = 0;
    for (const OptLeg& l : legs)
        net +=
            l.qty * (l.isCall ? pts[size_t(l.strikeIndex)].callMid : pts[size_t(l.strikeIndex)].putMid);
    // Holds what the largest profit or loss on screen depends on: the quotes, the strategy, its
    // centre strike and how pixels map to prices. The scale mode is multiplied before the inverted
    // flag is added, so the two cannot be mistaken for each other.
    const uint64_t key =
        optKey(0x9A40FF01ull, {m_chain.chainGeneration(), uint64_t(kind), uint64_t(a), optRound(f.shownLo * 1000),
                               optRound(f.shownHi * 1000),
                               uint64_t(f.priceScaleMode) * 20931 + (f.inverted ? 1 : 0),
                               optRound(T * 10), optRound(B * 10)});
    // Only the scale is kept between frames; the curve itself is worked out again below. The scale
    // has to be known before the first point can be placed, hence a separate pass over the same
    // rows.
    if (!m_payoffCacheValid || m_payoffCacheKey != key) {
        double M = 0;
        for (float y = T; y <= B; y += 2)
            M = std::max(M, std::abs(optPnl(legs, pts, m.yToPrice(y))));
        m_payoffMaxAbsPnl = M;
        m_payoffCacheKey = key;
        m_payoffCacheValid = true;
    }
    const double M = m_payoffMaxAbsPnl;
    // A zero scale would make xOf divide by zero.
    if (!(M > 0)) {
        status(QString::fromLatin1(name) + QStringLiteral(": degenerate"));
        return;
    }
    // The curve lives in the left fifth of the plot with zero in its middle. In a plot 1000 wide
    // that starts at 0, S is 200 and x0 and H are 100, so half of the largest profit lands at x =
    // 150.
    const float S = 0.2f * f.plotWidth, x0 = L + 0.5f * S, H = 0.5f * S;
    // The clamp matters for the spot marker: its price lies between the sampled rows, so its
    // profit can be slightly beyond the largest one sampled.
    const auto xOf = [&](double v) { return x0 + float(std::clamp(v / M, -1.0, 1.0)) * H; };
    SkPaint fillUp(optAlpha(theme.up, 0x22)), fillDown(optAlpha(theme.down, 0x22));
    SkPaint lineUp(optAlpha(theme.up, 0xE6)), lineDown(optAlpha(theme.down, 0xE6));
    for (SkPaint* p : {&lineUp, &lineDown}) {
        p->setStyle(SkPaint::kStroke_Style);
        p->setStrokeWidth(1.6f);
        p->setAntiAlias(true);
    }
    float px = 0, py = 0;
    bool first = true;
    for (float y = T; y <= B; y += 2) {
        const double v = optPnl(legs, pts, m.yToPrice(y));
        const float x = xOf(v);
        canvas->drawRect(SkRect::MakeLTRB(std::min(x, x0), y, std::max(x, x0), y + 2), v >= 0 ? fillUp : fillDown);
        if (!first)
            canvas->drawLine(px, py, x, y, v >= 0 ? lineUp : lineDown);
        px = x;
        py = y;
        first = false;
    }
    SkPaint axis(optAlpha(theme.accent, 0x55));
    axis.setStyle(SkPaint::kStroke_Style);
    axis.setStrokeWidth(1);
    canvas->drawLine(x0, T, x0, B, axis);
    optStrikeTicks(canvas, legs, pts, f.shownLo, f.shownHi, m, L, theme.accent);
    // Fewer decimals for larger prices: one from 1000 up, two from 1 up, four below that. The
    // planner uses the same steps for its labels.
    const int D = spot >= 1000 ? 1 : (spot >= 1 ? 2 : 4);
    SkPaint be(optAlpha(theme.accent, 0xB0));
    be.setStyle(SkPaint::kStroke_Style);
    be.setStrokeWidth(1);
    be.setPathEffect(dashFx34());
    // Walks up from the bottom of the plot looking for a change of sign between neighbouring
    // samples. The earlier sample must be strictly non-zero, so a sample that hits zero exactly is
    // reported on arrival and not again on leaving.
    double P0 = m.yToPrice(B), pl0 = optPnl(legs, pts, P0);
    for (float y = B - 2; y >= T; y -= 2) {
        const double P1 = m.yToPrice(y), pl1 = optPnl(legs, pts, P1);
        if ((pl0 < 0 && pl1 >= 0) || (pl0 > 0 && pl1 <= 0)) {
            // The crossing is taken on a straight line between the two samples: -2 at 100 and +2
            // at 101 give 100 + 2/4 * 1 = 100.5.
            const double b = pl1 == pl0 ? P0 : P0 + (0 - pl0) / (pl1 - pl0) * (P1 - P0);
            const float yb = std::round(m.priceToY(b)) + 0.5f;
            canvas->drawLine(L + S, yb, R, yb, be);
            optText(canvas, tr_("BE %1").arg(numtext::number(b, 'f', D)), L + S + 4, yb - 3, 8.5f,
                    optAlpha(theme.accent, 0xD8));
        }
        P0 = P1;
        pl0 = pl1;
    }
    if (spot > f.shownLo && spot < f.shownHi) {
        const double v = optPnl(legs, pts, spot);
        const float ys = std::round(m.priceToY(spot)), xs = xOf(v);
        SkPaint guide(optAlpha(theme.fgMuted, 0x80));
        guide.setStyle(SkPaint::kStroke_Style);
        guide.setStrokeWidth(1);
        canvas->drawLine(x0, ys, xs, ys, guide);
        // A larger dark disc under the coloured one leaves a rim of 0.8 pixels, so the marker
        // stands out from the curve and the fill.
        SkPaint dot(0xFF020202u);
        dot.setAntiAlias(true);
        canvas->drawCircle(xs, ys, 3.4f, dot);
        dot.setColor(theme.accent | 0xFF000000u);
        canvas->drawCircle(xs, ys, 2.6f, dot);
        const QString t = numtext::asprintf("%+.*f", std::abs(v) >= 100 ? 1 : 2, v);
        // The figure is centred over the dot but held at the plot's left edge, which a large loss
        // would otherwise push it past.
        optText(canvas, t, std::max(L, xs - optWidth(t, 8.5f) / 2), ys - 5, 8.5f, v >= 0 ? theme.up : theme.down);
    }
    optText(canvas, tr_(name), L, title, 9, theme.accent | 0xFF000000u);
    optText(canvas,
            (net >= 0 ? tr_("DR %1") : tr_("CR %1"))
                .arg(numtext::asprintf("%.*f", std::abs(net) >= 100 ? 1 : 2, std::abs(net))),
            L, title + 12, 8.5f, theme.fgMuted);
    optText(canvas, tr_("WHAT-IF / AT EXPIRY"), L, title + 23, 8.5f, optAlpha(theme.accent, 0x80));
}

namespace {

// What the two cones differ in.
struct OptConeStyle {
    // Heads the status line while there is no chain, no price or no strike near the price.
    const char* prefix;
    // Follows the strategy's name when the greek is zero at all the prices on screen. It is kept
    // in English and translated by optStatusText.
    const char* flat;
    uint64_t seed;
    // Chooses the greek, and with it the scale, the colours and how the reading is written.
    bool vega;
};

} // namespace

namespace {
// Shared by both cones. It checks the chain, the price and the legs, fills the cache when its key
// has changed, then draws the band between the two curves, the curves, the spot marker and the
// titles. The cache passed in must belong to the one style, or the two cones would overwrite each
// other's curves on each frame.
void optDrawCone(const ChartOptionsChain& chain, SkCanvas* canvas, const CoordinateMapper& m, int kind,
                 const OptConeStyle& style, OptionOverlaysPainter::BsConeTable& cache, const std::function<void(const QString&)>& status,
                 const ChartTheme& theme, float L, float T, float W, float B, double lo, double hi, int scaleMode,
                 bool inverted, int64_t nowMsValue, float title, double spot) {
    const auto& pts = chain.greekPts();
    if (pts.empty()) {
        status(optStatusText(style.prefix, chain.chainStatus().isEmpty()
                                               ? QStringLiteral(QT_TR_NOOP("awaiting options chain"))
                                               : chain.chainStatus()));
        return;
    }
    if (!(spot > 0)) {
        status(optStatusText(style.prefix, QStringLiteral(QT_TR_NOOP("awaiting price"))));
        return;
    }
    const int n = int(pts.size());
    const int a = optAtm(pts, spot);
    if (a < 0) {
        status(optStatusText(style.prefix, QStringLiteral(QT_TR_NOOP("chain not aligned"))));
        return;
    }
    const char* name = optKindName(kind);
    if (!name)
        return;
    const std::vector<OptLeg> legs = optLegs(kind, n, a);
    for (const OptLeg& l : legs) {
        if (l.strikeIndex < 0 || l.strikeIndex >= n) {
            status(QString::fromLatin1(name) + QStringLiteral(": strikes out of range"));
            return;
        }
        const auto& p = pts[size_t(l.strikeIndex)];
        // Without a volatility the model would fall back to its expiry step for that leg, and the
        // curve would look like a reading when it is none.
        if (!((l.isCall ? p.callIv : p.putIv) > 0)) {
            status(QString::fromLatin1(name) + QStringLiteral(": no implied vol"));
            return;
        }
    }
    const int64_t nowSec = nowMsValue / 1000;
    // Seconds left over the seconds of a 365-day year, which is the unit the model takes. At or
    // past the expiry this is zero or less and the status line is shown instead.
    const double Tyears = double(chain.chainExpiryCloseSec() - nowSec) / 31536000.0;
    if (chain.chainExpiryCloseSec() < 1 || Tyears <= 0) {
        status(QString::fromLatin1(name) + QStringLiteral(": expiry unknown"));
        return;
    }
    // The second curve stands at 5 % of the time left but no closer than half a day to expiry, so
    // it does not shrink to a bare step. With 30 days left that is 1.5 days; with 5 days left, 5 %
    // would be a quarter day and the half day is used.
    const double Tn = std::max(0.05 * Tyears, 1.0 / 730);
    // Rounded to the nearest day: 36 hours left reads as 2, and 10 hours as 0.
    const int dte = int(std::lround(Tyears * 365));
    const float S0 = 0.2f * W, x0 = L + 0.5f * S0, H = 0.5f * S0;
    // The clock goes in as whole minutes, so passing time rebuilds the curves once a minute and
    // not on each frame.
    const uint64_t key =
        optKey(style.seed, {chain.chainGeneration(), uint64_t(kind), uint64_t(a), optRound(lo * 1000),
                            optRound(hi * 1000), uint64_t(inverted ? 1 : 0) + uint64_t(scaleMode) * 20931,
                            optRound(T * 10), optRound(B * 10), optRound(S0 * 10), uint64_t(nowMsValue / 60000)});
    const auto value = [&](double price, double t) {
        const OptGreeks g = optStrategy(legs, pts, price, t);
        return style.vega ? g.vega : g.delta;
    };
    if (!cache.valid || cache.key != key) {
        cache.valid = true;
        cache.key = key;
        cache.nowXs.clear();
        cache.expiryXs.clear();
        std::vector<double> nowV, expV;
        double maxAbs = 0;
        // The values are gathered first and turned into x positions afterwards, because the scale
        // is known only once all the rows have been seen.
        for (float y = T; y <= B; y += 2) {
            const double p = m.yToPrice(y);
            nowV.push_back(value(p, Tyears));
            expV.push_back(value(p, Tn));
            maxAbs = std::max(maxAbs, std::abs(nowV.back()));
            // Delta takes its scale from both curves so that neither is cut off. Vega takes it
            // from the present curve alone, which lets the later curve show how far it has shrunk;
            // where that one is larger, the clamp below holds it at the edge.
            if (!style.vega)
                maxAbs = std::max(maxAbs, std::abs(expV.back()));
        }
        cache.maxAbs = maxAbs;
        // With a scale of zero the position lists stay empty, and the check after this block shows
        // the flat message, also on later frames that reuse the cache.
        if (maxAbs > 0)
            for (size_t i = 0; i < nowV.size(); ++i) {
                cache.nowXs.push_back(x0 + H * float(std::clamp(nowV[i] / maxAbs, -1.0, 1.0)));
                cache.expiryXs.push_back(x0 + H * float(std::clamp(expV[i] / maxAbs, -1.0, 1.0)));
            }
    }
    if (!(cache.maxAbs > 0)) {
        status(optStatusText(name, QString::fromLatin1(style.flat)));
        return;
    }
    SkPaint band(optAlpha(theme.accent, 0x22));
    for (size_t i = 0; i < cache.nowXs.size() && T + 2 * float(i) <= B; ++i) {
        const float y = T + 2 * float(i);
        canvas->drawRect(SkRect::MakeLTRB(std::min(cache.nowXs[i], cache.expiryXs[i]), y,
                                          std::max(cache.nowXs[i], cache.expiryXs[i]), y + 2),
                         band);
    }
    SkPaint axis(optAlpha(theme.accent, 0x55));
    axis.setStyle(SkPaint::kStroke_Style);
    axis.setStrokeWidth(1);
    canvas->drawLine(x0, T, x0, B, axis);
    // The paint is taken by value, so setting the stroke style here leaves the caller's paint
    // alone. Row i of the cache always stands at T + 2i, the same spacing it was filled with.
    const auto curve = [&](const std::vector<float>& xs, SkPaint paint) {
        if (xs.empty())
            return;
        std::vector<SkPoint> line;
        for (size_t i = 0; i < xs.size() && T + 2 * float(i) <= B; ++i)
            line.push_back({xs[i], T + 2 * float(i)});
        paint.setStyle(SkPaint::kStroke_Style);
        paint.setAntiAlias(true);
        strokePolyline(canvas, line.data(), line.size(), paint);
    };
    SkPaint expiry(optAlpha(theme.accent, 0x90));
    expiry.setStrokeWidth(1.2f);
    expiry.setPathEffect(dashFx33());
    // Drawn before the present curve so that the solid line lies on top where the two meet.
    curve(cache.expiryXs, expiry);
    SkPaint now(style.vega ? 0xF084CC16u : optAlpha(theme.up, 0xF0));
    now.setStrokeWidth(1.7f);
    curve(cache.nowXs, now);
    optStrikeTicks(canvas, legs, pts, lo, hi, m, L, theme.accent);
    // Worked out afresh rather than read from the cache, so the marker and the reading follow the
    // live price while the curves are kept.
    const double atSpot = value(spot, Tyears);
    const bool spotShown = spot > lo && spot < hi;
    if (spotShown) {
        const float ys = std::round(m.priceToY(spot));
        const float xs = x0 + H * float(std::clamp(atSpot / cache.maxAbs, -1.0, 1.0));
        SkPaint guide(optAlpha(theme.fgMuted, 0x80));
        guide.setStyle(SkPaint::kStroke_Style);
        guide.setStrokeWidth(1);
        canvas->drawLine(x0, ys, xs, ys, guide);
        SkPaint dot(0xFF020202u);
        dot.setAntiAlias(true);
        canvas->drawCircle(xs, ys, 3.4f, dot);
        dot.setColor(style.vega ? 0xFF84CC16u : (theme.up | 0xFF000000u));
        canvas->drawCircle(xs, ys, 2.6f, dot);
        if (!style.vega) {
            const QString t = numtext::asprintf("%+.2f", atSpot);
            optText(canvas, t, std::max(L, xs - optWidth(t, 8.5f) / 2), ys - 5, 8.5f, theme.up | 0xFF000000u);
        }
    }
    optText(canvas, tr_(name), L, title, 9, theme.accent | 0xFF000000u);
    QString reading;
    if (style.vega) {
        // Vega is read as a share of the largest on screen: 15 against a peak of 20 shows 75. It
        // shows 0 while the spot is outside the shown prices. The delta reading below is the
        // strategy's actual delta, shown wherever the spot lies.
        reading = tr_("vega %1% pk  %2DTE")
                      .arg(spotShown ? int(std::lround(100 * std::abs(atSpot) / cache.maxAbs)) : 0)
                      .arg(dte);
    } else {
        reading = tr_("delta %1  %2DTE").arg(numtext::asprintf("%+.2f", atSpot)).arg(dte);
    }
    optText(canvas, reading, L, title + 12, 8.5f, theme.fgMuted);
    optText(canvas, tr_(style.vega ? "MODEL / SHAPE, DECAYS->EXPIRY" : "MODEL / NOW vs EXPIRY"), L, title + 23, 8.5f,
            optAlpha(theme.accent, 0x80));
}

} // namespace

void OptionOverlaysPainter::drawDeltaCone(SkCanvas* canvas, const CoordinateMapper& m, const StudyOverlayFrame& f,
                                          PayoffKind kind) {
    const float title = titleBaseline(f);
    const auto status = [&](const QString& text) {
        optText(canvas, text, f.plotLeft + 6, title, 9, f.theme->fgDimmed);
    };
    static const OptConeStyle style{QT_TR_NOOP("DELTA CONE"), QT_TR_NOOP("flat delta"), 0xD17A0C0Eull, false};
    optDrawCone(m_chain, canvas, m, kind, style, m_deltaConeCache, status, *f.theme, f.plotLeft, f.plotTop,
                f.plotWidth, f.plotTop + f.plotHeight, f.shownLo, f.shownHi, f.priceScaleMode, f.inverted, f.nowMs,
                title, spotPrice(f));
}

void OptionOverlaysPainter::drawVegaCone(SkCanvas* canvas, const CoordinateMapper& m, const StudyOverlayFrame& f,
                                         PayoffKind kind) {
    const float title = titleBaseline(f);
    const auto status = [&](const QString& text) {
        optText(canvas, text, f.plotLeft + 6, title, 9, f.theme->fgDimmed);
    };
    // Its own seed and its own cache keep these curves apart from the delta cone's when both are
    // drawn for the same strategy and view.
    static const OptConeStyle style{QT_TR_NOOP("VEGA CONE"), QT_TR_NOOP("flat vega"), 0x7E6AC0DEull, true};
    optDrawCone(m_chain, canvas, m, kind, style, m_vegaConeCache, status, *f.theme, f.plotLeft, f.plotTop,
                f.plotWidth, f.plotTop + f.plotHeight, f.shownLo, f.shownHi, f.priceScaleMode, f.inverted, f.nowMs,
                title, spotPrice(f));
}

// Draws each greek as a distance from the plot's left edge, up to 18 % of its width, at the height
// of its price. Signs are dropped. Delta is drawn as it stands, while vega has no fixed upper
// limit and is divided by the chain's largest.
void OptionOverlaysPainter::drawGreeksOverlay(SkCanvas* canvas, const CoordinateMapper& m,
                                              const StudyOverlayFrame& f, bool showDelta, bool showVega) const {
    const std::vector<ChartOptionsChain::GreekPt>& pts = m_chain.greekPts();
    const float L = f.plotLeft, T = f.plotTop, B = f.plotTop + f.plotHeight;
    const float W = 0.18f * f.plotWidth;
    if (pts.empty()) {
        optText(canvas,
                optStatusText(QT_TR_NOOP("OPTIONS CHAIN"),
                              m_chain.chainStatus().isEmpty() ? QStringLiteral(QT_TR_NOOP("awaiting")) : m_chain.chainStatus()),
                L + 6, T + 16, 9, f.theme->fgDimmed);
        return;
    }
    // Taken over the whole chain and not just the strikes in view, so the vega profile keeps its
    // scale while the chart is scrolled or zoomed.
    double V = 0;
    for (const ChartOptionsChain::GreekPt& p : pts)
        V = std::max(V, std::abs(p.callVega));
    // A strike whose greek the feed has not worked out (given as 0, with no volatility) is left
    // out: the profile runs on from the strikes about it rather than falling to nothing there.
    const auto given = [&](bool vega) {
        std::vector<std::pair<double, double>> out;
        out.reserve(pts.size());
        for (const ChartOptionsChain::GreekPt& p : pts)
            if (const double g = vega ? p.callVega : p.callDelta; chainGreekGiven(g, p.callIv))
                out.emplace_back(p.strike, g);
        return out;
    };
    // Reads a greek between strikes on a straight line, and holds the end values beyond the first
    // and last strike. With 0.6 at 100 and 0.4 at 110, a price of 105 gives 0.5. The list must not
    // be empty, which profile checks first, and must ascend by strike.
    const auto at = [](const std::vector<std::pair<double, double>>& g, double P) {
        if (P <= g.front().first)
            return g.front().second;
        if (P >= g.back().first)
            return g.back().second;
        for (size_t i = 1; i < g.size(); ++i)
            if (g[i].first >= P) {
                const double s0 = g[i - 1].first;
                // The small floor avoids a division by zero when two entries carry the same
                // strike.
                const double w = (P - s0) / std::max(g[i].first - s0, 1e-9);
                return g[i - 1].second + (g[i].second - g[i - 1].second) * w;
            }
        return 0.0;
    };
    const auto profile = [&](bool vega, SkColor color) {
        const std::vector<std::pair<double, double>> shown = given(vega);
        if (shown.empty())
            return;
        std::vector<SkPoint> line;
        for (float y = T; y <= B; y += 2) {
            double g = std::abs(at(shown, m.yToPrice(y)));
            if (vega)
                g = V > 0 ? g / V : 0;
            g = std::min(g, 1.0);
            line.push_back({L + float(g) * W, y});
        }
        SkPaint p(color);
        p.setStyle(SkPaint::kStroke_Style);
        p.setStrokeWidth(1.3f);
        p.setAntiAlias(true);
        strokePolyline(canvas, line.data(), line.size(), p);
    };
    constexpr SkColor kDelta = 0xFFE0479E, kVega = 0xFF84CC16;
    if (showDelta)
        profile(false, kDelta);
    if (showVega)
        profile(true, kVega);
    // The second label starts where the first one ends, or takes its place when delta is not
    // shown.
    float x = L + 6;
    if (showDelta) {
        const QString t = tr_("DELTA");
        optText(canvas, t, x, T + 14, 9, kDelta);
        const QByteArray u = t.toUtf8();
        x += measureAscii(optFont(9), u.constData(), size_t(u.size())) + 10;
    }
    if (showVega)
        optText(canvas, tr_("VEGA"), x, T + 14, 9, kVega);
}

// Plans one trade from the entry price: the stop lies one stdDev against it and the target ratio
// times as far the other way. A long from 100 with a stdDev of 4 and a ratio of 2 aims at 108 and
// stops at 96; a short aims at 92 and stops at 104. A ratio of zero or less counts as 2.
void OptionOverlaysPainter::drawRrOverlay(SkCanvas* canvas, const CoordinateMapper& m, const StudyOverlayFrame& f,
                                          bool isLong, double ratio, double stdDev) const {
    const auto* r = f.rows;
    if (!r || f.visibleCount < 3)
        return;
    const double a = plannerEntry(f);
    if (!(a > 0))
        return;
    const double e = stdDev;
    const double R = ratio > 0 ? ratio : 2;
    const double t = isLong ? a + R * e : a - R * e;
    const double b = isLong ? a - e : a + e;
    const float L = f.plotLeft, Rt = f.plotLeft + f.plotWidth, T = f.plotTop, B = f.plotTop + f.plotHeight;
    const float yT = std::round(m.priceToY(t)) + 0.5f, yE = std::round(m.priceToY(a)) + 0.5f,
                yB = std::round(m.priceToY(b)) + 0.5f;
    // The target or stop may lie far outside the shown prices, so the zones and lines are clipped
    // to the plot. The clip is lifted before the labels, which keep themselves inside.
    canvas->save();
    canvas->clipRect(SkRect::MakeLTRB(L, T, Rt, B));
    // The smaller y is picked as the top each time because the target is above the entry for a
    // long, below it for a short, and an inverted axis turns both round.
    canvas->drawRect(SkRect::MakeLTRB(L, std::min(yE, yT), Rt, std::max(yE, yT)), SkPaint(optAlpha(f.theme->up, 0x18)));
    canvas->drawRect(SkRect::MakeLTRB(L, std::min(yE, yB), Rt, std::max(yE, yB)),
                     SkPaint(optAlpha(f.theme->down, 0x18)));
    const auto line = [&](float y, SkColor c, bool dashed) {
        SkPaint p(c);
        p.setStyle(SkPaint::kStroke_Style);
        p.setStrokeWidth(1);
        if (dashed)
            p.setPathEffect(dashFx44());
        canvas->drawLine(L, y, Rt, y, p);
    };
    line(yT, optAlpha(f.theme->up, 0xC8), true);
    line(yB, optAlpha(f.theme->down, 0xC8), true);
    line(yE, f.theme->accent | 0xFF000000u, false);
    canvas->restore();
    const int D = a >= 1000 ? 1 : (a >= 1 ? 2 : 4);
    const auto label = [&](float y, SkColor c, const QString& text) {
        // Right-aligned just inside the plot and clamped between its top and bottom, so the label
        // of a level that is off screen still shows its price at the nearer edge.
        optText(canvas, text, Rt - optWidth(text, 8.5f) - 4, std::clamp(y - 2.5f, T + 9, B - 2), 8.5f, c);
    };
    const auto price = [D](double v) { return numtext::number(v, 'f', D); };
    // For the long from 100 above this reads TGT 108.00 +8.00 2.0R. The stop is one unit of risk
    // by definition, so its 1.0R is fixed text.
    label(yT, optAlpha(f.theme->up, 0xE6),
          tr_("TGT %1  +%2  %3R").arg(price(t), price(std::abs(t - a)), numtext::number(R, 'f', 1)));
    label(yE, f.theme->accent | 0xFF000000u, tr_("ENTRY %1").arg(price(a)));
    label(yB, optAlpha(f.theme->down, 0xE6), tr_("STOP %1  -%2  1.0R").arg(price(b), price(std::abs(a - b))));
}

} // namespace quorvane
