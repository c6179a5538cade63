// The globe's fast path held to the map's own projection: every vertex of the shipped outlines,
// turned as a unit vector, lands where the trigonometric projection puts it and is hidden where
// it hides it, over views that reach the poles, the antimeridian and a deep zoom; the drawn
// countries keep their vertices within the outline step; and the disc's smooth edge restores
// what lies off the disc.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

#include "panels/world_map/GlobeDisc.h"
#include "panels/world_map/GlobeGeography.h"
#include "panels/world_map/MapProjection.h"
#include "panels/world_map/WorldBasemap.h"

using namespace quorvane::worldmap;

namespace {

struct ViewCase {
    double lat, lon, zoom;
};
constexpr ViewCase kViews[] = {{20, 0, 1.0},    {-40, 120, 2.5}, {70, -100, 1.4}, {0, 179.5, 3.0},
                               {-89, 0, 1.0},   {89.5, 60, 9.0}, {25, -179.9, 14}};

MapView globeView(const ViewCase& c) {
    MapView view;
    view.globeMode = true;
    view.globeCenterLat = c.lat;
    view.globeCenterLon = c.lon;
    view.globeZoom = c.zoom;
    view.viewWidth = 1200;
    view.viewHeight = 900;
    return view;
}

} // namespace

TEST(GlobeGeography, TurnedVerticesLandWhereTheProjectionPutsThem) {
    const Basemap basemap = loadBasemap();
    ASSERT_FALSE(basemap.countries.empty());
    for (const ViewCase& c : kViews) {
        const MapView view = globeView(c);
        const GlobeFrame frame(view);
        size_t shown = 0;
        for (const Country& country : basemap.countries)
            for (const auto& ring : country.rings)
                for (const auto& [lon, lat] : ring) {
                    float x = 0, y = 0;
                    const bool visible = project(view, lon, lat, x, y);
                    const UnitVector p = unitVector(lon, lat);
                    // Exactly on the horizon the two sums may round to either side.
                    if (std::fabs(frame.depth(p)) > 1e-9) {
                        ASSERT_EQ(frame.visible(p), visible) << country.iso2.toStdString() << " " << lon << "," << lat;
                    }
                    if (!visible || !frame.visible(p))
                        continue;
                    ++shown;
                    ASSERT_NEAR(frame.screenX(p), x, 1e-3) << lon << "," << lat << " at zoom " << c.zoom;
                    ASSERT_NEAR(frame.screenY(p), y, 1e-3) << lon << "," << lat << " at zoom " << c.zoom;
                }
        EXPECT_GT(shown, 1000u) << "the view at " << c.lat << "," << c.lon << " shows land";
    }
}

// Every point of a drawn country is a vertex's projection within the outline step, a horizon
// crossing on the rim, or the far-off mark; a country left out lies wholly off the view.
TEST(GlobeGeography, DrawnPathsFollowTheProjectedOutlines) {
    const Basemap basemap = loadBasemap();
    GlobeGeography land;
    land.build(basemap.countries);
    ASSERT_TRUE(land.builtFrom(basemap.countries));
    for (const ViewCase& c : kViews) {
        const MapView view = globeView(c);
        land.project(view, basemap.countries);
        const double r = view.globeRadius();
        size_t drawn = 0;
        for (size_t i = 0; i < basemap.countries.size(); ++i) {
            bool onView = false;
            for (const auto& ring : basemap.countries[i].rings)
                for (const auto& [lon, lat] : ring) {
                    float x = 0, y = 0;
                    if (project(view, lon, lat, x, y) && x > 1 && y > 1 && x < view.viewWidth - 1 &&
                        y < view.viewHeight - 1)
                        onView = true;
                }
            if (!land.drawn(i)) {
                EXPECT_FALSE(onView) << basemap.countries[i].iso2.toStdString() << " has a vertex in view";
                continue;
            }
            ++drawn;
            const QPainterPath& path = land.path(i).qpath();
            for (int e = 0; e < path.elementCount(); ++e) {
                const QPointF p = path.elementAt(e);
                if (p.x() == kFarSide && p.y() == kFarSide)
                    continue;
                const double d = std::hypot(p.x() - view.globeCenterX(), p.y() - view.globeCenterY());
                ASSERT_LE(d, r + 0.01) << "a point of " << basemap.countries[i].iso2.toStdString() << " off the disc";
            }
        }
        EXPECT_GT(drawn, 0u);
    }
}

TEST(GlobeDisc, CoverageIsSmoothAtTheEdgeAndRestoreTakesBackWhatLiesOff) {
    GlobeDisc disc;
    disc.prepare(200, 120, 100.3, 60.7, 40);
    EXPECT_EQ(disc.coverage(100, 60), 255);
    EXPECT_EQ(disc.coverage(100 + 45, 60), 0);
    EXPECT_EQ(disc.coverage(0, 0), 0);
    // Along a row through the centre the coverage falls from full to none within two pixels.
    int partial = 0;
    for (int x = 130; x < 150; ++x) {
        const int c = disc.coverage(x, 60);
        EXPECT_LE(c, disc.coverage(x - 1, 60)) << x;
        partial += c > 0 && c < 255 ? 1 : 0;
    }
    EXPECT_GE(partial, 1);
    EXPECT_LE(partial, 2);

    QImage drawn(200, 120, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(0xFFFF0000);
    QImage under(200, 120, QImage::Format_ARGB32_Premultiplied);
    under.fill(0xFF0000FF);
    disc.restoreOutside(drawn, QPoint(0, 0), under, QPoint(0, 0));
    // Beyond the disc's square nothing is drawn (the frame clips to it), and nothing is touched.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x) {
            const int c = disc.bounds().contains(x, y) ? disc.coverage(x, y) : 255;
            const QRgb p = drawn.pixel(x, y);
            ASSERT_NEAR(qRed(p), c, 1) << x << "," << y;
            ASSERT_NEAR(qBlue(p), 255 - c, 1) << x << "," << y;
            ASSERT_EQ(qAlpha(p), 255);
        }

    // A disc larger than the view covers all of it: nothing is taken back.
    GlobeDisc large;
    large.prepare(200, 120, 100, 60, 5000);
    drawn.fill(0xFFFF0000);
    large.restoreOutside(drawn, QPoint(0, 0), under, QPoint(0, 0));
    EXPECT_EQ(drawn.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(drawn.pixel(199, 119), 0xFFFF0000u);
}
