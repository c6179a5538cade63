// Where it is night on the world map: cells of three degrees shaded by how far the sun is below
// the horizon (twilight, then night), joined by shade into outlines and filled once each.
#include "panels/world_map/DayNightLayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "panels/world_map/GlobeGeography.h"
#include "panels/world_map/MapProjection.h"
#include "panels/world_map/WorldMapPaint.h"
#include "render/canvas/SkCanvas.h"

namespace quorvane::worldmap {

namespace {

constexpr double kSunDeg = std::numbers::pi / 180.0;

} // namespace

void DayNightLayer::paint(SkCanvas* canvas, const MapView& view, qint64 t, bool light) {
    const float w = float(view.viewWidth), h = float(view.viewHeight);
    // The cells' corners, 3 degrees apart: 121 longitudes from -180, 60 latitudes from -88, each
    // placed once a frame (a corner is shared by four cells). On the globe they are turned as unit
    // vectors made once.
    constexpr int kCols = 121, kRows = 60;
    static const std::vector<UnitVector> kCorners = [] {
        std::vector<UnitVector> corners;
        corners.reserve(size_t(kCols * kRows));
        for (int j = 0; j < kRows; ++j)
            for (int i = 0; i < kCols; ++i)
                corners.push_back(unitVector(-180 + 3 * i, -88 + 3 * j));
        return corners;
    }();
    std::vector<Corner>& placed = m_corners;
    placed.assign(size_t(kCols * kRows), Corner{});
    if (view.globeMode) {
        const GlobeFrame frame(view);
        for (size_t k = 0; k < placed.size(); ++k) {
            const UnitVector& p = kCorners[k];
            Corner& c = placed[k];
            c.x = frame.screenX(p);
            c.y = frame.screenY(p);
            c.usable = frame.visible(p) && std::isfinite(c.x) && std::isfinite(c.y);
        }
    } else {
        for (int j = 0; j < kRows; ++j)
            for (int i = 0; i < kCols; ++i) {
                Corner& c = placed[size_t(j * kCols + i)];
                project(view, -180 + 3 * i, -88 + 3 * j, c.x, c.y);
                c.usable = true;
            }
    }
    // The sun's height over each cell's centre, worked out once a minute (a spin only moves
    // the corners): the sines and arc sines of seven thousand cells cost more than their fill.
    const qint64 minute = std::max<qint64>(t, 0) / 60000;
    if (minute != m_minute || light != m_light ||
        m_cellShade.size() != size_t((kCols - 1) * (kRows - 1))) {
        const double s = double(minute) * 60.0;
        const double day = std::floor(std::fmod(s, 31557600.0) / 86400.0);
        const double decl = -23.44 * std::cos(2 * std::numbers::pi * (day + 10) / 365.25) * kSunDeg;
        const double subsolar = wrapLongitude(-15.0 * (std::fmod(s, 86400.0) / 3600.0 - 12.0));
        const int A = light ? 86 : 255;
        const uint32_t twilight = light ? 0x5C607E : 0x18122A;
        const uint32_t night = light ? 0x465068 : 0x020614;
        const double sinD = std::sin(decl), cosD = std::cos(decl);
        m_cellShade.assign(size_t((kCols - 1) * (kRows - 1)), 0);
        for (int j = 0; j + 1 < kRows; ++j) {
            const double phi = (-88 + 3 * j + 1.5) * kSunDeg;
            const double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
            for (int i = 0; i + 1 < kCols; ++i) {
                const double lam = (-180 + 3 * i + 1.5 - subsolar) * kSunDeg;
                const double e = std::asin(std::clamp(sinD * sinPhi + cosD * cosPhi * std::cos(lam), -1.0, 1.0));
                if (e >= 0)
                    continue;
                const double k = std::clamp(e / kSunDeg / -18.0, 0.0, 1.0);
                const unsigned alpha = unsigned(A * int(40 + 135 * k) / 255);
                // Never 0: the least alpha is 40 * 86 / 255.
                m_cellShade[size_t(j * (kCols - 1) + i)] = (alpha << 24) | (k < 0.17 ? twilight : night);
            }
        }
        m_minute = minute;
        m_light = light;
    }
    // The cells drawn this frame by shade; the cells of one shade meet edge to edge and never
    // overlap, so each shade's region is filled as its outline, once.
    constexpr int kCellCols = kCols - 1, kCellRows = kRows - 1;
    std::vector<uint32_t>& drawn = m_drawn;
    drawn.assign(size_t(kCellCols * kCellRows), 0);
    for (int j = 0; j < kCellRows; ++j) {
        for (int i = 0; i < kCellCols; ++i) {
            const uint32_t shade = m_cellShade[size_t(j * kCellCols + i)];
            if (shade == 0)
                continue;
            const Corner* cell[4] = {&placed[size_t(j * kCols + i)], &placed[size_t(j * kCols + i + 1)],
                                     &placed[size_t((j + 1) * kCols + i + 1)], &placed[size_t((j + 1) * kCols + i)]};
            if (!(cell[0]->usable && cell[1]->usable && cell[2]->usable && cell[3]->usable))
                continue;
            const auto [minX, maxX] = std::minmax({cell[0]->x, cell[1]->x, cell[2]->x, cell[3]->x});
            const auto [minY, maxY] = std::minmax({cell[0]->y, cell[1]->y, cell[2]->y, cell[3]->y});
            if (maxX < -10 || minX > w + 10 || maxY < 26 || minY > h + 10)
                continue;
            drawn[size_t(j * kCellCols + i)] = shade;
        }
    }
    CellRegions& regions = m_regions;
    regions.trace(kCellCols, kCellRows, drawn.data());
    // The grid's corners are numbered as the placed corners are.
    SkPath& path = m_path;
    for (const CellRegions::Region& region : regions.regions()) {
        path.reset();
        for (size_t l = region.firstLoop; l < region.firstLoop + region.loopCount; ++l) {
            const CellRegions::Loop& loop = regions.loops()[l];
            for (size_t k = 0; k < loop.count; ++k) {
                const Corner& c = placed[size_t(regions.corners()[loop.first + k])];
                if (k == 0)
                    path.moveTo(c.x, c.y);
                else
                    path.lineTo(c.x, c.y);
            }
            path.close();
        }
        canvas->drawPath(path, fillPaint(region.key, false));
    }
}

} // namespace quorvane::worldmap
