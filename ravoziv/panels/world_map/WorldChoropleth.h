// The world map's country tints: geopolitical risk, the main equity index's day move or the
// currency's day move, their colour ramps and the scale bar under the header.
#pragma once

#include <QHash>
#include <QString>

#include <cstdint>

#include "panels/world_map/WorldMapRecords.h"

class SkCanvas;

namespace quorvane::worldmap {

enum ChoroplethMode : int { kChoroRisk = 0, kChoroEquity = 1, kChoroFx = 2 };

int clampChoroplethMode(int mode);

// The land colour of a theme, opaque (26, 28, 32) dark and (233, 230, 224) light.
uint32_t landBase(bool lightTheme);
// The land base at alpha 0xF0: a country without a value.
uint32_t neutralFill(bool lightTheme);

// Per-country values in -1 .. 1 for the equity and FX modes; empty for the risk mode.
QHash<QString, double> choroplethValues(int mode, const WorldMapData& data);

// The ARGB fill of a country (upper-cased ISO code) in a mode.
uint32_t countryFill(int mode, const QString& iso, const QHash<QString, double>& values, const WorldMapData& data,
                     bool lightTheme);

// The ramps alone, as the scale draws them (alpha rule left out, opaque).
uint32_t riskRampColor(double severity, bool lightTheme);
uint32_t divergingRampColor(double value, bool lightTheme);

void drawChoroplethScale(SkCanvas* canvas, int mode, int canvasWidth, bool lightTheme);

} // namespace quorvane::worldmap
