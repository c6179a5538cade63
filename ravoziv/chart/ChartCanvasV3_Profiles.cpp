// The translucent fill under the newest prices, drawn into the chart layer, and the chart's side
// of the volume profiles (VolumeProfileLayer): its switches and the frame it hands the passes.
#include "chart/ChartCanvasV3.h"

#include "chart/ChartEdgeLanes.h"
#include "chart/VolumeProfileLayer.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "market/SessionTemplate.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkShader.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

// ---------------------------------------------------------------- volume profiles

// The passes read the frame as it stands when they paint (the motion picture paints them over
// another view than the screen's), so the layer is handed it each time.
VolumeProfileLayer& ChartCanvasV3::profileLayer() const {
    VolumeProfileLayer::Inputs in;
    in.rows = rows();
    in.rowCount = rowCount();
    in.workspaceGeneration = m_workspaceGeneration;
    in.dataGeneration = m_dataGeneration;
    in.visibleFirst = m_visibleFirst;
    in.visibleCount = m_visibleCount;
    in.shownLo = m_shownPriceLo;
    in.shownHi = m_shownPriceHi;
    in.plotLeft = m_plotLeft;
    in.plotTop = m_plotTop;
    in.plotWidth = m_plotWidth;
    in.plotHeight = m_plotHeight;
    in.sessions = m_sessionTemplate ? m_sessionTemplate : sessionTemplateForSymbol(m_symbol);
    in.tickSize = m_tickSize;
    in.decimals = decimalsForTick(m_tickSize);
    in.liveFoldGate = m_liveFoldGate;
    in.theme = &m_theme;
    in.profileRight = m_plotLeft + m_plotWidth;
    if (m_profileLayer->visibleEnabled()) {
        const ChartEdgeLanes lanes = edgeLanes();
        const float* pr = lanes.profileRect;
        if (pr[0] < pr[2] && pr[1] < pr[3])
            in.profileRight = pr[2];
    }
    m_profileLayer->setInputs(in);
    return *m_profileLayer;
}

const VisibleVolumeProfile& ChartCanvasV3::visibleProfile() const { return profileLayer().visibleProfile(); }

// The point of control belongs to the profile pass; without the pass there is none to show.
void ChartCanvasV3::setVolumeProfileEnabled(bool on) {
    if (!m_profileLayer->setVisibleEnabled(on))
        return;
    dropChartLayerCaches();
    markDirty();
    update();
}

#define QUORVANE_PROFILE_SWITCH(setter, layerSetter)                                                                   \
    void ChartCanvasV3::setter(bool on) {                                                                              \
        if (!m_profileLayer->layerSetter(on))                                                                          \
            return;                                                                                                    \
        dropChartLayerCaches();                                                                                        \
        markDirty();                                                                                                   \
        update();                                                                                                      \
    }
QUORVANE_PROFILE_SWITCH(setSessionVolumeProfileEnabled, setSessionsEnabled)
QUORVANE_PROFILE_SWITCH(setNakedPocEnabled, setNakedPocEnabled)
QUORVANE_PROFILE_SWITCH(setDevelopingVaEnabled, setDevelopingVaEnabled)
#undef QUORVANE_PROFILE_SWITCH

bool ChartCanvasV3::isVolumeProfileEnabled() const { return m_profileLayer->visibleEnabled(); }
bool ChartCanvasV3::isSessionVolumeProfileEnabled() const { return m_profileLayer->sessionsEnabled(); }
bool ChartCanvasV3::isNakedPocEnabled() const { return m_profileLayer->nakedPocEnabled(); }
bool ChartCanvasV3::isDevelopingVaEnabled() const { return m_profileLayer->developingVaEnabled(); }

// ---------------------------------------------------------------- area fill

void ChartCanvasV3::drawAreaFill(SkCanvas* c, const CoordinateMapper& m) const {
    const auto* r = rows();
    const uint64_t n = rowCount();
    if (!r || n == 0 || m_visibleCount == 0)
        return;
    const uint64_t end = std::min<uint64_t>(n - 1, m_visibleFirst + m_visibleCount);
    if (end <= m_visibleFirst)
        return;
    const uint64_t last = end - 1;
    const SkColor color = SkColorSetA(r[m_visibleFirst].ha_close <= r[last].ha_close ? m_theme.up : m_theme.down, 0x44);
    const float bottom = m_plotTop + m_plotHeight;
    SkPath path;
    float topY = 1e9f;
    for (uint64_t i = m_visibleFirst; i < end; ++i) {
        const float x = m.xForRow(double(i)), y = m.priceToY(r[i].ha_close);
        topY = std::min(topY, y);
        if (i == m_visibleFirst)
            path.moveTo(x, y);
        else
            path.lineTo(x, y);
    }
    path.lineTo(m.xForRow(double(last)), bottom);
    path.lineTo(m.xForRow(double(m_visibleFirst)), bottom);
    path.close();
    const float top = std::max(m_plotTop, topY);
    if (top >= bottom)
        return;
    const float x = m.xForRow(double(m_visibleFirst));
    const SkPoint ends[2] = {{x, top}, {x, bottom}};
    const SkColor colors[2] = {color, SkColorSetA(color, 0)};
    SkPaint fill;
    fill.setAntiAlias(true);
    fill.setShader(SkGradientShader::MakeLinear(ends, colors, nullptr, 2, SkTileMode::kClamp));
    c->save();
    c->clipRect(SkRect::MakeLTRB(m_plotLeft, m_plotTop, m_plotLeft + m_plotWidth, bottom), true);
    c->drawPath(path, fill);
    c->restore();
}

} // namespace quorvane
