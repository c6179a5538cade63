// The key gamma levels and their plates: lines at the levels in view with their text at the
// right limit, stacked 11 pixels apart, shortened to the price where the text does not fit and
// kept off the session box; the agreement of the profile and the book is added to the text in the
// accent colour and thickens the line at three.
#include "chart/GexLevelsLayer.h"

#include "chart/ChartGexData.h"
#include "chart/ChartLines.h"
#include "chart/ChartTextPieces.h"
#include "chart/ChartTheme.h"
#include "chart/FrameKey.h"
#include "chart/DepthHeatLayer.h"
#include "chart/Viewport.h"
#include "chart/VolumeProfileLayer.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "data/gamma/GexPayload.h"
#include "market/PriceText.h"
#include "render/GexEdgeMarker.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkRRect.h"
#include "render/canvas/skia_text.h"

#include <QByteArray>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace quorvane {

namespace {

uint32_t gexLevelColor(int kind) {
    static constexpr uint32_t colors[9] = {0xff4090e0, 0xffe04060, 0xffe08820, 0xffa0a0a0, 0xffe0c040,
                                           0xff6fbfb8, 0xff6fbfb8, 0xffb08ae0, 0xffd9b36b};
    return kind >= 0 && kind < 9 ? colors[kind] : 0xff9aa0aa;
}

// The part of a plate's text after its last space (the price), or the whole text without one.
QByteArray gexPriceTail(const QByteArray& text) {
    const int space = text.lastIndexOf(' ');
    return space < 0 ? text : text.mid(space + 1);
}

} // namespace

// The profile and the shelves as the chart's frame stands; read only where a level needs them.
const VisibleVolumeProfile& GexLevelsLayer::visibleProfile() const { return m_in.profiles->visibleProfile(); }

const QList<GexLevelsLayer::RestingLevel>& GexLevelsLayer::shelvesInView() const {
    return m_in.heat->shelvesInView(m_in.shownLo, m_in.shownHi, m_in.nowMs);
}

// ---------------------------------------------------------------- confluence

GexLevelsLayer::Confluence GexLevelsLayer::confluenceFor(double price, double tol, double poc, double vah, double val,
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
        items.append(trCountArg("%1 resting", "%1 resting", shelf));
    }
    out.text = items.join(QStringLiteral(", "));
    return out;
}

int GexLevelsLayer::agreeFor(const RavozivGexLevel& level, const VisibleVolumeProfile& p,
                             const QList<RestingLevel>& shelves) const {
    if (level.kind < 0 || level.kind > 2)
        return 1;
    if (!(level.price > m_in.shownLo && level.price < m_in.shownHi))
        return 1;
    const double tol = std::max(m_in.tickSize > 0 ? 4 * m_in.tickSize : 1.0, level.price * 1e-4);
    double poc = 0, vah = 0, val = 0;
    if (p.pocRow >= 0 && p.pocVolume > 0) {
        poc = p.lowPrice + (p.pocRow + 0.5) * p.rowHeight;
        vah = p.lowPrice + (p.vahRow + 1) * p.rowHeight;
        val = p.lowPrice + p.valRow * p.rowHeight;
    }
    return confluenceFor(level.price, tol, poc, vah, val, shelves).agree;
}

std::vector<GexLevelsLayer::AlertRow> GexLevelsLayer::alertRows() const {
    const VisibleVolumeProfile& p = visibleProfile();
    const QList<RestingLevel>& shelves = shelvesInView();
    QList<RavozivGexLevel> levels;
    for (const RavozivGexLevel& l : m_data.levels())
        if (l.price > 0)
            levels.append(l);
    std::stable_sort(levels.begin(), levels.end(),
                     [](const RavozivGexLevel& a, const RavozivGexLevel& b) { return a.price > b.price; });
    std::vector<AlertRow> out;
    for (const RavozivGexLevel& l : levels) {
        AlertRow row{l.price, QStringLiteral("%1 %2").arg(l.label, priceStrForSymbol(l.price, m_in.symbol)),
                     agreeFor(l, p, shelves)};
        if (row.agree > 1)
            row.text += trCountArg("  ·  %1 agrees", "  ·  %1 agree", row.agree);
        out.push_back(std::move(row));
    }
    return out;
}

QStringList GexLevelsLayer::alertEntries() const {
    QStringList out;
    for (const AlertRow& row : alertRows())
        out.append(row.text);
    return out;
}

std::vector<ChartLayerMenuEntry> GexLevelsLayer::menuEntries(const ChartLayerView&, float, float) const {
    std::vector<ChartLayerMenuEntry> out;
    if (m_data.levels().isEmpty() || !(m_in.shownHi > m_in.shownLo))
        return out;
    const QString menu = tr_("Alert at a Gamma Level");
    for (AlertRow& row : alertRows()) {
        ChartLayerMenuEntry e{std::move(row.text), [this, price = row.price] {
                                  if (m_onAlert)
                                      m_onAlert(price);
                              }};
        e.place = ChartMenuPlace::GammaAlerts;
        e.submenu = menu;
        e.bold = row.agree > 1;
        out.push_back(std::move(e));
    }
    return out;
}

// ---------------------------------------------------------------- levels

// Where the levels stand: the plot, the range and figures shown, the lanes beside the plot and
// the session box, which both keys hold.
void GexLevelsLayer::addPlaceTerms(FrameKey& k) const {
    k.addD(m_in.plotLeft).addD(m_in.plotTop).addD(m_in.plotWidth).addD(m_in.plotHeight).addD(m_in.shownLo);
    k.addD(m_in.shownHi).add(m_in.visibleCount).addD(m_in.tickSize).add(uint64_t(m_in.decimals)).add(qHash(m_in.symbol));
    const ChartEdgeLanes& l = m_in.lanes;
    for (const float* f : {l.ladderRect, l.profileRect})
        for (int i = 0; i < 4; ++i)
            k.addD(f[i]);
    k.addD(l.anchorX).flag(l.growsRight, 0x52).add(uint64_t(l.mode)).addD(l.separatorX).addD(l.secondSeparatorX);
    k.addD(l.rightLimitX);
    for (const float f : m_in.sessionBox)
        k.addD(f);
}

uint64_t GexLevelsLayer::contentKey(const ChartLayerView&) const {
    FrameKey k;
    k.add(m_data.generation()).flag(m_data.levelsEnabled(), 0x47);
    addPlaceTerms(k);
    // The shelves in view age with the clock; the agreement reads the profile and the book.
    k.add(uint64_t(m_in.nowMs / 1000));
    if (m_in.profiles)
        k.addD(m_in.profiles->visiblePocPrice());
    if (m_in.heat)
        k.add(m_in.heat->generation());
    return k.h;
}

uint64_t GexLevelsLayer::keptKey(const ChartLayerView& view) const {
    if (!m_data.levelsEnabled() || !view.mapper || !m_in.theme || (m_data.levels().isEmpty() && m_data.status().isEmpty()))
        return 0;
    FrameKey k;
    k.add(m_data.generation()).add(uint64_t(m_data.ladderPos()));
    addPlaceTerms(k);
    const CoordinateMapper& m = *view.mapper;
    k.addD(m.plotTop).addD(m.plotHeight).addD(m.priceHi).addD(m.priceSpan).flag(m.logScale, 0x4C).flag(m.inverted, 0x49);
    k.addD(m.logHi).addD(m.logSpan);
    k.add(view.themeSignature).add(uint64_t(reinterpret_cast<uintptr_t>(m_in.theme))).addD(view.deviceScale);
    k.add(qHash(currentLocale())).add(uint64_t(reinterpret_cast<uintptr_t>(monoTypeface().get())));
    // The plates say how many reads agree with their level, which the profile and the book's
    // shelves decide as the clock runs: keyed on what they say, not on the clock.
    if (!m_data.levels().isEmpty() && m_in.shownLo < m_in.shownHi && m_in.profiles && m_in.heat) {
        const VisibleVolumeProfile& profile = visibleProfile();
        const QList<RestingLevel>& shelves = shelvesInView();
        for (const RavozivGexLevel& level : m_data.levels())
            k.add(uint64_t(agreeFor(level, profile, shelves)));
    }
    return k.h == 0 ? 1 : k.h;
}

void GexLevelsLayer::paint(SkCanvas* canvas, const ChartLayerView& view) {
    if (m_data.levelsEnabled() && view.mapper)
        paint(canvas, *view.mapper);
}

namespace {

// The edge markers' words, and the row each marker takes in its stack.
constexpr float kMarkerFontSize = 8.5f;
float markerRowY(bool above, int index, float plotT, float plotB) {
    return above ? plotT + 2 + float(index) * (kMarkerFontSize + 5) : plotB - 2 - float(index) * (kMarkerFontSize + 5);
}
// The words' baseline in a marker's row, and its plate's top and bottom about that baseline.
float markerBaseline(bool above, float rowY) { return above ? rowY + kMarkerFontSize + 1 : rowY - 3; }

} // namespace

void GexLevelsLayer::paint(SkCanvas* c, const CoordinateMapper& m) const {
    m_plates.clear();
    m_markers.clear();
    if (m_in.visibleCount == 0 || !(m_in.plotHeight > 0))
        return;
    const float plotL = m_in.plotLeft, plotT = m_in.plotTop, plotB = m_in.plotTop + m_in.plotHeight;
    if (m_data.levels().isEmpty()) {
        if (m_data.status().isEmpty())
            return;
        const SkFont font(monoTypeface(), 9);
        const QByteArray text = m_data.status().toUtf8();
        const float tw = measureAscii(font, text.constData(), size_t(text.size()));
        const float x = plotL + m_in.plotWidth - 6 - tw;
        SkPaint box(0xcc1e1410);
        box.setAntiAlias(true);
        c->drawRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(x - 5, plotT + 3, x + tw + 5, plotT + 18), 3, 3), box);
        SkPaint ink(0xfff0a84a);
        ink.setAntiAlias(true);
        drawCachedText(c, text.constData(), x, plotT + 13, font, ink);
        return;
    }
    const double lo = m_in.shownLo, hi = m_in.shownHi;
    if (lo >= hi)
        return;
    const SkFont font(monoTypeface(), kMarkerFontSize);
    // A frame that leaves the levels in place draws them again only under the tiles that came
    // back beneath them: a marker or plate wholly outside those is left out, not clipped away.
    QRegion clip;
    const bool clipped = c->qpainter() && c->qpainter()->hasClipping();
    if (clipped)
        clip = c->qpainter()->clipRegion();
    const auto outside = [&](float l, float t, float r, float b) {
        return clipped && !clip.intersects(QRectF(QPointF(l, t), QPointF(r, b)).toAlignedRect().adjusted(-2, -2, 2, 2));
    };
    const ChartEdgeLanes& e = m_in.lanes;
    const float startX = e.mode != 0 && std::clamp(m_data.ladderPos(), 0, 2) == 2 ? e.ladderRect[2] + 2 : plotL;
    const float R = e.rightLimitX;
    const int decimals = m_in.decimals;
    const VisibleVolumeProfile& profile = visibleProfile();
    const QList<RestingLevel>& shelves = shelvesInView();
    struct Plate {
        float y;
        uint32_t color;
        QByteArray text;
        int agree;
        int baseLen;
    };
    std::vector<Plate> plates;
    const float* box = m_in.sessionBox;
    const bool boxValid = box[0] < box[2] && box[1] < box[3];
    int aboveIndex = 0, belowIndex = 0;
    for (const RavozivGexLevel& l : m_data.levels()) {
        // The label is the level's key (alerts and the journal keep it English); the plate and the
        // marker say it in the trader's words.
        if (l.price > lo && l.price < hi) {
            QByteArray text =
                gexLevelCaption(l.label).toUtf8() + ' ' + numtext::fixed(l.price, std::max(decimals, 0)).toUtf8();
            Plate p{m.priceToY(l.price), gexLevelColor(l.kind), std::move(text), agreeFor(l, profile, shelves), 0};
            if (p.agree > 1) {
                p.baseLen = int(p.text.size());
                p.text += "  " + trCountArg("%1 agrees", "%1 agree", p.agree).toUtf8();
            }
            plates.push_back(std::move(p));
        } else {
            const bool above = l.price >= hi;
            const int index = above ? aboveIndex++ : belowIndex++;
            // The marker's row as the markers stack, with its plate and text on the side away from
            // the edge and room for their glyphs' descent.
            const float s = font.getSize(), y = markerRowY(above, index, plotT, plotB);
            const float baseline = markerBaseline(above, y);
            // A marker whose row meets the session box stands left of it, as a plate in view
            // does: the box over the plot's top right corner hid the second marker down.
            float right = R;
            if (boxValid && baseline + 2 >= box[1] && baseline - s <= box[3] && right > box[0])
                right = box[0] - 4;
            // Where its plate stands, for the boxes over the plot to keep clear of: the words'
            // width as a whole (a marker in a narrow room sets them smaller), with the arrow.
            {
                char words[96];
                const QByteArray name = gexLevelCaption(l.label).toUtf8();
                numtext::format(words, sizeof words, "%s %.*f", name.constData(), decimals, l.price);
                const float tw = measureAscii(font, words, std::strlen(words));
                m_markers.push_back(
                    {std::max(plotL, right - 3 - tw - 4 - 8), baseline - s, right, baseline + 2, above});
            }
            if (above ? outside(plotL - 2, y - 3, right + 2, y + s + 8)
                      : outside(plotL - 2, y - s - 8, right + 2, y + 4))
                continue;
            drawGexEdgeMarker(c, font, gexLevelCaption(l.label), l.price, gexLevelColor(l.kind), above, index, plotL,
                              right, plotT, plotB, decimals, m_in.theme ? m_in.theme->bgPanel : 0);
        }
    }
    std::stable_sort(plates.begin(), plates.end(), [](const Plate& a, const Plate& b) { return a.y < b.y; });
    const auto width = [&](const QByteArray& t) { return measureAscii(font, t.constData(), size_t(t.size())); };
    float lastY = -1e9f;
    for (const Plate& p : plates) {
        PlateHit hit;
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
        // Nor over a marker of the levels beyond the range stacked at the plot's edge, whose
        // words it hid near the range's floor (max pain over the expected move's low): it stands
        // left of the marker's plate, as beside the box.
        for (const MarkerHit& marker : m_markers)
            if (ly + 6 > marker.top + 1 && ly - 6 < marker.bottom - 1 && right > marker.left && left < marker.right) {
                right = std::min(right, marker.left - 4);
                left = right - w - 6;
                shown = shown && left >= plotL + 2 && right - left >= 30;
            }
        hit.labelY = ly;
        hit.left = left;
        hit.right = right;
        hit.shown = shown;
        if (shown)
            lastY = ly;
        m_plates.push_back(hit);
    }
    for (size_t i = 0; i < plates.size(); ++i) {
        const Plate& p = plates[i];
        const PlateHit& hit = m_plates[i];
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
        const PlateHit& hit = m_plates[i];
        if (!hit.shown)
            continue;
        const float ly = std::round(hit.labelY);
        if (outside(hit.left - 2, ly - 8, hit.right + 2, ly + 8))
            continue;
        SkPaint bg(m_in.theme->bgPanel);
        bg.setAntiAlias(false);
        c->drawRect(SkRect::MakeLTRB(hit.left, ly - 6, hit.right, ly + 6), bg);
        SkPaint ink(p.color);
        ink.setAntiAlias(true);
        const float room = hit.right - hit.left - 6;
        const float x = hit.left + 3, ty = ly + 3;
        // The words sit on the plate's own ground at a whole row, so a plate an easing range
        // moves lays them from the piece they made at its last place, and a tail that draws the
        // plate again where it lay lays them alike.
        const auto put = [&](const QByteArray& words, float at, const SkPaint& paint) {
            if (!drawCachedTextKept(c, words.constData(), at, ty, font, paint))
                ++m_plateGlyphDraws;
        };
        if (p.agree > 1) {
            if (width(p.text) <= room) {
                const QByteArray base = p.text.left(p.baseLen), suffix = p.text.mid(p.baseLen);
                put(base, x, ink);
                SkPaint accent(m_in.theme->accent);
                accent.setAntiAlias(true);
                put(suffix, x + width(base), accent);
            } else {
                put(gexPriceTail(p.text.left(p.baseLen)), x, ink);
            }
        } else if (width(p.text) > room) {
            put(gexPriceTail(p.text), x, ink);
        } else {
            put(p.text, x, ink);
        }
    }
}

} // namespace quorvane
