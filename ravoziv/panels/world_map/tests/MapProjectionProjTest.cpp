// The map's projections held to PROJ on the same points: Robinson ("+proj=robin") at the
// 5 degree table nodes exactly and within a tolerance between them (PROJ interpolates the
// table by cubics, the map linearly), and the globe against "+proj=ortho".
#include <gtest/gtest.h>

#include <cmath>

#include "panels/world_map/MapProjection.h"

#ifdef QUORVANE_HAVE_PROJ
#include <proj.h>
#endif

using namespace quorvane::worldmap;

namespace {

#ifdef QUORVANE_HAVE_PROJ
// One PROJ transformation from geographic degrees (longitude first) to metres on a sphere.
struct Proj {
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* pj = nullptr;
    explicit Proj(const char* definition) {
        pj = proj_create_crs_to_crs(ctx, "+proj=longlat +R=1 +type=crs", definition, nullptr);
    }
    ~Proj() {
        proj_destroy(pj);
        proj_context_destroy(ctx);
    }
    bool forward(double lon, double lat, double& x, double& y) const {
        const PJ_COORD out = proj_trans(pj, PJ_FWD, proj_coord(lon, lat, 0, 0));
        x = out.xy.x;
        y = out.xy.y;
        return std::isfinite(x) && std::isfinite(y);
    }
};
#endif

} // namespace

TEST(MapProjectionProj, RobinsonMatchesProjAtTheNodesAndNearlyBetween) {
#ifndef QUORVANE_HAVE_PROJ
    GTEST_SKIP() << "PROJ is not installed (scripts/bootstrap installs libproj-dev)";
#else
    Proj robin("+proj=robin +R=1 +type=crs");
    ASSERT_NE(robin.pj, nullptr);
    // The map's frame is PROJ's unit sphere scaled by R about the frame's centre, y down.
    const auto compare = [&](double lon, double lat, double tolerance) {
        double px = 0, py = 0;
        ASSERT_TRUE(robin.forward(lon, lat, px, py));
        double mx = 0, my = 0;
        robinsonFrame(lon, lat, mx, my);
        EXPECT_NEAR(mx, 1800 + px * kRobinsonR, tolerance) << lon << "," << lat;
        EXPECT_NEAR(my, 900 - py * kRobinsonR, tolerance) << lon << "," << lat;
    };
    for (int lat = -90; lat <= 90; lat += 5)
        for (int lon = -180; lon <= 180; lon += 15)
            compare(lon, lat, 0.02);
    for (double lat = -87.5; lat < 90; lat += 5)
        for (int lon = -180; lon <= 180; lon += 45)
            compare(lon, lat, 3.0); // at most 2.6 frame units, by the poles
#endif
}

TEST(MapProjectionProj, GlobeMatchesOrthographic) {
#ifndef QUORVANE_HAVE_PROJ
    GTEST_SKIP() << "PROJ is not installed (scripts/bootstrap installs libproj-dev)";
#else
    const struct { double lat, lon; } centres[] = {{20, 0}, {-35, 150}, {60, -100}};
    for (const auto& c : centres) {
        const QByteArray definition = QByteArray("+proj=ortho +R=1 +type=crs +lat_0=") + QByteArray::number(c.lat) +
                                      " +lon_0=" + QByteArray::number(c.lon);
        Proj ortho(definition.constData());
        ASSERT_NE(ortho.pj, nullptr);
        MapView v;
        v.globeMode = true;
        v.globeCenterLat = c.lat;
        v.globeCenterLon = c.lon;
        v.viewWidth = 800;
        v.viewHeight = 600;
        const double r = v.globeRadius();
        for (int lat = -80; lat <= 80; lat += 10)
            for (int lon = -180; lon < 180; lon += 20) {
                float x = 0, y = 0;
                if (!project(v, lon, lat, x, y))
                    continue;
                double px = 0, py = 0;
                ASSERT_TRUE(ortho.forward(lon, lat, px, py)) << lon << "," << lat;
                EXPECT_NEAR(x, v.globeCenterX() + px * r, 0.01) << lon << "," << lat;
                EXPECT_NEAR(y, v.globeCenterY() - py * r, 0.01) << lon << "," << lat;
            }
    }
#endif
}
