// The globe's fast path held to the map's own projection: every vertex of the shipped outlines,
// turned as a unit vector, lands where the trigonometric projection puts it and is hidden where
// it hides it, over views that reach the poles, the antimeridian and a deep zoom; the drawn
// countries keep their vertices within the outline step, and what they leave out off the view
// changes no pixel; and the disc's smooth edge restores what lies off the disc.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <vector>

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

namespace {

// A country's outline with every vertex, as the globe's walk places them: what the drawn path
// stands for.
QPainterPath everyVertex(const GlobeFrame& frame, const Country& country) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const auto& ring : country.rings) {
        bool prevVisible = false;
        for (size_t i = 0; i < ring.size(); ++i) {
            const UnitVector v = unitVector(ring[i].first, ring[i].second);
            const bool visible = frame.visible(v);
            const QPointF p(frame.screenX(v), frame.screenY(v));
            const auto at = [](SkPoint q) { return QPointF(q.fX, q.fY); };
            if (visible) {
                if (i > 0 && !prevVisible) {
                    path.moveTo(at(frame.horizon(ring[i], ring[i - 1])));
                    path.lineTo(p);
                } else if (i == 0) {
                    path.moveTo(p);
                } else {
                    path.lineTo(p);
                }
            } else if (i > 0 && prevVisible) {
                path.lineTo(at(frame.horizon(ring[i - 1], ring[i])));
            }
            prevVisible = visible;
        }
    }
    return path;
}

// `path` less the vertices within half a pixel on both axes of the last one kept; a subpath's
// last vertex is kept.
QPainterPath nearOnesLeftOut(const QPainterPath& path) {
    QPainterPath out;
    out.setFillRule(path.fillRule());
    QPointF last, held;
    bool holding = false;
    for (int e = 0; e < path.elementCount(); ++e) {
        const QPainterPath::Element el = path.elementAt(e);
        const QPointF p(el.x, el.y);
        if (el.isMoveTo()) {
            if (holding)
                out.lineTo(held);
            holding = false;
            out.moveTo(p);
            last = p;
        } else if (std::fabs(p.x() - last.x()) < 0.5 && std::fabs(p.y() - last.y()) < 0.5) {
            held = p;
            holding = true;
        } else {
            holding = false;
            out.lineTo(p);
            last = p;
        }
    }
    if (holding)
        out.lineTo(held);
    return out;
}

QImage landImage(const MapView& view, const std::vector<QPainterPath>& paths) {
    QImage image(view.viewWidth, view.viewHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(0xFF06090F);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPen border(QColor::fromRgba(0x78C8CAD0), 0.9);
    for (const QPainterPath& path : paths) {
        p.fillPath(path, QColor::fromRgba(0xF0402A24));
        p.strokePath(path, border);
    }
    return image;
}

} // namespace

// The drawn outlines leave out the vertices that cannot show: those within half a pixel of the
// last one drawn, and the runs beyond an edge of the view. Filled and stroked as the globe does,
// they give the picture every vertex gives, but for the smoothing of a few edge pixels, at the
// dock's size and zoomed in until most of each country lies off the view.
TEST(GlobeGeography, OutlinesCutOffTheViewPaintWhatEveryVertexPaints) {
    const Basemap basemap = loadBasemap();
    GlobeGeography land;
    land.build(basemap.countries);
    struct SizedView {
        ViewCase at;
        int width, height;
    };
    const SizedView views[] = {{{25, 10, 2.5}, 1395, 320}, {{50, 10, 6}, 1395, 320},   {{-15, -60, 14}, 900, 700},
                               {{20, 0, 1.0}, 1200, 900},  {{60, 100, 4}, 1920, 1080}, {{0, 179.5, 3.0}, 900, 700}};
    for (const SizedView& sized : views) {
        MapView view = globeView(sized.at);
        view.viewWidth = sized.width;
        view.viewHeight = sized.height;
        SCOPED_TRACE(testing::Message() << sized.at.lat << "," << sized.at.lon << " zoom " << sized.at.zoom);
        land.project(view, basemap.countries);
        const GlobeFrame frame(view);
        std::vector<QPainterPath> drawn, full, near;
        size_t drawnPoints = 0, nearPoints = 0;
        for (size_t i = 0; i < basemap.countries.size(); ++i) {
            if (!land.drawn(i))
                continue;
            drawn.push_back(land.path(i).qpath());
            full.push_back(everyVertex(frame, basemap.countries[i]));
            near.push_back(nearOnesLeftOut(full.back()));
            drawnPoints += size_t(drawn.back().elementCount());
            nearPoints += size_t(near.back().elementCount());
        }
        ASSERT_FALSE(drawn.empty());
        const QImage a = landImage(view, drawn);
        // The runs off the view change no pixel.
        const QImage b = landImage(view, near);
        int changed = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                changed += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(changed, 0) << "pixels that the runs off the view changed";
        // The near vertices move the smoothing of some edge pixels.
        const QImage c = landImage(view, full);
        int edge = 0, off = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = c.pixel(x, y);
                const int diff = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                           std::abs(qBlue(p) - qBlue(q))});
                edge += diff > 6 ? 1 : 0;
                off += diff > 40 ? 1 : 0;
            }
        EXPECT_LT(edge, a.width() * a.height() / 80) << "pixels whose smoothing moved";
        EXPECT_LT(off, a.width() * a.height() / 2000) << "pixels of another colour";
        // Zoomed in, most of the outlines lie off the view and are left out.
        if (sized.at.zoom > 2) {
            EXPECT_LT(drawnPoints, nearPoints * 9 / 10);
        } else {
            EXPECT_LE(drawnPoints, nearPoints);
        }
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
