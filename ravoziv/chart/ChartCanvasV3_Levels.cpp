// The drawn levels pass: every drawing of the chart's symbol in list order, with the shared
// colour, width, dash, label, handle, badge and hit conventions, then the placement preview,
// the measuring ruler and the hover card. It also writes the hit list the pointer reads, so
// what can be grabbed is exactly what was painted. Texts here are English on purpose: prices
// and counts, as the trader reads them on any language.
#include "chart/ChartDrawingTools.h"
#include "chart/ChartRowPrice.h"
#include "chart/ChartCanvasV3.h"
#include "chart/ChartScene.h"
#include "chart/ChartView.h"
#include "chart/ChartSeries.h"
#include "chart/ChartNavigation.h"
#include "chart/FrameKey.h"

#include "core/DisplayClock.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "render/canvas/OnePoolThread.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkPathEffect.h"
#include "render/canvas/SkSurface.h"
#include "render/canvas/skia_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

namespace quorvane {
namespace {

// Colour indices 2..11 of the journal tag palette; other indices draw in the theme's accent.
constexpr uint32_t kLvPalette[12] = {0xFF22C55E, 0xFFEF4444, 0xFFEAB308, 0xFF94A3B8, 0xFF38BDF8, 0xFF818CF8,
                                     0xFFEC4899, 0xFFFB923C, 0xFF2DD4BF, 0xFFA3E635, 0xFF06B6D4, 0xFFF472B6};

// Replaces the alpha of a colour and keeps its RGB, so one base colour of a drawing can serve its
// line, fill, handle and badge at different strengths.
SkColor lvA(uint32_t argb, unsigned a) { return SkColorSetA(argb, a); }
// Moves a coordinate to the middle of a unit row, so a line one unit wide fills that row instead
// of smearing over two: 100.3 becomes 100.5 and 100.7 becomes 101.5.
float lvSnap(float v) { return std::round(v) + 0.5f; }
SkFont lvFont(float size) { return SkFont(monoTypeface(), size); }
// Measures UTF-8 text in the same font it will be drawn with. Label boxes, badges and the hover
// card are sized from this before their text is painted, so measuring and drawing must use the
// same font object.
float lvWidth(const SkFont& f, const char* text) {
    return f.measureText(text, std::strlen(text), SkTextEncoding::kUTF8);
}

// The four dash patterns are built once, on first use, and shared by reference. 0 and 1 are the
// line styles of a drawing, 2 serves alert lines and the placement ghost, and 3 the ruler's
// outline. The index is not checked, so callers must pass 0 to 3.
const sk_sp<SkPathEffect>& lvDash(int which) {
    static const sk_sp<SkPathEffect> effects[4] = {
        [] {
            const SkScalar i[2] = {6, 4};
            return SkDashPathEffect::Make(i, 2, 0);
        }(),
        [] {
            const SkScalar i[2] = {1, 3};
            return SkDashPathEffect::Make(i, 2, 0);
        }(),
        [] {
            const SkScalar i[2] = {4, 4};
            return SkDashPathEffect::Make(i, 2, 0);
        }(),
        [] {
            const SkScalar i[2] = {2, 3};
            return SkDashPathEffect::Make(i, 2, 0);
        }(),
    };
    return effects[which];
}

// Strokes start antialiased, which slanted lines need. Callers that draw an upright box or a flat
// alert line and want hard edges turn it off on the returned paint.
SkPaint lvStroke(SkColor c, float w) {
    SkPaint p(c);
    p.setStyle(SkPaint::kStroke_Style);
    p.setStrokeWidth(w);
    p.setAntiAlias(true);
    return p;
}

// Pass false for aa when filling upright rectangles, so their edges stay hard; slanted shapes and
// circles keep the default.
SkPaint lvFill(SkColor c, bool aa = true) {
    SkPaint p(c);
    p.setStyle(SkPaint::kFill_Style);
    p.setAntiAlias(aa);
    return p;
}

// Liang-Barsky: clips the segment to the rectangle; false when nothing remains.
bool lvClip(float& x1, float& y1, float& x2, float& y2, float L, float T, float R, float B) {
    const float dx = x2 - x1, dy = y2 - y1;
    // t0 and t1 bound the part of the segment still inside, as fractions of its length. Each edge
    // can only raise t0 or lower t1, and once they cross nothing is left.
    float t0 = 0, t1 = 1;
    // One entry per edge, in the order left, right, top, bottom. A segment from x = -10 to x = 30
    // against L = 0 gives p = -40 and q = -10, so r = 0.25 and the visible part starts at -10 +
    // 0.25 * 40 = 0.
    const float p[4] = {-dx, dx, -dy, dy};
    const float q[4] = {x1 - L, R - x1, y1 - T, B - y1};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, so dividing by p would blow up. It is either
        // wholly outside the edge, which q < 0 tells, or the edge does not limit it.
        if (std::abs(p[i]) < 1e-6f) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const float r = q[i] / p[i];
        // A negative p means the segment enters through this edge and moves the start; a positive
        // one means it leaves and moves the end.
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1)
            return false;
    }
    // All four results are computed from the original start, and x1 and y1 are overwritten first,
    // so the start has to be saved before that.
    const float ox = x1, oy = y1;
    x1 = ox + t0 * dx;
    y1 = oy + t0 * dy;
    x2 = ox + t1 * dx;
    y2 = oy + t1 * dy;
    return true;
}

// Empty text, broken JSON and JSON that is not an object all end as an empty object. The readers
// below can therefore ask for any key and get the default they pass.
QJsonObject lvParams(const QString& json) {
    if (json.isEmpty())
        return {};
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

} // namespace

// Gives the y at which the latest pass placed the alert's line, or -1 when that pass drew no line
// for it, for instance because its price was outside the shown range.
float ChartDrawingTools::alertLineYForTest(const QString& alertId) const { return m_alertLineY.value(alertId, -1.0f); }

// Looks through the tag rectangles left by the latest pass; the first one in list order wins where
// tags overlap. An empty string means no tag was hit.
QString ChartDrawingTools::alertTagAt(const QPoint& at) const {
    for (const auto& [rect, id] : m_alertTagHits)
        if (rect.contains(QPointF(at)))
            return id;
    return {};
}

// Starts dragging an alert line when the press is within 4 units of where the line was last
// painted. The y comes from m_alertLineY and not from the price, so an alert that was not painted
// cannot be grabbed. The first match in list order wins, and false leaves the drag state
// untouched.
bool ChartDrawingTools::alertPress(const QPoint& at) {
    const ChartView::Layout lay = m_chart.view().layout();
    if (at.x() < lay.plotLeft || at.x() > lay.plotLeft + lay.plotWidth)
        return false;
    for (const AlertLine& line : m_alertLines) {
        const auto y = m_alertLineY.constFind(line.first);
        if (y == m_alertLineY.constEnd() || std::abs(float(at.y()) - *y) > 4)
            continue;
        // From here alertMove and alertRelease work on this id. The price is remembered so that a
        // move can tell whether anything changed, and both flags restart so an earlier drag cannot
        // affect this one.
        m_alertDragId = line.first;
        m_alertDragPrice = line.second;
        m_alertDragMoved = false;
        m_alertDragGone = false;
        return true;
    }
    return false;
}

// Returns true when the line really took a new price. A pointer that stays at the same price
// returns false and does not mark the drag as moved.
bool ChartDrawingTools::alertMove(const QPoint& at) {
    const double p = levelPriceAtY(float(at.y()));
    // Outside the plot there is no price; a share's line stays above zero.
    if (m_alertDragId.isEmpty() || m_alertDragGone || p == 0 || !m_chart.series().takesPrice(p) || std::abs(p - m_alertDragPrice) <= 1e-9)
        return false;
    m_alertDragPrice = p;
    m_alertDragMoved = true;
    // The price is written into the list that drawLevels paints from, so the next pass shows the
    // line at its new place while the drag is still going on.
    for (AlertLine& line : m_alertLines)
        if (line.first == m_alertDragId)
            line.second = p;
    return true;
}

// Ends the drag and reports it in one step. The exchange empties the id, so a later alertMove is
// refused until the next press. The move counts only if the price changed and the alert was not
// flagged as gone meanwhile.
ChartDrawingTools::AlertRelease ChartDrawingTools::alertRelease() {
    AlertRelease out{std::exchange(m_alertDragId, QString()), m_alertDragPrice, m_alertDragMoved && !m_alertDragGone};
    m_alertDragMoved = false;
    m_alertDragGone = false;
    return out;
}

// Walks the whole series once and appends (row, price) pairs where the price turned by the set
// percentage. s is the leg being followed: 0 undecided, 1 rising, -1 falling. c is the row where
// the followed extreme last moved, and g the row from which the minimum leg length is counted.
// Fewer than three rows give no pivots.
void ChartDrawingTools::computeZigZagPivots(const LevelObject& obj,
                                            std::vector<std::pair<uint64_t, double>>& pivots) const {
    pivots.clear();
    const auto* r = m_chart.series().rows();
    const uint64_t count = m_chart.series().rowCount();
    if (!r || count < 3)
        return;
    const QJsonObject params = lvParams(obj.paramsJson);
    const double pct = params.value(QStringLiteral("reversalPct")).toDouble(3.0);
    const int depth = params.value(QStringLiteral("depth")).toInt(3);
    // A missing percentage means 3, and a zero or negative one falls back to 0.03 as well. With 3
    // percent, a high of 100 is confirmed once a low reaches 97 or less, and a low of 100 once a
    // high reaches 103.
    const double p = pct > 0 ? pct / 100 : 0.03;
    // The minimum leg length in rows, never below 1. Depths of 1, 0 or less all give 1; testing
    // before the cast keeps a negative depth from turning into a huge unsigned number.
    const uint64_t k = depth > 1 ? uint64_t(depth) : 1;
    const auto hiOf = [&](uint64_t i) { return chartprice::realOr(r[i].high, r[i].ha_high); };
    const auto loOf = [&](uint64_t i) { return chartprice::realOr(r[i].low, r[i].ha_low); };
    int s = 0;
    double EH = hiOf(0), EL = loOf(0);
    uint64_t c = 0, g = 0;
    for (uint64_t i = 1; i < count; ++i) {
        const double H = hiOf(i), L = loOf(i);
        bool moved = false;
        // On a rising leg only the high is followed and on a falling leg only the low; while
        // undecided both are. An equal high or low also counts, so on a flat top the later bar
        // becomes the extreme.
        if (H >= EH && s >= 0) {
            EH = H;
            moved = true;
        }
        if (L <= EL && s <= 0) {
            EL = L;
            moved = true;
        }
        if (moved)
            c = i;
        // The first leg has no earlier pivot to measure from, so it is confirmed by percentage
        // alone, without the length test that later turns must pass. The drop is tested first and
        // wins when one bar satisfies both.
        if (s == 0) {
            if (EH > 0 && L <= (1 - p) * EH) {
                pivots.emplace_back(c, EH);
                s = -1;
                g = i;
                EL = L;
                c = i;
            } else if (EL > 0 && H >= (1 + p) * EL) {
                pivots.emplace_back(c, EL);
                s = 1;
                g = i;
                EH = H;
                c = i;
            }
        } else if (s == 1) {
            // A turn needs the full percentage and an extreme at least k rows after g. With g = 10
            // and k = 3, a high at row 12 is not confirmed yet and one at row 13 can be.
            if (EH > 0 && L <= (1 - p) * EH && c >= g + k) {
                pivots.emplace_back(c, EH);
                s = -1;
                // g takes the row of the pivot just stored, so this must happen before c moves on
                // to the current bar, where the new leg starts.
                g = c;
                EL = L;
                c = i;
            }
        } else if (EL > 0 && H >= (1 + p) * EL && c >= g + k) {
            pivots.emplace_back(c, EL);
            s = 1;
            g = c;
            EH = H;
            c = i;
        }
    }
    // The leg still open gets its extreme so far as the last point, so the line reaches the latest
    // swing. This point can move as bars arrive. Without any turn s is 0 and the list stays empty;
    // otherwise there are at least two points.
    if (s == 1)
        pivots.emplace_back(c, EH);
    else if (s == -1)
        pivots.emplace_back(c, EL);
}

// Paints one pass over m_levels and rebuilds the hit list, the alert positions and the alert tags
// as it goes. m_levelsPart picks what is painted: everything, the drawings that span the full
// width, or the rest. Callers that paint in parts must copy the hit data after each part, because
// the next call clears it.
void ChartDrawingTools::drawLevels(SkCanvas* canvas) {
    const ChartView::Layout lay = m_chart.view().layout();
    const ChartTheme& theme = m_chart.chartTheme();
    ++m_levelsPassRuns;
    // Cleared before the early return, so a chart with nothing to show leaves no hits behind from
    // an earlier picture.
    m_levelHits.clear();
    m_alertLineY.clear();
    m_alertTagHits.clear();
    const double lo = lay.shownPriceLo, hi = lay.shownPriceHi;
    // The negated comparisons also reject NaN, which a plain "<= 0" or "lo >= hi" would let
    // through. Later code divides by visibleCount and by the price range.
    if (lay.visibleCount == 0 || !(lay.plotHeight > 0) || !(lo < hi))
        return;
    const int d = m_chart.decimalsForTick(m_chart.series().tickSize());
    const CoordinateMapper m = m_chart.view().mapperFor(lay.viewport, lo, hi);
    const float L = lay.plotLeft, T = lay.plotTop, W = lay.plotWidth, H = lay.plotHeight, R = L + W, B = T + H;
    const SkRect plot = SkRect::MakeLTRB(L, T, R, B);
    const SkFont labelFont = lvFont(8.5f), badgeFont = lvFont(7.5f);
    const auto* r = m_chart.series().rows();
    const uint64_t count = m_chart.series().rowCount();
    // Shared by all captions of the pass; each is formatted and drawn before the next one
    // overwrites it.
    char buf[160];

    // Records a rectangle for the pointer. Part 0 is the body of a drawing; parts 1, 2 and 3 stand
    // for its first, second and third anchor, or for the two edges of a zone.
    const auto addRect = [this](qint64 id, int part, double x, double y, double w, double h) {
        LevelHit hit;
        hit.x = x;
        hit.y = y;
        hit.w = w;
        hit.h = h;
        hit.id = id;
        hit.part = part;
        m_levelHits.append(hit);
    };
    // Records a line instead of a box. The segment flag tells which of the two sets of coordinates
    // in the record is filled, and the code that later moves hits relies on it.
    const auto addSeg = [this](qint64 id, int part, float x1, float y1, float x2, float y2) {
        LevelHit hit;
        hit.id = id;
        hit.part = part;
        hit.segment = true;
        hit.x1 = x1;
        hit.y1 = y1;
        hit.x2 = x2;
        hit.y2 = y2;
        m_levelHits.append(hit);
    };
    // Draws a caption on a dark plate 12 high with 5 of padding on either side, so the plate is
    // the text width plus 10. Callers subtract a little more than that from the right edge to
    // leave a gap. A muted drawing gets a more transparent plate.
    const auto labelBox = [&](float x0, float top, const char* text, SkColor ink, bool muted) {
        const float w = lvWidth(labelFont, text);
        canvas->drawRect(SkRect::MakeXYWH(x0, top, w + 10, 12), lvFill(muted ? 0x900C0C10u : 0xE00C0C10u, false));
        SkPaint p(ink);
        p.setAntiAlias(true);
        drawCachedText(canvas, text, x0 + 5, top + 12 - 3, labelFont, p);
    };

    for (const LevelObject& o : m_levels) {
        if (!levelsPartTakes(o.kind))
            continue;
        // The id 0 is excluded, because otherwise an object without an id would look selected
        // whenever the primary selection is 0.
        const bool sel = o.id != 0 && (o.id == m_primarySelectedId || m_selectedIds.contains(o.id));
        const bool muted = o.muted;
        const uint32_t c =
            (o.colorIndex >= 2 && o.colorIndex <= 11 ? kLvPalette[o.colorIndex] : theme.accent) | 0xFF000000u;
        // Skips kinds outside the fifteen the switch below handles, before anything is drawn or
        // recorded for them.
        const int kind = int(o.kind);
        if (kind < 0 || kind > 14)
            continue;
        // Muting beats selection: a muted drawing keeps a faint line even while selected. Its
        // handles do not fade, so it can still be seen and grabbed by them.
        const SkColor lineC = lvA(c, muted ? 0x66 : sel ? 0xFF : 0xC8);
        const SkColor handleC = lvA(c, sel ? 0xFF : 0xB0);
        const float h = sel ? 4.0f : 3.0f;
        const float wA = sel ? 1.6f : 1.0f, wB = sel ? 1.8f : 1.2f;
        // The pen for kinds that honour the drawing's own width and dash. A stored width above 0
        // replaces the one passed in, and selection adds 0.6, so a width of 2 becomes 2.6. Styles
        // other than 1 and 2 stay solid.
        const auto ruled = [&](float w) {
            SkPaint p = lvStroke(lineC, o.lineWidth > 0 ? float(o.lineWidth) + (sel ? 0.6f : 0.0f) : w);
            if (o.lineStyle == 1)
                p.setPathEffect(lvDash(0));
            else if (o.lineStyle == 2)
                p.setPathEffect(lvDash(1));
            return p;
        };
        const auto handle = [&](float x, float y, bool inside) {
            if (inside)
                canvas->drawRect(SkRect::MakeLTRB(x - h, y - h, x + h, y + h), lvFill(handleC, false));
        };
        // The grab area is 12 by 12 around the anchor, larger than the 6 or 8 units of the painted
        // handle. It follows the same inside flag, so an anchor without a handle has no hit
        // either.
        const auto anchorHit = [&](int part, float x, float y, bool inside) {
            if (inside)
                addRect(o.id, part, x - 6, y - 6, 12, 12);
        };
        // Shows one of three states: muted, the held and broken counts, or new. Muting is tested
        // first and hides the counts. A summary without touches is shown as new, just like a
        // missing one.
        const auto badge = [&](float bx, float by) {
            SkPaint box = lvStroke(0, 1);
            box.setAntiAlias(false);
            if (muted) {
                // The translated bytes stay in a local because text points into them; taking
                // constData from the temporary would leave a dangling pointer.
                const QByteArray muteText = tr_("MUTE").toUtf8();
                const char* text = muteText.constData();
                const float w = lvWidth(badgeFont, text);
                box.setColor(lvA(c, 0x55));
                canvas->drawRect(SkRect::MakeLTRB(bx, by, bx + w + 8, by + 12), box);
                SkPaint ink(lvA(c, 0x88));
                ink.setAntiAlias(true);
                drawCachedText(canvas, text, bx + 4, by + 9, badgeFont, ink);
                return;
            }
            const auto it = m_levelTouchSummaries.constFind(o.id);
            if (it != m_levelTouchSummaries.constEnd() && it->touchCount >= 1) {
                char first[32], rest[32];
                std::snprintf(first, sizeof first, "%d\xE2\x88\x9A ", it->respectedCount);
                std::snprintf(rest, sizeof rest, "%d\xC3\x97", it->brokenCount);
                // The two counts are measured apart since they are drawn in different colours; the
                // second starts exactly where the first ends.
                const float w1 = lvWidth(badgeFont, first), w = w1 + lvWidth(badgeFont, rest);
                box.setColor(lvA(c, 0x99));
                canvas->drawRect(SkRect::MakeLTRB(bx, by, bx + w + 8, by + 12), box);
                SkPaint a(theme.accent);
                a.setAntiAlias(true);
                drawCachedText(canvas, first, bx + 4, by + 9, badgeFont, a);
                SkPaint mu(lvA(theme.fgMuted, 0xC8));
                mu.setAntiAlias(true);
                drawCachedText(canvas, rest, bx + 4 + w1, by + 9, badgeFont, mu);
                return;
            }
            const char* text = "\xE2\x80\xA2 new";
            const float w = lvWidth(badgeFont, text);
            box.setColor(lvA(c, 0x66));
            canvas->drawRect(SkRect::MakeLTRB(bx, by, bx + w + 8, by + 12), box);
            SkPaint ink(lvA(theme.accent, 0x88));
            ink.setAntiAlias(true);
            drawCachedText(canvas, text, bx + 4, by + 9, badgeFont, ink);
        };
        const auto hline = [&](float x0, float x1, float y, const SkPaint& p) { canvas->drawLine(x0, y, x1, y, p); };
        // The x values are not clamped to the plot, so a line whose anchor has scrolled away keeps
        // its true slope. The flags say separately whether each anchor may show a handle and a
        // hit.
        bool in1 = false, in2 = false, in3 = false;
        const float x1 = levelTimeToXUnclamped(o.t1Ms, m, in1);
        const float x2 = levelTimeToXUnclamped(o.t2Ms, m, in2);
        const float x3 = levelTimeToXUnclamped(o.t3Ms, m, in3);
        const float y1 = m.priceToY(o.price1), y2 = m.priceToY(o.price2), y3 = m.priceToY(o.price3);

        switch (o.kind) {
        case LevelKind::Horizontal: {
            const double p = o.price1;
            // A price exactly on the border of the shown range is not drawn, and the break also
            // skips its hit.
            if (!(lo < p && p < hi))
                break;
            const float y = lvSnap(m.priceToY(p));
            hline(L, R, y, ruled(wA));
            numtext::format(buf, sizeof buf, "%.*f", d, p);
            // The plate is the text width plus 10 and starts at the width plus 14 from the right,
            // which leaves a gap of 4 before the plot's edge.
            labelBox(R - lvWidth(labelFont, buf) - 14, y - 13, buf, lineC, muted);
            badge(L + 4, y - 6);
            // The one-pixel line gets a grab band 10 high, 5 to each side, over the full width.
            addRect(o.id, 0, L, y - 5, W, 10);
            if (sel)
                canvas->drawRect(SkRect::MakeXYWH(L + W / 2 - 3, y - 3, 6, 6), lvFill(lineC, false));
            break;
        }
        case LevelKind::Zone: {
            const double top = std::max(o.price1, o.price2), bottom = std::min(o.price1, o.price2);
            // Nothing is drawn when the zone lies wholly above or below the shown range. A zone
            // that only sticks out is cut to the range on the next line.
            if (lo >= top || hi <= bottom)
                break;
            const float yT = m.priceToY(std::min(top, hi)), yB = m.priceToY(std::max(bottom, lo));
            // The two y values are ordered again here because an inverted price scale puts the
            // higher price lower on the screen.
            canvas->drawRect(SkRect::MakeLTRB(L, std::min(yT, yB), R, std::max(yT, yB)),
                             lvFill(lvA(c, muted ? 0x12 : 0x22), false));
            // The edges keep the order of the stored prices and not of their height: part 1 is
            // price1 and part 2 is price2 even when price1 is the lower one. A drag of an edge
            // must change the matching price.
            const float ye1 = lvSnap(m.priceToY(o.price1)), ye2 = lvSnap(m.priceToY(o.price2));
            const SkPaint edge = ruled(sel ? 1.4f : 1.0f);
            // Each edge is tested by itself. A zone cut by the border shows its fill up to there,
            // but no line that would pass for its real edge.
            if (lo < o.price1 && o.price1 < hi)
                hline(L, R, ye1, edge);
            if (lo < o.price2 && o.price2 < hi)
                hline(L, R, ye2, edge);
            numtext::format(buf, sizeof buf, "%.*f\xE2\x80\x93%.*f", d, top, d, bottom);
            labelBox(R - lvWidth(labelFont, buf) - 14, std::min(yT, yB) - 1, buf, lineC, muted);
            badge(L + 6, std::min(yT, yB) + 2);
            addRect(o.id, 0, L, std::min(yT, yB), W, std::abs(yB - yT));
            addRect(o.id, 1, L, ye1 - 4, W, 8);
            addRect(o.id, 2, L, ye2 - 4, W, 8);
            if (sel) {
                canvas->drawRect(SkRect::MakeXYWH(L + W / 2 - 3, ye1 - 3, 6, 6), lvFill(lineC, false));
                canvas->drawRect(SkRect::MakeXYWH(L + W / 2 - 3, ye2 - 3, 6, 6), lvFill(lineC, false));
            }
            break;
        }
        case LevelKind::Vertical: {
            // An upright line depends on its time alone, so it is drawn only while that time is
            // inside the plot.
            if (!in1)
                break;
            const float xs = lvSnap(x1);
            canvas->drawLine(xs, T, xs, B, ruled(wB));
            canvas->drawRect(SkRect::MakeLTRB(xs - h, T, xs + h, T + 2 * h), lvFill(handleC, false));
            badge(xs + 6, T + 4);
            // The handle at the top is recorded as part 1, before the full-height body, whose
            // strip of 8 covers the same spot.
            addRect(o.id, 1, xs - 6, T, 12, 12);
            addRect(o.id, 0, xs - 4, T, 8, H);
            break;
        }
        case LevelKind::Trendline:
        case LevelKind::Arrow: {
            float ex = x2, ey = y2;
            const QJsonObject params = lvParams(o.paramsJson);
            if (!o.paramsJson.isEmpty() && params.value(QStringLiteral("ext")).toInt(0) != 0 &&
                std::abs(x2 - x1) > 0.001f) {
                // Stretches the line to 4000 past the right edge and leaves the exact cut to
                // lvClip. With x1 = 100, x2 = 200 and R = 900, k is 4800 / 100 = 48. If the second
                // anchor lies to the left, k comes out as -48 and the line stays a plain segment
                // between its anchors.
                const float k = (R + 4000 - x1) / (x2 - x1);
                if (k > 1) {
                    ex = x1 + k * (x2 - x1);
                    ey = y1 + k * (y2 - y1);
                }
            }
            // Clipping works on copies, since the handles, the arrow head and the badge below
            // still need the true anchors.
            float cx1 = x1, cy1 = y1, cx2 = ex, cy2 = ey;
            const bool shown = lvClip(cx1, cy1, cx2, cy2, L, T, R, B);
            if (shown)
                canvas->drawLine(cx1, cy1, cx2, cy2, ruled(wB));
            const float len = std::hypot(x2 - x1, y2 - y1);
            // The head sits at the second anchor, with its base 11 back along the line and 5 to
            // each side. For an arrow pointing right the corners are (x2 - 11, y2 + 5) and (x2 -
            // 11, y2 - 5). The length test avoids dividing by zero when both anchors coincide.
            if (o.kind == LevelKind::Arrow && in2 && len > 0.001f) {
                const float ux = (x2 - x1) / len, uy = (y2 - y1) / len;
                const float qx = x2 - 11 * ux, qy = y2 - 11 * uy;
                SkPath head;
                head.moveTo(x2, y2);
                head.lineTo(qx - 5 * uy, qy + 5 * ux);
                head.lineTo(qx + 5 * uy, qy - 5 * ux);
                head.close();
                canvas->drawPath(head, lvFill(lineC));
            }
            handle(x1, y1, in1);
            handle(x2, y2, in2);
            if (in2)
                badge(x2 + 6, y2 - 6);
            anchorHit(1, x1, y1, in1);
            anchorHit(2, x2, y2, in2);
            // The stored segment is the clipped one, so an extended line is not grabbed beyond the
            // plot, and a line wholly outside has no body hit.
            if (shown)
                addSeg(o.id, 0, cx1, cy1, cx2, cy2);
            break;
        }
        case LevelKind::Channel: {
            const float mslope = std::abs(x2 - x1) > 0.001f ? (y2 - y1) / (x2 - x1) : 0.0f;
            // The vertical distance from the base line to the third anchor, measured at that
            // anchor's own x. With y1 = 100, a slope of 0.5, x3 40 to the right of x1 and y3 =
            // 150, the base is at 120 there and the offset is 30. An almost upright base counts as
            // slope 0.
            const float off = y3 - (y1 + mslope * (x3 - x1));
            // The corners are unclamped and may lie far outside, so the shape is clipped to the
            // plot. The handles are drawn after the restore, so an anchor near the border shows
            // its handle whole.
            canvas->save();
            canvas->clipRect(plot);
            SkPath quad;
            quad.moveTo(x1, y1).lineTo(x2, y2).lineTo(x2, y2 + off).lineTo(x1, y1 + off).close();
            canvas->drawPath(quad, lvFill(lvA(c, muted ? 0x0E : 0x1E)));
            canvas->drawLine(x1, y1, x2, y2, lvStroke(lineC, wB));
            canvas->drawLine(x1, y1 + off, x2, y2 + off, lvStroke(lvA(c, muted ? 0x66 : sel ? 0xE0 : 0xB0), wB));
            canvas->restore();
            handle(x1, y1, in1);
            handle(x2, y2, in2);
            handle(x3, y3, in3);
            if (in2)
                badge(x2 + 6, y2 - 6);
            anchorHit(1, x1, y1, in1);
            anchorHit(2, x2, y2, in2);
            anchorHit(3, x3, y3, in3);
            addSeg(o.id, 0, x1, y1, x2, y2);
            break;
        }
        case LevelKind::Pitchfork: {
            // The middle line runs from the first anchor through the midpoint of the other two,
            // and the outer lines start at those two with the same slope.
            const float xm = (x2 + x3) / 2, ym = (y2 + y3) / 2;
            // These starting values make all three lines flat, which is the result when the
            // midpoint is straight above or below the first anchor and no slope exists.
            float yM = y1, yB2 = y2, yC2 = y3;
            if (std::abs(xm - x1) > 0.001f) {
                const float s = (ym - y1) / (xm - x1);
                // Each line is carried to the right edge from its own start. With the first anchor
                // at (100, 200), the midpoint at (200, 150) and R = 500, the slope is -0.5 and the
                // middle line ends at 200 - 200 = 0.
                yM = y1 + (R - x1) * s;
                yB2 = y2 + (R - x2) * s;
                yC2 = y3 + (R - x3) * s;
            }
            canvas->save();
            canvas->clipRect(plot);
            SkPath fan;
            fan.moveTo(x2, y2).lineTo(R, yB2).lineTo(R, yC2).lineTo(x3, y3).close();
            canvas->drawPath(fan, lvFill(lvA(c, muted ? 0x0A : 0x18)));
            const SkPaint tine = lvStroke(lvA(c, 0xC0), sel ? 1.4f : 1.2f);
            canvas->drawLine(x2, y2, R, yB2, tine);
            canvas->drawLine(x3, y3, R, yC2, tine);
            canvas->drawLine(x1, y1, R, yM, lvStroke(lineC, sel ? 1.8f : 1.4f));
            canvas->restore();
            handle(x1, y1, in1);
            handle(x2, y2, in2);
            handle(x3, y3, in3);
            anchorHit(1, x1, y1, in1);
            anchorHit(2, x2, y2, in2);
            anchorHit(3, x3, y3, in3);
            addSeg(o.id, 0, x1, y1, R, yM);
            break;
        }
        case LevelKind::GannFan: {
            struct GannRow {
                double a, b;
                uint32_t color;
            };
            // Each row gives price units per bars, a over b: {2, 1} climbs two units per bar and
            // {1, 2} half a unit. The first row must stay the 1 by 1 line, because the loop below
            // treats the first one specially.
            static const GannRow kRows[] = {{1, 1, 0xFFFFC855}, {2, 1, 0xCCFFA04A}, {3, 1, 0xCCFF804A},
                                            {4, 1, 0xCCFF604A}, {8, 1, 0xCCFF404A}, {1, 2, 0xCC9AFFC8},
                                            {1, 3, 0xCC60E0A0}, {1, 4, 0xCC40C080}};
            double u = lvParams(o.paramsJson).value(QStringLiteral("unit")).toDouble(0);
            // Without a usable stored unit, one bar is worth the shown range divided by the
            // visible bars: a range of 50 over 100 bars gives 0.5. The slope of such a fan then
            // follows the view.
            if (o.paramsJson.isEmpty() || !(u > 0))
                u = (hi - lo) / double(lay.visibleCount);
            // The number of bars from the anchor to the right edge; the lower limit keeps the
            // division finite. With 400 to go, bars 8 wide and a unit of 0.5, n is 50 and the 1 by
            // 1 line ends 25 above the anchor's price.
            const double n = (R - x1) / std::max(double(m.barWidth), 0.001);
            canvas->save();
            canvas->clipRect(plot);
            bool first = true;
            for (const GannRow& row : kRows) {
                const double off = u * (row.a / row.b) * n;
                const SkPaint p = lvStroke(row.color, first ? (sel ? 2.0f : 1.6f) : (sel ? 1.2f : 0.9f));
                canvas->drawLine(x1, y1, R, m.priceToY(o.price1 + off), p);
                // The first row is drawn upwards only and thicker; each other row is mirrored
                // below the anchor's price.
                if (!first)
                    canvas->drawLine(x1, y1, R, m.priceToY(o.price1 - off), p);
                first = false;
            }
            canvas->restore();
            if (in1) {
                canvas->drawCircle(x1, y1, sel ? 4.5f : 3.5f, lvFill(lvA(c, sel ? 0xFF : 0xC0)));
                addRect(o.id, 1, x1 - 7, y1 - 7, 14, 14);
            }
            break;
        }
        case LevelKind::Rect: {
            // The box is cut to the plot, while the handles below stay at the true anchors and
            // show only if these are inside. Sorting the corners lets the anchors be set in any
            // diagonal direction.
            SkRect box = SkRect::MakeLTRB(std::clamp(std::min(x1, x2), L, R), std::clamp(std::min(y1, y2), T, B),
                                          std::clamp(std::max(x1, x2), L, R), std::clamp(std::max(y1, y2), T, B));
            canvas->drawRect(box, lvFill(lvA(c, muted ? 0x10 : 0x1E), false));
            canvas->drawRect(box, ruled(sel ? 1.6f : 1.1f));
            handle(x1, y1, in1);
            handle(x2, y2, in2);
            if (in2)
                badge(box.fLeft + 4, box.fTop + 2);
            anchorHit(1, x1, y1, in1);
            anchorHit(2, x2, y2, in2);
            addSeg(o.id, 0, x1, y1, x2, y2);
            break;
        }
        case LevelKind::Fib: {
            const SkPaint p = lvStroke(lvA(c, muted ? 0x55 : sel ? 0xE0 : 0x99), sel ? 1.4f : 0.8f);
            float left = std::max(std::min(x1, x2), L), right = std::min(std::max(x1, x2), R);
            // When both anchors are off the same side, or share one x, no width is left between
            // them, and the levels run across the whole plot instead.
            if (right <= left) {
                left = L;
                right = R;
            }
            std::vector<double> ratios;
            const QJsonArray stored = lvParams(o.paramsJson).value(QStringLiteral("ratios")).toArray();
            for (const QJsonValue& v : stored) {
                // At most 24 stored ratios are used, which limits the lines and captions one
                // drawing can add.
                if (ratios.size() >= 24)
                    break;
                // Ratios are stored as percentages, so 61.8 becomes 0.618. An empty or missing
                // list falls back to the standard set below.
                ratios.push_back(v.toDouble() / 100.0);
            }
            if (ratios.empty())
                for (float f : {0.0f, 0.236f, 0.382f, 0.5f, 0.618f, 0.786f, 1.0f, 1.272f, 1.618f, 2.618f})
                    ratios.push_back(double(f));
            for (double ratio : ratios) {
                // Ratio 0 is the first anchor's price and 1 the second's. From 100 to 200, 0.618
                // lies at 161.8 and 1.618 at 261.8, beyond the second anchor.
                const double q = o.price1 + ratio * (o.price2 - o.price1);
                if (!(lo < q && q < hi))
                    continue;
                const float y = lvSnap(m.priceToY(q));
                canvas->drawLine(left, y, right, y, p);
                numtext::format(buf, sizeof buf, "%.1f%%  %.*f", ratio * 100, d, q);
                labelBox(right - lvWidth(labelFont, buf) - 12, y - 12, buf, lvA(c, muted ? 0x88 : 0xE0), muted);
            }
            handle(x1, y1, in1);
            handle(x2, y2, in2);
            if (in2)
                badge(x2 + 6, y2 - 6);
            anchorHit(1, x1, y1, in1);
            anchorHit(2, x2, y2, in2);
            addSeg(o.id, 0, x1, y1, x2, y2);
            break;
        }
        case LevelKind::RiskReward: {
            // The width comes from the first two anchors; the time of the third plays no part. The
            // first price divides the box: the green area reaches to the third price and the red
            // one to the second.
            const float left = std::clamp(std::min(x1, x2), L, R), right = std::clamp(std::max(x1, x2), L, R);
            const float yE = y1, yS = y2, yT = y3;
            canvas->drawRect(SkRect::MakeLTRB(left, std::min(yT, yE), right, std::max(yT, yE)),
                             lvFill(muted ? 0x0E22C55Eu : 0x1C22C55Eu, false));
            canvas->drawRect(SkRect::MakeLTRB(left, std::min(yS, yE), right, std::max(yS, yE)),
                             lvFill(muted ? 0x0EEF4444u : 0x1CEF4444u, false));
            const float w = sel ? 1.5f : 1.0f;
            canvas->drawLine(left, yE, right, yE, lvStroke(lineC, w));
            canvas->drawLine(left, yS, right, yS, lvStroke(0xE0EF4444u, w));
            canvas->drawLine(left, yT, right, yT, lvStroke(0xE022C55Eu, w));
            handle(x1, yE, in1);
            handle(x2, yS, in2);
            anchorHit(1, x1, yE, in1);
            anchorHit(2, x2, yS, in2);
            addSeg(o.id, 0, x1, yE, x2, yS);
            break;
        }
        case LevelKind::VolumeProfile: {
            const QJsonObject params = lvParams(o.paramsJson);
            // Stored settings are forced into a workable range: 6 to 120 price rows, and 30 to 100
            // percent for the value area. This keeps the bin height and the vector size sane
            // whatever the parameters hold.
            const int n = std::clamp(params.value(QStringLiteral("rows")).toInt(24), 6, 120);
            const double v = std::clamp(params.value(QStringLiteral("va")).toInt(70), 30, 100) / 100.0;
            const int64_t tA = std::min(o.t1Ms, o.t2Ms), tB = std::max(o.t1Ms, o.t2Ms);
            const float left = std::clamp(std::min(x1, x2), L, R), right = std::clamp(std::max(x1, x2), L, R);
            double vhi = 0, vlo = 0;
            bool any = false;
            // The first walk finds the high and low of the bars in the time span; the bins cannot
            // be sized before that. Without rows any stays false, so the second walk, which does
            // not test r, is not reached.
            for (uint64_t i = 0; r && i < count; ++i) {
                const int64_t t = ChartSeries::rowTimeMs(r[i].time);
                if (t < tA || t > tB)
                    continue;
                vhi = any ? std::max(vhi, r[i].ha_high) : r[i].ha_high;
                vlo = any ? std::min(vlo, r[i].ha_low) : r[i].ha_low;
                any = true;
            }
            // Requires a span wider than 2 and a real price range; the latter also keeps the bin
            // height above zero for the divisions below.
            if (any && right - left > 2 && vhi > vlo) {
                const double b = (vhi - vlo) / n;
                std::vector<double> bins(size_t(n), 0.0);
                for (uint64_t i = 0; i < count; ++i) {
                    const int64_t t = ChartSeries::rowTimeMs(r[i].time);
                    if (t < tA || t > tB)
                        continue;
                    // Clamping matters for a bar that touches the very top: its index comes out as
                    // n and has to fall into the last bin, n - 1.
                    const int top = std::clamp(int((std::max(r[i].ha_high, r[i].ha_low) - vlo) / b), 0, n - 1);
                    const int bot = std::clamp(int((std::min(r[i].ha_high, r[i].ha_low) - vlo) / b), 0, n - 1);
                    if (top >= bot)
                        for (int j = bot; j <= top; ++j)
                            bins[size_t(j)] += r[i].volume / double(top - bot + 1);
                }
                int poc = 0;
                double total = 0;
                for (int j = 0; j < n; ++j) {
                    total += bins[size_t(j)];
                    // The strict comparison makes the lowest-priced bin win when several share the
                    // largest volume.
                    if (bins[size_t(j)] > bins[size_t(poc)])
                        poc = j;
                }
                const double largest = bins[size_t(poc)];
                if (largest > 0) {
                    for (int j = 0; j < n; ++j) {
                        const double vi = bins[size_t(j)];
                        if (!(vi > 0))
                            continue;
                        const float ya = std::round(m.priceToY(vlo + (j + 1) * b)),
                                    yb = std::round(m.priceToY(vlo + j * b));
                        const float top = std::min(ya, yb);
                        float bottom = std::max(ya, yb);
                        // Rounding can put both sides of a thin bin on the same pixel; it is then
                        // made 1 high so it does not vanish.
                        if (bottom == top)
                            bottom = top + 1;
                        canvas->drawRect(
                            SkRect::MakeLTRB(left, top, left + float(0.55 * (right - left) * vi / largest), bottom),
                            lvFill(lvA(c, j == poc ? 0xC0 : 0x40), false));
                    }
                    // Grows the value area outwards from the largest bin, each time taking the
                    // bigger neighbour, until the wanted share is reached. For 70 percent of 1000,
                    // starting at 300 and adding 250 and 200 gives 750 and stops.
                    int loIdx = poc, hiIdx = poc;
                    double s = largest;
                    while (s < v * total) {
                        // -1 marks a side with no bins left. Volume sums are not expected below 0,
                        // so a side that still has bins wins over an exhausted one. On equal
                        // volumes the area grows upwards.
                        const double up = hiIdx + 1 < n ? bins[size_t(hiIdx + 1)] : -1;
                        const double down = loIdx > 0 ? bins[size_t(loIdx - 1)] : -1;
                        // Ends the loop once every bin is taken; at 100 percent, rounding can
                        // leave s a hair below the total, and the indices would otherwise run out
                        // of the array.
                        if (up < 0 && down < 0)
                            break;
                        if (up >= down)
                            s += bins[size_t(++hiIdx)];
                        else
                            s += bins[size_t(--loIdx)];
                    }
                    const SkPaint va = lvStroke(lvA(c, 0x66), 1);
                    // The two faint lines mark the outer edges of the value area, hence hiIdx + 1
                    // for the upper one. The line for the largest bin goes through its middle,
                    // hence the half.
                    hline(left, right, lvSnap(m.priceToY(vlo + (hiIdx + 1) * b)), va);
                    hline(left, right, lvSnap(m.priceToY(vlo + loIdx * b)), va);
                    hline(left, right, lvSnap(m.priceToY(vlo + (poc + 0.5) * b)), lvStroke(lineC, wA));
                }
            }
            const SkPaint bound = lvStroke(lvA(c, sel ? 0xC0 : 0x60), 1);
            canvas->drawLine(lvSnap(left), T, lvSnap(left), B, bound);
            canvas->drawLine(lvSnap(right), T, lvSnap(right), B, bound);
            // The profile has no price anchor of its own, so its handles and its body line sit at
            // half the plot's height and only their x carries meaning.
            const float mid = T + H / 2;
            handle(x1, mid, in1);
            handle(x2, mid, in2);
            anchorHit(1, x1, mid, in1);
            anchorHit(2, x2, mid, in2);
            addSeg(o.id, 0, x1, mid, x2, mid);
            break;
        }
        case LevelKind::Avwap: {
            if (!r || count == 0)
                break;
            uint64_t lo2 = 0, hi2 = count;
            // A binary search for the first row at or after the anchor time; it needs the rows in
            // ascending time order.
            while (lo2 < hi2) {
                const uint64_t mid = (lo2 + hi2) / 2;
                if (ChartSeries::rowTimeMs(r[mid].time) < o.t1Ms)
                    lo2 = mid + 1;
                else
                    hi2 = mid;
            }
            // Anchored in a slot ahead of the newest bar: nothing to weigh until its bar trades.
            if (lo2 >= count)
                break;
            uint64_t a = lo2;
            // Chooses the nearer of the two bars around the anchor time, the earlier one on a tie.
            // With bars at 0 and 60 seconds, an anchor at 30 goes to the bar at 0.
            if (lo2 > 0 && lo2 < count &&
                o.t1Ms - ChartSeries::rowTimeMs(r[lo2 - 1].time) <= ChartSeries::rowTimeMs(r[lo2].time) - o.t1Ms)
                a = lo2 - 1;
            // The curve ends with the last visible row. If the anchor bar is at or past that end,
            // there is nothing to show.
            const uint64_t e = std::min(lay.visibleFirst + lay.visibleCount, count);
            if (a >= e)
                break;
            double pv = 0, vol = 0;
            SkPath path;
            bool started = false;
            float lastX = 0, lastY = 0, anchorX = 0, anchorY = 0;
            double lastV = 0;
            for (uint64_t i = a; i < e; ++i) {
                const double tp = (r[i].ha_high + r[i].ha_low + r[i].ha_close) / 3;
                // The average is weighted by volume: a bar at 100 with volume 2 followed by one at
                // 103 with volume 1 gives (200 + 103) / 3 = 101. Until some volume has been seen,
                // the bar's own typical price stands in.
                pv += tp * r[i].volume;
                vol += r[i].volume;
                const double value = vol > 0 ? pv / vol : tp;
                // Bars left of the view have already been added to the sums above, so skipping
                // them here affects the path alone. Starting at the first visible bar would change
                // the value whenever the chart is scrolled.
                if (i < lay.visibleFirst)
                    continue;
                const float x = m.xForRow(double(i)), y = m.priceToY(value);
                if (!started) {
                    path.moveTo(x, y);
                    started = true;
                    anchorX = x;
                    anchorY = y;
                } else {
                    path.lineTo(x, y);
                }
                lastX = x;
                lastY = y;
                lastV = value;
            }
            if (!started)
                break;
            canvas->drawPath(path, lvStroke(lineC, wA));
            numtext::format(buf, sizeof buf, "aVWAP %.*f", d, lastV);
            labelBox(std::max(L, lastX - lvWidth(labelFont, buf) - 12), lastY - 13, buf, lvA(c, muted ? 0x88 : 0xE0),
                     muted);
            // Only when the anchor bar itself is visible is the first drawn point the anchor;
            // otherwise it is just where the curve enters the view and must not be offered as a
            // handle.
            if (a >= lay.visibleFirst) {
                handle(anchorX, anchorY, true);
                anchorHit(1, anchorX, anchorY, true);
            }
            break;
        }
        case LevelKind::ZigZag: {
            std::vector<std::pair<uint64_t, double>> pivots;
            // Pivots are found over the whole series and not just the visible rows, so scrolling
            // does not change where the turns are.
            computeZigZagPivots(o, pivots);
            if (pivots.size() < 2)
                break;
            SkPath path;
            for (size_t i = 0; i < pivots.size(); ++i) {
                const float x = m.xForRow(double(pivots[i].first)), y = m.priceToY(pivots[i].second);
                if (i == 0)
                    path.moveTo(x, y);
                else
                    path.lineTo(x, y);
            }
            canvas->drawPath(path, lvStroke(lineC, sel ? 2.0f : 1.4f));
            // Every leg gets its own body record, so the line can be grabbed at any leg along its
            // way.
            for (size_t i = 1; i < pivots.size(); ++i)
                addSeg(o.id, 0, m.xForRow(double(pivots[i - 1].first)), m.priceToY(pivots[i - 1].second),
                       m.xForRow(double(pivots[i].first)), m.priceToY(pivots[i].second));
            const float xL = m.xForRow(double(pivots.back().first)), yL = m.priceToY(pivots.back().second);
            const QByteArray zigzagText = tr_("ZIGZAG").toUtf8();
            const char* text = zigzagText.constData();
            labelBox(std::max(L, xL - lvWidth(labelFont, text) - 12), yL - 13, text, lvA(c, muted ? 0x88 : 0xE0),
                     muted);
            break;
        }
        case LevelKind::Text: {
            if (!in1 || !(lo < o.price1 && o.price1 < hi))
                break;
            const float hs = sel ? 2.5f : 1.5f;
            canvas->drawRect(SkRect::MakeLTRB(x1 - hs, y1 - hs, x1 + hs, y1 + hs), lvFill(handleC, false));
            // Notes with an id below -899999 take a larger font, wider line steps and a frame; all
            // others are plain text beside the anchor.
            const bool shot = o.id < -899999;
            const SkFont noteFont = lvFont(shot ? 15.0f : 10.0f);
            const QString trimmed = o.note.trimmed();
            QRectF hitRect(x1 - 6, y1 - 6, 12, 12);
            if (!trimmed.isEmpty()) {
                canvas->save();
                canvas->clipRect(plot);
                // Only the first eight lines of the trimmed note are drawn.
                const QStringList lines = trimmed.split(QLatin1Char('\n')).mid(0, 8);
                float widest = 0;
                // Holds the encoded lines while they are measured and later drawn, so each line is
                // converted once.
                std::vector<QByteArray> utf8;
                for (const QString& line : lines) {
                    utf8.push_back(line.toUtf8());
                    widest = std::max(widest, lvWidth(noteFont, utf8.back().constData()));
                }
                const int used = int(lines.size());
                if (shot && widest > 0) {
                    const SkRect frame =
                        SkRect::MakeLTRB(x1 + 2, y1 - 11, x1 + 2 + widest + 12, y1 - 11 + 18 * used + 6);
                    canvas->drawRoundRect(frame, 2, 2, lvFill(lvA(c, 0x2E)));
                    canvas->drawRoundRect(frame, 2, 2, lvStroke(lvA(c, 0xB0), 1));
                }
                SkPaint ink(lineC);
                ink.setAntiAlias(true);
                for (int j = 0; j < used; ++j)
                    if (!utf8[size_t(j)].isEmpty())
                        drawCachedText(canvas, utf8[size_t(j)].constData(), x1 + 6,
                                       shot ? y1 + 5 + 18 * j : y1 + 3.5f + 12 * j, noteFont, ink);
                canvas->restore();
                // The grab area grows from the small box around the anchor to the whole text. A
                // plain note of three lines gives a height of 2 * 12 + 16 = 40.
                hitRect = QRectF(x1 - 6, y1 - 8, widest + 16, (used - 1) * 12 + 16);
            }
            // Text is clipped to the plot, so its grab area is cut the same way, and a note with
            // nothing left inside records no hit.
            hitRect = hitRect.intersected(QRectF(L, T, W, H));
            if (!hitRect.isEmpty())
                addRect(o.id, 1, hitRect.x(), hitRect.y(), hitRect.width(), hitRect.height());
            break;
        }
        }
    }

    // Price alerts the owner shows as lines.
    for (const AlertLine& line : m_levelsPart == LevelsPart::Anchored ? QList<AlertLine>() : m_alertLines) {
        // Alerts span the full width and depend on the price alone, so they belong to the full
        // pass and the spanning part; the anchored part gets an empty list. This keeps them from
        // being painted twice.
        if (!(lo < line.second && line.second < hi))
            continue;
        const float y = lvSnap(m.priceToY(line.second));
        SkPaint p = lvStroke(0xC8F59E0Bu, 1);
        p.setAntiAlias(false);
        p.setPathEffect(lvDash(2));
        canvas->drawLine(L, y, R, y, p);
        // alertPress compares the pointer with this y, which is why an alert outside the range
        // cannot be picked up.
        m_alertLineY.insert(line.first, y);
        // Its tag at the right edge is the line's close button.
        char tag[40];
        numtext::format(tag, sizeof tag, "! %.*f", d, line.second);
        const float tw = lvWidth(labelFont, tag), left = R - tw - 14, top = y - 13;
        canvas->drawRect(SkRect::MakeXYWH(left, top, tw + 10, 12), lvFill(0xE01A1206u, false));
        SkPaint ink(0xFFFF6B35u);
        ink.setAntiAlias(true);
        drawCachedText(canvas, tag, left + 5, top + 9, labelFont, ink);
        // The clickable area reaches 3 beyond the plate on each side: the plate is tw + 10 by 12,
        // the area tw + 16 by 18.
        m_alertTagHits.append({QRectF(left - 3, top - 3, tw + 16, 18), line.first});
    }

    // The preview, the ruler and the hover card belong to the full pass and the anchored part, so
    // painting in two parts shows them once.
    if (m_levelsPart == LevelsPart::Spanning)
        return;
    drawPlacementPreview(canvas);

    if (m_measuring) {
        const uint32_t a = theme.accent | 0xFF000000u;
        bool inS = false, inE = false;
        // The ruler's ends are kept as times and prices and turned into positions on each pass, so
        // it stays on the same bars when the view moves.
        const float xS = levelTimeToXUnclamped(m_measureStartMs, m, inS), yS = m.priceToY(m_measureStartPrice);
        const float xE = levelTimeToXUnclamped(m_measureEndMs, m, inE), yE = m.priceToY(m_measureEndPrice);
        const SkRect box = SkRect::MakeLTRB(std::min(xS, xE), std::min(yS, yE), std::max(xS, xE), std::max(yS, yE));
        canvas->drawRect(box, lvFill(lvA(a, 0x1A), false));
        canvas->drawLine(xS, yS, xE, yE, lvStroke(lvA(a, 0xD0), 1.2f));
        SkPaint outline = lvStroke(lvA(a, 0x70), 0.8f);
        outline.setPathEffect(lvDash(3));
        canvas->drawRect(box, outline);
        canvas->drawRect(SkRect::MakeXYWH(xS - 3, yS - 3, 6, 6), lvFill(lvA(a, 0xC0), false));
        canvas->drawRect(SkRect::MakeXYWH(xE - 3, yE - 3, 6, 6), lvFill(lvA(a, 0xC0), false));
        const float s = lay.viewport.slotWidth(lay.plotWidth);
        // Counts bars from the distance on screen: 101 across slots 10 wide rounds to 10. The
        // direction does not matter, and a zero slot width gives 0 instead of a division by zero.
        const int bars = s > 0 ? int(std::lround(std::abs(xE - xS) / s)) : 0;
        const long long D = std::llabs(static_cast<long long>(m_measureEndMs - m_measureStartMs));
        char dur[48];
        // Under a minute shows seconds, under an hour whole minutes, and longer spans hours with
        // two-digit minutes: 45000 ms is "45s", 300000 is "5m" and 7500000 is "2h 05m". Remainders
        // are cut, not rounded.
        if (D < 3600000) {
            if (D >= 60000)
                std::snprintf(dur, sizeof dur, "%lldm", D / 60000);
            else
                std::snprintf(dur, sizeof dur, "%llds", D / 1000);
        } else {
            std::snprintf(dur, sizeof dur, "%lldh %02lldm", D / 3600000, (D / 60000) % 60);
        }
        const double change = m_measureEndPrice - m_measureStartPrice;
        // The change is signed, from the start to the end price, so measuring downwards gives a
        // minus. A start price of 0 shows 0 percent instead of dividing by it.
        const double pct = m_measureStartPrice != 0 ? change / m_measureStartPrice * 100 : 0;
        char line1[96];
        numtext::format(line1, sizeof line1, "%+.*f  (%+.2f%%)", d, change, pct);
        const QByteArray barsText =
            (bars == 1 ? tr_("1 bar") : trCountArg("1 bar", "%1 bars", bars)).toUtf8() + "  " + QByteArray(dur);
        const char* line2 = barsText.constData();
        const float bw = std::max(lvWidth(labelFont, line1), lvWidth(labelFont, line2)) + 12;
        float bx = xE + 10;
        // The card stands right of the end point and moves to its left when it would pass the
        // plot's edge.
        if (bx + bw > R)
            bx = xE - bw - 10;
        // The inner max keeps the upper bound from dropping below the lower one when the plot is
        // narrower than the card; std::clamp requires ordered bounds. The vertical clamp below
        // does the same.
        bx = std::clamp(bx, L, std::max(L, R - bw));
        const float by = std::clamp(yE - 8, T + 2, std::max(T + 2, B - 30));
        const SkRect card = SkRect::MakeXYWH(bx, by, bw, 28);
        canvas->drawRect(card, lvFill(0xE60C0C10u, false));
        SkPaint edge = lvStroke(lvA(a, 0x99), 1);
        edge.setAntiAlias(false);
        canvas->drawRect(card, edge);
        SkPaint ink(lvA(a, 0xF0));
        ink.setAntiAlias(true);
        drawCachedText(canvas, line1, bx + 6, by + 12, labelFont, ink);
        drawCachedText(canvas, line2, bx + 6, by + 24, labelFont, ink);
    }

    // Comes last so that the card covers everything else. An id no longer in the list draws
    // nothing, and a drawing without a summary is shown with an empty one.
    if (m_hoveredLevelId != 0)
        for (const LevelObject& o : m_levels)
            if (o.id == m_hoveredLevelId) {
                drawLevelHoverCard(canvas, m_levelTouchSummaries.value(o.id), float(m_hoverAnchor.x()),
                                   float(m_hoverAnchor.y()), o);
                break;
            }
}

// ---------------------------------------------------------------- placement preview

void ChartDrawingTools::drawPlacementPreview(SkCanvas* canvas) {
    // Shows where the next click would put an anchor, together with the shape so far. It starts
    // from the live pointer on every call, so a picture containing it cannot be kept, and
    // contentKey returns 0 while a drawing tool is active.
    const ChartView::Layout lay = m_chart.view().layout();
    const ChartTheme& theme = m_chart.chartTheme();
    if (!m_chart.levelsEnabled || m_drawTool == ChartDrawTool::Select || m_drawTool == ChartDrawTool::None) {
        m_magnetSnapShown = false;
        return;
    }
    if (lay.visibleCount == 0 || !(lay.plotHeight > 0) || !(lay.shownPriceLo < lay.shownPriceHi))
        return;
    const float L = lay.plotLeft, T = lay.plotTop, R = L + lay.plotWidth, B = T + lay.plotHeight;
    const int px = m_chart.view().pointer().x(), py = m_chart.view().pointer().y();
    // Negative coordinates count as no pointer over the chart. The snap flag is dropped as well,
    // so no snap stays noted once the pointer has left the plot.
    if (px < 0 || py < 0 || px < L || px > R || py < T || py > B) {
        m_magnetSnapShown = false;
        return;
    }
    const CoordinateMapper m = m_chart.view().priceMapper();
    double price = 0;
    int64_t t = 0;
    float sx = float(px), sy = float(py);
    // The order matters: the first call turns the pointer into a price, a time and a point, and
    // the Shift constraint then works on that result. A constrained point shows no snap ring at
    // the end, as it may no longer lie on the snapped price.
    const bool snapped = resolvePlacementPoint(float(px), float(py), price, t, sx, sy);
    const bool constrained = applyShiftConstraint(float(px), float(py), price, t, sx, sy);
    const uint32_t a = theme.accent | 0xFF000000u;
    SkPaint ghost = lvStroke(lvA(a, 0xC8), 1.2f);
    ghost.setPathEffect(lvDash(2));
    const auto pointOf = [&](double p, int64_t ms) {
        bool inside = false;
        return SkPoint::Make(levelTimeToXUnclamped(ms, m, inside), m.priceToY(p));
    };
    // The ghost ends where the click's anchor is drawn once placed: on the bar it anchors to (the
    // newest one for a pointer in the empty slots past it) and at the tick its price rounds to. At
    // the pointer itself, a line aimed past the newest bar was shown flatter than the one placed.
    if (t >= 1 && m_chart.series().takesPrice(price)) {
        // The point is rebuilt from the resolved price and time by the mapping used for finished
        // drawings. When they are not usable, the ghost keeps the coordinates the two calls above
        // left.
        const SkPoint at = pointOf(price, t);
        sx = at.fX;
        sy = at.fY;
    }
    const auto dot = [&](SkPoint at) {
        canvas->drawCircle(at, 3.2f, lvFill(lvA(a, 0xF0)));
        canvas->drawCircle(at, 3.2f, lvStroke(0x66FFFFFFu, 1));
    };
    const ChartDrawTool tool = m_drawTool;
    if (m_placing && (tool == ChartDrawTool::Trendline || tool == ChartDrawTool::Fib || tool == ChartDrawTool::Rect ||
                      tool == ChartDrawTool::RiskReward || tool == ChartDrawTool::VolumeProfile)) {
        // The first click is kept as a price and a time and mapped again for each frame, so the
        // ghost's start stays on its bar if the view moves between the clicks.
        const SkPoint A = pointOf(m_anchor1Price, m_anchor1Ms);
        if (tool == ChartDrawTool::Trendline || tool == ChartDrawTool::Fib)
            canvas->drawLine(A.fX, A.fY, sx, sy, ghost);
        else
            canvas->drawRect(
                SkRect::MakeLTRB(std::min(A.fX, sx), std::min(A.fY, sy), std::max(A.fX, sx), std::max(A.fY, sy)),
                ghost);
        dot(A);
    } else if ((tool == ChartDrawTool::Channel || tool == ChartDrawTool::Pitchfork) && m_placementClicks >= 1) {
        const SkPoint A = pointOf(m_anchor1Price, m_anchor1Ms);
        dot(A);
        // Tools with three clicks: after the first, the ghost runs from that point to the pointer.
        // After the second, the line between the two points is fixed and the ghost goes on from
        // the second.
        if (m_placementClicks == 1) {
            canvas->drawLine(A.fX, A.fY, sx, sy, ghost);
        } else {
            const SkPoint Bp = pointOf(m_anchor2Price, m_anchor2Ms);
            canvas->drawLine(A, Bp, lvStroke(lvA(a, 0x90), 1.2f));
            dot(Bp);
            canvas->drawLine(Bp.fX, Bp.fY, sx, sy, ghost);
        }
    } else if (m_levelDragMode == 1) {
        // While this drag runs, the area between the price where it began and the pointer is shown
        // as a full-width band.
        const float yZ = m.priceToY(m_dragAnchorPrice), yP = float(py);
        canvas->drawRect(SkRect::MakeLTRB(L, std::min(yP, yZ), R, std::max(yP, yZ)), lvFill(lvA(a, 0x1E), false));
        canvas->drawLine(L, yZ, R, yZ, ghost);
        canvas->drawLine(L, yP, R, yP, ghost);
        dot(SkPoint::Make(L + lay.plotWidth / 2, yZ));
    } else if (tool == ChartDrawTool::Horizontal) {
        canvas->drawLine(L, sy, R, sy, ghost);
    }
    // The ring tells the user that the click will land on the snapped point and not exactly under
    // the pointer.
    if (snapped && !constrained) {
        canvas->drawCircle(sx, sy, 5.5f, lvStroke(a, 1.6f));
        canvas->drawCircle(sx, sy, 1.8f, lvFill(lvA(a, 0xB0)));
    }
}

// ---------------------------------------------------------------- hover card

void ChartDrawingTools::drawLevelHoverCard(SkCanvas* canvas, const LevelTouchSummary& summary, float x, float y,
                                           const LevelObject& obj) {
    // Builds the title, the score rows and the footer as owned text first, measures them to size
    // the card, then finds a place for it inside the plot and paints. The measuring loop and the
    // painting loop must use the same fonts and rows, or text would run over the edge.
    const ChartView::Layout lay = m_chart.view().layout();
    const ChartTheme& theme = m_chart.chartTheme();
    const int d = m_chart.decimalsForTick(m_chart.series().tickSize());
    // The kind is a word of the current language; the prices follow it as they are.
    const char* titleWord = QT_TR_NOOP("LEVEL");
    // Zeroed, so kinds that set no numbers add an empty string to the title.
    char numbers[64] = {0};
    const double p1 = obj.price1, p2 = obj.price2, p3 = obj.price3;
    const QJsonObject params = lvParams(obj.paramsJson);
    switch (obj.kind) {
    case LevelKind::Horizontal:
        titleWord = QT_TR_NOOP("LEVEL");
        numtext::format(numbers, sizeof numbers, "  %.*f", d, p1);
        break;
    case LevelKind::Zone:
        titleWord = QT_TR_NOOP("ZONE");
        numtext::format(numbers, sizeof numbers, "  %.*f-%.*f", d, std::max(p1, p2), d, std::min(p1, p2));
        break;
    case LevelKind::Trendline:
        titleWord = QT_TR_NOOP("TREND");
        numtext::format(numbers, sizeof numbers, "  %.*f->%.*f", d, p1, d, p2);
        break;
    case LevelKind::Fib:
        titleWord = QT_TR_NOOP("FIB");
        numtext::format(numbers, sizeof numbers, "  %.*f->%.*f", d, p1, d, p2);
        break;
    case LevelKind::Rect:
        titleWord = QT_TR_NOOP("BOX");
        numtext::format(numbers, sizeof numbers, "  %.*f-%.*f", d, std::max(p1, p2), d, std::min(p1, p2));
        break;
    case LevelKind::Avwap:
        titleWord = QT_TR_NOOP("aVWAP");
        break;
    case LevelKind::Pitchfork:
        titleWord = QT_TR_NOOP("FORK");
        numtext::format(numbers, sizeof numbers, "  %.*f->%.*f/%.*f", d, p1, d, p2, d, p3);
        break;
    case LevelKind::Channel:
        titleWord = QT_TR_NOOP("CHAN");
        numtext::format(numbers, sizeof numbers, "  %.*f->%.*f", d, p1, d, p2);
        break;
    case LevelKind::GannFan:
        titleWord = QT_TR_NOOP("GANN 1x1");
        break;
    case LevelKind::RiskReward:
        titleWord = QT_TR_NOOP("R:R");
        // The distance to the third price divided by the distance to the second: with prices 100,
        // 95 and 110 it is 10 / 5 = 2.00. Equal first and second prices show 0.00 instead of
        // dividing by zero.
        numtext::format(numbers, sizeof numbers, "  %.2f",
                        std::abs(p1 - p2) <= 1e-9 ? 0.0 : std::abs((p3 - p1) / (p1 - p2)));
        break;
    case LevelKind::VolumeProfile:
        titleWord = QT_TR_NOOP("VPVR");
        std::snprintf(numbers, sizeof numbers, "  %dr", params.value(QStringLiteral("rows")).toInt(24));
        break;
    case LevelKind::ZigZag:
        titleWord = QT_TR_NOOP("ZIGZAG");
        numtext::format(numbers, sizeof numbers, "  %.1f%%", params.value(QStringLiteral("reversalPct")).toDouble(3));
        break;
    case LevelKind::Vertical:
        titleWord = QT_TR_NOOP("VERT");
        break;
    case LevelKind::Arrow:
        titleWord = QT_TR_NOOP("ARROW");
        numtext::format(numbers, sizeof numbers, "  %.*f->%.*f", d, p1, d, p2);
        break;
    default:
        titleWord = QT_TR_NOOP("LEVEL");
        break;
    }
    // The words above are only marked for translation and are looked up here. The joined bytes
    // stay in a local because title points into them.
    const QByteArray titleText = tr_(titleWord).toUtf8() + numbers;
    const char* title = titleText.constData();

    struct CardRow {
        QByteArray label, value;
        SkColor color;
    };
    std::vector<CardRow> rowsOut;
    // Without touches there is one row and no percentage, which also keeps the division by
    // touchCount below from meeting a zero.
    if (summary.touchCount <= 0) {
        rowsOut.push_back({"\xE2\x80\xA2", tr_("new \u2014 no touches yet").toUtf8(), theme.fgMuted});
    } else {
        rowsOut.push_back({tr_("touches").toUtf8(), QByteArray::number(summary.touchCount), theme.fg});
        rowsOut.push_back(
            {"\xE2\x88\x9A " + tr_("held").toUtf8(), QByteArray::number(summary.respectedCount), theme.accent});
        rowsOut.push_back(
            {"\xC3\x97 " + tr_("broke").toUtf8(), QByteArray::number(summary.brokenCount), lvA(theme.fgMuted, 0xD0)});
        if (summary.retestCount > 0)
            rowsOut.push_back({tr_("retests").toUtf8(), QByteArray::number(summary.retestCount), theme.fgMuted});
        // Held touches as a rounded share of all touches: 2 of 3 shows 67%.
        const long respect = std::lround(double(summary.respectedCount) * 100.0 / double(summary.touchCount));
        rowsOut.push_back({tr_("respect").toUtf8(), QByteArray::number(qlonglong(respect)) + "%", theme.fgMuted});
        // The newest visits, as the store keeps them (newest first).
        static const char* const kTouchWords[] = {QT_TR_NOOP("touch"), QT_TR_NOOP("held"), QT_TR_NOOP("broke"),
                                                  QT_TR_NOOP("retest")};
        // At most four visits are listed, which bounds the height of the card.
        for (qsizetype i = 0; i < summary.recent.size() && i < 4; ++i) {
            const LevelTouchRow& r = summary.recent[i];
            // The kind picks one of four words, so it is clamped into the table before it is used
            // as an index.
            const int k = std::clamp(int(r.kind), 0, 3);
            std::tm rt{};
            displayTm(long(r.tsMs / 1000), &rt);
            char when[16];
            std::strftime(when, sizeof when, "%H:%M", &rt);
            char value[24];
            numtext::format(value, sizeof value, "%.1ft", r.reactionTicks);
            rowsOut.push_back({QByteArray(when) + "  " + tr_(kTouchWords[k]).toUtf8(), value,
                               r.kind == TouchKind::Respected ? theme.accent : lvA(theme.fgMuted, 0xD0)});
        }
    }
    QByteArray footerText;
    // A start time of 0 or less means no history was scored and the counting began with the
    // drawing; otherwise the footer names the moment it goes back to.
    if (summary.backfilledFromMs <= 0) {
        footerText = tr_("scored live since drawn").toUtf8();
    } else {
        std::tm tm{};
        displayTm(long(summary.backfilledFromMs / 1000), &tm);
        char when[32], suffix[12];
        std::strftime(when, sizeof when, "%m-%d %H:%M", &tm);
        displaySuffix(long(summary.backfilledFromMs / 1000), suffix, sizeof suffix);
        footerText =
            tr_("scored since %1").arg(QString::fromUtf8(when) + QLatin1Char(' ') + QString::fromUtf8(suffix)).toUtf8();
    }
    const char* footer = footerText.constData();
    const SkFont titleFont = lvFont(9), font = lvFont(8.5f);
    // The card is as wide as its widest text; for a row that is the label, a gap of 18 and the
    // value. The footer counts too, being often longer than the rows.
    float cw = lvWidth(titleFont, title);
    for (const CardRow& row : rowsOut)
        cw = std::max(cw, lvWidth(font, row.label.constData()) + 18 + lvWidth(font, row.value.constData()));
    cw = std::max(cw, lvWidth(font, footer));
    // Each row takes 12, with 31 for the title and footer. Five rows give 91 and a card of 95;
    // their baselines start at 28, which puts the footer's at 88, inside the card.
    const float ch = float(rowsOut.size()) * 12 + 19 + 12;
    const float cardW = cw + 16, cardH = ch + 4;
    const float L = lay.plotLeft, T = lay.plotTop, R = L + lay.plotWidth, B = T + lay.plotHeight;
    // The card starts to the lower right of the given point, flips to the left at the right edge
    // and moves up at the bottom. The left and top checks come last, so a card too big for the
    // plot still shows its title and the start of its rows.
    float left = x + 14, top = y + 8;
    if (left + cardW > R)
        left = x - cardW - 14;
    if (top + cardH > B)
        top = B - cardH - 2;
    if (left < L)
        left = L + 2;
    if (top < T)
        top = T + 2;
    const SkRect card = SkRect::MakeXYWH(left, top, cardW, cardH);
    canvas->drawRect(card, lvFill(lvA(theme.bgPanel, 0xF0), false));
    SkPaint edge = lvStroke(theme.borderStrong, 0);
    edge.setAntiAlias(false);
    canvas->drawRect(card, edge);
    SkPaint ink(theme.accent);
    ink.setAntiAlias(true);
    drawCachedText(canvas, title, left + 8, top + 15, titleFont, ink);
    float base = top + 28;
    for (const CardRow& row : rowsOut) {
        SkPaint lab(theme.fgMuted);
        lab.setAntiAlias(true);
        drawCachedText(canvas, row.label.constData(), left + 8, base, font, lab);
        SkPaint val(row.color);
        val.setAntiAlias(true);
        // Values are aligned to the right, so each start is computed back from the card's edge by
        // the width of the text.
        drawCachedText(canvas, row.value.constData(), left + cardW - 8 - lvWidth(font, row.value.constData()), base,
                       font, val);
        base += 12;
    }
    SkPaint foot(lvA(theme.fgMuted, 0xC0));
    foot.setAntiAlias(true);
    drawCachedText(canvas, footer, left + 8, base, font, foot);
}

// Sets the hover without a pointer, using the hit list of the latest pass; the drawing must
// therefore have been painted before. An unknown id, or a drawing without a body record such as a
// text note, changes nothing.
void ChartDrawingTools::setHoveredLevelForShot(long long id) {
    for (const LevelHit& h : m_levelHits) {
        if (h.id != id || h.part != 0)
            continue;
        m_hoveredLevelId = id;
        m_hoverAnchor =
            h.segment ? QPointF((h.x1 + h.x2) / 2, (h.y1 + h.y2) / 2) : QPointF(h.x + 0.45 * h.w, h.y + 0.5 * h.h);
        // The generation is part of the content key, so raising it keeps a stored picture without
        // the card from being used again.
        ++m_hoverGeneration;
        m_chart.markDirty();
        return;
    }
}

// ---------------------------------------------------------------- the pass and its pictures

void ChartDrawingTools::paintPass(SkCanvas* canvas) {
    // Without drawings there is nothing worth keeping in a layer, so it is released and the pass
    // paints directly. drawLevels still has to run for the alert lines, the preview, the ruler and
    // the hit lists.
    if (m_levels.isEmpty()) {
        m_drawingsLayer.reset();
        drawLevels(canvas);
    } else {
        drawLevelsThroughLayer(canvas);
    }
}

void ChartDrawingTools::keepLevelsSnapshot(SkSurface* raster) {
    // The old snapshot is moved out first, so its memory can be handed over for reuse. It also
    // means that any path that takes no new one leaves m_levelsSnapshot empty instead of out of
    // date.
    sk_sp<SkImage> previous = std::move(m_levelsSnapshot);
    if (raster && (!m_levels.isEmpty() || !m_alertLines.isEmpty())) {
        m_levelsKey = m_chart.scene().computeLevelsKey();
        // A key of 0 means the present state must not be kept, for example because it follows the
        // pointer.
        if (m_levelsKey != 0)
            m_levelsSnapshot = raster->makeImageSnapshotReusing(std::move(previous));
    }
}

void ChartDrawingTools::dropLevelsSnapshot() { m_levelsSnapshot.reset(); }

void ChartDrawingTools::dropPictures() {
    m_levelsSnapshot.reset();
    m_drawingsLayer.reset();
}

// What the drawings are and how they look, without where the view is: the part of the key a
// pan leaves alone. The geometry of the plot and the data the times are placed on belong here.
uint64_t ChartDrawingTools::contentKey() const {
    // Hashes what changes the look of the drawings except the shown price range and the visible
    // bars. drawLevelsShifted compares it to decide whether its pictures may be moved, so a new
    // field that affects painting must be added here, or old pictures stay on screen.
    const ChartView::Layout lay = m_chart.view().layout();
    const bool preview =
        m_chart.levelsEnabled && m_drawTool != ChartDrawTool::Select && m_drawTool != ChartDrawTool::None;
    // The preview and the ruler follow the pointer without touching any value hashed here, so
    // there is no usable key while they show.
    if (preview || m_measuring)
        return 0;
    FrameKey k;
    k.flag(m_chart.levelsEnabled, 0x4C).add(m_drawGeneration).add(m_chart.themeSignature());
    k.add(uint64_t(m_chart.width()))
        .add(uint64_t(m_chart.height()))
        .addD(lay.plotLeft)
        .addD(lay.plotTop)
        .addD(lay.plotWidth);
    k.addD(lay.plotHeight)
        .add(m_chart.series().dataGeneration())
        .add(m_chart.series().workspaceGeneration())
        .add(m_chart.series().rowCount());
    k.add(uint64_t(int(lay.priceScaleMode))).flag(lay.priceScaleInverted, 0x49).add(m_hoverGeneration);
    k.addD(m_chart.series().tickSize()).add(uint64_t(m_levels.size()));
    for (const LevelObject& o : m_levels) {
        k.add(uint64_t(o.id)).add(uint64_t(int(o.kind))).add(qHash(o.symbol));
        k.addD(o.price1).addD(o.price2).addD(o.price3);
        k.add(uint64_t(o.t1Ms)).add(uint64_t(o.t2Ms)).add(uint64_t(o.t3Ms));
        k.add(uint64_t(int64_t(o.colorIndex))).flag(o.muted, 0x4D).flag(o.alertArmed, 0x41);
        k.add(qHash(o.note)).add(qHash(o.paramsJson)).add(uint64_t(o.lineWidth)).add(uint64_t(o.lineStyle));
    }
    k.add(uint64_t(m_primarySelectedId)).add(uint64_t(m_selectedIds.size()));
    // Summing gives the same result in any order, so the ids 3 and 7 hash alike whichever comes
    // first. The multiplier spreads small ids over the whole word, so that different sets are
    // unlikely to share a sum.
    uint64_t selected = 0; // order-free: the set's order is not stable
    for (const qint64 id : m_selectedIds)
        selected += uint64_t(id) * 0x9E3779B97F4A7C15ull;
    k.add(selected).add(uint64_t(m_levelTouchSummaries.size()));
    // The same idea for the summaries: each is hashed with its own key and only the results are
    // added, so the container's order has no effect while any change inside a summary does.
    uint64_t touches = 0;
    for (auto it = m_levelTouchSummaries.cbegin(); it != m_levelTouchSummaries.cend(); ++it) {
        FrameKey t;
        t.add(uint64_t(it.key())).add(uint64_t(it->touchCount)).add(uint64_t(it->respectedCount));
        t.add(uint64_t(it->brokenCount)).add(uint64_t(it->retestCount)).add(uint64_t(it->lastTouchMs));
        t.add(uint64_t(it->backfilledFromMs)).add(uint64_t(it->recent.size()));
        for (const LevelTouchRow& r : it->recent)
            t.add(uint64_t(r.tsMs)).add(uint64_t(r.kind)).addD(r.reactionTicks);
        touches += t.h;
    }
    k.add(touches).add(uint64_t(m_alertLines.size()));
    for (const AlertLine& line : m_alertLines)
        k.add(qHash(line.first)).addD(line.second);
    k.add(uint64_t(m_hoveredLevelId)).addD(m_hoverAnchor.x()).addD(m_hoverAnchor.y());
    // 0 is reserved for "do not keep", so a hash that happens to be 0 is turned into 1.
    return k.h == 0 ? 1 : k.h;
}

// Chooses the cheapest way to show the drawings: during a pan or zoom, moving stored pictures;
// otherwise, the kept layer while its key holds; and plain painting when no key exists or the
// target is not a raster.
void ChartDrawingTools::drawLevelsThroughLayer(SkCanvas* canvas) {
    QPainter* target = canvas->qpainter();
    // The tests run from left to right, so the shifting is tried only during motion and on a
    // raster. When it returns false nothing has been put on the canvas, and the paths below take
    // over.
    if ((m_chart.navigation().motionGesture() || m_chart.navigation().zoomSettling()) && paintsOnRaster(target) &&
        drawLevelsShifted(canvas))
        return;
    // The motion is over or could not be served, so the two part pictures are let go; the next
    // gesture paints fresh ones from its own starting view.
    m_panDrawings = {};
    const uint64_t key = paintsOnRaster(target) ? m_chart.scene().computeDrawingsKey() : 0;
    if (key == 0) {
        m_drawingsLayer.reset();
        runOnOnePoolThread(target, [this, canvas] { drawLevels(canvas); });
        return;
    }
    const SkISize size = canvas->getBaseLayerSize();
    // The layer is painted again when it is missing, when the drawings or the view have changed,
    // or when the canvas has another size.
    if (!m_drawingsLayer || key != m_drawingsKey || m_drawingsLayer->dimensions() != size) {
        // The memory of the old layer is taken back instead of allocating a full-size image for
        // each repaint; a new one is made only when the size differs.
        QImage pixels = SkImage::reclaimPixels(std::move(m_drawingsLayer));
        if (pixels.size() != QSize(size.width(), size.height()))
            pixels = QImage(size.width(), size.height(), QImage::Format_ARGB32_Premultiplied);
        // If the image cannot be allocated, this frame is painted directly. The layer was moved
        // away above, so the next frame tries again.
        if (pixels.isNull()) {
            runOnOnePoolThread(target, [this, canvas] { drawLevels(canvas); });
            return;
        }
        // The pixels may hold the previous picture, which would show through the transparent
        // areas.
        pixels.fill(Qt::transparent);
        if (sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(size.width(), size.height()),
                                                              pixels.bits(), size_t(pixels.bytesPerLine()))) {
            SkCanvas* layer = surface->getCanvas();
            // The layer works in device pixels under the canvas's own matrix, so the picture fits
            // the canvas pixel for pixel, also on scaled displays.
            layer->setMatrix(canvas->getTotalMatrix());
            runOnOnePoolThread(layer->qpainter(), [this, layer] { drawLevels(layer); });
            // Painting must be finished before the image that owns the pixels is moved away below;
            // the surface merely wraps them and has to be gone by then.
            surface->endPainting();
        }
        m_drawingsLayer = SkImage::adopt(std::move(pixels));
        m_drawingsKey = key;
    }
    canvas->save();
    // The layer is already in device pixels, so the matrix is reset to avoid scaling it twice.
    // When the key matched, drawLevels did not run, and the hit lists already in place go on
    // serving the pointer.
    canvas->resetMatrix();
    canvas->drawImage(m_drawingsLayer, 0, 0);
    canvas->restore();
}

bool ChartDrawingTools::levelsPartTakes(LevelKind kind) const {
    if (m_levelsPart == LevelsPart::All)
        return true;
    // These two kinds reach from edge to edge and depend on price alone, so a sideways pan leaves
    // them where they are. The comparison below then gives true for them in the spanning part and
    // for the other kinds in the anchored part.
    const bool spanning = kind == LevelKind::Horizontal || kind == LevelKind::Zone;
    return spanning == (m_levelsPart == LevelsPart::Spanning);
}

// One part of the drawings alone on a transparent layer of the canvas's device size.
sk_sp<SkImage> ChartDrawingTools::paintLevelsPart(SkCanvas* canvas, LevelsPart part, sk_sp<SkImage> reuse) {
    // Returns null when the image or the surface cannot be made. As a side effect drawLevels fills
    // the hit lists for this part alone, so the caller has to copy them before it asks for the
    // other part.
    const SkISize size = canvas->getBaseLayerSize();
    QImage pixels = SkImage::reclaimPixels(std::move(reuse));
    if (pixels.size() != QSize(size.width(), size.height()))
        pixels = QImage(size.width(), size.height(), QImage::Format_ARGB32_Premultiplied);
    if (pixels.isNull())
        return nullptr;
    pixels.fill(Qt::transparent);
    sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(size.width(), size.height()),
                                                      pixels.bits(), size_t(pixels.bytesPerLine()));
    if (!surface)
        return nullptr;
    SkCanvas* layer = surface->getCanvas();
    layer->setMatrix(canvas->getTotalMatrix());
    // The part is set just for this pass and put back to All straight after, since drawLevels is
    // also called directly and must then paint everything.
    m_levelsPart = part;
    runOnOnePoolThread(layer->qpainter(), [this, layer] { drawLevels(layer); });
    m_levelsPart = LevelsPart::All;
    surface->endPainting();
    // The surface points into pixels, so it is released before the image is handed over.
    surface.reset();
    return SkImage::adopt(std::move(pixels));
}

// The view moved under the drawings: the spanning ones are placed again by the price axis alone,
// the others also by the bars' shift and width. While the slots and the price scale keep their
// size they move by whole pixels; a zoom of either axis stretches them, up to twice or half what
// was painted. A change of the plot, of the drawings themselves or a stretch beyond that paints
// both parts again. The hit records move with the pictures, so a press right after the drag finds
// what is shown.
bool ChartDrawingTools::drawLevelsShifted(SkCanvas* canvas) {
    const ChartView::Layout lay = m_chart.view().layout();
    const uint64_t key = contentKey();
    const double lo = lay.shownPriceLo, hi = lay.shownPriceHi;
    if (key == 0 || lay.visibleCount == 0 || !(lay.plotHeight > 0) || !(lo < hi))
        return false;
    const SkISize size = canvas->getBaseLayerSize();
    const CoordinateMapper now = m_chart.view().mapperFor(lay.viewport, lo, hi);
    // A reference, so the pictures, hits and mapper stored below last for the following frames of
    // the gesture.
    PanDrawings& pan = m_panDrawings;
    float dx = 0, sx = 1, sy = 1, ty = 0;
    // The stored pictures count only if both exist, show the same drawings and have the canvas's
    // size.
    bool shifted = pan.spanning && pan.anchored && pan.key == key && pan.anchored.image()->dimensions() == size;
    if (shifted) {
        const CoordinateMapper& was = pan.mapper;
        // Finds the scale and offset that take an old x to the new one. If bars go from 8 to 10
        // wide, sx is 1.25; a row painted at 400 that now belongs at 450 gives dx = 450 - 500 =
        // -50. The zero for a missing width fails the range test below and forces a repaint.
        sx = was.barWidth > 0 ? now.barWidth / was.barWidth : 0.0f;
        dx = now.xForRow(was.firstPos) - sx * was.xForRow(was.firstPos);
        // Two prices of the painted range give the vertical map, an affine one in every scale mode.
        const double pa = was.yToPrice(was.plotTop), pb = was.yToPrice(was.plotTop + was.plotHeight);
        const float a0 = was.priceToY(pa), b0 = was.priceToY(pb), a1 = now.priceToY(pa), b1 = now.priceToY(pb);
        // The same for y, from the plot's top and bottom. If the prices once at 0 and 400 now
        // belong at -100 and 500, sy is 600 / 400 = 1.5 and ty is -100. A range too small to
        // divide by gives 0 and so a repaint.
        sy = std::abs(b0 - a0) > 1e-3f ? (b1 - a1) / (b0 - a0) : 0.0f;
        ty = a1 - sy * a0;
        // Requiring a scale of at least 0.5 also keeps both factors positive, so moved hit boxes
        // never get a negative size.
        shifted = std::isfinite(dx) && std::isfinite(ty) && sx >= 0.5f && sx <= 2.0f && sy >= 0.5f && sy <= 2.0f;
    }
    if (!shifted) {
        pan.spanning = SparseImage(paintLevelsPart(canvas, LevelsPart::Spanning, pan.spanning.release()));
        // The copies must be taken between the two paint calls, because each call clears the hit
        // lists. Alerts are copied here too, as the anchored part draws none.
        pan.spanningHits = m_levelHits;
        pan.alertY = m_alertLineY;
        pan.alertTags = m_alertTagHits;
        pan.anchored = SparseImage(paintLevelsPart(canvas, LevelsPart::Anchored, pan.anchored.release()));
        pan.anchoredHits = m_levelHits;
        // If one picture could not be made, everything stored is dropped and the caller paints the
        // normal way; half a set would lose drawings.
        if (!pan.spanning || !pan.anchored) {
            pan = {};
            return false;
        }
        // The combined picture was made from the old parts, so it is dropped and made again when
        // needed.
        pan.together = SparseImage();
        pan.key = key;
        // Later frames measure their shift against the mapper of this painting, and this frame
        // itself needs no shift, hence the identity values below.
        pan.mapper = now;
        dx = 0;
        sx = 1;
        sy = 1;
        ty = 0;
    } else {
        ++m_drawingsShiftedFrames;
    }
    const SkMatrix keep = canvas->getTotalMatrix();
    const float kx = keep.getScaleX(), ky = keep.getScaleY();
    // Whole device pixels keep the lines as crisp as they were painted.
    if (sx == 1.0f && sy == 1.0f) {
        // The shift is rounded in device pixels and converted back: at a scale of 2, a dx of 10.3
        // is 20.6 device pixels, becomes 21 and gives 10.5. This happens before the hits are
        // moved, so they get the same rounded shift as the picture.
        dx = kx > 0 ? std::round(dx * kx) / kx : dx;
        ty = ky > 0 ? std::round(ty * ky) / ky : ty;
    }
    // Applies the picture's own transform to one hit record. Records of the spanning part keep
    // their x and width, since these drawings fill the plot at any scroll position.
    const auto moved = [&](const LevelHit& h, bool anchored) {
        const float ax = anchored ? sx : 1.0f, bx = anchored ? dx : 0.0f;
        LevelHit m = h;
        if (h.segment) {
            m.x1 = ax * h.x1 + bx;
            m.x2 = ax * h.x2 + bx;
            m.y1 = sy * h.y1 + ty;
            m.y2 = sy * h.y2 + ty;
        } else {
            m.x = ax * h.x + bx;
            m.w = ax * h.w;
            m.y = sy * h.y + ty;
            m.h = sy * h.h;
        }
        return m;
    };
    // The list is rebuilt each time from the hits saved at painting and not from the last moved
    // ones, so rounding errors do not add up over a long drag.
    m_levelHits.clear();
    for (const LevelHit& h : pan.spanningHits)
        m_levelHits.append(moved(h, false));
    for (const LevelHit& h : pan.anchoredHits)
        m_levelHits.append(moved(h, true));
    m_alertLineY.clear();
    for (auto it = pan.alertY.cbegin(); it != pan.alertY.cend(); ++it)
        m_alertLineY.insert(it.key(), sy * it.value() + ty);
    m_alertTagHits.clear();
    // Tags stay at the right edge, so they move and stretch vertically only, as they do in the
    // picture.
    for (const auto& [rect, id] : pan.alertTags)
        m_alertTagHits.append({QRectF(rect.x(), sy * rect.y() + ty, rect.width(), sy * rect.height()), id});

    canvas->save();
    // A moved picture could slide over the axes, so it is held inside the plot.
    canvas->clipRect(SkRect::MakeXYWH(lay.plotLeft, lay.plotTop, lay.plotWidth, lay.plotHeight));
    const auto place = [&](const SparseImage& image, float ox, float ax) {
        canvas->save();
        canvas->translate(ox, ty);
        canvas->scale(ax, sy);
        // The pictures are in device pixels while the canvas is scaled by kx and ky, so that scale
        // is undone first; the stretch and then the shift act on the result. At a scale of 2 the
        // picture is drawn at one half, which the canvas matrix doubles again.
        canvas->scale(kx > 0 ? 1 / kx : 1, ky > 0 ? 1 / ky : 1);
        // Only what the drawings cover is sampled: most of the picture is empty.
        image.draw(canvas, 0, 0);
        canvas->restore();
    };
    if (dx == 0 && sx == 1) {
        // Both parts move alike: one picture of both costs one stretched copy per frame, not two.
        if (!pan.together) {
            // A copy, because the spanning picture is needed without the anchored part as soon as
            // the chart moves sideways. The combined one is built once and serves the following
            // frames that move only up or down.
            QImage both = pan.spanning.image()->qimage().copy();
            QPainter painter(&both);
            painter.drawImage(0, 0, pan.anchored.image()->qimage());
            // The painter must let go of the image before it is moved into the stored picture.
            painter.end();
            pan.together = SparseImage(SkImage::adopt(std::move(both)));
        }
        place(pan.together, 0, 1);
    } else {
        // After a sideways move or a change of bar width the parts need different transforms, so
        // they are drawn one after the other, with the anchored one on top as in the combined
        // picture.
        place(pan.spanning, 0, 1);
        place(pan.anchored, dx, sx);
    }
    canvas->restore();
    return true;
}

} // namespace quorvane
