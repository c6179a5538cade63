// Where chart themes live in the settings store: the window-wide chart theme the user chose
// and the per-chart overrides keyed by a chart's key ("chartCanvasV3" for the primary chart).
#pragma once

#include <QString>

class QJsonObject;

namespace quorvane {

struct ChartTheme;
class ChartParts;

// The theme every chart without an override follows ("chartV3/theme", "chartV3/themeCustom");
// on the light interface an unset or default choice gives the light preset.
ChartTheme globalChartTheme();

// "chartV3/themeOverrides": an object of chart key -> preset id or a whole theme object.
QJsonObject readChartThemeOverrides();
void writeChartThemeOverrides(const QJsonObject& overrides);
// Gives a newly built chart its stored theme, or `windowTheme` when it has none usable.
void applyPersistedChartTheme(ChartParts* chart, const QString& chartKey, const ChartTheme& windowTheme);
// A theme picked in the chart's own menu: a preset id is stored, an empty id follows the window.
void applyChartThemeChoice(ChartParts* chart, const QString& chartKey, const QString& presetId,
                           const ChartTheme& windowTheme);
// Forgets a closed chart's override (not while the window is closing).
void forgetChartThemeOverride(const QString& chartKey);

} // namespace quorvane
