// The world map's flights: from the view as it stands to the place, along the eased progress,
// the flat map's pan kept within the map at every step.
#include "panels/world_map/MapFlight.h"

#include <algorithm>

#include "panels/world_map/WorldMapSearch.h"

namespace quorvane::worldmap {

void MapFlight::begin(const MapView& view, double lon, double lat, int countryIndex) {
    m_globe = view.globeMode;
    m_progress = 0;
    m_countryIndex = countryIndex;
    if (m_globe) {
        m_start[0] = view.globeCenterLon;
        m_start[1] = view.globeCenterLat;
        m_start[2] = view.globeZoom;
        // Positions are interpolated on unwrapped longitudes and step() wraps what it stores, so
        // the path has no jump at the antimeridian.
        m_target[0] = flyTargetLongitude(m_start[0], lon);
        m_target[1] = std::clamp(lat, -85.0, 85.0);
        // A view already closer than 1.8 keeps its zoom.
        m_target[2] = std::max(view.globeZoom, 1.8);
    } else {
        double mx = 0, my = 0;
        robinsonFrame(lon, lat, mx, my);
        const double s = view.flatScale();
        m_start[0] = view.flatPanX;
        m_start[1] = view.flatPanY;
        // Solves mx * s + pan = viewWidth / 2 for the pan. With a 1800 pixel view at zoom 1, s is
        // 0.5 and mx = 1800 needs a pan of 0. The flat zoom is not flown, so slot 2 stays unused
        // here.
        m_target[0] = view.viewWidth / 2.0 - mx * s;
        m_target[1] = view.viewHeight / 2.0 - my * s;
    }
    m_active = true;
}

void MapFlight::step(MapView& view) {
    if (!m_active)
        return;
    // Sixteen steps reach 0.96; the seventeenth is capped at 1.0 and ends the flight.
    m_progress = std::min(m_progress + 0.06, 1.0);
    const double e = flyEase(m_progress);
    const auto lerp = [e](double a, double b) { return a + (b - a) * e; };
    if (m_globe) {
        view.globeCenterLon = wrapLongitude(lerp(m_start[0], m_target[0]));
        view.globeCenterLat = lerp(m_start[1], m_target[1]);
        view.globeZoom = lerp(m_start[2], m_target[2]);
    } else {
        view.flatPanX = lerp(m_start[0], m_target[0]);
        view.flatPanY = lerp(m_start[1], m_target[1]);
        const double w = view.flatZoom * view.viewWidth;
        // A map smaller than the view is centred; a larger one must cover it, so a 2000 pixel map
        // in a 1000 pixel view pans within -1000 to 0.
        const auto clampAxis = [](double pan, double viewSize, double mapSize) {
            if (viewSize > mapSize)
                return (viewSize - mapSize) / 2.0;
            return std::clamp(pan, viewSize - mapSize, 0.0);
        };
        view.flatPanX = clampAxis(view.flatPanX, view.viewWidth, w);
        // The frame is twice as wide as high, hence w / 2.
        view.flatPanY = clampAxis(view.flatPanY, view.viewHeight, w / 2.0);
    }
    if (m_progress >= 1.0)
        m_active = false;
}

} // namespace quorvane::worldmap
