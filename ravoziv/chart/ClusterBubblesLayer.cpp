// The cluster bubbles: one disc per order-flow cluster in view, its halo, rim, fill and volume.
#include "chart/ClusterBubblesLayer.h"

#include "chart/ChartTheme.h"
#include "chart/Viewport.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/skia_text.h"

#include "core/numtext.h"
#include "quorvane_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace quorvane {

bool ClusterBubblesLayer::setEnabled(bool on) {
    if (on == m_enabled)
        return false;
    // Stored before the callback runs, so a callback that reads enabled() sees the new state.
    m_enabled = on;
    if (m_onSwitch)
        m_onSwitch();
    return true;
}

QByteArray ClusterBubblesLayer::label(double volume) {
    const long long n = std::llround(volume);
    char text[32];
    if (n > 999)
        numtext::format(text, sizeof text, "%.1fk", volume / 1000.0);
    else
        std::snprintf(text, sizeof text, "%lld", n);
    return QByteArray(text);
}

void ClusterBubblesLayer::draw(SkCanvas* c, const CoordinateMapper& m) const {
    if (!m_enabled || m_in.visibleCount == 0 || !m_in.theme)
        return;
    const uint64_t bars = m_in.rowCount;
    const auto clusters = m_in.clusters;
    if (bars == 0 || clusters.empty())
        return;
    const uint64_t end = std::min<uint64_t>(bars - 1, m_in.visibleFirst + m_in.visibleCount);
    if (m_in.visibleFirst >= end)
        return;
    const auto inView = [&](const QuorvaneChartV2Cluster& k) {
        return k.bar_index >= m_in.visibleFirst && k.bar_index < end;
    };
    // A cluster counts by its stronger side, not the sum: 120 bought and 300 sold give 300.
    const auto volumeOf = [](const QuorvaneChartV2Cluster& k) { return std::max(k.buy_volume, k.sell_volume); };
    // The first pass finds the volume range with the same tests as the drawing pass below; the two
    // must stay alike, or a drawn disc could fall outside the range it is sized by.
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
    const ChartTheme& t = *m_in.theme;
    SkPaint disc;
    disc.setAntiAlias(true);
    SkPaint ink(SkColorSetARGB(t.bubbleLabelA, 255, 255, 255));
    ink.setAntiAlias(true);
    for (const QuorvaneChartV2Cluster& k : clusters) {
        const double v = volumeOf(k);
        if (!inView(k) || !(v > 0))
            continue;
        // With one cluster or equal volumes the span is 0 and the division would fail, so such
        // discs take the middle size.
        const double f = span <= std::numeric_limits<double>::epsilon() ? 0.5 : std::clamp((v - vMin) / span, 0.0, 1.0);
        // Diameters run from 10 to 26: among volumes 100, 200 and 300 the radii are 5, 9 and 13.
        const float r = float((10 + 16 * f) / 2);
        const float cy = m.priceToY(k.price);
        // Drops a disc only when its rim lies wholly above or below the plot; one that straddles
        // an edge is still drawn.
        if (m_in.plotTop > cy + r || m_in.plotTop + m_in.plotHeight < cy - r)
            continue;
        // The half puts the disc at the middle of its slot: bar 103 with 100 first in view and
        // slots 8 wide sits 28 right of the plot's left edge.
        const float cx = m.plotLeft + float((double(k.bar_index) - double(m_in.visibleFirst) + 0.5) * m.barWidth);
        const uint32_t rim = k.sell_dominant ? t.bubbleSellRim : t.bubbleBuyRim;
        const uint32_t fill = k.sell_dominant ? t.bubbleSellFill : t.bubbleBuyFill;
        // Painted from the outside in, since each smaller disc has to lie over the larger one
        // before it.
        disc.setColor(SkColorSetA(rim, t.bubbleHaloOuterA));
        c->drawCircle(cx, cy, r + 2.2f, disc);
        disc.setColor(SkColorSetA(rim, t.bubbleHaloInnerA));
        c->drawCircle(cx, cy, r + 1.1f, disc);
        disc.setColor(SkColorSetA(rim, t.bubbleRimA));
        c->drawCircle(cx, cy, r, disc);
        disc.setColor(SkColorSetA(fill, t.bubbleFillA));
        c->drawCircle(cx, cy, std::max(r - 1.3f, r / 2), disc);
        const QByteArray text = label(v);
        // Longer text gets a smaller share of the radius: "12" at radius 13 is set at 9.36, while
        // "1.5k" at radius 5 would be 2.5 and is raised to 5.5.
        const float size = std::clamp(text.size() < 3 ? r * 0.72f : r * 0.5f, 5.5f, 14.0f);
        SkFont font(monoTypeface(), size);
        font.setEdging(SkFont::Edging::kAntiAlias);
        SkFontMetrics fm;
        font.getMetrics(&fm);
        const float w = measureAscii(font, text.constData(), size_t(text.size()));
        // The ascent is negative in Skia, so this centres the text vertically: ascent -8 and
        // descent 2 put the baseline 3 below the disc's centre.
        drawCachedText(c, text.constData(), cx - w / 2, cy - (fm.fAscent + fm.fDescent) / 2, font, ink);
    }
}

} // namespace quorvane
