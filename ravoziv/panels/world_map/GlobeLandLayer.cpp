// The globe's land: the graticule under the countries, then each country on the visible side
// filled and bordered.
#include "panels/world_map/GlobeLandLayer.h"

#include "panels/world_map/MapProjection.h"
#include "panels/world_map/WorldGeography.h"
#include "panels/world_map/WorldMapPaint.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPaint.h"

namespace quorvane::worldmap {

void GlobeLandLayer::paint(SkCanvas* canvas, const MapView& view, const std::vector<Country>& list,
                           const std::vector<uint32_t>& fills, bool detailed, const MapInk& ink,
                           const std::function<uint32_t(const QString&)>& fillOf) {
    GlobeGeography& land = detailed ? m_land : m_landCoarse;
    // Must come before the graticule too, since `build` also fills the samples that `graticule`
    // reads. Each detail level has its own geography, so switching between them does not force a
    // rebuild.
    if (!land.builtFrom(list))
        land.build(list);

    SkPath& graticule = m_graticule;
    // `graticule` only appends to the path, so the previous frame's lines have to go first.
    graticule.reset();
    land.graticule(GlobeFrame(view), graticule);
    canvas->drawPath(graticule, strokePaint(ink.globeGraticule, 0.6f));

    // Refreshes the paths and drawn flags read below, whose indices match `list`.
    land.project(view, list);
    const SkPaint border = strokePaint(ink.borders, 0.9f);
    for (size_t index = 0; index < list.size(); ++index) {
        if (!land.drawn(index))
            continue;
        const SkPath& path = land.path(index);
        // A country beyond the end of `fills` gets its colour from `fillOf`.
        canvas->drawPath(path, fillPaint(index < fills.size() ? fills[index] : fillOf(list[index].iso2)));
        canvas->drawPath(path, border);
    }
}

} // namespace quorvane::worldmap
