// The world map dock: countries tinted by risk, equity or currency moves, hazards, shipping,
// sanctions, facilities and markets where they happen, flat (Robinson) or as a globe. The
// whole picture is painted by renderScene, on an OpenGL canvas when the GPU path is proven
// safe, else into a CPU raster. Its feeds come from the service on their own fetchers.
#pragma once

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "panels/world_map/BasemapLayer.h"
#include "panels/world_map/DayNightLayer.h"
#include "panels/world_map/GenericLayers.h"
#include "panels/world_map/GlobeDisc.h"
#include "panels/world_map/GlobeLandLayer.h"
#include "panels/world_map/MapFlight.h"
#include "panels/world_map/MapParseThread.h"
#include "panels/world_map/MapProjection.h"
#include "panels/world_map/MapSearchQuery.h"
#include "panels/world_map/WorldGeography.h"
#include "panels/world_map/WorldMapFeeds.h"
#include "panels/world_map/WorldMapAlerts.h"
#include "panels/world_map/WorldMapParsers.h"
#include "panels/world_map/WorldMapRecords.h"
#include "render/canvas/SkRefCnt.h"
#include "render/gpu/SkiaGlCanvasOwner.h"

class QTimer;
class SkCanvas;
class SkPath;
class SkSurface;

namespace quorvane {

namespace worldmap {
class FlatWheelPreview;
}

class SymbolBus;
class PaintWorker;

class WorldMapWindow : public QWidget, public SkiaGlCanvasOwner {
    Q_OBJECT
public:
    using Country = worldmap::Country;
    using Quake = worldmap::Quake;
    using Storm = worldmap::Storm;
    using Fire = worldmap::Fire;
    using Volcano = worldmap::Volcano;
    using Lane = worldmap::Lane;
    using Vessel = worldmap::Vessel;
    using SancZone = worldmap::SancZone;
    using Sanction = worldmap::Sanction;
    using Site = worldmap::Site;
    using IndexQuote = worldmap::IndexQuote;
    using TradeFlow = worldmap::TradeFlow;
    using CotBadge = worldmap::CotBadge;
    using Macro = worldmap::Macro;
    using GLayer = worldmap::GLayer;

    // A clickable row of a painted panel (toasts, brief, signals, drawer) and what it loads.
    struct AlertHit {
        float top = 0;
        float bottom = 0;
        QString symbol;
    };
    // A row of the search overlay and where it flies.
    struct SearchHit {
        float top = 0;
        float bottom = 0;
        int countryIndex = -1;
        double lon = 0, lat = 0;
    };
    // A row of the sessions panel and the exchange it flies to.
    struct SessionHit {
        float top = 0;
        float bottom = 0;
        double lon = 0, lat = 0;
    };
    // What the pointer is over, for the tooltip and a click.
    struct HoverPoint {
        bool hit = false;
        float x = 0, y = 0;
        uint32_t color = 0xFFFF6B35;
        QString title, subtitle, detail;
        QString symbol;
    };
    // One clickable band of the painted legend.
    struct LegendHit {
        float top = 0;
        float bottom = 0;
        std::function<void()> action;
    };

    // The dedicated feeds (where each is asked, when, and which parser reads it) and the generic
    // layers as registered.
    using Schedule = worldmap::FeedSchedule;
    using Feed = worldmap::FeedRow;
    static const std::vector<Feed>& feeds() { return worldmap::feedTable(); }
    using LayerRow = worldmap::LayerRow;
    static const std::vector<LayerRow>& layerTable() { return worldmap::layerTable(); }

    static constexpr int kFixedLayers = 11;
    static constexpr int kLegendGroups = 4;

    WorldMapWindow(SymbolBus* bus, QWidget* parent = nullptr);
    ~WorldMapWindow() override;

    bool project(double lon, double lat, float& x, float& y) const;
    void unproject(float x, float y, double& lon, double& lat) const;

    void renderScene(SkCanvas* canvas) override;
    void onGpuUnavailable() override;

    void saveState() const;
    void restoreState();
    void fetchStatic();
    void setChoroplethMode(int mode);
    void recomputeChoropleth();
    uint32_t countryFillFor(const QString& iso) const;
    void invalidateGeography();
    // Takes the current theme's ink and the choropleth's fills for every country; the next
    // frame paints the basemap with them.
    void rebuildGeographyLayer();
    void flyToLonLat(double lon, double lat, int countryIndex = -1);
    // The country under a widget point (-1 for none): the rings of the detailed list, even-odd.
    int countryAt(float x, float y) const;
    // The operator's ticker of the first fab (FABS on) or refinery and LNG terminal (ENERGY on)
    // within 7 px on both axes; empty for none.
    QString facilityTickerAt(float x, float y) const;
    // The future of the first positioning badge with data under the point; empty for none.
    QString cotTickerAt(float x, float y) const;
    // Finds the nearest hover target within 7.5 px of the point.
    void hitTestPoint(float x, float y);
    // The action of the legend band under a click at (x, y), run as the input code runs it;
    // false when no band is there.
    bool clickLegendAt(float x, float y);

    // Read access for the passes and for tests.
    const worldmap::WorldMapData& mapData() const { return m_data; }
    const worldmap::MapView& view() const { return m_view; }
    worldmap::MapView& viewForTest() { return m_view; }
    const std::vector<Country>& countries() const { return m_countries; }
    const std::vector<Country>& countriesCoarse() const { return m_countriesCoarse; }
    const std::vector<GLayer>& layers() const { return m_generic->layers(); }
    bool builtinLayerOn(int index) const { return index >= 0 && index < kFixedLayers && m_builtinLayerOn[index]; }
    int choroplethMode() const { return m_choroplethMode; }
    bool gpuActive() const { return m_gpuActive; }
    // The GL child while the GPU path is used (a plain widget under the test seam).
    QWidget* glHost() const { return m_glCanvas.data(); }

    // Test seam: a headless window cannot hold a GL widget, so a test stands in for the
    // policy, the probe's verdict, the canvas and whether it presented a frame.
    struct GpuTestSeam {
        bool policyAllows = true;
        bool verdictPassed = true;
        std::function<QWidget*(WorldMapWindow&)> makeHost;
        std::function<bool(const QWidget*)> presented;
    };
    static void setGpuTestSeam(const GpuTestSeam* seam);
    bool globeDetail() const { return m_globeDetail; }
    bool flying() const { return m_flight.active(); }
    int selectedCountry() const { return m_selectedCountry; }
    bool feedFailed(const QString& path) const;
    // Replies handed to the parse thread whose results have not come back yet.
    int parsesInFlight() const { return m_parser->inFlight(); }
    // How many times the frame has painted the basemap afresh rather than from its layer image.
    int baseLayerRenders() const { return m_basemap.renders(); }
    // Whether the wheel is turning over the flat map (its basemap the last one scaled).
    bool wheelTurning() const;
    const std::vector<LegendHit>& legendHits() const { return m_legendHits; }
    // The frame as the CPU path paints it, at the window's size.
    QImage renderToImage();

    // Test seams: the map's clock held at an instant (ms since the epoch; negative lets it run),
    // and the data the feeds would fill.
    void pinClockForTest(qint64 ms) { m_pinnedNowMs = ms; }
    worldmap::WorldMapData& dataForTest() { return m_data; }
    qint64 nowMs() const;
    const worldmap::AlertBook& alertBook() const { return m_alerts; }
    const std::vector<AlertHit>& toastHits() const { return m_toastHits; }
    const std::vector<AlertHit>& briefHits() const { return m_briefHits; }
    const std::vector<AlertHit>& signalHits() const { return m_signalHits; }
    const std::vector<AlertHit>& drawerHits() const { return m_drawerHits; }
    const std::vector<SearchHit>& searchHits() const { return m_searchHits; }
    const std::vector<SessionHit>& sessionHits() const { return m_sessionHits; }
    const HoverPoint& hover() const { return m_hover; }
    // x, y, width, height of the hover tooltip as last drawn.
    const float* tooltipBox() const { return m_tooltipBox; }
    float briefTop() const { return m_briefTop; }
    float briefHeight() const { return m_briefHeight; }
    // x, y, width, height of the sessions panel as last drawn; width 0 when it had no room.
    const float* sessionPanel() const { return m_sessionRect; }
    // x, y, width, height of the macro strip under the header as last drawn; width 0 when hidden.
    const float* macroStrip() const { return m_macroStrip; }
    int sessionScroll() const { return m_sessionScroll; }
    // The open count and total of the sessions panel's header as last drawn.
    int sessionsOpen() const { return m_sessionsOpen; }
    int sessionsTotal() const { return m_sessionsTotal; }
    bool searchOpen() const { return m_search.isOpen(); }
    const QString& searchQuery() const { return m_search.text(); }
    int searchSelection() const { return m_search.selection(); }
    bool timeMachineOn() const { return m_timeMachineOn; }
    bool timeMachinePlaying() const { return m_timeMachinePlaying; }
    qint64 timeMachineMs() const { return m_timeMachineMs; }
    void setTimeMachineForTest(bool on, qint64 ms) {
        m_timeMachineOn = on;
        m_timeMachineMs = ms;
    }
    // The overlay switches by settings key ("daynight", "brief", "signals", ...).
    bool overlayOn(const char* key) const;
    void setOverlayForTest(const char* key, bool on);
    void setBuiltinLayerForTest(int index, bool on) {
        if (index >= 0 && index < kFixedLayers)
            m_builtinLayerOn[index] = on;
    }

public slots:
    void refresh();
    void maybeStartMapGl();
    void onMapGpuUnavailable();
    void stepFly();
    // The trader took hold of the view (a drag, a wheel turn, the switch between the globe and
    // the flat map): the flight stops where the view stands and lands there, so the country it
    // was flying to is still the one chosen.
    void endFlightHere();
    void landFlight();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Claims the map's own plain keys from the application-wide hotkeys while it has the focus.
    bool event(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool ownsKey(const QKeyEvent& event) const;
    // A dedicated feed's reply, read into the map's data (the vessels on the parse thread).
    void onFeedFetched(int index, const QByteArray& bytes);
    void onGenericFetched(int index, const QByteArray& bytes);
    void onGenericParsed(int index, worldmap::GLayer& parsed);
    void applyParse(const worldmap::ParseResult& result);

    void loadBasemap();

    // The frame itself, painted where renderScene chooses.
    void composeScene(SkCanvas* canvas);
    // Passes of the frame.
    // The ocean, land and graticule under everything else; on the CPU raster a layer image of
    // the last view is blitted while the view, theme and fills are unchanged.
    void drawBase(SkCanvas* canvas);
    void paintBase(SkCanvas* canvas);
    void drawGeographyGlobe(SkCanvas* canvas);
    void drawGenericPolygons(SkCanvas* canvas);
    void drawFixedLayers(SkCanvas* canvas, qint64 sceneMs, float pulse);
    void drawGenericLinesAndPoints(SkCanvas* canvas);
    void drawHeader(SkCanvas* canvas, qint64 sceneMs);
    void drawLegend(SkCanvas* canvas);
    void drawHoverCard(SkCanvas* canvas);
    void drawDayNight(SkCanvas* canvas);
    void drawTradeFlows(SkCanvas* canvas);
    void drawMacroBrief(SkCanvas* canvas);
    void drawCotLayer(SkCanvas* canvas);
    void drawIndexBoard(SkCanvas* canvas);
    void drawNewsPins(SkCanvas* canvas);
    void drawMapLabels(SkCanvas* canvas);
    void drawQuoteRibbon(SkCanvas* canvas);
    void drawSessions(SkCanvas* canvas);
    void drawMacroHud(SkCanvas* canvas);
    void drawCountryDrawer(SkCanvas* canvas);
    void drawSignalsPanel(SkCanvas* canvas);
    void drawTimeMachine(SkCanvas* canvas);
    void drawHoverTooltip(SkCanvas* canvas);
    void drawToasts(SkCanvas* canvas);
    void drawSearchOverlay(SkCanvas* canvas);
    void evaluateAlerts();
    // Input pieces: the time machine strip's press, the release's click checks in order.
    bool pressTimeMachine(float x, float y);
    void scrubTimeMachine(float x);
    void clickAt(float x, float y, bool click);
    void loadSymbol(const QString& symbol);
    // The overlay switches with their settings keys, in the order the settings list them.
    struct OverlayFlag {
        const char* key;
        bool* flag;
    };
    std::array<OverlayFlag, 10> overlayFlags();
    void openSearch();
    void clampFlatPan();
    void appendPath(SkPath& path, const std::vector<worldmap::LonLat>& vertices, bool close) const;
    void requestRepaint();
    void onAnimationTick();
    void makeRasterSurface(int w, int h);
    void releaseRasterSurface();
    double currentZoom() const { return m_view.globeMode ? m_view.globeZoom : m_view.flatZoom; }

    SymbolBus* m_bus = nullptr;
    worldmap::MapView m_view;
    worldmap::WorldMapData m_data;
    std::vector<Country> m_countries;
    std::vector<Country> m_countriesCoarse;
    std::vector<std::optional<QPointF>> m_labelPoints; // one per row of m_countries
    worldmap::GenericLayers* m_generic = nullptr;
    worldmap::MapFeeds* m_feeds = nullptr;
    QHash<QString, double> m_choroValues;

    bool m_dayNightOn = true, m_briefOn = true, m_cotOn = false, m_signalsOn = true, m_sessionsOn = true;
    bool m_indexBoardOn = true, m_ribbonOn = true, m_alertsOn = true, m_tradeFlowsOn = false, m_newsPinsOn = true;
    int m_choroplethMode = 0;
    bool m_builtinLayerOn[kFixedLayers] = {true, true, false, true, false, true, true, false, false, false, false};
    bool m_legendGroupOpen[kLegendGroups] = {false, false, false, false};
    bool m_timeMachineOn = false, m_timeMachinePlaying = false;
    qint64 m_timeMachineMs = 0;
    int m_animPhase = 0;
    bool m_viewFitted = false;
    bool m_globeDetail = false;
    int m_hoveredCountry = -1;
    int m_selectedCountry = -1;
    float m_hoverX = -1, m_hoverY = -1;

    std::vector<LegendHit> m_legendHits;
    float m_legendTop = 0;

    worldmap::FlatGeography m_flatGeography;
    // One fill per country of each list, taken by rebuildGeographyLayer.
    std::vector<uint32_t> m_fills;
    std::vector<uint32_t> m_fillsCoarse;
    bool m_geographyDirty = true;
    bool m_geographyLight = false;
    quint64 m_geographyGeneration = 0;
    // The basemap and the globe's backdrop as kept on the CPU raster.
    worldmap::BasemapLayer m_basemap;
    // The flat map's basemap while the wheel turns: the last one scaled, painted afresh at rest.
    worldmap::FlatWheelPreview* m_wheelPreview = nullptr;
    // Where it is night, kept between frames.
    worldmap::DayNightLayer m_dayNight;
    // The countries and graticule on the globe, and the disc's smooth edge.
    worldmap::GlobeLandLayer m_globeLand;
    worldmap::GlobeDisc m_globeDisc;
    // Opens the clip of what lies on the globe. With `under`, the picture beneath in view pixels
    // shifted by `underAt`, and a plain raster target, only the disc's bounding square is clipped
    // and closeGlobeClip puts `under` back off the disc; otherwise the smooth disc is the clip.
    bool openGlobeClip(SkCanvas* canvas, const QImage* under);
    void closeGlobeClip(SkCanvas* canvas, bool squareOnly, const QImage& under, QPoint underAt);

    // Large replies are parsed on a thread of the map's own.
    worldmap::MapParseThread* m_parser = nullptr;

    // On the CPU raster every frame is painted on this one held thread (its buffers stay there).
    std::unique_ptr<PaintWorker> m_paintWorker;

    QPointer<QWidget> m_glCanvas;
    bool m_gpuActive = false;
    QImage m_rasterImage;
    sk_sp<SkSurface> m_rasterSurface;

    QTimer* m_refreshTimer = nullptr;
    QTimer* m_animTimer = nullptr;
    QTimer* m_flyTimer = nullptr;
    worldmap::MapFlight m_flight;

    QPointF m_pressPos;
    bool m_dragging = false;
    double m_pressPanX = 0, m_pressPanY = 0, m_pressLat = 0, m_pressLon = 0;
    qint64 m_pinnedNowMs = -1;

    worldmap::AlertBook m_alerts;
    std::vector<AlertHit> m_toastHits;
    std::vector<AlertHit> m_briefHits;
    std::vector<AlertHit> m_signalHits;
    std::vector<AlertHit> m_drawerHits;
    float m_briefTop = 0;
    float m_briefHeight = 0;
    worldmap::MapSearchQuery m_search;
    std::vector<SearchHit> m_searchHits;
    HoverPoint m_hover;
    float m_tooltipBox[4] = {0, 0, 0, 0};
    int m_sessionScroll = 0;
    float m_sessionRect[4] = {0, 0, 0, 0};
    float m_macroStrip[4] = {0, 0, 0, 0};
    std::vector<SessionHit> m_sessionHits;
    int m_sessionsOpen = 0;
    int m_sessionsTotal = 0;
    bool m_timeMachineScrubbing = false;
    // Where the strip's live label starts as last drawn, laid out left to right.
    float m_liveLabelLeft = 1e9f;
};

} // namespace quorvane
