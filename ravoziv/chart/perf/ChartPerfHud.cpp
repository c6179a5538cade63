/*
 * Turns frame statistics into the box's text, draws that box and builds the log line. The switch
 * and the title feed perfHudLines, whose list goes to drawPerfHudBox unchanged; the title must
 * come first there, as the first line gets the accent colour. Nothing here changes the statistics.
 */
#include "chart/perf/ChartPerfHud.h"

#include <algorithm>

#include <fmt/format.h>

#include "chart/ChartTheme.h"
#include "chart/perf/ChartFrameStats.h"
#include "core/numtext.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/skia_text.h"

namespace quorvane {

bool perfHudSwitchedOnBy(const QByteArray& value) { return value == "1"; }

bool perfHudSwitchedOn() {
    static const bool on = perfHudSwitchedOnBy(qgetenv("QUORVANE_PERF"));
    return on;
}

QString perfHudTitle(bool gpuActive, const QString& renderer) {
    if (gpuActive)
        return QStringLiteral("PERF \u00B7 GL %1").arg(renderer.left(28));
    return QStringLiteral("PERF \u00B7 RASTER");
}

QStringList perfHudLines(const ChartFrameStats& s, const QString& title) {
    // The counters are unsigned, so more draws than paints would wrap to a huge number. 100 paints
    // with 80 draws show 20 skipped.
    const unsigned long long skipped = s.paints >= s.draws ? s.paints - s.draws : 0;
    return {title, numtext::asprintf("paint %.2f/%.2f/%.2f ms", s.percentile(50), s.percentile(95), s.lastFrameMs),
            numtext::asprintf("fps %.0f  draw %llu skip %llu", s.fps, (unsigned long long)s.draws, skipped),
            QString::asprintf("rec %llu img %llu stdy %llu", (unsigned long long)s.layerRec,
                              (unsigned long long)s.imgRaster, (unsigned long long)s.studyCompute),
            QString::asprintf("chrm %llu/%llu", (unsigned long long)s.chromeHit, (unsigned long long)s.chromeMiss)};
}

void drawPerfHudBox(SkCanvas* canvas, const ChartTheme& theme, const QStringList& lines, float plotLeft,
                    float plotTop, float plotWidth) {
    if (!canvas || lines.isEmpty())
        return;
    const SkFont font(monoTypeface(), 9);
    // The encoded bytes are kept because measuring and drawing both read them.
    std::vector<QByteArray> utf8;
    float widest = 0;
    for (const QString& line : lines) {
        utf8.push_back(line.toUtf8());
        widest = std::max(widest, font.measureText(utf8.back().constData(), size_t(utf8.back().size()),
                                                   SkTextEncoding::kUTF8));
    }
    const float w = widest + 12;
    // Right-aligned with a 6 px gap: a widest line of 150 in a plot from 0 to 1000 gives a box 162
    // wide at 832.
    const float x = plotLeft + plotWidth - w - 6;
    // The fixed height fits five lines: the last baseline is at plotTop + 66 and the box ends at
    // plotTop + 74. A sixth would fall outside.
    const SkRect box = SkRect::MakeXYWH(x, plotTop + 4, w, 70);
    SkPaint fill;
    // Replaces the theme colour's own alpha with 230 of 255, so the chart shows through faintly.
    fill.setColor((theme.bgPanel & 0x00FFFFFFu) | 0xE6000000u);
    canvas->drawRect(box, fill);
    SkPaint edge;
    edge.setStyle(SkPaint::kStroke_Style);
    edge.setStrokeWidth(1);
    edge.setColor(theme.borderStrong);
    canvas->drawRect(box, edge);
    SkPaint text;
    text.setAntiAlias(true);
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        text.setColor(i == 0 ? theme.accent : theme.fgSecondary);
        canvas->drawString(utf8[i].constData(), x + 6, plotTop + 18 + 12 * float(i), font, text);
    }
}

std::string perfLogText(const char* tag, const QString& symbol, const ChartFrameStats& s, uint64_t updates,
                        uint64_t idleTicks) {
    // A null tag becomes empty text, since fmt throws on a null C string.
    return fmt::format("chartv3 perf [{}] {}: paints={} draws={} blits={} layerRec={} imgRaster={} studyCompute={} "
                       "updates={} idleTicks={} p50={:.2f}ms p95={:.2f}ms last={:.2f}ms fps={:.1f}",
                       tag ? tag : "", symbol.toStdString(), s.paints, s.draws, s.blits, s.layerRec, s.imgRaster,
                       s.studyCompute, updates, idleTicks, s.percentile(50), s.percentile(95), s.lastFrameMs, s.fps);
}

} // namespace quorvane
