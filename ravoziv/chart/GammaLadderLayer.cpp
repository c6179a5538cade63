// The gamma ladder and its marks: bars per strike grow from the lane's anchor (calls and puts
// side by side in the centre, the longer under the shorter at an edge), coloured by their tier in
// the frame; a narrow plot shows only the strongest walls; earlier windows show as ghost ticks.
#include "chart/GammaLadderLayer.h"

#include "chart/ChartGexData.h"
#include "chart/ChartTextPieces.h"
#include "chart/ChartTheme.h"
#include "chart/Viewport.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkTextBlob.h"
#include "render/canvas/SkTypeface.h"
#include "render/canvas/skia_text.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvane {

namespace {

// Scales the gamma of the strikes in view by one normaliser, frameMaxAbs(), which sets both the
// length of a bar and its tier, and draws the result where lanes() places it. The painters work
// from the inputs last set, so setInputs must come first, with a theme, and they give up when
// lanes() answers mode 0. The diamonds ask magnetStrikes() which strikes the chevrons take, so
// that the two marks keep apart. The caption's cache is the one state a paint changes; the rest is
// worked out anew on each call.
constexpr uint32_t kGammaTierPos[3] = {0xff142c54, 0xff1b3e7b, 0xff2559ad};
constexpr uint32_t kGammaTierNeg[3] = {0xff340c08, 0xff4f1009, 0xff6f140d};
constexpr uint32_t kGammaVolCall = 0xff316fc6;
constexpr uint32_t kGammaVolPut = 0xff8b2119;
constexpr uint32_t kGammaGold = 0xfff2d48a;

// Each bound belongs to the darker side: 5 minutes gives 0xff445e82, 6 gives 0xff354968.
uint32_t gammaGhostColor(int minutes) {
    if (minutes < 2)
        return 0xff55759f;
    if (minutes < 6)
        return 0xff445e82;
    if (minutes < 11)
        return 0xff354968;
    if (minutes < 16)
        return 0xff27354e;
    return 0xff1a2334;
}

void gammaFillRect(SkCanvas* c, float l, float t, float r, float b, uint32_t color) {
    SkPaint p(color);
    p.setAntiAlias(false);
    // A bar that grows leftwards arrives with l greater than r, so the two are put in order here.
    c->drawRect(SkRect::MakeLTRB(std::min(l, r), t, std::max(l, r), b), p);
}

} // namespace

bool GammaLadderLayer::renderable() const {
    const double lo = m_in.shownLo, hi = m_in.shownHi;
    // The negated comparisons also turn away a NaN height or range.
    if (!m_data.ladderEnabled() || m_data.strikes().isEmpty() || m_in.visibleCount == 0 || !(m_in.plotHeight > 0) ||
        !(hi > lo))
        return false;
    for (const GexStrike& s : m_data.strikes())
        if (s.strike >= lo && s.strike <= hi &&
            (s.netGex != 0 || s.callGex != 0 || s.putGex != 0 || s.callGexVol != 0 || s.putGexVol != 0))
            return true;
    // Earlier windows alone are enough: with the present strikes all zero, the ladder still counts
    // as drawable for its ghost ticks.
    for (const GexPriorWindow& w : m_data.priors())
        for (const auto& p : w.strikes)
            if (p.first >= lo && p.first <= hi && p.second != 0)
                return true;
    return false;
}

ChartEdgeLanes GammaLadderLayer::lanes() const {
    ChartEdgeLaneWishes w;
    w.plotLeft = m_in.plotLeft;
    w.plotTop = m_in.plotTop;
    w.plotWidth = m_in.plotWidth;
    w.plotHeight = m_in.plotHeight;
    w.profile = m_in.profileLane;
    // The ladder asks for a lane only when it has something to draw; the profile's wish passes
    // through as it was handed in.
    w.ladder = w.plotWidth > 0 && w.plotHeight > 0 && renderable();
    w.ladderPos = m_data.ladderPos();
    return arbitrateEdgeLanes(w);
}

// ---------------------------------------------------------------- ladder

double GammaLadderLayer::frameMaxAbs() const {
    const double lo = m_in.shownLo, hi = m_in.shownHi;
    if (lo >= hi)
        return 0;
    double best = 0;
    // All five values and the earlier windows share one maximum, so their lengths compare
    // directly. Strikes out of view do not count, so moving the range can rescale the bars.
    for (const GexStrike& s : m_data.strikes())
        if (s.strike >= lo && s.strike <= hi)
            for (double v : {s.netGex, s.callGex, s.putGex, s.callGexVol, s.putGexVol})
                best = std::max(best, std::abs(v));
    for (const GexPriorWindow& w : m_data.priors())
        for (const auto& p : w.strikes)
            if (p.first >= lo && p.first <= hi)
                best = std::max(best, std::abs(p.second));
    return best;
}

// A top strike is tier 2 whatever its size, unless the normaliser is not positive. The others go
// by their share of it: with a normaliser of 100, a call of 60 gives tier 2, 25 gives tier 1 and
// 10 gives tier 0.
int GammaLadderLayer::strikeTier(const GexStrike& s, double normaliser) const {
    if (normaliser <= 0)
        return 0;
    // Prices match within half a tick, 0.125 for a tick of 0.25; without a tick size the tiny
    // floor leaves room for rounding error alone.
    const double halfTick = std::max(0.5 * m_in.tickSize, 1e-9);
    for (const QPointF& top : m_data.topStrikes())
        if (std::abs(top.x() - s.strike) <= halfTick)
            return 2;
    // The larger side counts, not the sum, and net gamma stands in only when both sides are zero.
    // The volume values do not raise a tier, though they can raise the normaliser.
    const double m =
        (s.callGex != 0 || s.putGex != 0) ? std::max(std::abs(s.callGex), std::abs(s.putGex)) : std::abs(s.netGex);
    const double ratio = m / normaliser;
    // The float literal widens to slightly more than 0.55, so a ratio of exactly 0.55 falls to
    // tier 1; likewise exactly 0.2 falls to tier 0 below.
    if (ratio >= double(0.55f))
        return 2;
    if (ratio >= double(0.2f))
        return 1;
    return 0;
}

void GammaLadderLayer::paintLadder(SkCanvas* c, const CoordinateMapper& m) const {
    const double lo = m_in.shownLo, hi = m_in.shownHi;
    if (!renderable() || lo >= hi)
        return;
    const ChartEdgeLanes e = lanes();
    if (e.mode == 0)
        return;
    std::vector<double> prices;
    for (const GexStrike& s : m_data.strikes())
        if (s.strike >= lo && s.strike <= hi)
            prices.push_back(s.strike);
    // The lengths below divide by this, so a frame without any gamma must stop here.
    const double norm = frameMaxAbs();
    if (norm <= 0)
        return;
    // Half-heights in pixels of the main bars (f) and the volume bars (g), kept as they are when
    // fewer than three strikes are in view.
    float f = 2.6f, g = 1.4f;
    if (prices.size() >= 3) {
        std::sort(prices.begin(), prices.end());
        std::vector<double> diffs;
        for (size_t i = 1; i < prices.size(); ++i)
            if (prices[i] - prices[i - 1] > 0)
                diffs.push_back(prices[i] - prices[i - 1]);
        if (!diffs.empty()) {
            // The median step sets the thickness, so one wide gap between strikes does not fatten
            // the bars. Steps of 5 in a range of 100 over 600 pixels give px 12.6, capped at 5.5,
            // so f is 2.75 and g 1.5; in a range of 1000 px is 1.26, so f is 1 and g 0.6. In each
            // case g stays below f.
            std::nth_element(diffs.begin(), diffs.begin() + ptrdiff_t(diffs.size() / 2), diffs.end());
            const double px = diffs[diffs.size() / 2] / (hi - lo) * m_in.plotHeight * 0.42;
            f = px < 2 ? 1.0f : float(std::min(px, 5.5) * 0.5);
            const float o = 1.1f * f;
            g = o < 1.2f ? 0.6f : std::min(o, 3.0f) * 0.5f;
        }
    }
    const bool centred = e.mode == 1 && std::clamp(m_data.ladderPos(), 0, 2) == 1;
    const float laneL = e.ladderRect[0], laneR = e.ladderRect[2];
    const float full = (centred ? 0.5f : 1.0f) * (laneR - laneL);
    // The largest value fills 92% of its room: at half the normaliser a lane of 100 gives 46
    // pixels, or 23 when centred. The floor of 1.2 keeps small values visible but applies to zero
    // as well, so callers must test for zero first.
    const auto length = [&](double v) { return std::max(float(full * std::abs(v) / norm * 0.92), 1.2f); };
    gammaFillRect(c, e.separatorX, m_in.plotTop, e.separatorX + 1, m_in.plotTop + m_in.plotHeight, m_in.theme->borderStrong);
    if (centred) {
        gammaFillRect(c, e.secondSeparatorX, m_in.plotTop, e.secondSeparatorX + 1, m_in.plotTop + m_in.plotHeight,
                      m_in.theme->borderStrong);
        gammaFillRect(c, e.anchorX - 0.5f, m_in.plotTop, e.anchorX + 0.5f, m_in.plotTop + m_in.plotHeight, m_in.theme->axisSpine);
    }
    if (e.mode == 2) {
        struct Cand {
            double magnitude;
            float y;
            uint32_t color;
            bool top;
        };
        std::vector<Cand> cands;
        const double halfTick = std::max(0.5 * m_in.tickSize, 1e-9);
        for (const GexStrike& s : m_data.strikes()) {
            if (s.strike < lo || s.strike > hi)
                continue;
            // Without a net value the sides are weighed by size: a call of 40 against a put of -40
            // leaves 0 and no mark.
            const double u = s.netGex != 0 ? s.netGex : std::abs(s.callGex) - std::abs(s.putGex);
            if (u == 0)
                continue;
            const int tier = strikeTier(s, norm);
            bool top = false;
            for (const QPointF& t : m_data.topStrikes())
                top = top || std::abs(t.x() - s.strike) <= halfTick;
            cands.push_back({std::abs(u), std::round(m.priceToY(s.strike)),
                             u < 0 ? kGammaTierNeg[tier] : kGammaTierPos[tier], top});
        }
        // Strongest first, so that where marks crowd, the loop below keeps the stronger; equal
        // ones stay in the data's order.
        std::stable_sort(cands.begin(), cands.end(),
                         [](const Cand& a, const Cand& b) { return a.magnitude > b.magnitude; });
        // A mark is 16 pixels wide, so 19 from the right leaves the same 3-pixel margin as on the
        // left.
        const float x = e.growsRight ? laneL + 3 : laneR - 19;
        std::vector<float> drawn;
        for (const Cand& k : cands) {
            if (drawn.size() >= 9)
                break;
            // A mark less than 10 pixels from one already drawn is dropped: with one at 100, 109
            // goes and 110 stays. Dropped marks do not use up the nine.
            bool near = false;
            for (float y : drawn)
                near = near || std::abs(y - k.y) < 10;
            if (near)
                continue;
            gammaFillRect(c, x, k.y - 2, x + 16, k.y + 3, k.color);
            if (k.top) {
                SkPaint rim(kGammaGold);
                rim.setStyle(SkPaint::kStroke_Style);
                rim.setStrokeWidth(1);
                // The half-pixel inset keeps the one-pixel stroke within the filled mark.
                c->drawRect(SkRect::MakeLTRB(x + 0.5f, k.y - 1.5f, x + 15.5f, k.y + 2.5f), rim);
            }
            drawn.push_back(k.y);
        }
        return;
    }
    const auto bar = [&](float len, bool right, float y, float half, uint32_t color) {
        if (len <= 0)
            return;
        const float x0 = e.anchorX, x1 = right ? x0 + len : x0 - len;
        gammaFillRect(c, x0, y - half, x1, y + half, color);
    };
    const auto pair = [&](double call, double put, uint32_t callColor, uint32_t putColor, float y, float half) {
        // A missing side gets length 0, which bar() skips; length() would give it 1.2 pixels.
        const float h = call != 0 ? length(call) : 0, l = put != 0 ? length(put) : 0;
        if (centred) {
            bar(h, true, y, half, callColor);
            bar(l, false, y, half, putColor);
            return;
        }
        // The longer bar first, the shorter on top of it.
        if (h >= l) {
            bar(h, e.growsRight, y, half, callColor);
            bar(l, e.growsRight, y, half, putColor);
        } else {
            bar(l, e.growsRight, y, half, putColor);
            bar(h, e.growsRight, y, half, callColor);
        }
    };
    for (const GexStrike& s : m_data.strikes()) {
        if (s.strike < lo || s.strike > hi)
            continue;
        const float y = m.priceToY(s.strike);
        const int tier = strikeTier(s, norm);
        const bool vol = s.callGexVol != 0 || s.putGexVol != 0;
        // Volume bars go over the main ones and, being thinner, leave their rims in sight. Net
        // gamma is drawn only for a strike with neither call and put values nor volume.
        if (s.callGex != 0 || s.putGex != 0) {
            pair(s.callGex, s.putGex, kGammaTierPos[tier], kGammaTierNeg[tier], y, f);
            if (vol)
                pair(s.callGexVol, s.putGexVol, kGammaVolCall, kGammaVolPut, y, g);
        } else if (vol) {
            pair(s.callGexVol, s.putGexVol, kGammaVolCall, kGammaVolPut, y, g);
        } else if (s.netGex != 0) {
            const uint32_t color = s.netGex < 0 ? kGammaTierNeg[tier] : kGammaTierPos[tier];
            // In the centre the sign picks the side, positive to the right; at an edge only the
            // colour tells it.
            bar(length(s.netGex), centred ? s.netGex >= 0 : e.growsRight, y, f, color);
        }
    }
    // The tick reaches one pixel either side of x, so an inset of 1 lets it touch the lane's edge
    // and 2 leaves a pixel free.
    const float inset = centred ? 2.0f : 1.0f;
    for (const GexPriorWindow& w : m_data.priors()) {
        const uint32_t color = gammaGhostColor(w.windowMin);
        for (const auto& [strike, value] : w.strikes) {
            if (strike < lo || strike > hi || value == 0)
                continue;
            // The ghosts use the same normaliser as the bars, so a tick beyond a bar's end means
            // the earlier value was larger.
            const float len = length(value);
            const bool right = centred ? value >= 0 : e.growsRight;
            const float x =
                std::round(std::clamp(right ? e.anchorX + len : e.anchorX - len, laneL + inset, laneR - inset));
            const float y = std::round(m.priceToY(strike)), hh = std::max(f, 1.0f);
            gammaFillRect(c, x - 1, y - hh, x + 1, y + hh, color);
        }
    }
}

// ---------------------------------------------------------------- magnets and diamonds

void GammaLadderLayer::magnetStrikes(const GexStrike** above, const GexStrike** below) const {
    *above = nullptr;
    *below = nullptr;
    const QString& regime = m_data.summary().regime;
    if (!renderable() || (regime != QLatin1String("positive") && regime != QLatin1String("negative")))
        return;
    const double p = m_in.lastPrice;
    // A price that is unset or out of view has no magnets.
    if (!(p > 0) || p < m_in.shownLo || p > m_in.shownHi)
        return;
    const double norm = frameMaxAbs();
    if (norm <= 0)
        return;
    for (const GexStrike& s : m_data.strikes()) {
        if (s.strike < m_in.shownLo || s.strike > m_in.shownHi || strikeTier(s, norm) != 2)
            continue;
        // The nearest tier 2 strike wins on each side: with strikes at 4990, 5000, 5010 and 5025
        // and a price of 5003, these are 5010 and 5000. A strike exactly at the price is neither.
        if (s.strike > p && (!*above || s.strike < (*above)->strike))
            *above = &s;
        else if (s.strike < p && (!*below || s.strike > (*below)->strike))
            *below = &s;
    }
}

void GammaLadderLayer::paintMagnetChevrons(SkCanvas* c, const CoordinateMapper& m) const {
    const GexStrike *above = nullptr, *below = nullptr;
    magnetStrikes(&above, &below);
    if (!above && !below)
        return;
    const ChartEdgeLanes e = lanes();
    if (e.mode == 0)
        return;
    const bool positive = m_data.summary().regime == QLatin1String("positive");
    for (const GexStrike* s : {above, below}) {
        if (!s)
            continue;
        const float y = std::round(m.priceToY(s->strike)) + 0.5f, x = e.anchorX;
        // In a positive regime the chevrons point at the price, down from above and up from below;
        // in a negative one they point away from it.
        const bool up = positive != (s == above);
        SkPath tri;
        if (up)
            tri.moveTo(x, y - 3.5f).lineTo(x + 3.5f, y + 3.5f).lineTo(x - 3.5f, y + 3.5f).close();
        else
            tri.moveTo(x, y + 3.5f).lineTo(x + 3.5f, y - 3.5f).lineTo(x - 3.5f, y - 3.5f).close();
        SkPaint fill(s->netGex >= 0 ? 0xff2559ad : 0xff6f140d);
        fill.setAntiAlias(true);
        c->drawPath(tri, fill);
        // The rim in the panel's colour, drawn after the fill, sets the mark off from the bars
        // beneath.
        SkPaint rim(m_in.theme->bgPanel);
        rim.setAntiAlias(true);
        rim.setStyle(SkPaint::kStroke_Style);
        rim.setStrokeWidth(1);
        c->drawPath(tri, rim);
    }
}

void GammaLadderLayer::paintTopDiamonds(SkCanvas* c, const CoordinateMapper& m) const {
    if (!renderable() || m_data.topStrikes().isEmpty())
        return;
    const ChartEdgeLanes e = lanes();
    if (e.mode == 0)
        return;
    const GexStrike *above = nullptr, *below = nullptr;
    magnetStrikes(&above, &below);
    const double halfTick = std::max(0.5 * m_in.tickSize, 1e-9);
    for (const QPointF& top : m_data.topStrikes()) {
        const double k = top.x();
        if (k < m_in.shownLo || k > m_in.shownHi)
            continue;
        // A chevron already stands at this strike on the same anchor, and a diamond would overlap
        // it.
        if ((above && std::abs(above->strike - k) <= halfTick) || (below && std::abs(below->strike - k) <= halfTick))
            continue;
        const float y = std::round(m.priceToY(k)) + 0.5f, x = e.anchorX;
        SkPath d;
        d.moveTo(x + 5.5f, y).lineTo(x, y - 4.5f).lineTo(x - 5.5f, y).lineTo(x, y + 4.5f).close();
        SkPaint fill(kGammaGold);
        fill.setAntiAlias(true);
        c->drawPath(d, fill);
        SkPaint rim(m_in.theme->bgPanel);
        rim.setAntiAlias(true);
        rim.setStyle(SkPaint::kStroke_Style);
        rim.setStrokeWidth(1);
        c->drawPath(d, rim);
    }
}

QByteArray GammaLadderLayer::laneCaption() const {
    const ChartEdgeLanes e = lanes();
    if (e.mode == 0)
        return {};
    int beyond = 0;
    for (const GexStrike& s : m_data.strikes())
        beyond += s.strike < m_in.shownLo || s.strike > m_in.shownHi;
    const QString locale = currentLocale();
    // The cache starts with beyond at -1, which no count equals, so the first call words the
    // caption. The locale is compared because the text is translated.
    if (e.mode == m_caption.mode && beyond == m_caption.beyond && locale == m_caption.locale)
        return m_caption.text;
    QString text;
    if (e.mode == 2 && beyond > 0)
        text =
            trCountArg("GAMMA WALLS \u00b7 %1 strike beyond view", "GAMMA WALLS \u00b7 %1 strikes beyond view", beyond);
    else if (e.mode == 2)
        text = tr_("GAMMA WALLS");
    else if (beyond > 0)
        text = trCountArg("GAMMA OI+VOL \u00b7 %1 beyond view", "GAMMA OI+VOL \u00b7 %1 beyond view", beyond);
    else
        text = tr_("GAMMA OI+VOL");
    m_caption.mode = e.mode;
    m_caption.beyond = beyond;
    m_caption.locale = locale;
    m_caption.text = text.toUtf8();
    ++m_caption.worded;
    return m_caption.text;
}

void GammaLadderLayer::paintLaneCaption(SkCanvas* c) const {
    const QByteArray text = laneCaption();
    if (text.isEmpty())
        return;
    const SkFont font(monoTypeface(), 7.5f);
    // It stays in place while the range eases, over the grid's rules placed by time: laid from
    // its piece where the same pixels lie beneath it, on a frame composed whole and on a tail
    // that records where it draws alike. Its words and face alone give its glyphs and width
    // (its "·" has the width measured over the whole text, not from the table of ASCII
    // advances), so both are worked out again only when those change.
    const uint32_t face = font.getTypeface() ? font.getTypeface()->uniqueID() : 0;
    // Compared by the text itself, so a rewording that yields the same words keeps the shaped
    // piece.
    if (m_caption.shaped != text || m_caption.face != face) {
        const std::string visual = skiaVisual(text.constData());
        m_caption.blob = SkTextBlob::MakeFromText(visual.data(), visual.size(), cjkFontFor(font, visual.c_str()),
                                                  SkTextEncoding::kUTF8);
        m_caption.width = measureAscii(font, text.constData(), size_t(text.size()));
        m_caption.shaped = text;
        m_caption.face = face;
        ++m_caption.measured;
    }
    const float w = m_caption.width;
    // At position 2 the caption starts 4 pixels from the left; otherwise its measured width sets
    // it against the right: a plot 800 wide from 0 with a 90-pixel caption gives x 706.
    const float x = std::clamp(m_data.ladderPos(), 0, 2) == 2 ? m_in.plotLeft + 4 : m_in.plotLeft + m_in.plotWidth - w - 4;
    SkPaint ink(SkColorSetA(m_in.theme->fgMuted, 0xb4));
    ink.setAntiAlias(true);
    // Without a shaped piece the words are drawn directly; both this and a failed drawTextKept
    // count as a glyph draw.
    if (!m_caption.blob) {
        ++m_caption.glyphDraws;
        drawCachedText(c, text.constData(), x, m_in.plotTop + 10, font, ink);
    } else if (!drawTextKept(c, m_caption.blob, x, m_in.plotTop + 10, ink)) {
        ++m_caption.glyphDraws;
    }
}

} // namespace quorvane
