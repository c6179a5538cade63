// The flat map's land and sea in its fixed 3600 x 1800 world frame: the outline, graticule and
// every country's path are projected once per country list, and drawn with the ink of the
// current theme and the fills of the current choropleth handed in at paint, so a theme or
// risk change costs a repaint, not a new projection of every vertex.
#pragma once

#include <cstdint>
#include <vector>

#include "panels/world_map/WorldMapRecords.h"
#include "render/canvas/SkPath.h"

class SkCanvas;

namespace quorvane::worldmap {

// The two fixed colour sets of the map's land, sea, outline, graticule and borders.
struct MapInk {
    int land[3];
    int oceanPole[3];
    int oceanEquator[3];
    uint32_t outline;
    uint32_t flatGraticule;
    uint32_t globeGraticule;
    uint32_t borders;
};
const MapInk& mapInkFor(bool lightTheme);

class FlatGeography {
public:
    // Projects the outline, graticule and every country (even-odd, so holes stay holes
    // whichever way their rings wind); rings step to a new sub-path across the antimeridian.
    void build(const std::vector<Country>& countries);
    size_t countryCount() const { return m_countries.size(); }

    // Paints in frame units (the caller sets the view's transform) over a canvas cleared to the
    // opaque `background`: the ocean bands inside the outline, the outline, the graticule, then
    // each country filled with `fills[i]` (ARGB, one per country of the list built) and stroked
    // with the border ink. Only what lies in the canvas's clip is drawn: a zoomed-in view paints
    // the few countries in it, not every vertex of the world.
    void paint(SkCanvas* canvas, const MapInk& ink, const std::vector<uint32_t>& fills, uint32_t background) const;

private:
    SkPath m_outline;
    // The frame around the outline (even-odd): painted in the background colour over the ocean
    // bands, it cuts them to the outline with its smooth edge and without a clip layer.
    SkPath m_outside;
    SkPath m_graticule;
    // A country as pieces: each outer ring with the rings inside its box (its lakes and their
    // islands), so an island group or an overseas territory far from the view is passed over
    // by its own box while the even-odd fill of every piece stays that of the whole.
    struct Piece {
        SkPath path;
        SkRect bounds;
    };
    std::vector<std::vector<Piece>> m_countries;
};

} // namespace quorvane::worldmap
