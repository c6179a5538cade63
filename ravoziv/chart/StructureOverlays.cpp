// The structure and session studies the chart draws itself: swing pivots and breaks, support
// and resistance zones and the session and period levels, each from its study and the frame.
#include "chart/StructureOverlays.h"

#include "chart/ChartDashes.h"
#include "chart/ChartTheme.h"
#include "chart/FrameKey.h"
#include "chart/StudyOverlayFrame.h"
#include "chart/Viewport.h"
#include "core/Translation.h"
#include "market/ChartEventRecords.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkPathEffect.h"
#include "render/canvas/skia_text.h"
#include "studies/SessionLevelsStudy.h"
#include "studies/SrZonesStudy.h"
#include "studies/SwingStructureStudy.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QList>

#include <initializer_list>
#include <utility>
#include <vector>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace quorvane {
namespace {

// Draws swing pivots, break lines, support and resistance zones and session levels from results
// the studies have already computed. Each draw function turns bar indexes and prices into pixels
// through the mapper and returns at once when the frame has no rows or no visible bars. Zone bands
// and zone tags are separate calls that share one row selection, so both cover the same zones. The
// key functions at the end fold the study data behind these drawings into a hash that can be
// compared between frames. Nothing drawn here is remembered from one call to the next.
SkColor strAlpha(uint32_t argb, unsigned a) { return SkColorSetA(argb, a); }

// Puts a one-pixel stroke on a single pixel row at scale 1: 100.3 becomes 100.5, and the stroke
// then covers 100 to 101 instead of blurring over two rows.
float strSnap(float v) { return std::round(v) + 0.5f; }

void strText(SkCanvas* canvas, const char* text, float x, float y, float size, SkColor color) {
    SkPaint ink(color);
    ink.setAntiAlias(true);
    drawCachedText(canvas, text, x, y, SkFont(monoTypeface(), size), ink);
}

// Uses the same typeface as strText, so a width is right for placing text only when both are given
// the same size.
float strWidth(const char* text, float size) {
    return measureAscii(SkFont(monoTypeface(), size), text, std::strlen(text));
}

// Indexed by a pivot's cls. Entry 0 is a placeholder for an unclassified pivot, and the label loop
// checks for 1 to 6 before it reads the table.
constexpr const char* kClsLab[7] = {"", "HH", "HL", "LH", "LL", "EQH", "EQL"};

// Which of the study's zones are drawn (in its order, at most max_zones, zones outside the
// shown prices not counted), with their band's pixel rows.
struct StrZoneRow {
    // Points into the study's own zone list, so a row must not outlive that list or be kept across
    // a change to it.
    const studies::SrZone* zone;
    float top, bottom;
};

// Walks the zones in the study's order and stops once the limit is reached. The result depends
// only on the study, the mapper and the price range, so calls with the same arguments give the
// same rows.
std::vector<StrZoneRow> strZoneRows(const studies::SrZonesStudy& study, const CoordinateMapper& m, double lo,
                                    double hi) {
    std::vector<StrZoneRow> rows;
    const int n = study.maxZones();
    if (study.zones.empty() || n < 1)
        return rows;
    for (const studies::SrZone& z : study.zones) {
        // The limit counts rows kept, not zones looked at: with a limit of 3 and the second of
        // four zones off screen, the first, third and fourth are returned.
        if (int(rows.size()) >= n)
            break;
        // A zone that only touches the edge of the shown range is still kept.
        if (z.hi < lo || z.lo > hi)
            continue;
        const float a = m.priceToY(z.hi), b = m.priceToY(z.lo);
        float top = std::min(a, b), bottom = std::max(a, b);
        // A narrow zone is widened to 3 px about its middle so that it stays visible: rows 100 to
        // 101 become 99 to 102.
        if (bottom - top < 3) {
            const float mid = (top + bottom) / 2;
            top = mid - 1.5f;
            bottom = mid + 1.5f;
        }
        rows.push_back({&z, top, bottom});
    }
    return rows;
}

} // namespace

// Works in three passes: the pivot triangles, gathered into one path for highs and one for lows,
// then the class labels, then the break lines over both.
void drawSwingStructure(SkCanvas* canvas, const CoordinateMapper& m, const StudyOverlayFrame& f,
                        const studies::SwingStructureStudy& study) {
    if (!f.rows || f.visibleCount == 0)
        return;
    // The end is exclusive; the last visible bar is end - 1.
    const uint64_t first = f.visibleFirst, end = f.visibleFirst + f.visibleCount;
    const float T = f.plotTop, B = f.plotTop + f.plotHeight;
    canvas->save();
    // Pivots are filtered by bar but not by price, so this clip is what keeps their triangles and
    // labels inside the plot.
    canvas->clipRect(SkRect::MakeXYWH(f.plotLeft, T, f.plotWidth, f.plotHeight));
    // Marker size follows the bar width within limits: bars 4 px wide give 1.8, raised to 2.5; 8
    // px gives 3.6; 20 px gives 9, cut to 4.5.
    const float h = std::clamp(0.45f * f.barWidth, 2.5f, 4.5f);
    SkPath highs, lows;
    bool anyHigh = false, anyLow = false;
    for (const studies::SwingPivot& p : study.pivots) {
        if (p.index < first || p.index >= end)
            continue;
        const float x = m.xForRow(double(p.index)), y = m.priceToY(p.price);
        if (p.isHigh) {
            // The tip points down at the high from 3 px above it; lows mirror this from below.
            highs.moveTo(x, y - 3).lineTo(x - h, y - 3 - h).lineTo(x + h, y - 3 - h).close();
            anyHigh = true;
        } else {
            lows.moveTo(x, y + 3).lineTo(x - h, y + 3 + h).lineTo(x + h, y + 3 + h).close();
            anyLow = true;
        }
    }
    SkPaint fill(strAlpha(f.theme->down, 200));
    fill.setAntiAlias(true);
    if (anyHigh)
        canvas->drawPath(highs, fill);
    fill.setColor(strAlpha(f.theme->up, 200));
    if (anyLow)
        canvas->drawPath(lows, fill);
    // The start values lie far to the left so that the first label of each kind is never refused.
    // Highs and lows are spaced separately because their labels sit on opposite sides of the bars.
    float lastHighX = -1e9f, lastLowX = -1e9f;
    for (const studies::SwingPivot& p : study.pivots) {
        if (p.cls < 1 || p.cls > 6 || p.index < first || p.index >= end)
            continue;
        const float x = m.xForRow(double(p.index)), y = m.priceToY(p.price);
        float& last = p.isHigh ? lastHighX : lastLowX;
        // Distance is measured from the last label drawn, not the last pivot: with highs at x 100,
        // 115 and 125, the second is skipped and the third is drawn. This counts on pivots coming
        // in bar order, as one further left than the last label would be skipped too.
        if (x - last < 22)
            continue;
        last = x;
        const char* label = kClsLab[p.cls];
        // The offsets clear the triangle: with h = 3 a high's triangle ends 6 px above the price
        // and its label's baseline is 13 px above; for a low these are 6 and 19 px below.
        strText(canvas, label, x - strWidth(label, 9) / 2, p.isHigh ? y - 3 - 2 * h - 4 : y + 3 + 2 * h + 10, 9,
                strAlpha(f.theme->fgMuted, 192));
    }
    for (const studies::BosMark& b : study.breaks) {
        // A break spans the bars from its pivot to the bar that broke it, and is left out only if
        // that span misses the visible bars entirely.
        if (b.barIndex < first || b.pivotIndex >= end)
            continue;
        const float y = strSnap(m.priceToY(b.price));
        if (y < T || y > B)
            continue;
        SkPaint line(strAlpha(b.bullish ? f.theme->up : f.theme->down, 168));
        line.setStyle(SkPaint::kStroke_Style);
        line.setStrokeWidth(1);
        // Both ends are held to the visible bars. With bars 100 to 199 shown, a break from pivot
        // 80 to bar 150 is drawn from 100 to 150.
        const float x1 = m.xForRow(double(std::max(b.pivotIndex, first)));
        const float x2 = m.xForRow(double(std::min(b.barIndex, end - 1)));
        canvas->drawLine(x1, y, x2, y, line);
        // The label belongs to the breaking bar, so a line that runs on past the last visible bar
        // gets none.
        if (b.barIndex < end)
            strText(canvas, "BOS", x2 + 4, b.bullish ? y - 2.5f : y + 8, 8.5f,
                    strAlpha(b.bullish ? f.theme->up : f.theme->down, 216));
    }
    canvas->restore();
}

void drawSrZoneBands(SkCanvas* canvas, const CoordinateMapper& m, const StudyOverlayFrame& f,
                     const studies::SrZonesStudy& study) {
    if (!f.rows || f.visibleCount == 0)
        return;
    const float L = f.plotLeft, R = f.plotLeft + f.plotWidth, T = f.plotTop, B = f.plotTop + f.plotHeight;
    SkPaint fill(strAlpha(f.theme->zoneNeutral, 22));
    SkPaint edge(strAlpha(f.theme->zoneNeutral, 64));
    edge.setStyle(SkPaint::kStroke_Style);
    edge.setStrokeWidth(1);
    for (const StrZoneRow& row : strZoneRows(study, m, f.shownLo, f.shownHi)) {
        // No clip is set here, so cutting the band to the plot by hand is what keeps the fill
        // inside it.
        const float top = std::max(row.top, T), bottom = std::min(row.bottom, B);
        if (!(bottom > top))
            continue;
        canvas->drawRect(SkRect::MakeLTRB(L, top, R, bottom), fill);
        // An edge line is drawn only where the zone's real border is in the plot; a band cut off
        // by the plot's edge shows no false border there.
        if (row.top >= T)
            canvas->drawLine(L, strSnap(row.top), R, strSnap(row.top), edge);
        if (row.bottom <= B)
            canvas->drawLine(L, strSnap(row.bottom), R, strSnap(row.bottom), edge);
    }
}

// Writes each zone's touch count in a small box at the right edge.
void drawSrZones(SkCanvas* canvas, const CoordinateMapper& m, const StudyOverlayFrame& f,
                 const studies::SrZonesStudy& study) {
    if (!f.rows || f.visibleCount == 0)
        return;
    const float r = f.plotLeft + f.plotWidth, T = f.plotTop, B = f.plotTop + f.plotHeight;
    SkPaint box(strAlpha(f.theme->bgPanel, 216));
    box.setAntiAlias(true);
    // Room for the longest int with its sign, the "x" and the terminator, 13 characters in all.
    char buf[16];
    for (const StrZoneRow& row : strZoneRows(study, m, f.shownLo, f.shownHi)) {
        if (row.bottom < T || row.top > B)
            continue;
        std::snprintf(buf, sizeof buf, "%dx", row.zone->touches);
        const float w = strWidth(buf, 8.5f);
        // The tag is centred on its zone but held inside the plot, so a zone partly out of view
        // keeps a readable count. With T = 50 and a band from -20 to 60, the middle gives 23,
        // which is raised to 61.
        const float base = std::clamp((row.top + row.bottom) / 2 + 3, T + 11, B - 3);
        canvas->drawRect(SkRect::MakeLTRB(r - w - 14, base - 9.5f, r - 4, base + 3.5f), box);
        strText(canvas, buf, r - w - 9, base, 8.5f, strAlpha(f.theme->zoneNeutral, 230));
    }
}

// Prior-day levels are drawn first, with labels at the right edge that are not spaced apart. All
// other levels are collected into one list, because their labels share a column and have to avoid
// each other.
void drawSessionLevels(SkCanvas* canvas, const CoordinateMapper& m, const StudyOverlayFrame& f,
                       const studies::SessionLevelsStudy& st) {
    if (!f.rows || f.visibleCount == 0)
        return;
    struct Named {
        bool shown;
        double price;
        QByteArray label;
        const sk_sp<SkPathEffect>* dash;
        uint32_t color;
    };
    const float L = f.plotLeft, W = f.plotWidth, T = f.plotTop, B = f.plotTop + f.plotHeight;
    // Sets y only when the price lies strictly inside the shown range, so callers may use it only
    // on true. A NaN price fails the test as well.
    const auto lineY = [&](double price, float& y) {
        if (!(price > f.shownLo && price < f.shownHi))
            return false;
        y = strSnap(m.priceToY(price));
        return y >= T && y <= B;
    };
    const auto line = [&](float y, const Named& n) {
        SkPaint p(n.color);
        p.setStyle(SkPaint::kStroke_Style);
        p.setStrokeWidth(1);
        p.setPathEffect(*n.dash);
        canvas->drawLine(L, y, L + W, y, p);
    };
    const sk_sp<SkPathEffect>* longDash = &dashFx84();
    const sk_sp<SkPathEffect>* shortDash = &dashFx24();
    const sk_sp<SkPathEffect>* dashDot = &dashFxDashDot();
    const sk_sp<SkPathEffect>* dotted = &dashFx13();
    if (st.wantPriorDay()) {
        // The day's open has its own flag and can appear when there is no prior day.
        const Named prior[4] = {
            {st.hasPriorDay, st.priorHigh, "PDH", longDash, strAlpha(f.theme->fgMuted, 0xA8)},
            {st.hasPriorDay, st.priorLow, "PDL", shortDash, strAlpha(f.theme->fgMuted, 0xA8)},
            {st.hasPriorDay, st.priorClose, "PDC", dashDot, strAlpha(f.theme->fgMuted, 0x88)},
            {st.hasDayOpen, st.dayOpen, "O", dotted, strAlpha(f.theme->accent, 0xA8)},
        };
        for (const Named& n : prior) {
            float y = 0;
            if (!n.shown || !lineY(n.price, y))
                continue;
            line(y, n);
            strText(canvas, n.label.constData(), L + W - strWidth(n.label.constData(), 8.5f) - 4, y - 2.5f, 8.5f,
                    n.color);
        }
    }
    std::vector<Named> list;
    // Gives the reference below something to bind to when the frame carries no period levels.
    static const QList<ChartPeriodLevel> kNoPeriodLevels;
    const QList<ChartPeriodLevel>& periodLevels = f.periodLevels ? *f.periodLevels : kNoPeriodLevels;
    // Twelve is the most the groups below can add: two overnight, two initial-balance, four
    // London, three Asian and one midnight.
    list.reserve(size_t(periodLevels.size()) + 12);
    // Adds a group's levels only if it is both wanted and available. Names are translated here, at
    // run time; QT_TR_NOOP at the call sites only marks them for the translation tools. The order
    // of the calls matters, since earlier levels get first choice of label position.
    const auto group = [&](bool want, bool has, std::initializer_list<std::pair<const char*, double>> entries,
                           const sk_sp<SkPathEffect>* dash, uint32_t color) {
        if (!want || !has)
            return;
        for (const auto& e : entries)
            list.push_back({true, e.second, tr_(e.first).toUtf8(), dash, color});
    };
    group(st.wantOvernight(), st.hasOvernight,
          {{QT_TR_NOOP("Overnight High"), st.overnightHigh}, {QT_TR_NOOP("Overnight Low"), st.overnightLow}}, shortDash,
          strAlpha(f.theme->fgMuted, 0x9C));
    group(st.wantIb(), st.hasIb, {{QT_TR_NOOP("IB High"), st.ibHigh}, {QT_TR_NOOP("IB Low"), st.ibLow}}, longDash,
          strAlpha(f.theme->fgSecondary, 0xA6));
    group(st.wantLondon(), st.hasLondon,
          {{QT_TR_NOOP("London High"), st.londonHigh},
           {QT_TR_NOOP("London Mid"), (st.londonHigh + st.londonLow) / 2},
           {QT_TR_NOOP("London Open"), st.londonOpen},
           {QT_TR_NOOP("London Low"), st.londonLow}},
          dotted, strAlpha(f.theme->fgSecondary, 0x96));
    group(st.wantAsian(), st.hasAsian,
          {{QT_TR_NOOP("Asian High"), st.asianHigh},
           {QT_TR_NOOP("Asian Mid"), (st.asianHigh + st.asianLow) / 2},
           {QT_TR_NOOP("Asian Low"), st.asianLow}},
          dotted, strAlpha(f.theme->fgMuted, 0x8C));
    group(st.wantMidnight(), st.hasMidnight, {{QT_TR_NOOP("MidNight"), st.midnightOpen}}, dashDot,
          strAlpha(f.theme->fgDimmed, 0xA0));
    // Period levels come last, so their labels are the ones that give way, and their text is used
    // as supplied.
    for (const ChartPeriodLevel& p : periodLevels) {
        const uint32_t color = p.kind == 0   ? strAlpha(f.theme->zoneNeutral, 0xB4)
                               : p.kind == 1 ? strAlpha(f.theme->fgSecondary, 0x7E)
                                             : strAlpha(f.theme->accent, 0x92);
        list.push_back({true, p.price, p.label, shortDash, color});
    }
    // Baselines of the labels already written in the shared column.
    std::vector<float> placed;
    placed.reserve(list.size());
    const float labelX = L + 0.58f * W;
    for (const Named& n : list) {
        float y = 0;
        if (!lineY(n.price, y))
            continue;
        line(y, n);
        float base = y - 2.5f;
        // Only the label moves, in steps of 10 px downwards; the line stays at its price.
        // Baselines wanted at 100, 103 and 106 end up at 100, 113 and 126. After 16 moves the
        // label is written where it stands, even if it still overlaps, which bounds the search.
        for (int moves = 0; moves < 16;) {
            const bool clash =
                std::any_of(placed.begin(), placed.end(), [&](float other) { return std::abs(other - base) < 10; });
            if (!clash)
                break;
            base += 10;
            ++moves;
        }
        placed.push_back(base);
        strText(canvas, n.label.constData(), labelX, base, 8.5f, n.color);
    }
}

// Mixes in both list sizes before the entries. The high flag sits above the class bits, so a high
// of class 1 adds 257 and a low of class 1 adds 1.
uint64_t swingStructureKey(const studies::SwingStructureStudy& st) {
    FrameKey k;
    k.add(st.pivots.size()).add(st.breaks.size());
    for (const studies::SwingPivot& p : st.pivots)
        k.add(p.index).add(p.confirmIndex).addD(p.price).add(uint64_t(p.isHigh) << 8 | p.cls);
    for (const studies::BosMark& b : st.breaks)
        k.add(b.barIndex).add(b.pivotIndex).addD(b.price).add(b.bullish);
    return k.h;
}

// The zone limit is part of the key because changing it alters which zones are drawn even when the
// zones stay the same.
uint64_t srZonesKey(const studies::SrZonesStudy& st) {
    FrameKey k;
    k.add(uint64_t(int64_t(st.maxZones()))).add(st.zones.size());
    for (const studies::SrZone& z : st.zones)
        k.addD(z.lo).addD(z.hi).add(uint64_t(int64_t(z.touches)));
    return k.h;
}

// Level values count even while their group is hidden, so a hidden level that moves still changes
// the key. The London and Asian midpoints need no entry, being derived from highs and lows already
// included. A missing period list and an empty one give the same key, as both draw nothing.
uint64_t sessionLevelsKey(const StudyOverlayFrame& f, const studies::SessionLevelsStudy& st) {
    FrameKey k;
    const double levels[] = {st.priorHigh,     st.priorLow,     st.priorClose, st.dayOpen,  st.londonHigh,
                             st.londonLow,     st.londonOpen,   st.asianHigh,  st.asianLow, st.midnightOpen,
                             st.overnightHigh, st.overnightLow, st.ibHigh,     st.ibLow};
    for (const double v : levels)
        k.addD(v);
    const bool flags[] = {st.hasPriorDay,    st.hasDayOpen,      st.hasLondon,      st.hasAsian,     st.hasMidnight,
                          st.hasOvernight,   st.hasIb,           st.wantPriorDay(), st.wantLondon(), st.wantAsian(),
                          st.wantMidnight(), st.wantOvernight(), st.wantIb()};
    // Each flag gets its own bit, the first listed ending up highest (bit 12) and the last in bit
    // 0, so switching any single one changes the value.
    uint64_t bits = 0;
    for (const bool b : flags)
        bits = bits << 1 | uint64_t(b);
    k.add(bits);
    if (f.periodLevels)
        for (const ChartPeriodLevel& p : *f.periodLevels)
            k.addD(p.price).add(uint64_t(int64_t(p.kind))).add(qHash(p.label));
    return k.h;
}

} // namespace quorvane
