// Where it is night on the world map, flat or on the globe, at the map's clock (or the time
// machine's). The sun's height over each cell is worked out once a minute and theme; a spin or a
// pan only places the cells' corners again.
#pragma once

#include <QtGlobal>

#include <cstdint>
#include <vector>

#include "panels/world_map/CellRegions.h"
#include "panels/world_map/MapProjection.h"
#include "render/canvas/SkPath.h"

class SkCanvas;

namespace quorvane::worldmap {

class DayNightLayer {
public:
    // Shades the night over the map as `view` shows it at `timeMs` (ms since the epoch).
    void paint(SkCanvas* canvas, const MapView& view, qint64 timeMs, bool light);

private:
    // A cell corner as placed this frame.
    struct Corner {
        float x = 0, y = 0;
        bool usable = false;
    };
    std::vector<Corner> m_corners;
    // The cells drawn this frame (their shade, 0 for none), joined by shade into outlines.
    std::vector<uint32_t> m_drawn;
    CellRegions m_regions;
    SkPath m_path;
    // Each cell's shade (0 where the sun is up) for the minute and theme they were worked out
    // for: the terminator moves a quarter degree a minute, a twelfth of a cell.
    std::vector<uint32_t> m_cellShade;
    qint64 m_minute = -1;
    bool m_light = false;
};

} // namespace quorvane::worldmap
