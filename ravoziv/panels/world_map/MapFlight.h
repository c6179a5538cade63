// A flight of the world map's view to a place: the globe turns and zooms to it, the flat map
// pans to centre it, eased over about a second of steps.
#pragma once

#include "panels/world_map/MapProjection.h"

namespace quorvane::worldmap {

class MapFlight {
public:
    // Starts a flight from `view` to (lon, lat); `countryIndex` is the country it lands on (-1
    // for none).
    void begin(const MapView& view, double lon, double lat, int countryIndex);
    // One step of the flight into `view`; the flight ends at its last step.
    void step(MapView& view);
    // Ends the flight where the view stands.
    void stop() { m_active = false; }
    bool active() const { return m_active; }
    int countryIndex() const { return m_countryIndex; }

private:
    bool m_active = false;
    bool m_globe = true;
    double m_progress = 0;
    int m_countryIndex = -1;
    // Centre longitude, latitude and zoom on the globe; pan x and y on the flat map.
    double m_start[3] = {0, 0, 0};
    double m_target[3] = {0, 0, 0};
};

} // namespace quorvane::worldmap
