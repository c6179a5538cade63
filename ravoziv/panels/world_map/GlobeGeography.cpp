// See GlobeGeography.h. The rotation's rows are the view's east, north and towards-the-viewer
// directions; east and north dotted with a vertex are the orthographic projection's cos(lat)
// sin(dlon) and cos(lat0) sin(lat) - sin(lat0) cos(lat) cos(dlon), the towards dot its cos(c).
#include "panels/world_map/GlobeGeography.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvane::worldmap {

namespace {

constexpr double kUnitDeg = std::numbers::pi / 180.0;
// How far an outline may be drawn from its vertices, in pixels on either axis: under half a
// pixel, so an edge moves by less than its own smoothing.
constexpr float kStep = 0.5f;

double dot(const UnitVector& a, const UnitVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

} // namespace

UnitVector unitVector(double lon, double lat) {
    const double phi = lat * kUnitDeg, lambda = lon * kUnitDeg;
    const double c = std::cos(phi);
    return {c * std::cos(lambda), c * std::sin(lambda), std::sin(phi)};
}

GlobeFrame::GlobeFrame(const MapView& view) {
    const double phi0 = view.globeCenterLat * kUnitDeg, lambda0 = view.globeCenterLon * kUnitDeg;
    const double sp = std::sin(phi0), cp = std::cos(phi0), sl = std::sin(lambda0), cl = std::cos(lambda0);
    m_e[0] = -sl, m_e[1] = cl, m_e[2] = 0;
    m_n[0] = -sp * cl, m_n[1] = -sp * sl, m_n[2] = cp;
    m_d[0] = cp * cl, m_d[1] = cp * sl, m_d[2] = sp;
    m_cx = view.globeCenterX();
    m_cy = view.globeCenterY();
    m_r = view.globeRadius();
}

SkPoint GlobeFrame::horizon(LonLat visibleEnd, LonLat hiddenEnd) const {
    for (int i = 0; i < 16; ++i) {
        const LonLat mid{(visibleEnd.first + hiddenEnd.first) / 2, (visibleEnd.second + hiddenEnd.second) / 2};
        if (visible(unitVector(mid.first, mid.second)))
            visibleEnd = mid;
        else
            hiddenEnd = mid;
    }
    const UnitVector p = unitVector(visibleEnd.first, visibleEnd.second);
    const float x = screenX(p), y = screenY(p);
    if (!visible(p) || !std::isfinite(x) || !std::isfinite(y))
        return SkPoint::Make(kFarSide, kFarSide);
    return SkPoint::Make(x, y);
}

void GlobeGeography::build(const std::vector<Country>& countries) {
    m_vertices.clear();
    m_rings.clear();
    m_countries.clear();
    m_countries.resize(countries.size());
    size_t vertices = 0;
    for (const Country& c : countries)
        for (const auto& ring : c.rings)
            vertices += ring.size();
    m_vertices.reserve(vertices);
    for (size_t ci = 0; ci < countries.size(); ++ci) {
        const Country& country = countries[ci];
        CountryGeo& geo = m_countries[ci];
        geo.firstRing = m_rings.size();
        geo.ringCount = country.rings.size();
        geo.boxCentre = unitVector((country.minLon + country.maxLon) / 2, (country.minLat + country.maxLat) / 2);
        geo.halfDiagonal = std::hypot(country.maxLon - country.minLon, country.maxLat - country.minLat) / 2 * kUnitDeg;
        geo.path.setFillType(SkPathFillType::kEvenOdd);
        for (const auto& ring : country.rings) {
            Ring r;
            r.first = m_vertices.size();
            r.count = ring.size();
            UnitVector sum;
            bool finite = true;
            for (const auto& [lon, lat] : ring) {
                const UnitVector p = unitVector(lon, lat);
                finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
                sum.x += p.x, sum.y += p.y, sum.z += p.z;
                m_vertices.push_back(p);
            }
            // The cap about the ring's mean direction that holds every vertex: the ring is wholly
            // behind the horizon when the view's direction is more than a right angle plus the
            // cap's radius away from its centre.
            const double norm = std::sqrt(dot(sum, sum));
            if (finite && norm > 1e-9) {
                r.cap = {sum.x / norm, sum.y / norm, sum.z / norm};
                double minCos = 1;
                for (size_t i = r.first; i < r.first + r.count; ++i)
                    minCos = std::min(minCos, dot(r.cap, m_vertices[i]));
                const double angle = std::acos(std::clamp(minCos, -1.0, 1.0)) + 1e-9;
                r.capSin = angle < std::numbers::pi / 2 ? std::sin(angle) : 2;
            }
            m_rings.push_back(r);
        }
    }
    m_source = countries.data();
    m_sourceSize = countries.size();
    m_sourceVertices = vertices;

    m_graticule.clear();
    m_graticule.reserve(13 * 91 + 5 * 181);
    for (int lon = -180; lon <= 180; lon += 30)
        for (int k = 0; k < 91; ++k)
            m_graticule.push_back(unitVector(lon, -90 + 2 * k));
    for (int lat = -60; lat <= 60; lat += 30)
        for (int k = 0; k < 181; ++k)
            m_graticule.push_back(unitVector(-180 + 2 * k, lat));
}

bool GlobeGeography::builtFrom(const std::vector<Country>& countries) const {
    if (countries.data() != m_source || countries.size() != m_sourceSize || m_countries.size() != countries.size())
        return false;
    size_t vertices = 0;
    for (const Country& c : countries)
        for (const auto& ring : c.rings)
            vertices += ring.size();
    return vertices == m_sourceVertices;
}

void GlobeGeography::project(const MapView& view, const std::vector<Country>& countries) {
    const GlobeFrame frame(view);
    const double r = view.globeRadius();
    const double h = std::asin(std::min(std::hypot(view.viewWidth, view.viewHeight) * 0.5 / r, 1.0));
    const UnitVector towards = unitVector(view.globeCenterLon, view.globeCenterLat);
    // Paints reach at most a stroke and a pixel of smoothing beyond a path's points.
    const float left = -3, top = -3, right = float(view.viewWidth) + 3, bottom = float(view.viewHeight) + 3;
    // Beyond these a stroke (0.9 px, smoothed over a pixel) leaves no trace in the view.
    const float offLeft = -4, offTop = -4, offRight = float(view.viewWidth) + 4,
                offBottom = float(view.viewHeight) + 4;
    for (size_t ci = 0; ci < m_countries.size() && ci < countries.size(); ++ci) {
        CountryGeo& geo = m_countries[ci];
        geo.path.reset();
        geo.drawn = false;
        const double alpha = std::acos(std::clamp(dot(towards, geo.boxCentre), -1.0, 1.0));
        if (alpha - geo.halfDiagonal > h + 0.05)
            continue;
        const Country& country = countries[ci];
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
        bool any = false;
        // Two ways a vertex is held back rather than drawn. Closer than kStep on both axes to the
        // last one drawn: the outline moves by less than that (at the detailed list's zoom most
        // are). Or off the view beyond one edge as the last one drawn and those held since: the
        // outline between them is then replaced by one line beyond that edge, which changes
        // neither what the fill covers in view nor any pixel of the stroke (most of a country
        // zoomed in lies off the view). A held vertex that ends an outlying run is drawn when the
        // outline comes back.
        enum class Hold { None, Near, Outside };
        Hold hold = Hold::None;
        SkPoint last{0, 0}, held{0, 0};
        unsigned lastSides = 0, runSides = 0;
        const auto sidesOf = [&](SkPoint p) {
            return (p.fX < offLeft ? 1u : 0u) | (p.fX > offRight ? 2u : 0u) | (p.fY < offTop ? 4u : 0u) |
                   (p.fY > offBottom ? 8u : 0u);
        };
        const auto draw = [&](SkPoint p, unsigned sides) {
            geo.path.lineTo(p);
            last = p;
            lastSides = runSides = sides;
            hold = Hold::None;
        };
        const auto flush = [&] {
            if (hold != Hold::None)
                draw(held, sidesOf(held));
        };
        const auto add = [&](bool move, SkPoint p) {
            if (!any) {
                minX = maxX = p.fX;
                minY = maxY = p.fY;
                any = true;
            } else {
                minX = std::min(minX, p.fX), maxX = std::max(maxX, p.fX);
                minY = std::min(minY, p.fY), maxY = std::max(maxY, p.fY);
            }
            const unsigned sides = sidesOf(p);
            if (move) {
                flush();
                geo.path.moveTo(p);
                last = p;
                lastSides = runSides = sides;
                hold = Hold::None;
                return;
            }
            if (hold == Hold::Outside && !(runSides & sides))
                draw(held, sidesOf(held)); // the run ends: its last vertex is drawn
            if (runSides & sides) {
                if (hold != Hold::Outside)
                    runSides = lastSides; // a near vertex held before is dropped with the run
                runSides &= sides;
                held = p;
                hold = Hold::Outside;
                return;
            }
            if (std::fabs(p.fX - last.fX) < kStep && std::fabs(p.fY - last.fY) < kStep) {
                held = p;
                hold = Hold::Near;
                return;
            }
            draw(p, sides);
        };
        for (size_t ri = 0; ri < geo.ringCount; ++ri) {
            const Ring& ring = m_rings[geo.firstRing + ri];
            if (ring.capSin <= 1 && frame.depth(ring.cap) < -ring.capSin)
                continue; // every vertex is hidden: nothing of the ring is drawn
            const std::vector<LonLat>& lonLat = country.rings[ri];
            const UnitVector* v = m_vertices.data() + ring.first;
            bool prevVisible = false;
            for (size_t i = 0; i < ring.count; ++i) {
                const bool visible = frame.visible(v[i]);
                if (visible) {
                    const SkPoint p = SkPoint::Make(frame.screenX(v[i]), frame.screenY(v[i]));
                    if (i > 0 && !prevVisible) {
                        add(true, frame.horizon(lonLat[i], lonLat[i - 1]));
                        add(false, p);
                    } else {
                        add(i == 0, p);
                    }
                } else if (i > 0 && prevVisible) {
                    add(false, frame.horizon(lonLat[i - 1], lonLat[i]));
                }
                prevVisible = visible;
            }
            flush();
        }
        geo.drawn = any && maxX >= left && minX <= right && maxY >= top && minY <= bottom;
    }
}

void GlobeGeography::graticule(const GlobeFrame& frame, SkPath& out) const {
    const auto line = [&](size_t first, size_t count) {
        bool prevVisible = false;
        for (size_t k = first; k < first + count; ++k) {
            const UnitVector& p = m_graticule[k];
            const bool visible = frame.visible(p);
            if (visible) {
                const float x = frame.screenX(p), y = frame.screenY(p);
                if (prevVisible)
                    out.lineTo(x, y);
                else
                    out.moveTo(x, y);
            }
            prevVisible = visible;
        }
    };
    size_t at = 0;
    for (int m = 0; m < 13; ++m, at += 91)
        line(at, 91);
    for (int p = 0; p < 5; ++p, at += 181)
        line(at, 181);
}

} // namespace quorvane::worldmap
