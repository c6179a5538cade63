// Where the night lies: on the globe only the hemisphere turned to the viewer is shaded, at the
// places the globe shows (its limbs and poles, never the view's edges off the disc); on the flat
// map the night side lies at both ends of the map when the sun is over longitude 0.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "panels/world_map/DayNightLayer.h"
#include "panels/world_map/MapProjection.h"
#include "render/canvas/SkCanvas.h"

using namespace quorvane::worldmap;

namespace {

// Noon in Greenwich on the first of January 1970: the sun stands over longitude 0, south of the
// equator.
constexpr qint64 kNoonMs = 12LL * 3600 * 1000;

QImage shadeWith(DayNightLayer& layer, const MapView& view, qint64 ms, bool light) {
    QImage image(view.viewWidth, view.viewHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        SkCanvas canvas(&image);
        layer.paint(&canvas, view, ms, light);
    }
    return image;
}

QImage shade(const MapView& view) {
    DayNightLayer layer;
    return shadeWith(layer, view, kNoonMs, false);
}

MapView nightFlatView() {
    MapView view;
    view.viewWidth = 800;
    view.viewHeight = 400;
    view.globeMode = false;
    return view;
}

bool shaded(const QImage& image, double fx, double fy) {
    return image.pixel(int(fx * (image.width() - 1)), int(fy * (image.height() - 1))) != QColor(Qt::white).rgb();
}

} // namespace

TEST(DayNightLayer, TheNightLiesWhereTheViewShowsIt) {
    const struct {
        const char* what;
        bool globe;
        double centerLon;
        double fx, fy;
        bool night;
    } cases[] = {
        {"the globe turned to the sun is lit at its centre", true, 0, 0.5, 0.52, false},
        {"off the globe's disc nothing is shaded (left)", true, 0, 0.04, 0.52, false},
        {"off the globe's disc nothing is shaded (right)", true, 0, 0.96, 0.52, false},
        {"the globe turned away from the sun is dark at its centre", true, 180, 0.5, 0.52, true},
        {"the flat map is lit under the sun", false, 0, 0.5, 0.5, false},
        {"the flat map's west end is dark", false, 0, 0.03, 0.5, true},
        {"the flat map's east end is dark", false, 0, 0.97, 0.5, true},
    };
    for (const auto& c : cases) {
        MapView view;
        view.viewWidth = 800;
        view.viewHeight = 400;
        view.globeMode = c.globe;
        view.globeCenterLat = 0;
        view.globeCenterLon = c.centerLon;
        const QImage image = shade(view);
        EXPECT_EQ(shaded(image, c.fx, c.fy), c.night) << c.what;
    }
}

// The shades are kept between frames for their minute and theme: a theme switch or a later hour
// within one layer paints what a fresh layer paints.
TEST(DayNightLayer, KeptShadesFollowTheThemeAndTheClock) {
    const struct {
        const char* what;
        qint64 firstMs;
        bool firstLight;
        qint64 thenMs;
        bool thenLight;
    } cases[] = {
        {"dark desk, then light", kNoonMs, false, kNoonMs, true},
        {"light desk, then dark", kNoonMs, true, kNoonMs, false},
        {"six hours later", kNoonMs, false, kNoonMs + 6LL * 3600 * 1000, false},
    };
    for (const auto& c : cases) {
        DayNightLayer kept;
        shadeWith(kept, nightFlatView(), c.firstMs, c.firstLight);
        DayNightLayer fresh;
        EXPECT_EQ(shadeWith(kept, nightFlatView(), c.thenMs, c.thenLight), shadeWith(fresh, nightFlatView(), c.thenMs, c.thenLight))
            << c.what;
    }
}
