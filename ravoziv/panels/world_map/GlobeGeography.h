// The globe's land and graticule for one country list, held as unit vectors made once for the
// list: a frame turns every vertex with the view's rotation (three dot products, no
// trigonometry), skips the rings wholly behind the horizon and the countries wholly off the
// view, and refills paths kept from the frame before, so a spin allocates nothing once they
// have grown. Where a point lands is what the trigonometric projection gives, to the last
// float bit or one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "panels/world_map/MapProjection.h"
#include "panels/world_map/WorldMapRecords.h"
#include "render/canvas/SkPath.h"

namespace quorvane::worldmap {

struct UnitVector {
    double x = 0, y = 0, z = 0;
};
UnitVector unitVector(double lon, double lat);

// The view's rotation: a unit vector's depth towards the viewer (visible when not negative)
// and its position on the disc.
class GlobeFrame {
public:
    explicit GlobeFrame(const MapView& view);
    double depth(const UnitVector& p) const { return m_d[0] * p.x + m_d[1] * p.y + m_d[2] * p.z; }
    bool visible(const UnitVector& p) const { return depth(p) >= 0; }
    float screenX(const UnitVector& p) const { return float(m_cx + (m_e[0] * p.x + m_e[1] * p.y) * m_r); }
    float screenY(const UnitVector& p) const {
        return float(m_cy - (m_n[0] * p.x + m_n[1] * p.y + m_n[2] * p.z) * m_r);
    }
    // The horizon between a visible and a hidden point, found by bisecting their longitude and
    // latitude towards the visible end; far off screen when it does not land on the disc.
    SkPoint horizon(LonLat visible, LonLat hidden) const;

private:
    double m_e[3], m_n[3], m_d[3];
    double m_cx, m_cy, m_r;
};

class GlobeGeography {
public:
    // Takes the list's vertices as unit vectors with a bounding cap per ring.
    void build(const std::vector<Country>& countries);
    // Whether `countries` is the list built (the same vectors, holding as many vertices).
    bool builtFrom(const std::vector<Country>& countries) const;
    // Projects every country that can show in the view into its path: the countries the
    // bounding-box cull keeps, rings cut at the horizon. A country that lands wholly off the
    // view, or wholly behind the horizon, is left out.
    void project(const MapView& view, const std::vector<Country>& countries);
    size_t countryCount() const { return m_countries.size(); }
    bool drawn(size_t index) const { return m_countries[index].drawn; }
    const SkPath& path(size_t index) const { return m_countries[index].path; }
    // The meridians every 30 degrees and the parallels at -60 ... 60 through `frame`, each sample
    // that is in view joined to the one before it when that one was too.
    void graticule(const GlobeFrame& frame, SkPath& out) const;

private:
    struct Ring {
        size_t first = 0, count = 0; // into m_vertices
        UnitVector cap;              // the ring lies within `capSin`'s angle of it
        double capSin = 2;           // sine of that angle; 2 for a ring no cap holds
    };
    struct CountryGeo {
        size_t firstRing = 0, ringCount = 0;
        UnitVector boxCentre;
        double halfDiagonal = 0; // radians
        SkPath path;
        bool drawn = false;
    };
    const Country* m_source = nullptr;
    size_t m_sourceSize = 0;
    size_t m_sourceVertices = 0;
    std::vector<UnitVector> m_vertices;
    std::vector<Ring> m_rings;
    std::vector<CountryGeo> m_countries;
    std::vector<UnitVector> m_graticule; // 13 meridians of 91 samples, then 5 parallels of 181
};

} // namespace quorvane::worldmap
