// The world map's construction, persisted switches, feeds and the choice between the GPU and
// the CPU raster path. The frame itself is in WorldMapWindow_Scene.cpp.
#include "panels/world_map/WorldMapWindow.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "core/Logging.h"
#include "core/Theme.h"
#include "data/PanelDataFetcher.h"
#include "panels/world_map/FlatWheelPreview.h"
#include "panels/world_map/MapPaintWorker.h"
#include "panels/world_map/WorldBasemap.h"
#include "panels/world_map/WorldChoropleth.h"
#include "panels/world_map/WorldMapParseWorker.h"
#include "panels/world_map/WorldMapSearch.h"
#include "render/canvas/ImageSurface.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkSurface.h"
#include "render/gpu/GpuPolicy.h"
#include "render/gpu/GpuProbe.h"
#include "render/gpu/SkiaGlCanvas.h"
#include "shell/SymbolBus.h"

namespace quorvane {

using namespace worldmap;

namespace {

const QString kGroup = QStringLiteral("worldmap");
const QString kCrashKey = QStringLiteral("render/worldmap_gpu_init_crashed");
constexpr int kTimeoutMs = 9000;
const WorldMapWindow::GpuTestSeam* gSeam = nullptr;

} // namespace

// The dedicated feeds, in the order fetchStatic and refresh ask them.
const std::vector<WorldMapWindow::Feed>& WorldMapWindow::feeds() {
    using S = Schedule;
    using W = WorldMapWindow;
    static const std::vector<Feed> table = {
        {"shipping lanes", "/map-data/shipping-lanes.json", S::Once, &W::onShippingFetched},
        {"semiconductor fabs", "/map-data/fabs.json", S::Once, &W::onFabsFetched},
        {"refineries", "/map-data/refineries.json", S::Once, &W::onRefineryFetched},
        {"LNG terminals", "/map-data/lng-terminals.json", S::Once, &W::onLngFetched},
        {"airports", "/map-data/airports.json", S::Once, &W::onAirportFetched},
        {"country ETFs", "/map-data/country-etfs.json", S::Once, &W::onEtfFetched},
        {"World Bank indicators", "/api/panels/world-map/worldbank", S::Once, &W::onWorldBankFetched},
        {"sanctions by country", "/map-data/sanctions.json", S::Once, &W::onSanctionsFetched},
        {"facility tickers", "/map-data/facility-tickers.json", S::Once, &W::onTickersFetched},
        {"trade flows", "/map-data/trade-flows.json", S::Once, &W::onTradeFlowsFetched},
        {"geopolitical events", "/api/panels/world-map/events", S::EveryMinute, &W::onEventsFetched},
        {"earthquakes", "/api/panels/world-map/earthquakes", S::EveryMinute, &W::onQuakeFetched},
        {"storms", "/api/panels/world-map/storms", S::EveryMinute, &W::onStormFetched},
        {"wildfires", "/api/panels/world-map/wildfires", S::EveryMinute, &W::onFireFetched},
        {"volcanoes", "/api/panels/world-map/volcanoes", S::EveryMinute, &W::onVolcanoFetched},
        {"vessels", "/api/panels/world-map/vessels", S::EveryMinute, &W::onVesselFetched},
        {"sanctioned vessels", "/api/panels/world-map/sanctioned-vessels", S::EveryMinute, &W::onSancVesselFetched},
        {"sanctions events", "/api/panels/world-map/sanctions-events", S::EveryMinute, &W::onSancEventsFetched},
        {"US rates", "/api/panels/world-map/rates", S::EveryMinute, &W::onRatesFetched},
        {"CO2", "/api/panels/world-map/co2", S::EveryMinute, &W::onCo2Fetched},
        {"space weather", "/api/panels/world-map/space-weather", S::EveryMinute, &W::onSpaceWxFetched},
        {"ENSO", "/api/panels/world-map/enso", S::EveryMinute, &W::onEnsoFetched},
        {"gas storage", "/api/panels/world-map/gas-storage", S::EveryMinute, &W::onGasFetched},
        {"COT positioning", "/api/panels/world-map/cot", S::EveryMinute, &W::onCotFetched},
        {"macro indices", "/api/panels/macro-indices", S::EveryMinute, &W::onIndicesFetched},
        {"FX matrix", "/api/panels/fx-matrix", S::Fx, &W::onFxMatrixFetched},
    };
    return table;
}

void WorldMapWindow::setGpuTestSeam(const GpuTestSeam* seam) { gSeam = seam; }

// The generic layers, in registration order (a layer's index identifies it to its fetcher).
const std::vector<WorldMapWindow::LayerRow>& WorldMapWindow::layerTable() {
    using L = LayerRow;
    static const std::vector<LayerRow> table = {
        {QT_TR_NOOP("FLIGHTS"), "/api/panels/world-map/flights", "flights", L::Points, "", "", false, 0xFFC8E0FF, 0.9f,
         false, false},
        {QT_TR_NOOP("BUOYS"), "/api/panels/world-map/buoys", "buoys", L::Points, "", "", false, 0xFF4AC8C8, 1.3f, false,
         false},
        {QT_TR_NOOP("STORM RPTS"), "/api/panels/world-map/storm-reports", "reports", L::Points, "", "", false,
         0xFFFFE04A, 1.7f, false, false},
        {QT_TR_NOOP("METAR"), "/api/panels/world-map/metar", "metars", L::Points, "", "", false, 0xFF90B0D0, 1.7f,
         false, false},
        {QT_TR_NOOP("RIVER GAUGES"), "/api/panels/world-map/river-gauges", "gauges", L::Points, "", "", false,
         0xFF3A9AFF, 2.0f, false, false},
        {QT_TR_NOOP("TIDE STN"), "/api/panels/world-map/tide-stations", "stations", L::Points, "", "", false,
         0xFF4AC8A0, 2.0f, false, false},
        {QT_TR_NOOP("NASA EONET"), "/api/panels/world-map/eonet", "events", L::Points, "", "", false, 0xFFFF8A3A, 2.4f,
         false, false},
        {QT_TR_NOOP("TSUNAMI"), "/api/panels/world-map/tsunamis", "events", L::Points, "", "", false, 0xFFFF3A3A, 3.0f,
         false, false},
        {QT_TR_NOOP("POWER PLANTS"), "/map-data/power-plants.json", "plants", L::Points, "", "", false, 0xFFC09050,
         1.1f, true, false},
        {QT_TR_NOOP("DROUGHT"), "/api/panels/world-map/drought", "polygons", L::Polygons, "ring", "intensity", false,
         0xFFD09030, 1.6f, false, false},
        {QT_TR_NOOP("WX ALERTS"), "/api/panels/world-map/alerts", "alerts", L::Polygons, "polygon", "severity", true,
         0xFFFF4A4A, 1.6f, false, false},
        {QT_TR_NOOP("PIPELINES"), "/map-data/pipelines.json", "pipelines", L::Lines, "line", "", false, 0xFFC88A4A,
         1.6f, true, false},
        {QT_TR_NOOP("SUBSEA CABLES"), ":/world/submarine-cables.json", "cables", L::ResourceLines, "line", "", false,
         0xFF7A8AB0, 1.6f, true, false},
        {QT_TR_NOOP("ADMIN-1"), ":/world/admin1-50m.json", "admin1", L::ResourceLines, "line", "", false, 0xC83A3E46,
         1.6f, true, true},
        {QT_TR_NOOP("RIVERS"), ":/world/rivers-50m.json", "rivers", L::ResourceLines, "line", "", false, 0xC8466A9A,
         1.6f, true, true},
        {QT_TR_NOOP("CITIES"), "/map-data/populated-places-50m.json", "features", L::Points, "", "", false, 0xFFE0D09A,
         1.0f, true, false},
    };
    return table;
}

WorldMapWindow::WorldMapWindow(SymbolBus* bus, QWidget* parent) : QWidget(parent), m_bus(bus) {
    setWindowTitle(QStringLiteral("World Map"));
    setMinimumSize(520, 320);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);

    maybeStartMapGl();
    connect(GpuProbe::notifier(), &GpuProbeNotifier::verdictReady, this, [this](bool usable) {
        if (usable)
            maybeStartMapGl();
    });
    loadBasemap();

    qRegisterMetaType<WorldMapParseWorker::LayerResult>();
    qRegisterMetaType<WorldMapParseWorker::VesselResult>();
    m_parseThread = new QThread(this);
    m_parseThread->setObjectName(QStringLiteral("worldmap-parse"));
    m_parseWorker = new WorldMapParseWorker;
    m_parseWorker->moveToThread(m_parseThread);
    connect(m_parseThread, &QThread::finished, m_parseWorker, &QObject::deleteLater);
    connect(
        m_parseWorker, &WorldMapParseWorker::layerParsed, this,
        [this](int index, quint64 sequence, bool accepted, const WorldMapParseWorker::LayerResult& layer) {
            --m_parsesInFlight;
            onGenericParsed(index, sequence, accepted, *layer);
        },
        Qt::QueuedConnection);
    connect(
        m_parseWorker, &WorldMapParseWorker::vesselsParsed, this,
        [this](quint64 sequence, bool accepted, const WorldMapParseWorker::VesselResult& list) {
            --m_parsesInFlight;
            onVesselsParsed(sequence, accepted, std::move(*list));
        },
        Qt::QueuedConnection);
    m_parseThread->start();

    const std::vector<Feed>& table = feeds();
    m_feedFailed.assign(table.size(), false);
    m_feedAnswered.assign(table.size(), false);
    for (size_t i = 0; i < table.size(); ++i) {
        auto* fetcher = new PanelDataFetcher(this);
        const auto parse = table[i].parse;
        connect(fetcher, &PanelDataFetcher::fetched, this, [this, i, parse](const QByteArray& bytes) {
            m_feedFailed[i] = false;
            m_feedAnswered[i] = true;
            (this->*parse)(bytes);
        });
        // A failed feed is asked again at the next round and says so on the map, rather than
        // leaving a layer silently empty for the life of the window.
        connect(fetcher, &PanelDataFetcher::failed, this, [this, i](const QString& reason) {
            if (!m_feedFailed[i])
                logFormatted(LogLevel::Warn, "world map: feed {} failed ({})", feeds()[i].path, reason.toStdString());
            m_feedFailed[i] = true;
            requestRepaint();
        });
        m_feedFetchers.push_back(fetcher);
    }

    for (const LayerRow& row : layerTable()) {
        const QString label = QLatin1String(row.label);
        switch (row.kind) {
        case LayerRow::Points:
            registerGLayer(label, QLatin1String(row.source), QLatin1String(row.arrayKey), row.color, row.size,
                           row.isStatic, false);
            break;
        case LayerRow::Polygons:
            registerPolyLayer(label, QLatin1String(row.source), QLatin1String(row.arrayKey), QLatin1String(row.ringKey),
                              QLatin1String(row.valueKey), row.severityWords, row.color);
            m_layers.back().severityWords = row.severityWords;
            break;
        case LayerRow::Lines:
            registerLineLayer(label, QLatin1String(row.source), QLatin1String(row.arrayKey), QLatin1String(row.ringKey),
                              row.color);
            break;
        case LayerRow::ResourceLines:
            loadResourceLineLayer(label, QLatin1String(row.source), QLatin1String(row.arrayKey),
                                  QLatin1String(row.ringKey), row.color, row.zoomGated);
            break;
        }
    }
    // The last layer's items are GeoJSON features.
    m_layers.back().geoJsonFeatures = true;

    using Fields = std::vector<std::pair<QString, QString>>;
    const struct {
        const char* label;
        const char* nameKey;
        Fields fields;
    } texts[] = {
        {"FLIGHTS",
         "callsign",
         {{QString(), QStringLiteral("origin_country")},
          {QStringLiteral("alt "), QStringLiteral("altitude_m")},
          {QStringLiteral("spd "), QStringLiteral("velocity_mps")},
          {QStringLiteral("hdg "), QStringLiteral("heading_deg")}}},
        {"BUOYS",
         "station",
         {{QStringLiteral("wave "), QStringLiteral("wave_h_m")}, {QStringLiteral("wind "), QStringLiteral("wind_kt")}}},
        {"METAR", "name", {{QStringLiteral("temp "), QStringLiteral("temp_c")}}},
        {"RIVER GAUGES", "name", {{QStringLiteral("stage "), QStringLiteral("stage")}}},
        {"TIDE STN", "name", {{QStringLiteral("lvl "), QStringLiteral("level_m")}}},
        {"NASA EONET", "title", {{QString(), QStringLiteral("category")}}},
        {"TSUNAMI", "title", {{QStringLiteral("M"), QStringLiteral("magnitude")}}},
    };
    for (const auto& t : texts)
        for (GLayer& layer : m_layers)
            if (layer.label == QLatin1String(t.label)) {
                layer.nameKey = QLatin1String(t.nameKey);
                layer.detailFields = t.fields;
                break;
            }
    for (GLayer& layer : m_layers)
        if (layer.label == QLatin1String("FLIGHTS"))
            layer.headingKey = QStringLiteral("heading_deg");

    restoreState();
    fetchStatic();

    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(60000);
    connect(m_refreshTimer, &QTimer::timeout, this, &WorldMapWindow::refresh);
    m_refreshTimer->start();
    m_animTimer = new QTimer(this);
    m_animTimer->setInterval(200);
    connect(m_animTimer, &QTimer::timeout, this, &WorldMapWindow::onAnimationTick);
    m_animTimer->start();
    m_flyTimer = new QTimer(this);
    connect(m_flyTimer, &QTimer::timeout, this, &WorldMapWindow::stepFly);
    m_wheelPreview = new worldmap::FlatWheelPreview(this);
    connect(m_wheelPreview, &worldmap::FlatWheelPreview::rested, this, &WorldMapWindow::requestRepaint);

    refresh();
}

WorldMapWindow::~WorldMapWindow() {
    if (m_gpuActive)
        QSettings().setValue(kCrashKey, false);
    saveState();
    // Results still queued for this window are dropped with it.
    m_parseThread->quit();
    m_parseThread->wait();
    m_paintWorker.reset();
    releaseRasterSurface();
}

bool WorldMapWindow::project(double lon, double lat, float& x, float& y) const {
    return worldmap::project(m_view, lon, lat, x, y);
}

void WorldMapWindow::unproject(float x, float y, double& lon, double& lat) const {
    worldmap::unproject(m_view, x, y, lon, lat);
}

void WorldMapWindow::loadBasemap() {
    Basemap b = worldmap::loadBasemap();
    m_countries = std::move(b.countries);
    m_countriesCoarse = std::move(b.countriesCoarse);
    m_data.countryCenters = std::move(b.countryCenters);
    m_labelPoints = std::move(b.labelPoints);
    m_flatGeography.build(m_countries);
    m_geographyDirty = true;
}

// --- generic layers ---

namespace {

GLayer layerOf(const QString& label, const QString& url, const QString& arrayKey, uint32_t color) {
    GLayer layer;
    layer.label = label;
    layer.url = url;
    layer.arrayKey = arrayKey;
    layer.color = color;
    return layer;
}

} // namespace

void WorldMapWindow::appendFetchedLayer(GLayer layer) {
    const int index = int(m_layers.size());
    layer.fetcher = new PanelDataFetcher(this);
    connect(layer.fetcher, &PanelDataFetcher::fetched, this,
            [this, index](const QByteArray& bytes) { onGenericFetched(index, bytes); });
    m_layers.push_back(std::move(layer));
}

void WorldMapWindow::registerGLayer(const QString& label, const QString& url, const QString& arrayKey, uint32_t color,
                                    float size, bool isStatic, bool visible) {
    GLayer layer = layerOf(label, url, arrayKey, color);
    layer.size = size;
    layer.isStatic = isStatic;
    layer.visible = visible;
    appendFetchedLayer(std::move(layer));
}

void WorldMapWindow::registerPolyLayer(const QString& label, const QString& url, const QString& arrayKey,
                                       const QString& ringKey, const QString& valueKey, bool valuesNormalized,
                                       uint32_t color) {
    GLayer layer = layerOf(label, url, arrayKey, color);
    layer.ringKey = ringKey;
    layer.valueKey = valueKey;
    layer.valuesNormalized = valuesNormalized;
    layer.isPolygon = true;
    appendFetchedLayer(std::move(layer));
}

void WorldMapWindow::registerLineLayer(const QString& label, const QString& url, const QString& arrayKey,
                                       const QString& lineKey, uint32_t color) {
    GLayer layer = layerOf(label, url, arrayKey, color);
    layer.ringKey = lineKey;
    layer.isLine = true;
    layer.isStatic = true;
    appendFetchedLayer(std::move(layer));
}

void WorldMapWindow::loadResourceLineLayer(const QString& label, const QString& path, const QString& arrayKey,
                                           const QString& lineKey, uint32_t color, bool zoomGated) {
    GLayer layer = layerOf(label, QString(), arrayKey, color);
    layer.ringKey = lineKey;
    layer.zoomGated = zoomGated;
    layer.isLine = true;
    layer.isStatic = true;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        feeds::generic(layer, file.readAll());
    m_layers.push_back(std::move(layer));
}

void WorldMapWindow::requestLayer(GLayer& layer) {
    if (layer.fetcher && !layer.url.isEmpty())
        layer.fetcher->fetch(layer.url, kTimeoutMs);
}

void WorldMapWindow::onGenericFetched(int index, const QByteArray& bytes) {
    if (index < 0 || index >= int(m_layers.size()))
        return;
    // The layer's keys and flags go to the parse thread; its lists come back whole.
    GLayer job = m_layers[size_t(index)];
    job.points.clear();
    job.pointMeta.clear();
    job.pointHeadings.clear();
    job.shapes.clear();
    job.shapeValues.clear();
    m_layerParseSequence.resize(m_layers.size(), 0);
    const quint64 sequence = ++m_layerParseSequence[size_t(index)];
    ++m_parsesInFlight;
    QMetaObject::invokeMethod(
        m_parseWorker,
        [worker = m_parseWorker, index, sequence, job = std::move(job), bytes]() mutable {
            worker->parseLayer(index, sequence, std::move(job), bytes);
        },
        Qt::QueuedConnection);
}

void WorldMapWindow::onGenericParsed(int index, quint64 sequence, bool accepted, GLayer& parsed) {
    // A reply overtaken by a later one of the same layer is dropped.
    if (!accepted || index < 0 || index >= int(m_layers.size()) || sequence != m_layerParseSequence[size_t(index)])
        return;
    GLayer& layer = m_layers[size_t(index)];
    layer.points = std::move(parsed.points);
    layer.pointMeta = std::move(parsed.pointMeta);
    layer.pointHeadings = std::move(parsed.pointHeadings);
    layer.shapes = std::move(parsed.shapes);
    layer.shapeValues = std::move(parsed.shapeValues);
    requestRepaint();
}

void WorldMapWindow::onVesselsParsed(quint64 sequence, bool accepted, feeds::VesselList vessels) {
    if (!accepted || sequence != m_vesselParseSequence)
        return;
    applyParse(feeds::applyVessels(m_data, std::move(vessels)));
}

// --- state ---

void WorldMapWindow::restoreState() {
    QSettings s;
    s.beginGroup(kGroup);
    if (s.contains(QStringLiteral("globe"))) {
        m_view.globeMode = s.value(QStringLiteral("globe"), m_view.globeMode).toBool();
        for (const OverlayFlag& f : overlayFlags())
            *f.flag = s.value(QLatin1String(f.key), *f.flag).toBool();
        m_choroplethMode = clampChoroplethMode(s.value(QStringLiteral("choro"), m_choroplethMode).toInt());
        for (int i = 0; i < kFixedLayers; ++i)
            m_builtinLayerOn[i] = s.value(QStringLiteral("layer_%1").arg(i), m_builtinLayerOn[i]).toBool();
        for (GLayer& layer : m_layers)
            layer.visible = s.value(QStringLiteral("gl_") + layer.label, layer.visible).toBool();
        for (int i = 0; i < kLegendGroups; ++i)
            m_legendGroupOpen[i] = s.value(QStringLiteral("grp_%1").arg(i), false).toBool();
    }
    s.endGroup();
    for (GLayer& layer : m_layers)
        if (layer.visible && layer.fetcher && layer.points.empty() && layer.shapes.empty())
            requestLayer(layer);
    m_choroValues = choroplethValues(m_choroplethMode, m_data);
}

void WorldMapWindow::saveState() const {
    QSettings s;
    s.beginGroup(kGroup);
    s.setValue(QStringLiteral("globe"), m_view.globeMode);
    for (const OverlayFlag& f : const_cast<WorldMapWindow*>(this)->overlayFlags())
        s.setValue(QLatin1String(f.key), *f.flag);
    s.setValue(QStringLiteral("choro"), m_choroplethMode);
    for (int i = 0; i < kFixedLayers; ++i)
        s.setValue(QStringLiteral("layer_%1").arg(i), m_builtinLayerOn[i]);
    for (const GLayer& layer : m_layers)
        s.setValue(QStringLiteral("gl_") + layer.label, layer.visible);
    for (int i = 0; i < kLegendGroups; ++i)
        s.setValue(QStringLiteral("grp_%1").arg(i), m_legendGroupOpen[i]);
    s.endGroup();
}

// --- feeds ---

void WorldMapWindow::requestFeed(int feedIndex) {
    if (feedIndex >= 0 && feedIndex < int(m_feedFetchers.size()) && m_feedFetchers[size_t(feedIndex)])
        m_feedFetchers[size_t(feedIndex)]->fetch(QLatin1String(feeds()[size_t(feedIndex)].path), kTimeoutMs);
}

bool WorldMapWindow::feedFailed(const QString& path) const {
    const std::vector<Feed>& table = feeds();
    for (size_t i = 0; i < table.size(); ++i)
        if (path == QLatin1String(table[i].path))
            return m_feedFailed[i];
    return false;
}

void WorldMapWindow::fetchStatic() {
    const std::vector<Feed>& table = feeds();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].schedule == Schedule::Once)
            requestFeed(int(i));
}

void WorldMapWindow::refresh() {
    const std::vector<Feed>& table = feeds();
    for (size_t i = 0; i < table.size(); ++i) {
        const bool ask = table[i].schedule == Schedule::EveryMinute ||
                         (table[i].schedule == Schedule::Fx && m_choroplethMode == kChoroFx) ||
                         // A once-feed that failed is asked at every round until it answers.
                         (table[i].schedule == Schedule::Once && m_feedFailed[i] && !m_feedAnswered[i]);
        if (ask)
            requestFeed(int(i));
    }
    for (GLayer& layer : m_layers)
        if (layer.visible && !layer.isStatic && layer.fetcher)
            requestLayer(layer);
}

void WorldMapWindow::applyParse(const ParseResult& result) {
    if (result.geographyDirty)
        m_geographyDirty = true;
    if (result.choropleth)
        recomputeChoropleth();
    if (result.alerts)
        evaluateAlerts();
    if (result.repaint)
        requestRepaint();
}

void WorldMapWindow::onEventsFetched(const QByteArray& b) { applyParse(feeds::events(m_data, b)); }
void WorldMapWindow::onQuakeFetched(const QByteArray& b) { applyParse(feeds::quakes(m_data, b)); }
void WorldMapWindow::onStormFetched(const QByteArray& b) { applyParse(feeds::storms(m_data, b)); }
void WorldMapWindow::onFireFetched(const QByteArray& b) { applyParse(feeds::fires(m_data, b)); }
void WorldMapWindow::onVolcanoFetched(const QByteArray& b) { applyParse(feeds::volcanoes(m_data, b)); }
void WorldMapWindow::onShippingFetched(const QByteArray& b) { applyParse(feeds::lanes(m_data, b)); }
void WorldMapWindow::onFabsFetched(const QByteArray& b) { applyParse(feeds::fabs(m_data, b)); }
void WorldMapWindow::onRefineryFetched(const QByteArray& b) { applyParse(feeds::refineries(m_data, b)); }
void WorldMapWindow::onLngFetched(const QByteArray& b) { applyParse(feeds::lngTerminals(m_data, b)); }
void WorldMapWindow::onAirportFetched(const QByteArray& b) { applyParse(feeds::airports(m_data, b)); }
void WorldMapWindow::onEtfFetched(const QByteArray& b) { applyParse(feeds::etfs(m_data, b)); }
void WorldMapWindow::onWorldBankFetched(const QByteArray& b) { applyParse(feeds::worldBank(m_data, b)); }
void WorldMapWindow::onVesselFetched(const QByteArray& b) {
    const quint64 sequence = ++m_vesselParseSequence;
    ++m_parsesInFlight;
    QMetaObject::invokeMethod(
        m_parseWorker, [worker = m_parseWorker, sequence, b] { worker->parseVessels(sequence, b); },
        Qt::QueuedConnection);
}
void WorldMapWindow::onSancVesselFetched(const QByteArray& b) { applyParse(feeds::sanctionedVessels(m_data, b)); }
void WorldMapWindow::onSancEventsFetched(const QByteArray& b) { applyParse(feeds::sanctionEvents(m_data, b)); }
void WorldMapWindow::onRatesFetched(const QByteArray& b) { applyParse(feeds::rates(m_data, b)); }
void WorldMapWindow::onCo2Fetched(const QByteArray& b) { applyParse(feeds::co2(m_data, b)); }
void WorldMapWindow::onSanctionsFetched(const QByteArray& b) { applyParse(feeds::sanctions(m_data, b)); }
void WorldMapWindow::onSpaceWxFetched(const QByteArray& b) { applyParse(feeds::spaceWeather(m_data, b)); }
void WorldMapWindow::onEnsoFetched(const QByteArray& b) { applyParse(feeds::enso(m_data, b)); }
void WorldMapWindow::onGasFetched(const QByteArray& b) { applyParse(feeds::gas(m_data, b)); }
void WorldMapWindow::onTickersFetched(const QByteArray& b) { applyParse(feeds::tickers(m_data, b)); }
void WorldMapWindow::onTradeFlowsFetched(const QByteArray& b) { applyParse(feeds::tradeFlows(m_data, b)); }
void WorldMapWindow::onCotFetched(const QByteArray& b) { applyParse(feeds::cot(m_data, b)); }
void WorldMapWindow::onIndicesFetched(const QByteArray& b) { applyParse(feeds::indices(m_data, b, m_choroplethMode)); }
void WorldMapWindow::onFxMatrixFetched(const QByteArray& b) {
    applyParse(feeds::fxMatrix(m_data, b, m_choroplethMode));
}

void WorldMapWindow::evaluateAlerts() {
    if (!m_alertsOn)
        return;
    m_alerts.evaluate(m_data, nowMs());
}

qint64 WorldMapWindow::nowMs() const {
    return m_pinnedNowMs >= 0 ? m_pinnedNowMs : QDateTime::currentMSecsSinceEpoch();
}

std::array<WorldMapWindow::OverlayFlag, 10> WorldMapWindow::overlayFlags() {
    return {{{"daynight", &m_dayNightOn},
             {"brief", &m_briefOn},
             {"cot", &m_cotOn},
             {"signals", &m_signalsOn},
             {"sessions", &m_sessionsOn},
             {"indexboard", &m_indexBoardOn},
             {"ribbon", &m_ribbonOn},
             {"alerts", &m_alertsOn},
             {"tradeflows", &m_tradeFlowsOn},
             {"newspins", &m_newsPinsOn}}};
}

bool WorldMapWindow::overlayOn(const char* key) const {
    for (const OverlayFlag& f : const_cast<WorldMapWindow*>(this)->overlayFlags())
        if (qstrcmp(f.key, key) == 0)
            return *f.flag;
    return false;
}

void WorldMapWindow::setOverlayForTest(const char* key, bool on) {
    for (const OverlayFlag& f : overlayFlags())
        if (qstrcmp(f.key, key) == 0)
            *f.flag = on;
}

// --- choropleth ---

void WorldMapWindow::setChoroplethMode(int mode) {
    mode = clampChoroplethMode(mode);
    if (mode == m_choroplethMode)
        return;
    m_choroplethMode = mode;
    if (mode == kChoroFx && !m_data.fxLoaded) {
        for (size_t i = 0; i < feeds().size(); ++i)
            if (feeds()[i].schedule == Schedule::Fx)
                requestFeed(int(i));
    }
    recomputeChoropleth();
    saveState();
}

void WorldMapWindow::recomputeChoropleth() {
    m_choroValues = choroplethValues(m_choroplethMode, m_data);
    m_geographyDirty = true;
    requestRepaint();
}

uint32_t WorldMapWindow::countryFillFor(const QString& iso) const {
    return countryFill(m_choroplethMode, iso.toUpper(), m_choroValues, m_data, currentThemeRef() == Theme::Light);
}

void WorldMapWindow::invalidateGeography() {
    m_geographyDirty = true;
    requestRepaint();
}

// --- rendering path ---

void WorldMapWindow::requestRepaint() {
    if (m_gpuActive && m_glCanvas)
        m_glCanvas->update();
    else
        update();
}

void WorldMapWindow::maybeStartMapGl() {
    if (m_glCanvas || m_gpuActive || !isVisible())
        return;
    const GpuPolicy& policy = GpuPolicy::instance();
    if (!(gSeam ? gSeam->policyAllows : policy.gpuAllowed)) {
        logFormatted(LogLevel::Info, "world map: GPU path off ({}) -> CPU raster", policy.summary.toStdString());
        return;
    }
    QSettings settings;
    if (settings.value(kCrashKey, false).toBool()) {
        logFormatted(LogLevel::Warn, "world map: prior GL-init crash flag set -> CPU raster");
        return;
    }
    const GpuProbe::Result cached = GpuProbe::cached();
    if (!(gSeam ? gSeam->verdictPassed : cached.verdict == 1)) {
        if (cached.verdict == 0 && !gSeam)
            GpuProbe::ensureProbeAsync();
        logFormatted(LogLevel::Info, "world map: GPU not used -> CPU raster ({})", cached.detail.toStdString());
        return;
    }
    // Set before GL starts, so a crash inside driver start-up keeps the next launch on raster.
    settings.setValue(kCrashKey, true);
    settings.sync();
    QWidget* host = gSeam && gSeam->makeHost ? gSeam->makeHost(*this) : new SkiaGlCanvas(this, this);
    host->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_glCanvas = host;
    m_gpuActive = true;
    host->setGeometry(rect());
    host->show();
    logFormatted(LogLevel::Info, "world map: GPU render ON '{}' ({} MB)", policy.caps.adapter.toStdString(),
                 policy.caps.vramBytes >> 20);
    QPointer<QWidget> watched(host);
    QTimer::singleShot(1500, Qt::PreciseTimer, this, [this, watched] {
        const auto presented = [&watched] {
            if (gSeam && gSeam->presented)
                return gSeam->presented(watched.data());
            const auto* canvas = qobject_cast<const SkiaGlCanvas*>(watched.data());
            return canvas && canvas->presented();
        };
        if (watched && presented()) {
            QSettings().setValue(kCrashKey, false);
            return;
        }
        if (m_gpuActive) {
            logFormatted(LogLevel::Warn,
                         "world map: GPU first-frame watchdog fired (no present in 1.5s) -> reverting to CPU raster");
            onMapGpuUnavailable();
        }
    });
}

void WorldMapWindow::onGpuUnavailable() { onMapGpuUnavailable(); }

void WorldMapWindow::onMapGpuUnavailable() {
    if (!m_gpuActive)
        return;
    logFormatted(LogLevel::Warn, "world map: GPU path unavailable -> reverting to CPU raster");
    m_gpuActive = false;
    if (m_glCanvas) {
        m_glCanvas->hide();
        m_glCanvas->deleteLater();
    }
    m_glCanvas = nullptr;
    if (m_view.viewWidth > 0 && m_view.viewHeight > 0)
        makeRasterSurface(m_view.viewWidth, m_view.viewHeight);
    update();
}

void WorldMapWindow::makeRasterSurface(int w, int h) {
    makeImageSurface(m_rasterImage, m_rasterSurface, w, h, Qt::black);
}

void WorldMapWindow::releaseRasterSurface() { releaseImageSurface(m_rasterImage, m_rasterSurface); }

void WorldMapWindow::paintEvent(QPaintEvent*) {
    if (m_glCanvas && m_gpuActive)
        return;
    if (!m_rasterSurface || m_view.viewWidth <= 0 || m_view.viewHeight <= 0)
        return;
    renderScene(m_rasterSurface->getCanvas());
    m_rasterSurface->endPainting();
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, m_rasterImage);
}

bool WorldMapWindow::wheelTurning() const { return m_wheelPreview && m_wheelPreview->turning(); }

QImage WorldMapWindow::renderToImage() {
    if (!m_rasterSurface || m_rasterImage.width() != width() || m_rasterImage.height() != height()) {
        m_view.viewWidth = width();
        m_view.viewHeight = height();
        makeRasterSurface(width(), height());
    }
    if (!m_rasterSurface)
        return {};
    renderScene(m_rasterSurface->getCanvas());
    m_rasterSurface->endPainting();
    return m_rasterImage.copy();
}

void WorldMapWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_view.viewWidth = event->size().width();
    m_view.viewHeight = event->size().height();
    if (m_view.viewWidth > 0 && m_view.viewHeight > 0) {
        if (m_gpuActive && m_glCanvas)
            m_glCanvas->setGeometry(0, 0, m_view.viewWidth, m_view.viewHeight);
        else
            makeRasterSurface(m_view.viewWidth, m_view.viewHeight);
        m_viewFitted = false;
    } else {
        releaseRasterSurface();
    }
}

void WorldMapWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    maybeStartMapGl();
}

void WorldMapWindow::onAnimationTick() {
    m_animPhase = (m_animPhase + 1) % 1000;
    const qint64 now = nowMs();
    if (m_timeMachineOn && m_timeMachinePlaying) {
        m_timeMachineMs += 840000;
        if (m_timeMachineMs >= now)
            m_timeMachineMs = now - 86400000;
    }
    m_alerts.expire(now);
    requestRepaint();
}

// --- camera ---

void WorldMapWindow::flyToLonLat(double lon, double lat, int countryIndex) {
    m_flyGlobe = m_view.globeMode;
    m_flyProgress = 0;
    m_flyCountryIndex = countryIndex;
    if (m_flyGlobe) {
        m_flyStart[0] = m_view.globeCenterLon;
        m_flyStart[1] = m_view.globeCenterLat;
        m_flyStart[2] = m_view.globeZoom;
        m_flyTarget[0] = flyTargetLongitude(m_flyStart[0], lon);
        m_flyTarget[1] = std::clamp(lat, -85.0, 85.0);
        m_flyTarget[2] = std::max(m_view.globeZoom, 1.8);
    } else {
        double mx = 0, my = 0;
        robinsonFrame(lon, lat, mx, my);
        const double s = m_view.flatScale();
        m_flyStart[0] = m_view.flatPanX;
        m_flyStart[1] = m_view.flatPanY;
        m_flyTarget[0] = m_view.viewWidth / 2.0 - mx * s;
        m_flyTarget[1] = m_view.viewHeight / 2.0 - my * s;
    }
    m_flyActive = true;
    m_flyTimer->start(16);
    requestRepaint();
}

void WorldMapWindow::stepFly() {
    if (!m_flyActive) {
        m_flyTimer->stop();
        return;
    }
    m_flyProgress = std::min(m_flyProgress + 0.06, 1.0);
    const double p = m_flyProgress;
    const double e = flyEase(p);
    const auto lerp = [e](double a, double b) { return a + (b - a) * e; };
    if (m_flyGlobe) {
        m_view.globeCenterLon = wrapLongitude(lerp(m_flyStart[0], m_flyTarget[0]));
        m_view.globeCenterLat = lerp(m_flyStart[1], m_flyTarget[1]);
        m_view.globeZoom = lerp(m_flyStart[2], m_flyTarget[2]);
    } else {
        m_view.flatPanX = lerp(m_flyStart[0], m_flyTarget[0]);
        m_view.flatPanY = lerp(m_flyStart[1], m_flyTarget[1]);
        const double w = m_view.flatZoom * m_view.viewWidth;
        const auto clampAxis = [](double pan, double viewSize, double mapSize) {
            if (viewSize > mapSize)
                return (viewSize - mapSize) / 2.0;
            return std::clamp(pan, viewSize - mapSize, 0.0);
        };
        m_view.flatPanX = clampAxis(m_view.flatPanX, m_view.viewWidth, w);
        m_view.flatPanY = clampAxis(m_view.flatPanY, m_view.viewHeight, w / 2.0);
    }
    if (m_flyProgress >= 1.0) {
        m_flyActive = false;
        m_flyTimer->stop();
        if (m_flyCountryIndex >= 0 && m_flyCountryIndex < int(m_countries.size())) {
            m_selectedCountry = m_flyCountryIndex;
            if (m_bus) {
                const QString ticker = m_data.countryEtf.value(m_countries[size_t(m_flyCountryIndex)].iso2.toUpper());
                if (!ticker.isEmpty())
                    m_bus->setSymbol(ticker);
            }
        }
    }
    requestRepaint();
}

} // namespace quorvane
