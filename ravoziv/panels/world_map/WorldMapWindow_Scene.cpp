// The world map's frame: background, ocean and countries (a recorded picture on the flat map,
// projected afresh on the globe), the data layer passes, the header with its feed badges and
// the painted legend whose rows are the map's only switches.
#include "panels/world_map/WorldMapWindow.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <numbers>
#include <set>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "data/PanelDataFetcher.h"
#include "panels/world_map/BasemapLayer.h"
#include "panels/world_map/FlatWheelPreview.h"
#include "panels/world_map/GlobeLandLayer.h"
#include "panels/world_map/WorldBasemap.h"
#include "render/canvas/PaintWorker.h"
#include "panels/world_map/WorldChoropleth.h"
#include "panels/world_map/WorldMapPaint.h"
#include "panels/world_map/WorldMapSignals.h"
#include "render/canvas/OnePoolThread.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkShader.h"
#include "render/canvas/skia_text.h"

namespace quorvane {

using namespace worldmap;

namespace {

// Looked up on each call and not kept, so a change of theme shows in whatever is painted next.
const MapInk& mapInk() { return mapInkFor(lightTheme()); }

// Fixed texts through the translation table, the English text when it has none.
QString label(const char* english) { return tr_(english); }

// What lies under the ocean and the land: the theme's page colour.
uint32_t baseBackground(bool light) { return light ? 0xFFFFFFFF : 0xFF020202; }

// The step for walking a long list so that a frame draws roughly `limit` entries, spread over the
// whole list and not just its head. The limit must not be zero.
template <typename T>
size_t strideFor(const std::vector<T>& list, size_t limit) {
    // Whole division makes the limit approximate: 9000 entries with a limit of 2500 give a step of
    // 3 and 3000 drawn, while 4999 give a step of 1 and all are drawn. The floor of 1 keeps the
    // callers' loops moving when the list is shorter than the limit.
    return std::max<size_t>(1, list.size() / limit);
}

} // namespace

// --- paths ---

void WorldMapWindow::appendPath(SkPath& path, const std::vector<LonLat>& vertices, bool close) const {
    // The vertices become one or more runs of line. havePrev says whether the pen is on the map;
    // any says whether the path got a point at all from this call.
    bool havePrev = false;
    double prevLon = 0;
    bool any = false;
    for (const auto& [lon, lat] : vertices) {
        float x = 0, y = 0;
        const bool drawn = project(lon, lat, x, y) && std::isfinite(x) && std::isfinite(y);
        // A vertex that cannot be projected, or that projects to a non-finite number, lifts the
        // pen. The next drawable vertex then starts a new run, so no line is drawn across the gap.
        if (!drawn) {
            havePrev = false;
            continue;
        }
        // A step of more than 180 degrees of longitude is taken as a crossing of the map's edge.
        // From 179 to -179 the difference is 358, so the pen is lifted instead of drawing a line
        // right across the flat map.
        if (!havePrev || std::fabs(lon - prevLon) > 180.0)
            path.moveTo(x, y);
        else
            path.lineTo(x, y);
        havePrev = true;
        any = true;
        // Only drawn vertices count as the previous one; a skipped vertex has already cleared
        // havePrev, so its longitude is never compared.
        prevLon = lon;
    }
    // With no drawable vertex there is no contour to close, and the path is left as it came in.
    if (close && any)
        path.close();
}

// --- geography ---

void WorldMapWindow::rebuildGeographyLayer() {
    // Writes one fill per country in list order. The painters are handed the countries and the
    // fills as parallel lists, so both must keep the same length and order.
    const auto fillsOf = [this](const std::vector<Country>& list, std::vector<uint32_t>& out) {
        out.clear();
        out.reserve(list.size());
        for (const Country& country : list)
            out.push_back(countryFillFor(country.iso2));
    };
    // Both levels of detail are refilled together, so the globe can change from one to the other
    // between frames without showing old colours.
    fillsOf(m_countries, m_fills);
    fillsOf(m_countriesCoarse, m_fillsCoarse);
    // The flag and the theme are what composeScene tests to decide on the next rebuild, so they
    // are set here, once the fills match them.
    m_geographyDirty = false;
    m_geographyLight = lightTheme();
    // drawBase hands this number to the base layer along with the theme. Raising it tells a layer
    // image painted with earlier fills from one that is up to date.
    ++m_geographyGeneration;
}

// Paints the land of the globe into whatever clip the caller has opened; paintBase opens and
// closes it around this call.
void WorldMapWindow::drawGeographyGlobe(SkCanvas* canvas) {
    // The previous answer goes in with the zoom, so the result may depend on the level already in
    // use. Keep passing m_globeDetail and not a constant.
    m_globeDetail = globeDetailFor(m_view.globeZoom, m_globeDetail);
    // Until the detailed countries are loaded the coarse list stands in, even at a zoom that asks
    // for detail. The list and its fills are chosen by the same flag, so they stay a pair.
    const bool detailed = m_globeDetail && !m_countries.empty();
    m_globeLand.paint(canvas, m_view, detailed ? m_countries : m_countriesCoarse, detailed ? m_fills : m_fillsCoarse,
                      detailed, mapInk(), [this](const QString& iso) { return countryFillFor(iso); });
}

// Limits drawing to the globe in one of two ways. It returns true when only a rectangle was
// clipped and the corners must be repaired afterwards, false when a true disc clip is in place.
// Either way the canvas has been saved, so each call needs one closeGlobeClip with the returned
// value.
bool WorldMapWindow::openGlobeClip(SkCanvas* canvas, const QImage* under) {
    const float cx = float(m_view.globeCenterX());
    const float cy = float(m_view.globeCenterY());
    const float R = float(m_view.globeRadius());
    canvas->save();
    SkCanvas::RasterTarget target;
    // The repair copies pixels straight into the target image, which works only if the canvas is
    // moved and not scaled or turned, and if the pixels are premultiplied ARGB. Otherwise, or with
    // no picture to restore from, the disc clip is used.
    const bool square = under && canvas->rasterTarget(target) &&
                        target.toPixels.qtransform().type() <= QTransform::TxTranslate &&
                        target.image->format() == QImage::Format_ARGB32_Premultiplied;
    if (!square) {
        SkPath disc;
        disc.addCircle(cx, cy, R);
        canvas->clipPath(disc, true);
        return false;
    }
    // Sets up the disc for this view size, centre and radius. closeGlobeClip relies on it, so
    // nothing may prepare m_globeDisc for another disc between the two calls.
    m_globeDisc.prepare(m_view.viewWidth, m_view.viewHeight, cx, cy, R);
    const QRect b = m_globeDisc.bounds();
    // The rectangle around the disc bounds what can be overdrawn, and so what has to be put back.
    canvas->clipRect(SkRect::MakeXYWH(float(b.x()), float(b.y()), float(b.width()), float(b.height())));
    return true;
}

// Ends what openGlobeClip began. `under` is the picture to put back outside the disc and `underAt`
// its offset; both matter only when squareOnly is true.
void WorldMapWindow::closeGlobeClip(SkCanvas* canvas, bool squareOnly, const QImage& under, QPoint underAt) {
    // The restore comes first and happens on every path, to balance the save. The target's
    // translation is then read as it was before the globe was drawn.
    canvas->restore();
    SkCanvas::RasterTarget target;
    if (!squareOnly || !canvas->rasterTarget(target))
        return;
    // The canvas may be shifted within its image, and the pixel copy needs that shift as whole
    // pixels.
    const QPoint at(int(std::lround(target.toPixels.getTranslateX())), int(std::lround(target.toPixels.getTranslateY())));
    m_globeDisc.restoreOutside(*target.image, at, under, underAt);
}

// --- the base: background, ocean and land ---

void WorldMapWindow::paintBase(SkCanvas* canvas) {
    const bool light = lightTheme();
    const uint32_t background = baseBackground(light);
    // Neither the flat map nor the globe need cover the whole view, so the page colour goes down
    // first.
    canvas->clear(background);
    if (!m_view.globeMode) {
        // The flat map holds a larger base than the globe; the globe's backdrop is not kept
        // beside it (the first globe frame paints it again).
        m_basemap.dropGlobeBackdrop();
        canvas->save();
        // Pan first, then scale: the pan is in screen pixels and must not be multiplied by the
        // zoom. The geography itself is painted in unzoomed map units.
        canvas->translate(float(m_view.flatPanX), float(m_view.flatPanY));
        const float s = float(m_view.flatScale());
        canvas->scale(s, s);
        m_flatGeography.paint(canvas, mapInk(), m_fills, background);
        canvas->restore();
        return;
    }
    const float cx = float(m_view.globeCenterX());
    const float cy = float(m_view.globeCenterY());
    const float R = float(m_view.globeRadius());
    // The GPU path paints the backdrop directly and keeps no image. The CPU path goes through
    // m_basemap, whose kept picture is then used to repair the corners around the disc.
    if (m_gpuActive)
        BasemapLayer::paintGlobeBackdrop(canvas, m_view, cx, cy, R, light);
    else
        m_basemap.drawGlobeBackdrop(canvas, m_view, light, background);
    // On the CPU raster the land is cut to the disc by putting the backdrop back off it.
    const QImage* backdrop = m_gpuActive ? nullptr : m_basemap.globeBackdrop();
    // With a null backdrop the answer is false, so the empty image passed to closeGlobeClip below
    // is never read.
    const bool square = openGlobeClip(canvas, backdrop);
    // The land lies over the backdrop, so it must come after it and inside the clip.
    drawGeographyGlobe(canvas);
    closeGlobeClip(canvas, square, backdrop ? *backdrop : QImage(), QPoint(0, 0));
}

void WorldMapWindow::drawBase(SkCanvas* canvas) {
    // The GL canvas paints the base afresh; the CPU raster keeps it as a layer image.
    if (m_gpuActive) {
        // No layer image is held in this mode, which is why composeScene passes no picture to
        // openGlobeClip when the GPU is active.
        paintBase(canvas);
        return;
    }
    const bool light = lightTheme();
    // The braces hold what the base depends on besides the view: theme, fills, level of detail and
    // page colour. Anything new that changes the look of paintBase belongs there too, or a kept
    // image could outlive the change.
    m_basemap.draw(canvas, m_view, {light, m_geographyGeneration, m_globeDetail, baseBackground(light)}, m_wheelPreview,
                   [this](SkCanvas* layer) { paintBase(layer); });
}

// --- the frame ---

void WorldMapWindow::renderScene(SkCanvas* canvas) {
    // On the CPU raster the whole frame is painted on the map's own pool thread while this one
    // waits: called here, Qt's raster engine would hand every tall fill (a country, a panel, the
    // header) to its pool in pieces and wait for each, and on a busy machine those hand-offs
    // cost several times the pixels. Always the same thread, so its buffers are reused.
    if (m_gpuActive) {
        // The GPU canvas is drawn on the calling thread, with no hand-over to the worker.
        composeScene(canvas);
        return;
    }
    // Made at the first CPU frame and then kept, so a window that only paints on the GPU never
    // creates one.
    if (!m_paintWorker)
        m_paintWorker = std::make_unique<PaintWorker>();
    m_paintWorker->run(canvas->qpainter(), [this, canvas] { composeScene(canvas); });
}

// Puts one frame together: fit the view, refresh the fills, lay the base, draw the data within the
// globe's clip, then the panels over it. The earlier steps set state that the later ones read, so
// the order matters.
void WorldMapWindow::composeScene(SkCanvas* canvas) {
    const int w = m_view.viewWidth;
    const int h = m_view.viewHeight;
    // Runs once after m_viewFitted is cleared, for instance by the globe switch. The flat map is
    // twice as wide as high and is centred on an axis it does not fill: a view of 1200 by 800 at
    // zoom 1 gives a map of 1200 by 600, so panX is 0 and panY is 100.
    if (!m_viewFitted) {
        m_view.flatZoom = std::clamp(m_view.flatZoom, 1.0, 8.0);
        const double mapW = m_view.flatZoom * w;
        const double mapH = mapW / 2.0;
        m_view.flatPanX = mapW >= w ? 0.0 : (w - mapW) / 2.0;
        m_view.flatPanY = mapH >= h ? 0.0 : (h - mapH) / 2.0;
        m_viewFitted = true;
    }
    // The size test catches a country list that arrived after the last rebuild without the flag
    // being set. Fills must match the list before drawBase, which reads them by position.
    if (m_geographyDirty || m_geographyLight != lightTheme() || m_fills.size() != m_countries.size())
        rebuildGeographyLayer();
    const bool light = lightTheme();
    // One clock for the whole frame, so the quakes and the header badges agree on what the time
    // is.
    const qint64 sceneMs = m_timeMachineOn ? m_timeMachineMs : nowMs();
    // Swings between 0 and 1 with the animation phase and drives the quake rings and storm halos
    // together.
    const float pulse = float(0.5 + 0.5 * std::sin(0.2 * m_animPhase));

    const float cx = float(m_view.globeCenterX());
    const float cy = float(m_view.globeCenterY());
    const float R = float(m_view.globeRadius());
    // Settled before drawBase, because drawBase passes the value on to the base layer before any
    // land is painted.
    m_globeDetail = globeDetailFor(m_view.globeZoom, m_globeDetail);
    drawBase(canvas);
    // What lies on the globe is cut to its disc; off the disc the base as just laid is put back.
    const bool baseUnder = !m_gpuActive && m_basemap.holdsGlobe() && m_view.globeMode;
    // The base image may start away from the window's corner; the negated origin says where the
    // window lies relative to it.
    const QPoint baseAt = -m_basemap.origin();
    bool square = false;
    // A null picture, as on the GPU or when the base image does not hold the globe, makes
    // openGlobeClip use the disc clip.
    if (m_view.globeMode)
        square = openGlobeClip(canvas, baseUnder ? &m_basemap.image() : nullptr);
    // Painter's order: areas first, then the day and night shading, then marks, and labels last so
    // that no mark covers a name.
    drawGenericPolygons(canvas);
    drawDayNight(canvas);
    drawFixedLayers(canvas, sceneMs, pulse);
    drawGenericLinesAndPoints(canvas);
    drawMapLabels(canvas);
    if (m_view.globeMode) {
        closeGlobeClip(canvas, square, m_basemap.image(), baseAt);
        // The rim is stroked after the clip is closed. Half its width lies outside the radius and
        // would otherwise be cut away.
        canvas->drawCircle(cx, cy, R, strokePaint(0x555A90E0, 1.2f));
    }
    // From here on everything is laid over the map and is not cut to the globe. Later calls cover
    // earlier ones, so the search overlay ends up above all the panels.
    drawHeader(canvas, sceneMs);
    drawLegend(canvas);
    // The country card gives way when the pointer is on a mark, so that the card and the tooltip
    // drawn later do not compete.
    if (!m_hover.hit)
        drawHoverCard(canvas);
    drawTradeFlows(canvas);
    drawCotLayer(canvas);
    drawIndexBoard(canvas);
    drawNewsPins(canvas);
    drawSessions(canvas);
    drawMacroHud(canvas);
    drawChoroplethScale(canvas, m_choroplethMode, w, light);
    drawMacroBrief(canvas);
    drawCountryDrawer(canvas);
    drawSignalsPanel(canvas);
    drawQuoteRibbon(canvas);
    drawTimeMachine(canvas);
    drawHoverTooltip(canvas);
    drawToasts(canvas);
    drawSearchOverlay(canvas);
}

void WorldMapWindow::drawHoverCard(SkCanvas* canvas) {
    // The index is -1 or lower when no country is hovered, and it may also point past a list that
    // has since become shorter.
    if (m_hoveredCountry < 0 || m_hoveredCountry >= int(m_countries.size()))
        return;
    const Country& c = m_countries[size_t(m_hoveredCountry)];
    const QString key = c.iso2.toUpper();
    // The default of -1 separates a country without data from one whose risk is 0. A value of 0.42
    // reads as "Risk 42%", and 0 still reads as "Risk 0%".
    const double risk = m_data.eventSeverity.value(key, -1.0);
    QString line2 =
        risk >= 0 ? tr_("Risk %1%").arg(numtext::number(risk * 100, 'f', 0)) : tr_("No geopolitical signal");
    const QString etf = m_data.countryEtf.value(key);
    if (!etf.isEmpty())
        line2 += QStringLiteral("   \u00B7   ") + tr_("click \u2192 LOAD %1").arg(etf);
    // A missing headline gives an empty string, which drops the third line and makes the card 40
    // high instead of 56.
    const QString line3 = m_data.eventHeadline.value(key).left(64);
    const QString name = trCountry(c.name);
    // The widest line sets the width, with 8 pixels of room on each side. The font sizes here must
    // match those used for drawing below, or the text would not fit.
    const float bw = std::max({textWidth(name, 11), textWidth(line2, 9.5f), textWidth(line3, 9.5f)}) + 16;
    const float bh = line3.isEmpty() ? 40 : 56;
    // Beside the pointer on the side the desk reads towards, read from the card's right edge on an
    // Arabic desk.
    const SkPoint at =
        cardByPoint(m_hoverX, m_hoverY, bw, bh, {14, 12}, float(m_view.viewWidth), float(m_view.viewHeight), 28);
    const float bx = at.fX, by = at.fY;
    const CardSide side{canvas, bx, bx + bw};
    canvas->drawRect(SkRect::MakeXYWH(bx, by, bw, bh), fillPaint(withAlpha(kBgCard, 0xEE)));
    // The half-pixel inset puts the border on pixel centres, inside the filled card.
    canvas->drawRect(SkRect::MakeXYWH(bx + 0.5f, by + 0.5f, bw - 1, bh - 1),
                     strokePaint(rgba(kBorderStrong), 0, false));
    side.leading(name, bx + 8, by + 16, 11, rgba(kTextPrimary));
    // Only a risk above zero takes the accent colour; both 0 and the missing -1 stay muted.
    side.leading(line2, bx + 8, by + 31, 9.5f, risk > 0 ? rgba(kAccent) : rgba(kTextMuted));
    if (!line3.isEmpty())
        side.leading(line3, bx + 8, by + 47, 9.5f, rgba(kTextMuted));
}

// --- data passes ---

void WorldMapWindow::drawGenericPolygons(SkCanvas* canvas) {
    for (const GLayer& layer : m_generic->layers()) {
        if (!layer.visible || !layer.isPolygon || layer.shapes.empty())
            continue;
        for (size_t i = 0; i < layer.shapes.size(); ++i) {
            // A shape without a value of its own is drawn at the middle strength, so the value
            // list may be shorter than the shape list.
            const float v = i < layer.shapeValues.size() ? layer.shapeValues[i] : 0.5f;
            // Values from 0 to 1 map to an opacity of 0x22 to 0x92, and values beyond either end
            // are held there. For 0.5 it is 56 + 34 = 90.
            const unsigned alpha = v < 0 ? 0x22 : v > 1 ? 0x92 : unsigned(std::floor(v * 112)) + 0x22;
            SkPath path;
            appendPath(path, layer.shapes[i], true);
            // The layer's own alpha is masked off before the computed one goes in; without the
            // mask the two would mix.
            canvas->drawPath(path, fillPaint((layer.color & 0x00FFFFFF) | (alpha << 24)));
        }
    }
}

// Draws the built-in layers from the bottom up, which is why the blocks do not follow the order of
// their indices. The indices into m_builtinLayerOn are the same ones the legend rows flip.
void WorldMapWindow::drawFixedLayers(SkCanvas* canvas, qint64 sceneMs, float pulse) {
    const float w = float(m_view.viewWidth), h = float(m_view.viewHeight);
    // The margin lets a mark centred just outside the view still show its edge. The top bound is
    // fixed at 6, since marks higher than that lie mostly beneath the header bar, which is drawn
    // later.
    const auto inView = [w, h](float x, float y, float margin) {
        return x > -margin && y > 6 && x < w + margin && y < h + margin;
    };
    const double z = currentZoom();
    if (m_builtinLayerOn[4]) {
        for (const Lane& lane : m_data.lanes) {
            SkPath path;
            appendPath(path, lane.waypoints, false);
            // The tier sets the width and counts up to 4: tier 1 gives 1.05 and tier 4 or more
            // gives 1.8.
            canvas->drawPath(path, strokePaint(0x9A6A8BA8, std::min(lane.tier, 4) * 0.25f + 0.8f));
        }
    }
    // Shared by the site layers: it projects each site, drops those out of sight and leaves the
    // mark to the caller's glyph. The paints are made once outside, not once per site.
    const auto sitePass = [&](const std::vector<Site>& sites, auto glyph) {
        for (const Site& s : sites) {
            float x = 0, y = 0;
            if (project(s.lon, s.lat, x, y) && inView(x, y, 40))
                glyph(x, y);
        }
    };
    if (m_builtinLayerOn[7]) {
        const SkPaint p = fillPaint(0x889AB0C8);
        sitePass(m_data.airports, [&](float x, float y) { canvas->drawCircle(x, y, 1.1f, p); });
    }
    if (m_builtinLayerOn[6]) {
        const SkPaint refinery = fillPaint(0xCCFF9A33);
        const SkPaint lng = fillPaint(0xCC5A9AFF);
        sitePass(m_data.refineries,
                 [&](float x, float y) { canvas->drawRect(SkRect::MakeXYWH(x - 2, y - 2, 4, 4), refinery); });
        sitePass(m_data.lngTerminals,
                 [&](float x, float y) { canvas->drawRect(SkRect::MakeXYWH(x - 2, y - 2, 4, 4), lng); });
    }
    const auto diamond = [](float x, float y, float r) {
        SkPath d;
        d.moveTo(x, y - r);
        d.lineTo(x + r, y);
        d.lineTo(x, y + r);
        d.lineTo(x - r, y);
        d.close();
        return d;
    };
    if (m_builtinLayerOn[5]) {
        const SkPaint p = fillPaint(0xFFE0479E);
        sitePass(m_data.fabs, [&](float x, float y) { canvas->drawPath(diamond(x, y, 3.5f), p); });
    }
    // The highlight lies above the lanes and fixed sites and below the events, so it never hides a
    // fire or a quake. All the country's rings go into one path and are filled and outlined
    // together.
    if (m_hoveredCountry >= 0 && m_hoveredCountry < int(m_countries.size())) {
        SkPath path;
        for (const auto& ring : m_countries[size_t(m_hoveredCountry)].rings)
            appendPath(path, ring, true);
        canvas->drawPath(path, fillPaint(withAlpha(kAccent, 0x14)));
        canvas->drawPath(path, strokePaint(rgba(kAccent), 1.4f));
    }
    if (m_builtinLayerOn[2]) {
        const size_t stride = strideFor(m_data.fires, 2500);
        SkPaint p = fillPaint(0x66FF6E2A);
        for (size_t i = 0; i < m_data.fires.size(); i += stride) {
            const Fire& f = m_data.fires[i];
            float x = 0, y = 0;
            if (project(f.lon, f.lat, x, y) && inView(x, y, 20))
                canvas->drawCircle(x, y, float(std::min(f.frp / 140.0, 1.4) + 0.8), p);
        }
    }
    if (m_builtinLayerOn[8]) {
        const size_t stride = strideFor(m_data.vessels, 4500);
        // One path serves all the hulls in the loop, filled anew by turnedGlyph for each vessel.
        SkPath glyph;
        for (size_t i = 0; i < m_data.vessels.size(); i += stride) {
            const Vessel& v = m_data.vessels[i];
            float x = 0, y = 0;
            if (!project(v.lon, v.lat, x, y) || !inView(x, y, 20))
                continue;
            const SkPaint p = fillPaint(v.isLng ? 0xC0FFC855 : 0xB05A8AD0, z > 3);
            // Hulls appear only above zoom 3 and with a known heading; a negative heading means
            // there is none. Other vessels are small squares, which are cheaper in large numbers.
            if (z > 3 && v.headingDeg >= 0) {
                // The bow is at the top, towards negative y, so a heading of 0 points up the
                // screen.
                static const float kHull[][2] = {{0, -4.5f}, {-2.8f, 3.5f}, {2.8f, 3.5f}};
                turnedGlyph(glyph, kHull, 3, x, y, float(v.headingDeg));
                canvas->drawPath(glyph, p);
            } else {
                canvas->drawRect(SkRect::MakeXYWH(x, y, 1.3f, 1.3f), p);
            }
        }
    }
    if (m_builtinLayerOn[10]) {
        // Starting at 1 keeps the division below from being by zero when every zone's count is 0.
        int largest = 1;
        for (const SancZone& zone : m_data.sancZones)
            largest = std::max(largest, zone.entityCount);
        for (const SancZone& zone : m_data.sancZones) {
            float x = 0, y = 0;
            if (!project(zone.center.first, zone.center.second, x, y) || !inView(x, y, 20))
                continue;
            // The square root keeps small zones visible beside large ones: the largest gets a
            // radius of 14, and one with a quarter of its count gets 0.5 * 11 + 3 = 8.5.
            const float r = float(std::sqrt(double(zone.entityCount) / largest) * 11 + 3);
            canvas->drawCircle(x, y, r, fillPaint(withAlpha(kShort, 0x2E)));
            canvas->drawCircle(x, y, r, strokePaint(rgba(kShort), 1.3f));
            // The count is written only beside circles that are large enough; a zone below about 7
            // percent of the largest gets none.
            if (r > 6)
                drawText(canvas, QString::number(zone.entityCount), x + r + 2, y + 3, 8.5f, 0xFFFFC8C8);
        }
    }
    // Separate from the vessel layer: it works with that layer off, and it walks every vessel
    // without a stride, so no sanctioned ship is thinned out.
    if (m_builtinLayerOn[9] && m_data.sanctionedVesselCount >= 1) {
        for (const Vessel& v : m_data.vessels) {
            float x = 0, y = 0;
            if (!v.sanctioned || !project(v.lon, v.lat, x, y) || !inView(x, y, 20))
                continue;
            const SkPath d = diamond(x, y, 5.5f);
            canvas->drawPath(d, fillPaint(withAlpha(kShort, 0xE6)));
            canvas->drawPath(d, strokePaint(0xFFFFE0E0, 1.2f));
        }
    }
    if (m_builtinLayerOn[3]) {
        for (const Volcano& v : m_data.volcanoes) {
            float x = 0, y = 0;
            if (!project(v.lon, v.lat, x, y) || !inView(x, y, 20))
                continue;
            const QString code = v.colorCode.toUpper();
            // The code is searched for the word, not compared whole, so longer texts match too.
            // Anything that is neither red nor orange, an empty code included, is yellow.
            const uint32_t color = code.contains(QLatin1String("RED"))      ? 0xFFFF3A3A
                                   : code.contains(QLatin1String("ORANGE")) ? 0xFFFF8A2A
                                                                            : 0xFFE0C84A;
            SkPath t;
            t.moveTo(x, y - 5);
            t.lineTo(x - 4.5f, y + 4);
            t.lineTo(x + 4.5f, y + 4);
            t.close();
            canvas->drawPath(t, fillPaint(color));
        }
    }
    if (m_builtinLayerOn[0]) {
        for (const Quake& q : m_data.quakes) {
            // The time machine hides quakes that come after the chosen moment. The floor of 0
            // keeps those without a time, stored as 0, on the map.
            if (m_timeMachineOn && q.timeMs > std::max<qint64>(sceneMs, 0))
                continue;
            float x = 0, y = 0;
            if (!project(q.lon, q.lat, x, y) || !inView(x, y, 20))
                continue;
            // A quake without a time counts as a day old, which gives it the faintest fill and no
            // ring.
            const double hours = q.timeMs >= 1 ? double(sceneMs - q.timeMs) / 3600000.0 : 24.0;
            const float r = float(q.mag * 1.6 + 2.5);
            const unsigned alpha = hours < 1 ? 0xE0 : hours < 6 ? 0xA0 : 0x60;
            canvas->drawCircle(x, y, r, fillPaint((alpha << 24) | 0xFFA83A));
            // As the pulse goes from 0 to 1 the ring grows by 9 pixels and fades from an alpha of
            // 144 to nothing. Halfway it is 4.5 pixels out with an alpha of 72.
            if (hours < 3)
                canvas->drawCircle(x, y, pulse * 9 + r,
                                   strokePaint((unsigned(std::floor((1 - pulse) * 144)) << 24) | 0xFF6A3A, 1.2f));
        }
    }
    if (m_builtinLayerOn[1]) {
        for (const Storm& s : m_data.storms) {
            // The cone and track are drawn before the test on the storm's centre, so they still
            // show when the centre itself is out of view.
            if (!s.cone.empty()) {
                SkPath cone;
                appendPath(cone, s.cone, true);
                canvas->drawPath(cone, fillPaint(withAlpha(kAccent, 0x22)));
                canvas->drawPath(cone, strokePaint(withAlpha(kAccent, 0x99), 1.0f));
            }
            if (!s.forecast.empty()) {
                SkPath track;
                appendPath(track, s.forecast, false);
                canvas->drawPath(track, strokePaint(withAlpha(kShort, 0xC8), 1.3f));
            }
            float x = 0, y = 0;
            if (!project(s.lon, s.lat, x, y) || !inView(x, y, 20))
                continue;
            // A negative category counts as 0 and gives the smallest ring of 4; category 3 gives
            // 9.4 and turns the ring white.
            const float r = std::max(s.category, 0) * 1.8f + 4;
            canvas->drawCircle(x, y, pulse * 3 + r + 3, fillPaint(0x557FA8C8));
            canvas->drawCircle(x, y, r, strokePaint(s.category < 3 ? 0xFFBFEFFF : 0xFFFFFFFF, 2.0f));
        }
    }
}

void WorldMapWindow::drawGenericLinesAndPoints(SkCanvas* canvas) {
    const double z = currentZoom();
    const float w = float(m_view.viewWidth), h = float(m_view.viewHeight);
    // The outline has its nose at the top, like the vessel hull, and turnedGlyph turns it to the
    // heading.
    static const float kAircraft[][2] = {{0, -5.5f},    {0.9f, -1.8f}, {5.5f, 1.2f},  {5.5f, 2.4f},
                                         {0.9f, 0.8f},  {0.9f, 4.2f},  {2.6f, 5.8f},  {2.6f, 6.6f},
                                         {0, 5.4f},     {-2.6f, 6.6f}, {-2.6f, 5.8f}, {-0.9f, 4.2f},
                                         {-0.9f, 0.8f}, {-5.5f, 2.4f}, {-5.5f, 1.2f}, {-0.9f, -1.8f}};
    for (const GLayer& layer : m_generic->layers()) {
        if (!layer.visible || layer.isPolygon)
            continue;
        // Fixed line layers marked as zoom gated stay hidden until the map is closer in, even
        // though their legend row shows them as on.
        if ((layer.isStatic && layer.isLine && layer.zoomGated) && z < 1.8)
            continue;
        if (layer.isLine) {
            const SkPaint p = strokePaint(layer.color, 1.2f);
            for (const auto& line : layer.shapes) {
                SkPath path;
                appendPath(path, line, false);
                canvas->drawPath(path, p);
            }
            // A line layer ends here; any points it may hold are not drawn.
            continue;
        }
        if (layer.points.empty())
            continue;
        // The step is applied to the index and not to a filtered list, so i still finds the
        // matching heading further down.
        const size_t stride = strideFor(layer.points, 5000);
        const SkPaint p = fillPaint(layer.color, layer.size >= 1.5f);
        const bool headings = !layer.pointHeadings.empty() && z > 3;
        const SkPaint aircraft = fillPaint(layer.color);
        SkPath glyph;
        for (size_t i = 0; i < layer.points.size(); i += stride) {
            float x = 0, y = 0;
            if (!project(layer.points[i].first, layer.points[i].second, x, y) ||
                !(x > -20 && y > 6 && x < w + 20 && y < h + 20))
                continue;
            // The heading list may be shorter than the points, and a negative entry means no
            // heading. Such points fall through to the plain marks.
            if (headings && i < layer.pointHeadings.size() && layer.pointHeadings[i] >= 0) {
                turnedGlyph(glyph, kAircraft, int(std::size(kAircraft)), x, y, layer.pointHeadings[i]);
                canvas->drawPath(glyph, aircraft);
            } else if (layer.size <= 1.1f) {
                canvas->drawRect(SkRect::MakeXYWH(x, y, layer.size + 0.5f, layer.size + 0.5f), p);
            } else {
                canvas->drawCircle(x, y, layer.size, p);
            }
        }
    }
}

// --- header ---

void WorldMapWindow::drawHeader(SkCanvas* canvas, qint64 sceneMs) {
    const float w = float(m_view.viewWidth);
    canvas->drawRect(SkRect::MakeWH(w, 26), fillPaint(rgba(kBgCard), false));
    // An Arabic desk reads the bar from its right end: the title there, the feeds' badges at the left.
    const CardSide side{canvas, 0, w};
    const QString title = label("WORLD MAP \u2014 GEOPOLITICAL");
    side.leading(title, 10, 17.5f, 12, rgba(kAccent));
    if (!m_search.isOpen())
        side.leading(label("/ search"), textWidth(title, 12) + 24, 17, 9.5f, rgba(kTextDimmed));
    // A badge's state: 0 not seen, 1 live, 2 stale, 3 its latest request failed.
    const auto badge = [&](float right, const char* name, int state) {
        // Indexed by the state number, so the order must follow the comment above.
        static const char* const kWords[] = {"OFFLINE", "LIVE", "STALE", "FAILED"};
        const QString text = label(name) + QLatin1Char(' ') + label(kWords[state]);
        const uint32_t color = state == 1 ? rgba(kLedLive) : state == 2 ? rgba(kAccent) : rgba(kShort);
        const float x = right - textWidth(text, 9.5f);
        canvas->drawRect(side.box(SkRect::MakeLTRB(x - 14, 9, x - 8, 15)), fillPaint(color, false));
        side.leading(text, x - 4, 17.5f, 9.5f, 0xFFC4C8CE);
        return x - 24;
    };
    const auto state = [&](bool seen, qint64 asOf, const char* path) {
        // Failure is tested first, so a failed request shows even when data from an earlier one is
        // still on the map.
        if (feedFailed(QLatin1String(path)))
            return 3;
        if (!seen)
            return 0;
        // Data counts as live for 20 minutes, which is 1200000 ms. A feed that gave no time of its
        // own counts as live once it is loaded.
        return asOf < 1 || sceneMs - asOf < 1200000 ? 1 : 2;
    };
    float x = w - 10;
    x = badge(x, "QUAKES", state(m_data.quakesLoaded, m_data.quakesAsOfMs, "/api/panels/world-map/earthquakes"));
    badge(x, "RISK", state(m_data.eventsLoaded, m_data.eventsAsOfMs, "/api/panels/world-map/events"));
}

// --- legend ---

bool WorldMapWindow::clickLegendAt(float x, float y) {
    if (x < 4 || x > 156)
        return false;
    for (const LegendHit& hit : m_legendHits)
        if (y >= hit.top && y <= hit.bottom) {
            if (hit.action)
                hit.action();
            return true;
        }
    return false;
}

// Rebuilds the rows with their counts and actions on every frame, draws them, and stores a click
// area for each row shown. What is drawn and what can be clicked therefore come from the same
// pass.
void WorldMapWindow::drawLegend(SkCanvas* canvas) {
    struct LItem {
        QString label;
        uint32_t color;
        bool on;
        int count;
        std::function<void()> action;
    };
    struct LGroup {
        const char* title;
        std::vector<LItem> items;
    };
    // Old areas hold positions and actions of the previous frame, so they go before new ones are
    // added.
    m_legendHits.clear();
    const auto flipFixed = [this](int i) { return [this, i] { m_builtinLayerOn[i] = !m_builtinLayerOn[i]; }; };
    // The action keeps a reference to the flag and runs long after this function has returned, so
    // it may only be given members of the window, never a local.
    const auto flip = [](bool& flag) { return [&flag] { flag = !flag; }; };
    // A fixed layer whose feed's latest request failed shows it instead of an empty count.
    const auto failedPath = [this](std::initializer_list<const char*> paths) {
        for (const char* p : paths)
            if (feedFailed(QLatin1String(p)))
                return true;
        return false;
    };
    const auto fixedLabel = [&](const char* name, std::initializer_list<const char*> paths) {
        return failedPath(paths) ? label(name) + QLatin1Char(' ') + label("FAILED") : label(name);
    };
    // The action keeps the layer's index and looks the layer up again on the click, so it does not
    // hold a reference into the list between frames.
    const auto genericItem = [this](int index) {
        GLayer& layer = m_generic->layers()[size_t(index)];
        const int count = int(layer.isPolygon || layer.isLine ? layer.shapes.size() : layer.points.size());
        // The layer keeps its English label: it keys the layer's settings and its group.
        return LItem{tr_(layer.label), layer.color, layer.visible, count, [this, index] {
                         GLayer& l = m_generic->layers()[size_t(index)];
                         l.visible = !l.visible;
                         // Data is requested when a layer is switched on and still holds nothing.
                         // Switching it off, or on again with data present, asks for nothing.
                         if (l.visible && l.points.empty() && l.shapes.empty() && l.fetcher)
                             m_generic->request(l);
                     }};
    };
    // Compared with the untranslated layer labels, so the grouping does not change with the
    // language.
    static const std::set<QString> kHazardLabels = {QStringLiteral("STORM RPTS"), QStringLiteral("NASA EONET"),
                                                    QStringLiteral("TSUNAMI"), QStringLiteral("DROUGHT"),
                                                    QStringLiteral("WX ALERTS")};
    const worldmap::WorldMapData& d = m_data;
    // The positions here are also the indices into m_legendGroupOpen, so groups must not be
    // reordered on their own.
    LGroup groups[4] = {{"HAZARDS", {}}, {"INFRA", {}}, {"MARKETS", {}}, {"VIEW", {}}};
    groups[0].items = {
        {fixedLabel("QUAKES", {"/api/panels/world-map/earthquakes"}), rgba(kAccent), m_builtinLayerOn[0],
         int(d.quakes.size()), flipFixed(0)},
        {fixedLabel("STORMS", {"/api/panels/world-map/storms"}), 0xFF6A8BA8, m_builtinLayerOn[1], int(d.storms.size()),
         flipFixed(1)},
        {fixedLabel("WILDFIRES", {"/api/panels/world-map/wildfires"}), rgba(kShort), m_builtinLayerOn[2],
         int(d.fires.size()), flipFixed(2)},
        {fixedLabel("VOLCANOES", {"/api/panels/world-map/volcanoes"}), rgba(kShort), m_builtinLayerOn[3],
         int(d.volcanoes.size()), flipFixed(3)},
    };
    groups[1].items = {
        {fixedLabel("SHIP LANES", {"/map-data/shipping-lanes.json"}), 0xFF6A8BA8, m_builtinLayerOn[4],
         int(d.lanes.size()), flipFixed(4)},
        {fixedLabel("FABS", {"/map-data/fabs.json"}), 0xFFE0479E, m_builtinLayerOn[5], int(d.fabs.size()),
         flipFixed(5)},
        {fixedLabel("ENERGY", {"/map-data/refineries.json", "/map-data/lng-terminals.json"}), 0xFFFF9A33,
         m_builtinLayerOn[6], int(d.refineries.size() + d.lngTerminals.size()), flipFixed(6)},
        {fixedLabel("AIRPORTS", {"/map-data/airports.json"}), 0xFF6A8BA8, m_builtinLayerOn[7], int(d.airports.size()),
         flipFixed(7)},
        {fixedLabel("VESSELS", {"/api/panels/world-map/vessels"}), rgba(kLong), m_builtinLayerOn[8],
         int(d.vessels.size()), flipFixed(8)},
    };
    // The generic layers follow the fixed rows: those in the hazard set go to HAZARDS, all others
    // to INFRA.
    for (int i = 0; i < int(m_generic->layers().size()); ++i)
        groups[kHazardLabels.count(m_generic->layers()[size_t(i)].label) ? 0 : 1].items.push_back(genericItem(i));
    const auto modeAction = [this](int mode) {
        return [this, mode] {
            // The currency map goes through setChoroplethMode even if it is already chosen. The
            // other modes do nothing when chosen again, and otherwise recolour and save the state
            // here.
            if (mode == kChoroFx) {
                setChoroplethMode(mode);
            } else if (m_choroplethMode != mode) {
                m_choroplethMode = mode;
                recomputeChoropleth();
                saveState();
            }
        };
    };
    // A count of -1 means that the row shows no number, as opposed to 0, which is shown.
    groups[2].items = {
        {label("MAP: RISK"), rgba(kShort), m_choroplethMode == 0, -1, modeAction(0)},
        {label("MAP: EQUITY"), rgba(kLong), m_choroplethMode == 1, -1, modeAction(1)},
        {label("MAP: FX"), 0xFFE0479E, m_choroplethMode == 2, -1, modeAction(2)},
        {label("POSITIONING"), rgba(kLong), m_cotOn, int(d.cotBadges.size()), flip(m_cotOn)},
        {label("SANC SHIPS"), rgba(kShort), m_builtinLayerOn[9], d.sanctionedVesselCount, flipFixed(9)},
        {label("SANC ZONES"), rgba(kShort), m_builtinLayerOn[10], int(d.sancZones.size()), flipFixed(10)},
        {label("INDEX BOARD"), rgba(kLong), m_indexBoardOn, -1, flip(m_indexBoardOn)},
        {label("QUOTE RIBBON"), rgba(kLong), m_ribbonOn, -1, flip(m_ribbonOn)},
        {label("ALERTS"), rgba(kAccent), m_alertsOn, int(m_alerts.toasts().size()),
         [this] {
             // Switching alerts off also drops the toasts already on screen, which would otherwise
             // still be in the list.
             m_alertsOn = !m_alertsOn;
             if (!m_alertsOn)
                 m_alerts.clearToasts();
         }},
        {label("TRADE FLOWS"), rgba(kAccent), m_tradeFlowsOn, int(d.tradeFlows.size()), flip(m_tradeFlowsOn)},
        {label("SIGNALS"), rgba(kAccent), m_signalsOn, int(rankedSignals(d).size()), flip(m_signalsOn)},
        {label("SESSIONS"), rgba(kAccent), m_sessionsOn, -1, flip(m_sessionsOn)},
        {label("NEWS PINS"), rgba(kAccent), m_newsPinsOn, -1, flip(m_newsPinsOn)},
        {label("MACRO BRIEF"), rgba(kAccent), m_briefOn, -1, flip(m_briefOn)},
    };
    groups[3].items = {
        {label("DAY/NIGHT"), 0xFF6A8BA8, m_dayNightOn, -1, flip(m_dayNightOn)},
        {label("TIME MACHINE"), rgba(kAccent), m_timeMachineOn, -1,
         [this] {
             // Playback stops on either change, and switching on starts from the present moment,
             // not from the time last chosen.
             m_timeMachineOn = !m_timeMachineOn;
             m_timeMachinePlaying = false;
             if (m_timeMachineOn)
                 m_timeMachineMs = nowMs();
         }},
        {label("GLOBE 3D"), rgba(kAccent), m_view.globeMode, -1,
         [this] {
             // Any running flight is ended while the old mode still holds. Clearing m_viewFitted
             // then makes the next frame work out the flat map's position again.
             endFlightHere();
             m_view.globeMode = !m_view.globeMode;
             m_viewFitted = false;
         }},
        {label("SEARCH  /"), rgba(kAccent), true, -1, [this] { openSearch(); }},
    };

    // The five rows that are always there: the row for all layers and the four group headings.
    // Open groups add their items.
    int rows = 5;
    for (int g = 0; g < 4; ++g)
        if (m_legendGroupOpen[g])
            rows += int(groups[g].items.size());
    // The legend is anchored at the bottom and grows upwards. With nine rows in a view 800 high,
    // y0 is 792 - 117 = 675.
    const float y0 = (m_view.viewHeight - 8.0f) - 13.0f * rows;
    m_legendTop = y0 - 6;
    canvas->drawRect(SkRect::MakeLTRB(4, m_legendTop, 154, m_legendTop + 13.0f * rows + 8),
                     fillPaint(withAlpha(kBgCard, 0xF4)));
    // An Arabic desk reads the legend from its right edge, each group's arrow pointing the way its
    // row reads; a row takes a click anywhere across the card.
    const CardSide side{canvas, 4, 154};
    bool anyOn = false;
    for (int g = 0; g < 3; ++g)
        for (const LItem& item : groups[g].items)
            anyOn = anyOn || item.on;
    float y = y0;
    // Stores the row at the current y and then moves y down by one row, so it must be called after
    // the row is drawn. It is used only within this call, which is why it may refer to the local
    // y.
    const auto addHit = [this, &y](std::function<void()> action) {
        m_legendHits.push_back(LegendHit{y, y + 13, std::move(action)});
        y += 13;
    };
    if (anyOn)
        canvas->drawRect(side.box(SkRect::MakeLTRB(10, y + 2.5f, 16, y + 8.5f)), fillPaint(rgba(kAccent), false));
    else
        canvas->drawRect(side.box(SkRect::MakeLTRB(10.5f, y + 3, 15.5f, y + 8)), strokePaint(rgba(kAccent), 0, false));
    side.leading(label(anyOn ? "ALL LAYERS OFF" : "ALL LAYERS ON"), 22, y + 9, 8.5f, rgba(kAccent));
    addHit([this, value = !anyOn] {
        for (bool& on : m_builtinLayerOn)
            on = value;
        for (GLayer& layer : m_generic->layers()) {
            layer.visible = value;
            // The same rule as for a single row: an empty layer that can fetch is asked for its
            // data when it is switched on.
            if (value && layer.points.empty() && layer.shapes.empty() && layer.fetcher)
                m_generic->request(layer);
        }
        m_tradeFlowsOn = m_ribbonOn = m_indexBoardOn = m_cotOn = value;
    });
    for (int g = 0; g < 4; ++g) {
        const bool collapsed = !m_legendGroupOpen[g];
        SkPath tri;
        // The arrow points sideways when the group is closed and down when it is open. Its corners
        // go through side.x so that it is mirrored with the text.
        if (collapsed) {
            tri.moveTo(side.x(10), y + 2.5f);
            tri.lineTo(side.x(10), y + 8.5f);
            tri.lineTo(side.x(15), y + 5.5f);
        } else {
            tri.moveTo(side.x(10), y + 3.5f);
            tri.lineTo(side.x(16), y + 3.5f);
            tri.lineTo(side.x(13), y + 8);
        }
        tri.close();
        canvas->drawPath(tri, fillPaint(rgba(kTextMuted)));
        side.leading(label(groups[g].title), 21, y + 9, 8.5f, rgba(kTextMuted));
        // Counted for closed groups as well, so a heading such as 2/4 tells what is on without
        // opening the group.
        int lit = 0;
        for (const LItem& item : groups[g].items)
            lit += item.on ? 1 : 0;
        side.leading(QStringLiteral("%1/%2").arg(lit).arg(groups[g].items.size()), 120, y + 9, 8.5f, rgba(kTextDimmed));
        // The heading's area is added before a closed group is skipped, or the group could not be
        // opened again.
        addHit([this, g] { m_legendGroupOpen[g] = !m_legendGroupOpen[g]; });
        if (collapsed)
            continue;
        for (LItem& item : groups[g].items) {
            // An item that is off loses its own colour for a faint grey, and its text is dimmed
            // below in the same way.
            canvas->drawCircle(side.x(20), y + 5, 3, fillPaint(item.on ? item.color : 0x5560646C));
            QString text = item.label;
            if (item.count != -1)
                text += QStringLiteral("  %1").arg(item.count);
            side.leading(text, 30, y + 9, 9.5f, item.on ? 0xFFD4D8DE : 0xFF666A72);
            // The action is moved out of the item, so this must stay the last use of it in the
            // loop.
            addHit(std::move(item.action));
        }
    }
}

} // namespace quorvane
