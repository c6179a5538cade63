// The world map's two views and the one pair of conversions between geographic degrees and
// widget pixels that every layer, hit test and flight goes through: a flat Robinson map with
// zoom and pan, and an orthographic globe about a centre point. Pure and allocation-free.
#pragma once

namespace quorvane::worldmap {

// The flat map's fixed world frame: 3600 x 1800 units, equator at y = 900.
inline constexpr double kFrameWidth = 3600.0;
inline constexpr double kFrameHeight = 1800.0;
inline constexpr double kRobinsonR = 900.0 / 1.3523;
// Where a point on the globe's far side (or a non-finite result) lands, and what an
// off-globe pixel unprojects to.
inline constexpr float kFarSide = -100000.0f;
inline constexpr double kOffGlobe = 1e9;

struct MapView {
    bool globeMode = true;
    double globeCenterLat = 20.0;
    double globeCenterLon = 0.0;
    double globeZoom = 1.0;
    double flatZoom = 1.0;
    double flatPanX = 0.0;
    double flatPanY = 0.0;
    int viewWidth = 0;
    int viewHeight = 0;

    // Pixels per frame unit on the flat map (1 while the width is not positive).
    double flatScale() const;
    double globeRadius() const;
    double globeCenterX() const { return viewWidth / 2.0; }
    double globeCenterY() const { return (viewHeight + 26) / 2.0; }
};

// Robinson position in the world frame; a non-finite input gives the frame centre.
void robinsonFrame(double lon, double lat, double& mx, double& my);
// The inverse in the frame; the longitude is not clamped.
void robinsonFrameInverse(double mx, double my, double& lon, double& lat);

// Widget position of a geographic point; false on the globe's far side.
bool project(const MapView& view, double lon, double lat, float& x, float& y);
// Geographic position under a widget pixel; off the globe both are kOffGlobe.
void unproject(const MapView& view, float x, float y, double& lon, double& lat);
// True when the point is on the globe's visible hemisphere for the view's centre.
bool globeVisible(const MapView& view, double lon, double lat);

// Moves a longitude by whole turns into [-180, 180].
double wrapLongitude(double lon);

} // namespace quorvane::worldmap
