// The drawing tool a chart's pointer places with: the toolbar, the drawing shortcuts and the
// owners that follow the tool (the object tree, the voice commands) share these values.
#pragma once

#include <QMetaType>

#include <cstdint>

namespace quorvane {

enum class ChartDrawTool : int32_t {
    Select = 0,
    Horizontal,
    Zone,
    Trendline,
    Fib,
    Rect,
    Avwap,
    Measure,
    None,
    RiskReward,
    VolumeProfile,
    GannFan,
    Channel,
    Pitchfork,
    Text,
    Vertical,
    Arrow,
    PriceLabel
};

} // namespace quorvane

Q_DECLARE_METATYPE(quorvane::ChartDrawTool)
