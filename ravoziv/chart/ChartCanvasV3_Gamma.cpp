// Dealer gamma on the chart: the per-strike ladder in its edge lane (chart layer), the magnet
// chevrons and top-strike diamonds (scene tail), and the key levels with their plates, marked
// where the visible profile or liquidity resting in the book agrees with them.
#include "chart/ChartCanvasV3.h"
#include "chart/VolumeProfileLayer.h"
#include "chart/ChartLines.h"

#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "market/PriceText.h"
#include "render/GexEdgeMarker.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkRRect.h"
#include "render/canvas/skia_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace quorvane {

namespace {

constexpr uint32_t kGammaTierPos[3] = {0xff142c54, 0xff1b3e7b, 0xff2559ad};
constexpr uint32_t kGammaTierNeg[3] = {0xff340c08, 0xff4f1009, 0xff6f140d};
constexpr uint32_t kGammaVolCall = 0xff316fc6;
constexpr uint32_t kGammaVolPut = 0xff8b2119;
constexpr uint32_t kGammaGold = 0xfff2d48a;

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

uint32_t gexLevelColor(int kind) {
    static constexpr uint32_t colors[9] = {0xff4090e0, 0xffe04060, 0xffe08820, 0xffa0a0a0, 0xffe0c040,
                                           0xff6fbfb8, 0xff6fbfb8, 0xffb08ae0, 0xffd9b36b};
    return kind >= 0 && kind < 9 ? colors[kind] : 0xff9aa0aa;
}

void gammaFillRect(SkCanvas* c, float l, float t, float r, float b, uint32_t color) {
    SkPaint p(color);
    p.setAntiAlias(false);
    c->drawRect(SkRect::MakeLTRB(std::min(l, r), t, std::max(l, r), b), p);
}

// The part of a plate's text after its last space (the price), or the whole text without one.
QByteArray gexPriceTail(const QByteArray& text) {
    const int space = text.lastIndexOf(' ');
    return space < 0 ? text : text.mid(space + 1);
}

} // namespace

// ---------------------------------------------------------------- ladder

double ChartCanvasV3::gammaFrameMaxAbs() const {
    const double lo = m_shownPriceLo, hi = m_shownPriceHi;
    if (lo >= hi)
        return 0;
    double best = 0;
    for (const GexStrike& s : m_gexStrikes)
        if (s.strike >= lo && s.strike <= hi)
            for (double v : {s.netGex, s.callGex, s.putGex, s.callGexVol, s.putGexVol})
                best = std::max(best, std::abs(v));
    for (const GexPriorWindow& w : m_gexPriors)
        for (const auto& p : w.strikes)
            if (p.first >= lo && p.first <= hi)
                best = std::max(best, std::abs(p.second));
    return best;
}

int ChartCanvasV3::gammaStrikeTier(const GexStrike& s, double normaliser) const {
    if (normaliser <= 0)
        return 0;
    const double halfTick = std::max(0.5 * m_tickSize, 1e-9);
    for (const QPointF& top : m_gexTopStrikes)
        if (std::abs(top.x() - s.strike) <= halfTick)
            return 2;
    const double m =
        (s.callGex != 0 || s.putGex != 0) ? std::max(std::abs(s.callGex), std::abs(s.putGex)) : std::abs(s.netGex);
    const double ratio = m / normaliser;
    if (ratio >= double(0.55f))
        return 2;
    if (ratio >= double(0.2f))
        return 1;
    return 0;
}

void ChartCanvasV3::drawGammaLadder(SkCanvas* c, const CoordinateMapper& m) const {
    const double lo = m_shownPriceLo, hi = m_shownPriceHi;
    if (!gammaLadderRenderable() || lo >= hi)
        return;
    const EdgeLanes e = arbitrateEdgeLanes();
    if (e.mode == 0)
        return;
    std::vector<double> prices;
    for (const GexStrike& s : m_gexStrikes)
        if (s.strike >= lo && s.strike <= hi)
            prices.push_back(s.strike);
    const double norm = gammaFrameMaxAbs();
    if (norm <= 0)
        return;
    float f = 2.6f, g = 1.4f;
    if (prices.size() >= 3) {
        std::sort(prices.begin(), prices.end());
        std::vector<double> diffs;
        for (size_t i = 1; i < prices.size(); ++i)
            if (prices[i] - prices[i - 1] > 0)
                diffs.push_back(prices[i] - prices[i - 1]);
        if (!diffs.empty()) {
            std::nth_element(diffs.begin(), diffs.begin() + ptrdiff_t(diffs.size() / 2), diffs.end());
            const double px = diffs[diffs.size() / 2] / (hi - lo) * m_plotHeight * 0.42;
            f = px < 2 ? 1.0f : float(std::min(px, 5.5) * 0.5);
            const float o = 1.1f * f;
            g = o < 1.2f ? 0.6f : std::min(o, 3.0f) * 0.5f;
        }
    }
    const bool centred = e.mode == 1 && std::clamp(m_gammaLadderPos, 0, 2) == 1;
    const float laneL = e.ladderRect[0], laneR = e.ladderRect[2];
    const float full = (centred ? 0.5f : 1.0f) * (laneR - laneL);
    const auto length = [&](double v) { return std::max(float(full * std::abs(v) / norm * 0.92), 1.2f); };
    gammaFillRect(c, e.separatorX, m_plotTop, e.separatorX + 1, m_plotTop + m_plotHeight, m_theme.borderStrong);
    if (centred) {
        gammaFillRect(c, e.secondSeparatorX, m_plotTop, e.secondSeparatorX + 1, m_plotTop + m_plotHeight,
                      m_theme.borderStrong);
        gammaFillRect(c, e.anchorX - 0.5f, m_plotTop, e.anchorX + 0.5f, m_plotTop + m_plotHeight, m_theme.axisSpine);
    }
    if (e.mode == 2) {
        struct Cand {
            double magnitude;
            float y;
            uint32_t color;
            bool top;
        };
        std::vector<Cand> cands;
        const double halfTick = std::max(0.5 * m_tickSize, 1e-9);
        for (const GexStrike& s : m_gexStrikes) {
            if (s.strike < lo || s.strike > hi)
                continue;
            const double u = s.netGex != 0 ? s.netGex : std::abs(s.callGex) - std::abs(s.putGex);
            if (u == 0)
                continue;
            const int tier = gammaStrikeTier(s, norm);
            bool top = false;
            for (const QPointF& t : m_gexTopStrikes)
                top = top || std::abs(t.x() - s.strike) <= halfTick;
            cands.push_back({std::abs(u), std::round(m.priceToY(s.strike)),
                             u < 0 ? kGammaTierNeg[tier] : kGammaTierPos[tier], top});
        }
        std::stable_sort(cands.begin(), cands.end(),
                         [](const Cand& a, const Cand& b) { return a.magnitude > b.magnitude; });
        const float x = e.growsRight ? laneL + 3 : laneR - 19;
        std::vector<float> drawn;
        for (const Cand& k : cands) {
            if (drawn.size() >= 9)
                break;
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
    for (const GexStrike& s : m_gexStrikes) {
        if (s.strike < lo || s.strike > hi)
            continue;
        const float y = m.priceToY(s.strike);
        const int tier = gammaStrikeTier(s, norm);
        const bool vol = s.callGexVol != 0 || s.putGexVol != 0;
        if (s.callGex != 0 || s.putGex != 0) {
            pair(s.callGex, s.putGex, kGammaTierPos[tier], kGammaTierNeg[tier], y, f);
            if (vol)
                pair(s.callGexVol, s.putGexVol, kGammaVolCall, kGammaVolPut, y, g);
        } else if (vol) {
            pair(s.callGexVol, s.putGexVol, kGammaVolCall, kGammaVolPut, y, g);
        } else if (s.netGex != 0) {
            const uint32_t color = s.netGex < 0 ? kGammaTierNeg[tier] : kGammaTierPos[tier];
            bar(length(s.netGex), centred ? s.netGex >= 0 : e.growsRight, y, f, color);
        }
    }
    const float inset = centred ? 2.0f : 1.0f;
    for (const GexPriorWindow& w : m_gexPriors) {
        const uint32_t color = gammaGhostColor(w.windowMin);
        for (const auto& [strike, value] : w.strikes) {
            if (strike < lo || strike > hi || value == 0)
                continue;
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

void ChartCanvasV3::gammaMagnetStrikes(const GexStrike** above, const GexStrike** below) const {
    *above = nullptr;
    *below = nullptr;
    const QString& regime = m_gexSummary.regime;
    if (!gammaLadderRenderable() || (regime != QLatin1String("positive") && regime != QLatin1String("negative")))
        return;
    const double p = m_live.lastTradePrice();
    if (!(p > 0) || p < m_shownPriceLo || p > m_shownPriceHi)
        return;
    const double norm = gammaFrameMaxAbs();
    if (norm <= 0)
        return;
    for (const GexStrike& s : m_gexStrikes) {
        if (s.strike < m_shownPriceLo || s.strike > m_shownPriceHi || gammaStrikeTier(s, norm) != 2)
            continue;
        if (s.strike > p && (!*above || s.strike < (*above)->strike))
            *above = &s;
        else if (s.strike < p && (!*below || s.strike > (*below)->strike))
            *below = &s;
    }
}

void ChartCanvasV3::drawGammaMagnetChevrons(SkCanvas* c) const {
    const GexStrike *above = nullptr, *below = nullptr;
    gammaMagnetStrikes(&above, &below);
    if (!above && !below)
        return;
    const EdgeLanes e = arbitrateEdgeLanes();
    if (e.mode == 0)
        return;
    const bool positive = m_gexSummary.regime == QLatin1String("positive");
    const CoordinateMapper m = mapperFor(m_viewport, m_shownPriceLo, m_shownPriceHi);
    for (const GexStrike* s : {above, below}) {
        if (!s)
            continue;
        const float y = std::round(m.priceToY(s->strike)) + 0.5f, x = e.anchorX;
        const bool up = positive != (s == above);
        SkPath tri;
        if (up)
            tri.moveTo(x, y - 3.5f).lineTo(x + 3.5f, y + 3.5f).lineTo(x - 3.5f, y + 3.5f).close();
        else
            tri.moveTo(x, y + 3.5f).lineTo(x + 3.5f, y - 3.5f).lineTo(x - 3.5f, y - 3.5f).close();
        SkPaint fill(s->netGex >= 0 ? 0xff2559ad : 0xff6f140d);
        fill.setAntiAlias(true);
        c->drawPath(tri, fill);
        SkPaint rim(m_theme.bgPanel);
        rim.setAntiAlias(true);
        rim.setStyle(SkPaint::kStroke_Style);
        rim.setStrokeWidth(1);
        c->drawPath(tri, rim);
    }
}

void ChartCanvasV3::drawGammaTopDiamonds(SkCanvas* c) const {
    if (!gammaLadderRenderable() || m_gexTopStrikes.isEmpty())
        return;
    const EdgeLanes e = arbitrateEdgeLanes();
    if (e.mode == 0)
        return;
    const GexStrike *above = nullptr, *below = nullptr;
    gammaMagnetStrikes(&above, &below);
    const double halfTick = std::max(0.5 * m_tickSize, 1e-9);
    const CoordinateMapper m = mapperFor(m_viewport, m_shownPriceLo, m_shownPriceHi);
    for (const QPointF& top : m_gexTopStrikes) {
        const double k = top.x();
        if (k < m_shownPriceLo || k > m_shownPriceHi)
            continue;
        if ((above && std::abs(above->strike - k) <= halfTick) || (below && std::abs(below->strike - k) <= halfTick))
            continue;
        const float y = std::round(m.priceToY(k)) + 0.5f, x = e.anchorX;
        SkPath d;
        d.moveTo(x + 5.5f, y).lineTo(x, y - 4.5f).lineTo(x - 5.5f, y).lineTo(x, y + 4.5f).close();
        SkPaint fill(kGammaGold);
        fill.setAntiAlias(true);
        c->drawPath(d, fill);
        SkPaint rim(m_theme.bgPanel);
        rim.setAntiAlias(true);
        rim.setStyle(SkPaint::kStroke_Style);
        rim.setStrokeWidth(1);
        c->drawPath(d, rim);
    }
}

QByteArray ChartCanvasV3::gammaLaneCaption() const {
    const EdgeLanes e = arbitrateEdgeLanes();
    if (e.mode == 0)
        return {};
    int beyond = 0;
    for (const GexStrike& s : m_gexStrikes)
        beyond += s.strike < m_shownPriceLo || s.strike > m_shownPriceHi;
    QString text;
    if (e.mode == 2 && beyond > 0)
        text =
            trCountArg("GAMMA WALLS \u00b7 %1 strike beyond view", "GAMMA WALLS \u00b7 %1 strikes beyond view", beyond);
    else if (e.mode == 2)
        text = tr_("GAMMA WALLS");
    else if (beyond > 0)
        text = tr_("GAMMA OI+VOL \u00b7 %1 beyond view").arg(beyond);
    else
        text = tr_("GAMMA OI+VOL");
    return text.toUtf8();
}

void ChartCanvasV3::drawGammaLaneCaption(SkCanvas* c) const {
    const QByteArray text = gammaLaneCaption();
    if (text.isEmpty())
        return;
    const SkFont font(monoTypeface(), 7.5f);
    const float w = measureAscii(font, text.constData(), size_t(text.size()));
    const float x = std::clamp(m_gammaLadderPos, 0, 2) == 2 ? m_plotLeft + 4 : m_plotLeft + m_plotWidth - w - 4;
    SkPaint ink(SkColorSetA(m_theme.fgMuted, 0xb4));
    ink.setAntiAlias(true);
    drawCachedText(c, text.constData(), x, m_plotTop + 10, font, ink);
}

// ---------------------------------------------------------------- confluence

ChartCanvasV3::Confluence ChartCanvasV3::confluenceFor(double price, double tol, double poc, double vah, double val,
                                                       const QList<RestingLevel>& shelves) {
    Confluence out;
    if (!(price > 0) || !(tol > 0))
        return out;
    QStringList items;
    const bool pocOk = poc > 0 && std::abs(poc - price) <= tol;
    const double afterPoc = pocOk ? std::abs(poc - price) : tol;
    const bool vahOk = vah > 0 && std::abs(vah - price) <= afterPoc;
    const double afterVah = vahOk ? std::abs(vah - price) : afterPoc;
    const bool valOk = val > 0 && std::abs(val - price) <= afterVah;
    const char* chosen = valOk ? "VAL" : vahOk ? "VAH" : pocOk ? "POC" : nullptr;
    if (chosen) {
        out.agree = 2;
        items.append(QString::fromLatin1(chosen));
    }
    uint32_t shelf = 0;
    for (const RestingLevel& s : shelves)
        if (std::abs(s.first - price) <= tol)
            shelf = std::max(shelf, s.second);
    if (shelf > 0) {
        out.agree += 1;
        items.append(tr_("%1 resting").arg(shelf));
    }
    out.text = items.join(QStringLiteral(", "));
    return out;
}

int ChartCanvasV3::gammaAgreeFor(const RavozivGexLevel& level, const VisibleVolumeProfile& p,
                                 const QList<RestingLevel>& shelves) const {
    if (level.kind < 0 || level.kind > 2)
        return 1;
    if (!(level.price > m_shownPriceLo && level.price < m_shownPriceHi))
        return 1;
    const double tol = std::max(m_tickSize > 0 ? 4 * m_tickSize : 1.0, level.price * 1e-4);
    double poc = 0, vah = 0, val = 0;
    if (p.pocRow >= 0 && p.pocVolume > 0) {
        poc = p.lowPrice + (p.pocRow + 0.5) * p.rowHeight;
        vah = p.lowPrice + (p.vahRow + 1) * p.rowHeight;
        val = p.lowPrice + p.valRow * p.rowHeight;
    }
    return confluenceFor(level.price, tol, poc, vah, val, shelves).agree;
}

QStringList ChartCanvasV3::gammaAlertEntriesForTest() const {
    const VisibleVolumeProfile& p = visibleProfile();
    const QList<RestingLevel>& shelves = shelvesInView();
    QList<RavozivGexLevel> levels;
    for (const RavozivGexLevel& l : m_gexLevels)
        if (l.price > 0)
            levels.append(l);
    std::stable_sort(levels.begin(), levels.end(),
                     [](const RavozivGexLevel& a, const RavozivGexLevel& b) { return a.price > b.price; });
    QStringList out;
    for (const RavozivGexLevel& l : levels) {
        QString text = QStringLiteral("%1 %2").arg(l.label, priceStrForSymbol(l.price, m_symbol));
        const int agree = gammaAgreeFor(l, p, shelves);
        if (agree > 1)
            text += tr_("  ·  %1 agree").arg(agree);
        out.append(text);
    }
    return out;
}

// ---------------------------------------------------------------- levels

void ChartCanvasV3::drawGexLevels(SkCanvas* c) const {
    m_gexPlates.clear();
    if (m_visibleCount == 0 || !(m_plotHeight > 0))
        return;
    const float plotL = m_plotLeft, plotT = m_plotTop, plotB = m_plotTop + m_plotHeight;
    if (m_gexLevels.isEmpty()) {
        if (m_gexStatus.isEmpty())
            return;
        const SkFont font(monoTypeface(), 9);
        const QByteArray text = m_gexStatus.toUtf8();
        const float tw = measureAscii(font, text.constData(), size_t(text.size()));
        const float x = plotL + m_plotWidth - 6 - tw;
        SkPaint box(0xcc1e1410);
        box.setAntiAlias(true);
        c->drawRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(x - 5, plotT + 3, x + tw + 5, plotT + 18), 3, 3), box);
        SkPaint ink(0xfff0a84a);
        ink.setAntiAlias(true);
        drawCachedText(c, text.constData(), x, plotT + 13, font, ink);
        return;
    }
    const double lo = m_shownPriceLo, hi = m_shownPriceHi;
    if (lo >= hi)
        return;
    const SkFont font(monoTypeface(), 8.5f);
    const EdgeLanes e = arbitrateEdgeLanes();
    const float startX = e.mode != 0 && std::clamp(m_gammaLadderPos, 0, 2) == 2 ? e.ladderRect[2] + 2 : plotL;
    const float R = e.rightLimitX;
    const int decimals = decimalsForTick(m_tickSize);
    const VisibleVolumeProfile& profile = visibleProfile();
    const QList<RestingLevel>& shelves = shelvesInView();
    const CoordinateMapper m = mapperFor(m_viewport, lo, hi);
    struct Plate {
        float y;
        uint32_t color;
        QByteArray text;
        int agree;
        int baseLen;
    };
    std::vector<Plate> plates;
    int aboveIndex = 0, belowIndex = 0;
    for (const RavozivGexLevel& l : m_gexLevels) {
        const QByteArray label = l.label.toUtf8();
        if (l.price > lo && l.price < hi) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "%s %.*f", label.constData(), decimals, l.price);
            Plate p{m.priceToY(l.price), gexLevelColor(l.kind), QByteArray(buf), gammaAgreeFor(l, profile, shelves), 0};
            if (p.agree > 1) {
                p.baseLen = int(p.text.size());
                p.text += "  " + tr_("%1 agree").arg(p.agree).toUtf8();
            }
            plates.push_back(std::move(p));
        } else {
            const bool above = l.price >= hi;
            drawGexEdgeMarker(c, font, l.label, l.price, gexLevelColor(l.kind), above,
                              above ? aboveIndex++ : belowIndex++, plotL, R, plotT, plotB, decimals);
        }
    }
    std::stable_sort(plates.begin(), plates.end(), [](const Plate& a, const Plate& b) { return a.y < b.y; });
    const float* box = sessionStatsBox();
    const bool boxValid = box[0] < box[2] && box[1] < box[3];
    const auto width = [&](const QByteArray& t) { return measureAscii(font, t.constData(), size_t(t.size())); };
    float lastY = -1e9f;
    for (const Plate& p : plates) {
        GexPlateHit hit;
        hit.lineY = p.y;
        hit.agree = p.agree;
        float w = width(p.text), right = R, left = right - w - 6;
        bool shown = true;
        if (left < plotL + 2) {
            const QByteArray tail = gexPriceTail(p.agree >= 2 ? p.text.left(p.baseLen) : p.text);
            w = width(tail);
            left = std::max(plotL + 2, right - w - 6);
            shown = right - left >= 30;
        }
        const float ly = std::max(p.y, lastY + 11);
        if (ly > plotB - 7)
            shown = false;
        if (boxValid && ly + 6 >= box[1] && ly - 6 <= box[3] && right > box[0]) {
            right = box[0] - 4;
            left = right - w - 6;
            shown = shown && left >= plotL + 2 && right - left >= 30;
        }
        hit.labelY = ly;
        hit.left = left;
        hit.right = right;
        hit.shown = shown;
        if (shown)
            lastY = ly;
        m_gexPlates.push_back(hit);
    }
    for (size_t i = 0; i < plates.size(); ++i) {
        const Plate& p = plates[i];
        const GexPlateHit& hit = m_gexPlates[i];
        SkPaint line(p.color);
        line.setStyle(SkPaint::kStroke_Style);
        line.setStrokeWidth(p.agree < 3 ? 1.0f : 2.0f);
        line.setAntiAlias(false);
        const float y = std::round(p.y) + 0.5f;
        float end = hit.shown ? hit.left - 3 : R;
        if (boxValid && box[1] <= y && y <= box[3] && end > box[0])
            end = box[0] - 2;
        if (startX + 2 < end)
            chartHorizontalLine(c, startX, end, y, line);
    }
    for (size_t i = 0; i < plates.size(); ++i) {
        const Plate& p = plates[i];
        const GexPlateHit& hit = m_gexPlates[i];
        if (!hit.shown)
            continue;
        const float ly = std::round(hit.labelY);
        SkPaint bg(m_theme.bgPanel);
        bg.setAntiAlias(false);
        c->drawRect(SkRect::MakeLTRB(hit.left, ly - 6, hit.right, ly + 6), bg);
        SkPaint ink(p.color);
        ink.setAntiAlias(true);
        const float room = hit.right - hit.left - 6;
        const float x = hit.left + 3, ty = ly + 3;
        if (p.agree > 1) {
            if (width(p.text) <= room) {
                const QByteArray base = p.text.left(p.baseLen), suffix = p.text.mid(p.baseLen);
                drawCachedText(c, base.constData(), x, ty, font, ink);
                SkPaint accent(m_theme.accent);
                accent.setAntiAlias(true);
                drawCachedText(c, suffix.constData(), x + width(base), ty, font, accent);
            } else {
                drawCachedText(c, gexPriceTail(p.text.left(p.baseLen)).constData(), x, ty, font, ink);
            }
        } else if (width(p.text) > room) {
            drawCachedText(c, gexPriceTail(p.text).constData(), x, ty, font, ink);
        } else {
            drawCachedText(c, p.text.constData(), x, ty, font, ink);
        }
    }
}

} // namespace quorvane
