// The order-flow clusters of the bars as glowing discs at their slot and price, sized by volume
// against the other clusters in view. Part of the cached chart layer.
#include "chart/ChartCanvasV3.h"

#include "engine_bridge/ChartV2Workspace.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/skia_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace quorvane {

// The thousands test reads the rounded volume, the text the unrounded one (999.6 reads "1.0k").
QByteArray ChartCanvasV3::clusterBubbleLabel(double volume) {
    const long long n = std::llround(volume);
    char text[32];
    if (n > 999)
        std::snprintf(text, sizeof text, "%.1fk", volume / 1000.0);
    else
        std::snprintf(text, sizeof text, "%lld", n);
    return QByteArray(text);
}

void ChartCanvasV3::drawClusterBubbles(SkCanvas* c, const CoordinateMapper& m) const {
    if (!m_clusterBubblesEnabled || !m_workspace || m_visibleCount == 0)
        return;
    const uint64_t bars = rowCount();
    const auto clusters = m_workspace->clusters();
    if (bars == 0 || clusters.empty())
        return;
    const uint64_t end = std::min<uint64_t>(bars - 1, m_visibleFirst + m_visibleCount);
    if (m_visibleFirst >= end)
        return;
    const auto inView = [&](const QuorvaneChartV2Cluster& k) {
        return k.bar_index >= m_visibleFirst && k.bar_index < end;
    };
    const auto volumeOf = [](const QuorvaneChartV2Cluster& k) { return std::max(k.buy_volume, k.sell_volume); };
    double vMin = 0, vMax = 0;
    bool any = false;
    for (const QuorvaneChartV2Cluster& k : clusters) {
        const double v = volumeOf(k);
        if (!inView(k) || !(v > 0))
            continue;
        vMin = any ? std::min(vMin, v) : v;
        vMax = any ? std::max(vMax, v) : v;
        any = true;
    }
    if (!any)
        return;
    const double span = std::max(vMax - vMin, 0.0);
    const ChartTheme& t = m_theme;
    SkPaint disc;
    disc.setAntiAlias(true);
    SkPaint ink(SkColorSetARGB(t.bubbleLabelA, 255, 255, 255));
    ink.setAntiAlias(true);
    for (const QuorvaneChartV2Cluster& k : clusters) {
        const double v = volumeOf(k);
        if (!inView(k) || !(v > 0))
            continue;
        const double f = span <= std::numeric_limits<double>::epsilon() ? 0.5 : std::clamp((v - vMin) / span, 0.0, 1.0);
        const float r = float((10 + 16 * f) / 2);
        const float cy = m.priceToY(double(float(k.price)));
        if (m_plotTop > cy + r || m_plotTop + m_plotHeight < cy - r)
            continue;
        const float cx = m.plotLeft + float((double(k.bar_index) - double(m_visibleFirst) + 0.5) * m.barWidth);
        const uint32_t rim = k.sell_dominant ? t.bubbleSellRim : t.bubbleBuyRim;
        const uint32_t fill = k.sell_dominant ? t.bubbleSellFill : t.bubbleBuyFill;
        disc.setColor(SkColorSetA(rim, t.bubbleHaloOuterA));
        c->drawCircle(cx, cy, r + 2.2f, disc);
        disc.setColor(SkColorSetA(rim, t.bubbleHaloInnerA));
        c->drawCircle(cx, cy, r + 1.1f, disc);
        disc.setColor(SkColorSetA(rim, t.bubbleRimA));
        c->drawCircle(cx, cy, r, disc);
        disc.setColor(SkColorSetA(fill, t.bubbleFillA));
        c->drawCircle(cx, cy, std::max(r - 1.3f, r / 2), disc);
        const QByteArray label = clusterBubbleLabel(v);
        const float size = std::clamp(label.size() < 3 ? r * 0.72f : r * 0.5f, 5.5f, 14.0f);
        SkFont font(monoTypeface(), size);
        font.setEdging(SkFont::Edging::kAntiAlias);
        SkFontMetrics fm;
        font.getMetrics(&fm);
        const float w = measureAscii(font, label.constData(), size_t(label.size()));
        drawCachedText(c, label.constData(), cx - w / 2, cy - (fm.fAscent + fm.fDescent) / 2, font, ink);
    }
}

} // namespace quorvane
