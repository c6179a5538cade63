// Named drawing styles (colour, width, dash) kept in the settings; the active one styles every
// new drawing.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

namespace quorvane {

struct DrawingStylePreset {
    QString name;
    int32_t colorIndex = -1;
    int32_t lineWidth = 0;
    int32_t lineStyle = 0;
    bool operator==(const DrawingStylePreset&) const = default;
};

namespace DrawingStylePresets {

// The saved presets in stored order ("chart/drawing_style_presets").
QList<DrawingStylePreset> all();
// Replaces the preset of the same name (case ignored) or appends it; a blank name is ignored.
// Stored presets this build cannot read are kept aside first (the trader is told where); false
// when nothing was saved: a blank name, or such presets that could not be kept aside.
bool addOrReplace(const DrawingStylePreset& preset);
QString activeName();
void setActiveName(const QString& name);
// The preset named by the stored default (case ignored), or the house default (-1, 0, 0).
DrawingStylePreset active();

} // namespace DrawingStylePresets

} // namespace quorvane
