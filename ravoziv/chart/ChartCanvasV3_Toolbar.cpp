// The toolbar strip under the chart's header: chart type, timeframe, the studies button and the
// drawing tools, painted into the cached chrome. It records where each control was painted so
// a press on the strip becomes the control's action.
#include "chart/ChartDrawingTools.h"
#include "chart/ChartCanvasV3.h"
#include "chart/ChartOverlays.h"
#include "chart/ChartSeries.h"
#include "chart/ChartStudies.h"
#include "chart/ChartTextPieces.h"

#include "core/Translation.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/skia_text.h"

#include <cstring>

namespace quorvane {
namespace {

// The index is the ChartType value: drawToolbarStrip casts the current type to an index to
// highlight it, and toolbarPress casts the index back. The order must follow the enum.
const char* const kTbTypeLabels[4] = {"CANDLE", "LINE", "AREA", "BASE"};
// Each text is both the label and the value: it is compared with timeframe() and handed to
// setTimeframe() as it stands. That is why these are not translated, and why changing one changes
// what a press asks for.
const char* const kTbTimeframes[6] = {"VOL", "1m", "5m", "15m", "1h", "1D"};
// Indexed by segment, not by tool; the two functions below convert. The texts are only marked for
// translation here and looked up at each paint.
const char* const kTbToolLabels[14] = {QT_TR_NOOP("SEL"),  QT_TR_NOOP("H"),    QT_TR_NOOP("ZONE"),  QT_TR_NOOP("TREND"),
                                       QT_TR_NOOP("FIB"),  QT_TR_NOOP("RECT"), QT_TR_NOOP("AVWAP"), QT_TR_NOOP("MEAS"),
                                       QT_TR_NOOP("RR"),   QT_TR_NOOP("VPVR"), QT_TR_NOOP("GANN"),  QT_TR_NOOP("CHAN"),
                                       QT_TR_NOOP("FORK"), QT_TR_NOOP("TEXT")};

// Tools 0..7 sit on segments 0..7 and tools 9..14 on segments 8..13; the rest have no button.
int tbSegmentForTool(int tool) {
    if (tool >= 0 && tool <= 7)
        return tool;
    if (tool >= 9 && tool <= 14)
        return tool - 1;
    // Tool 8 ends here as well. No segment has the index -1, so the strip then highlights nothing.
    return -1;
}

// The inverse of tbSegmentForTool for segments 0 to 13: segment 7 is tool 7, segment 8 is tool 9,
// segment 13 is tool 14.
int tbToolForSegment(int segment) { return segment <= 7 ? segment : segment + 1; }

} // namespace

// The hit ranges are reset before the size test, so a strip that is not painted, or is painted
// only in part, keeps no ranges from an earlier paint. toolbarPress reads a negative top or left
// as a control that is not there.
void ChartDrawingTools::drawToolbarStrip(SkCanvas* canvas) {
    m_toolbar.reset();
    const float W = float(m_chart.width());
    if (m_chart.width() < 420 || m_chart.height() < 300)
        return;
    const SkFont font(monoTypeface(), 9);
    SkPaint panel(m_chart.chartTheme().bgPanel);
    canvas->drawRect(SkRect::MakeLTRB(0, 24, W, 46), panel);
    SkPaint rule(m_chart.chartTheme().borderStrong);
    rule.setStyle(SkPaint::kFill_Style);
    canvas->drawRect(SkRect::MakeLTRB(0, 46, W, 47), rule);
    m_toolbar.top = 24;
    m_toolbar.bottom = 46;
    float x = 8;
    const uint32_t accent = m_chart.chartTheme().accent;
    // Paints one group of joined segments from x on and records each one's left and right edge for
    // toolbarPress. The widths are measured first because the outline needs their sum. A group may
    // have at most 14 labels, the size of widths, and lefts and rights need room for n entries.
    const auto segmented = [&](const QByteArray* labels, int n, int selected, float* lefts, float* rights) {
        float total = 0;
        float widths[14];
        for (int j = 0; j < n; ++j) {
            // The 16 is 8 px on either side of the text, which is drawn at l + 8.
            widths[j] = measureAscii(font, labels[j].constData(), size_t(labels[j].size())) + 16;
            total += widths[j];
        }
        SkPaint outline(SkColorSetA(accent, 0x40));
        outline.setStyle(SkPaint::kStroke_Style);
        outline.setStrokeWidth(1);
        outline.setAntiAlias(true);
        drawRectOutlineKept(canvas, SkRect::MakeLTRB(x, 27, x + total, 43), outline);
        float l = x;
        for (int j = 0; j < n; ++j) {
            const float r = l + widths[j];
            if (j == selected) {
                SkPaint fill(SkColorSetA(accent, 0x22));
                canvas->drawRect(SkRect::MakeLTRB(l + 1, 28, r - 1, 42), fill);
                SkPaint under(accent);
                canvas->drawRect(SkRect::MakeLTRB(l + 4, 40.5f, r - 4, 42.5f), under);
            }
            if (j >= 1) {
                SkPaint sep(SkColorSetA(accent, 0x28));
                canvas->drawRect(SkRect::MakeLTRB(l, 28, l + 1, 42), sep);
            }
            SkPaint ink(j == selected ? accent : m_chart.chartTheme().fgMuted);
            ink.setAntiAlias(true);
            drawCachedTextKept(canvas, labels[j].constData(), l + 8, 39, font, ink);
            lefts[j] = l;
            rights[j] = r;
            l = r;
        }
        // x is shared by the whole strip, so each group starts where the one before ended, plus a
        // gap of 12.
        x = x + total + 12;
    };
    QByteArray types[4];
    for (int i = 0; i < 4; ++i)
        types[i] = tr_(kTbTypeLabels[i]).toUtf8();
    segmented(types, 4, int(m_chart.series().chartType()), m_toolbar.typeL, m_toolbar.typeR);
    // A locked chart offers the chart types only. The other ranges stay as reset left them, so a
    // press there finds no control.
    if (m_chart.isChromeLocked())
        return;
    QByteArray tfs[6];
    // Stays -1 when the chart's timeframe is not among the six, and no segment is highlighted.
    int tfSelected = -1;
    for (int i = 0; i < 6; ++i) {
        tfs[i] = QByteArray(kTbTimeframes[i]);
        if (m_chart.timeframe() == QLatin1String(kTbTimeframes[i]))
            tfSelected = i;
    }
    segmented(tfs, 6, tfSelected, m_toolbar.tfL, m_toolbar.tfR);

    // Together with the 12 that segmented has added, the button stands 24 px clear of the
    // timeframes.
    x += 12;
    const int studies = m_chart.studies().studyCount();
    // With three studies the label reads "STUDIES 3", with none "+ STUDY", before translation. Its
    // width is measured afresh, so the tools to its right move with it.
    const QByteArray label = (studies > 0 ? tr_("STUDIES %1").arg(studies) : tr_("+ STUDY")).toUtf8();
    const float bw = measureAscii(font, label.constData(), size_t(label.size())) + 14;
    const SkRect button = SkRect::MakeLTRB(x, 27, x + bw, 43);
    SkPaint fill(studies > 0 ? accent : SkColorSetA(accent, 0x1E));
    fill.setAntiAlias(true);
    canvas->drawRect(button, fill);
    if (studies == 0) {
        SkPaint edge(SkColorSetA(accent, 0x55));
        edge.setStyle(SkPaint::kStroke_Style);
        edge.setStrokeWidth(1);
        edge.setAntiAlias(true);
        drawRectOutlineKept(canvas, button, edge);
    }
    SkPaint ink(studies > 0 ? 0xFF100C00u : m_chart.chartTheme().fgMuted);
    ink.setAntiAlias(true);
    drawCachedTextKept(canvas, label.constData(), x + 7, 39, font, ink);
    m_toolbar.studiesL = x;
    m_toolbar.studiesR = x + bw;
    x += bw + 5;

    x += 12;
    QByteArray tools[14];
    for (int i = 0; i < 14; ++i)
        tools[i] = tr_(kTbToolLabels[i]).toUtf8();
    segmented(tools, 14, tbSegmentForTool(int(m_drawTool)), m_toolbar.toolL, m_toolbar.toolR);
}

// Turns a press into an action by the ranges of the last paint. True means the strip has taken the
// press, whether or not anything changed.
bool ChartDrawingTools::toolbarPress(const QPoint& at) {
    if (m_toolbar.top < 0 || at.y() < m_toolbar.top || at.y() > m_toolbar.bottom)
        return false;
    const float x = float(at.x());
    // The right end is left out, so the edge two segments share belongs to the right one: with
    // segments 8 to 60 and 60 to 95, x = 60 picks the second. The test l >= 0 turns away controls
    // that were not painted.
    const auto in = [x](float l, float r) { return l >= 0 && x >= l && x < r; };
    for (int i = 0; i < 4; ++i)
        if (in(m_toolbar.typeL[i], m_toolbar.typeR[i])) {
            m_chart.series().setChartType(ChartType(i));
            return true;
        }
    for (int i = 0; i < 6; ++i)
        if (in(m_toolbar.tfL[i], m_toolbar.tfR[i])) {
            m_chart.setTimeframe(QString::fromLatin1(kTbTimeframes[i]));
            return true;
        }
    if (in(m_toolbar.studiesL, m_toolbar.studiesR)) {
        emit m_chart.events().studiesMenuRequested(m_chart.mapToGlobal(at));
        return true;
    }
    for (int i = 0; i < 14; ++i)
        if (in(m_toolbar.toolL[i], m_toolbar.toolR[i])) {
            const ChartDrawTool tool = ChartDrawTool(tbToolForSegment(i));
            // Drawing tools need drawing input; a chart without it keeps navigating.
            if (tool == ChartDrawTool::Select || m_chart.levelsEnabled)
                setDrawTool(tool);
            // Taken even when the tool was refused, so the press does not fall through to the
            // plot.
            return true;
        }
    return true; // the strip's background takes the press
}

} // namespace quorvane
