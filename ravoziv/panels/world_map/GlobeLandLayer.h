// The countries and the graticule on the globe: each country list turned to unit vectors once,
// projected for the view each frame, filled and bordered; the graticule's path keeps its room
// from frame to frame.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "panels/world_map/GlobeGeography.h"
#include "panels/world_map/WorldMapRecords.h"
#include "render/canvas/SkPath.h"

class SkCanvas;

namespace quorvane::worldmap {

struct MapInk;
struct MapView;

class GlobeLandLayer {
public:
    // The `detailed` or the coarse list with one fill per country (a country past the fills
    // takes `fillOf` of its code), in the ink's graticule and borders.
    void paint(SkCanvas* canvas, const MapView& view, const std::vector<Country>& list,
               const std::vector<uint32_t>& fills, bool detailed, const MapInk& ink,
               const std::function<uint32_t(const QString&)>& fillOf);

private:
    GlobeGeography m_land;
    GlobeGeography m_landCoarse;
    SkPath m_graticule;
};

} // namespace quorvane::worldmap
