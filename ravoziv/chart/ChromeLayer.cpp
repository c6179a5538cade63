// The chrome's row's menu; see ChromeLayer.h.
#include "chart/ChromeLayer.h"

#include "core/Translation.h"

namespace quorvane {

std::vector<ChartLayerMenuEntry> ChromeLayer::menuEntries(const ChartLayerView&, float, float) const {
    if (!m_source.hasTrendPanel())
        return {};
    // The action captures the source rather than this layer, and reads the hidden state again when
    // chosen, so it flips the state of that moment. The source must outlive the menu.
    Source& source = m_source;
    ChartLayerMenuEntry hide{tr_("Hide Trend Panel"),
                             [&source] { source.setTrendPanelHidden(!source.trendPanelHidden()); }};
    hide.place = ChartMenuPlace::Display;
    hide.checkable = true;
    hide.checked = source.trendPanelHidden();
    return {hide};
}

} // namespace quorvane
