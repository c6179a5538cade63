// The Robinson table is the projection's published nineteen rows (5 degree steps); between
// rows it is interpolated linearly, as the map has always drawn it.
#include "panels/world_map/MapProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvane::worldmap {

namespace {

// Length of the parallel at 0, 5, ... 90 degrees, relative to the equator.
constexpr double kRobAA[19] = {1.0000, 0.9986, 0.9954, 0.9900, 0.9822, 0.9730, 0.9600, 0.9427, 0.9216, 0.8962,
                               0.8679, 0.8350, 0.7986, 0.7597, 0.7186, 0.6732, 0.6213, 0.5722, 0.5322};
// Distance of the same parallels from the equator, relative to the pole's. It must keep rising, as
// robinsonFrameInverse() searches it in order.
constexpr double kRobBB[19] = {0.0000, 0.0620, 0.1240, 0.1860, 0.2480, 0.3100, 0.3720, 0.4340, 0.4958, 0.5571,
                               0.6176, 0.6769, 0.7346, 0.7903, 0.8435, 0.8936, 0.9394, 0.9761, 1.0000};
constexpr double kDeg = std::numbers::pi / 180.0;

// Latitude 47 gives a = 9.4, so the result lies 0.4 of the way from row 9 (0.8962) to row 10
// (0.8679), about 0.8849.
double interpolatedAA(double absLat) {
    const double a = std::min(absLat, 90.0) / 5.0;
    const int i = int(std::floor(a));
    // At 90 degrees there is no next row to interpolate towards.
    if (i >= 18)
        return kRobAA[18];
    return kRobAA[i] + (kRobAA[i + 1] - kRobAA[i]) * (a - i);
}

} // namespace

double MapView::flatScale() const { return viewWidth > 0 ? flatZoom * viewWidth / kFrameWidth : 1.0; }

// At least one pixel, because unproject() divides by it.
double MapView::globeRadius() const { return std::max(globeZoom * std::min(viewWidth, viewHeight) * 0.42, 1.0); }

double wrapLongitude(double lon) {
    // An infinite value would never leave the loops below, as subtracting 360 does not change it.
    if (!std::isfinite(lon))
        return lon;
    while (lon > 180.0)
        lon -= 360.0;
    while (lon < -180.0)
        lon += 360.0;
    return lon;
}

void robinsonFrame(double lon, double lat, double& mx, double& my) {
    if (!std::isfinite(lon) || !std::isfinite(lat)) {
        mx = kFrameWidth / 2;
        my = kFrameHeight / 2;
        return;
    }
    const double a = std::min(std::fabs(lat), 90.0) / 5.0;
    const int i = int(std::floor(a));
    // These starting values are the pole's, 0.8487 * 0.5322 and 1.3523 * 1, and stand when i is
    // 18.
    double xf = 0.45167814;
    double yf = 1.3523;
    if (i <= 17) {
        const double X = kRobAA[i] + (kRobAA[i + 1] - kRobAA[i]) * (a - i);
        const double Y = kRobBB[i] + (kRobBB[i + 1] - kRobBB[i]) * (a - i);
        xf = 0.8487 * X;
        yf = 1.3523 * Y;
    }
    // The frame's middle is (1800, 900) and y grows southwards. Longitude 180 on the equator lands
    // near x = 3574.5, and the north pole at y = 0.
    mx = float(1800.0 + lon * kDeg * xf * kRobinsonR);
    my = float(lat >= 0 ? 900.0 - yf * kRobinsonR : 900.0 + yf * kRobinsonR);
}

void robinsonFrameInverse(double mx, double my, double& lon, double& lat) {
    const double v = (900.0 - my) / kRobinsonR;
    // Capped at 1, so a point above or below the map reads as the pole.
    const double l = std::min(std::fabs(v) / 1.3523, 1.0);
    double absLat = 90.0;
    for (int i = 0; i < 18; ++i) {
        // Takes the first row whose upper end reaches l. For l = 0.4 that is row 6 (0.3720 to
        // 0.4340), 0.45 of the way along, which gives about 32.3 degrees.
        if (l <= kRobBB[i + 1]) {
            const double span = kRobBB[i + 1] - kRobBB[i];
            const double frac = span != 0 ? (l - kRobBB[i]) / span : 0.0;
            absLat = (i + frac) * 5.0;
            break;
        }
    }
    lat = v < 0 ? -absLat : absLat;
    const double X = interpolatedAA(absLat);
    lon = X <= 1e-6 ? 0.0 : ((mx - 1800.0) / kRobinsonR / (0.8487 * X)) / kDeg;
}

bool globeVisible(const MapView& view, double lon, double lat) {
    const double phi0 = view.globeCenterLat * kDeg;
    const double phi = lat * kDeg;
    const double dl = (lon - view.globeCenterLon) * kDeg;
    // This is the cosine of the angle between the point and the view's centre; it is not negative
    // up to 90 degrees away, so the rim counts as visible.
    return std::sin(phi0) * std::sin(phi) + std::cos(phi0) * std::cos(phi) * std::cos(dl) >= 0;
}

bool project(const MapView& view, double lon, double lat, float& x, float& y) {
    if (!view.globeMode) {
        double mx = 0, my = 0;
        robinsonFrame(lon, lat, mx, my);
        const double s = view.flatScale();
        x = float(mx * s + view.flatPanX);
        y = float(my * s + view.flatPanY);
        return true;
    }
    const double phi0 = view.globeCenterLat * kDeg;
    const double phi = lat * kDeg;
    const double dl = (lon - view.globeCenterLon) * kDeg;
    const double cosc = std::sin(phi0) * std::sin(phi) + std::cos(phi0) * std::cos(phi) * std::cos(dl);
    // A NaN fails both this test and the finiteness test below.
    if (cosc < 0) {
        x = y = kFarSide;
        return false;
    }
    const double r = view.globeRadius();
    const double px = view.globeCenterX() + std::cos(phi) * std::sin(dl) * r;
    // Subtracted because widget y grows downwards while north is up.
    const double py =
        view.globeCenterY() - (std::cos(phi0) * std::sin(phi) - std::sin(phi0) * std::cos(phi) * std::cos(dl)) * r;
    if (!std::isfinite(px) || !std::isfinite(py)) {
        x = y = kFarSide;
        return false;
    }
    x = float(px);
    y = float(py);
    return true;
}

void unproject(const MapView& view, float x, float y, double& lon, double& lat) {
    if (!view.globeMode) {
        const double s = view.viewWidth > 0 ? view.flatZoom * view.viewWidth / kFrameWidth : 1.0;
        // A zoom that is not positive gives no scale to divide by, so the position reads as (0,
        // 0).
        if (s <= 0) {
            lon = lat = 0;
            return;
        }
        robinsonFrameInverse((x - view.flatPanX) / s, (y - view.flatPanY) / s, lon, lat);
        return;
    }
    const double r = view.globeRadius();
    const double dx = (x - view.globeCenterX()) / r;
    const double dy = -(y - view.globeCenterY()) / r;
    const double rho2 = dx * dx + dy * dy;
    // Written as a negated test so that a NaN also counts as off the globe.
    if (!(rho2 <= 1.0)) {
        lon = lat = kOffGlobe;
        return;
    }
    const double phi0 = view.globeCenterLat * kDeg;
    const double rho = std::sqrt(rho2);
    // The angle from the view's centre: half a radius out is 30 degrees.
    const double c = rho < 1e-9 ? 0.0 : std::asin(std::min(rho, 1.0));
    // The formulas below divide by rho, and at the centre the answer is the centre itself.
    if (rho < 1e-9) {
        lat = view.globeCenterLat;
        lon = wrapLongitude(view.globeCenterLon);
        return;
    }
    // Rounding may carry the sum just past 1, where asin would give NaN.
    lat =
        std::asin(std::clamp(std::cos(c) * std::sin(phi0) + dy * std::sin(c) * std::cos(phi0) / rho, -1.0, 1.0)) / kDeg;
    // The offset can pass the antimeridian: centre 170 plus 30 is 200, which wraps to -160.
    lon = wrapLongitude(
        view.globeCenterLon +
        std::atan2(dx * std::sin(c), rho * std::cos(phi0) * std::cos(c) - dy * std::sin(phi0) * std::sin(c)) / kDeg);
}

} // namespace quorvane::worldmap
