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
#include "panels/world_map/GenericLayers.h"
#include "render/canvas/PaintWorker.h"
#include "panels/world_map/MapParseThread.h"
#include "panels/world_map/WorldBasemap.h"
#include "panels/world_map/WorldChoropleth.h"
#include "panels/world_map/WorldMapFeeds.h"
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

// saveState and restoreState must use the same group. The crash key below is read and written
// outside it.
const QString kGroup = QStringLiteral("worldmap");
// True from just before the GL canvas is created until a frame has been presented or the window
// closes with the GPU path still on. While it is true, maybeStartMapGl stays on raster.
const QString kCrashKey = QStringLiteral("render/worldmap_gpu_init_crashed");
// Not owned, and read again when the first-frame watchdog fires, so a seam has to outlive that
// check. Null selects the real policy, probe and canvas.
const WorldMapWindow::GpuTestSeam* gSeam = nullptr;

} // namespace

void WorldMapWindow::setGpuTestSeam(const GpuTestSeam* seam) { gSeam = seam; }

WorldMapWindow::WorldMapWindow(SymbolBus* bus, QWidget* parent) : QWidget(parent), m_bus(bus) {
    setWindowTitle(QStringLiteral("World Map"));
    setMinimumSize(520, 320);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);

    maybeStartMapGl();
    // The probe answers later than the attempt that started it, so a good verdict tries again.
    // Repeated calls do nothing once a canvas exists.
    connect(GpuProbe::notifier(), &GpuProbeNotifier::verdictReady, this, [this](bool usable) {
        if (usable)
            maybeStartMapGl();
    });
    loadBasemap();

    // Created ahead of the feeds and generic layers, because the handlers for their replies pass
    // bytes straight to it.
    m_parser = new MapParseThread(this);
    connect(m_parser, &MapParseThread::layerParsed, this, &WorldMapWindow::onGenericParsed);
    connect(m_parser, &MapParseThread::vesselsParsed, this,
            [this](feeds::VesselList& vessels) { applyParse(feeds::applyVessels(m_data, std::move(vessels))); });

    m_feeds = new MapFeeds(this);
    connect(m_feeds, &MapFeeds::fetched, this, &WorldMapWindow::onFeedFetched);
    connect(m_feeds, &MapFeeds::failedChanged, this, &WorldMapWindow::requestRepaint);

    m_generic = new GenericLayers(this);
    connect(m_generic, &GenericLayers::fetched, this, &WorldMapWindow::onGenericFetched);

    // Needs m_generic, whose layers it switches on and may request at once, and m_data's basemap
    // part for the choropleth values.
    restoreState();
    fetchStatic();

    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(60000);
    connect(m_refreshTimer, &QTimer::timeout, this, &WorldMapWindow::refresh);
    m_refreshTimer->start();
    m_animTimer = new QTimer(this);
    // Five ticks a second drive the animation phase, time machine playback, alert expiry and a
    // repaint.
    m_animTimer->setInterval(200);
    connect(m_animTimer, &QTimer::timeout, this, &WorldMapWindow::onAnimationTick);
    m_animTimer->start();
    // No interval is set here: flyToLonLat starts it at 16 ms, and it stays idle between flights.
    m_flyTimer = new QTimer(this);
    connect(m_flyTimer, &QTimer::timeout, this, &WorldMapWindow::stepFly);
    m_wheelPreview = new worldmap::FlatWheelPreview(this);
    connect(m_wheelPreview, &worldmap::FlatWheelPreview::rested, this, &WorldMapWindow::requestRepaint);

    // The timer's first tick is a minute away, so the first round of requests is made by hand.
    refresh();
}

WorldMapWindow::~WorldMapWindow() {
    // Closing normally with GL in use shows that start-up did not crash. This also covers a window
    // closed within the watchdog's 1.5 s, since the pending check is dropped with its context
    // object.
    if (m_gpuActive)
        QSettings().setValue(kCrashKey, false);
    // Has to run while m_generic is alive, because it reads each layer's visibility. Child objects
    // are deleted only after this body ends.
    saveState();
    // Results still queued for this window are dropped with it.
    delete m_parser;
    m_parser = nullptr;
    // The thread that paints the raster frames goes before the surface they are painted on.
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
    // Reads m_countries rather than b, whose list has been moved from by now.
    m_flatGeography.build(m_countries);
    m_geographyDirty = true;
}

// --- generic layers ---

void WorldMapWindow::onGenericFetched(int index, const QByteArray& bytes) {
    // Checked while still signed: a negative index cast to size_t would become a huge one.
    if (index < 0 || index >= int(m_generic->layers().size()))
        return;
    // The layer's keys and flags go to the parse thread; its lists come back whole.
    GLayer job = m_generic->layers()[size_t(index)];
    // Only the copy is emptied. The live layer keeps its old points and shapes on screen until
    // onGenericParsed replaces them.
    job.points.clear();
    job.pointMeta.clear();
    job.pointHeadings.clear();
    job.shapes.clear();
    job.shapeValues.clear();
    m_parser->parseLayer(index, std::move(job), bytes);
}

void WorldMapWindow::onGenericParsed(int index, GLayer& parsed) {
    if (index < 0 || index >= int(m_generic->layers().size()))
        return;
    GLayer& layer = m_generic->layers()[size_t(index)];
    // Only the lists are taken over. The live layer's visible flag may have been switched while
    // the parse ran, and copying the whole layer back would undo that.
    layer.points = std::move(parsed.points);
    layer.pointMeta = std::move(parsed.pointMeta);
    layer.pointHeadings = std::move(parsed.pointHeadings);
    layer.shapes = std::move(parsed.shapes);
    layer.shapeValues = std::move(parsed.shapeValues);
    requestRepaint();
}

// --- state ---

void WorldMapWindow::restoreState() {
    QSettings s;
    s.beginGroup(kGroup);
    // This key doubles as the sign that settings were ever saved, since saveState writes it along
    // with the rest. Without it the defaults from the class stand.
    if (s.contains(QStringLiteral("globe"))) {
        m_view.globeMode = s.value(QStringLiteral("globe"), m_view.globeMode).toBool();
        for (const OverlayFlag& f : overlayFlags())
            *f.flag = s.value(QLatin1String(f.key), *f.flag).toBool();
        // The stored number may be out of range, so it is clamped before it is used as a mode.
        m_choroplethMode = clampChoroplethMode(s.value(QStringLiteral("choro"), m_choroplethMode).toInt());
        // Fixed layers are stored by position and generic ones by label, so reordering the former
        // or renaming the latter detaches the saved switches.
        for (int i = 0; i < kFixedLayers; ++i)
            m_builtinLayerOn[i] = s.value(QStringLiteral("layer_%1").arg(i), m_builtinLayerOn[i]).toBool();
        for (GLayer& layer : m_generic->layers())
            layer.visible = s.value(QStringLiteral("gl_") + layer.label, layer.visible).toBool();
        for (int i = 0; i < kLegendGroups; ++i)
            m_legendGroupOpen[i] = s.value(QStringLiteral("grp_%1").arg(i), false).toBool();
    }
    s.endGroup();
    // Outside the block above, so that layers visible by default are fetched on a first launch
    // too. Static layers get their request here because refresh skips them; a layer that already
    // has content is not asked for again.
    for (GLayer& layer : m_generic->layers())
        if (layer.visible && layer.fetcher && layer.points.empty() && layer.shapes.empty())
            m_generic->request(layer);
    m_choroValues = choroplethValues(m_choroplethMode, m_data);
}

void WorldMapWindow::saveState() const {
    QSettings s;
    s.beginGroup(kGroup);
    s.setValue(QStringLiteral("globe"), m_view.globeMode);
    // The cast is needed because overlayFlags hands out writable pointers to the members; here
    // they are only read.
    for (const OverlayFlag& f : const_cast<WorldMapWindow*>(this)->overlayFlags())
        s.setValue(QLatin1String(f.key), *f.flag);
    s.setValue(QStringLiteral("choro"), m_choroplethMode);
    for (int i = 0; i < kFixedLayers; ++i)
        s.setValue(QStringLiteral("layer_%1").arg(i), m_builtinLayerOn[i]);
    for (const GLayer& layer : m_generic->layers())
        s.setValue(QStringLiteral("gl_") + layer.label, layer.visible);
    for (int i = 0; i < kLegendGroups; ++i)
        s.setValue(QStringLiteral("grp_%1").arg(i), m_legendGroupOpen[i]);
    s.endGroup();
}

// --- feeds ---

bool WorldMapWindow::feedFailed(const QString& path) const { return m_feeds->failed(path); }

void WorldMapWindow::fetchStatic() { m_feeds->fetchStatic(); }

void WorldMapWindow::refresh() {
    // The argument is true only in the currency mode; setChoroplethMode makes its own request when
    // that mode is chosen before rates are loaded.
    m_feeds->refresh(m_choroplethMode == kChoroFx);
    for (GLayer& layer : m_generic->layers())
        if (layer.visible && !layer.isStatic && layer.fetcher)
            m_generic->request(layer);
}

// Acts on what a parser reports after it has written to m_data. Several flags may ask for a
// repaint in one call; Qt merges pending update() calls, so that costs one frame.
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

void WorldMapWindow::onFeedFetched(int index, const QByteArray& bytes) {
    const FeedRow& row = feedTable()[size_t(index)];
    // A row without a parse function is taken to be the vessels' feed, so a new row that lacks one
    // would have its reply read as vessels.
    if (row.parse) {
        applyParse(row.parse(m_data, bytes, m_choroplethMode));
        return;
    }
    // The vessels' reply is large: it is read on the parse thread and the latest one applied.
    m_parser->parseVessels(bytes);
}

void WorldMapWindow::evaluateAlerts() {
    if (!m_alertsOn)
        return;
    m_alerts.evaluate(m_data, nowMs());
}

qint64 WorldMapWindow::nowMs() const {
    // Any pinned value from 0 up holds the clock, the epoch itself included; a negative one lets
    // it run.
    return m_pinnedNowMs >= 0 ? m_pinnedNowMs : QDateTime::currentMSecsSinceEpoch();
}

// The single list behind saving, restoring and looking up the switches. The keys are written to
// the settings, so renaming one loses its saved value, and adding one means raising the array size
// here and in the header. The pointers lead into this window and last only as long as it does.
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
    // An unknown key reads as off rather than failing.
    return false;
}

void WorldMapWindow::setOverlayForTest(const char* key, bool on) {
    for (const OverlayFlag& f : overlayFlags())
        if (qstrcmp(f.key, key) == 0)
            *f.flag = on;
}

// --- choropleth ---

void WorldMapWindow::setChoroplethMode(int mode) {
    // Clamped before the comparison, so an out-of-range request that lands on the current mode
    // changes nothing.
    mode = clampChoroplethMode(mode);
    if (mode == m_choroplethMode)
        return;
    m_choroplethMode = mode;
    if (mode == kChoroFx && !m_data.fxLoaded) {
        m_feeds->fetchFx();
    }
    // Runs without waiting for the currency reply. The values use what m_data holds now and are
    // computed again when a parse result asks for it.
    recomputeChoropleth();
    saveState();
}

void WorldMapWindow::recomputeChoropleth() {
    m_choroValues = choroplethValues(m_choroplethMode, m_data);
    // The fills depend on the values, so the geography has to be rebuilt as well as repainted.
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
    // With the GPU path on, paintEvent returns at once, so updating this widget would draw
    // nothing; the canvas has to be told.
    if (m_gpuActive && m_glCanvas)
        m_glCanvas->update();
    else
        update();
}

// Passes a series of gates in order: no canvas yet and visible, policy, crash flag, probe verdict.
// Failing any of them leaves the window on raster, and a later show or verdict may call it again.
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
        // A cached verdict of 0 starts a probe, whose verdictReady signal leads back here. Under
        // the test seam no probe is started.
        if (cached.verdict == 0 && !gSeam)
            GpuProbe::ensureProbeAsync();
        logFormatted(LogLevel::Info, "world map: GPU not used -> CPU raster ({})", cached.detail.toStdString());
        return;
    }
    // Set before GL starts, so a crash inside driver start-up keeps the next launch on raster.
    settings.setValue(kCrashKey, true);
    // QSettings may hold writes back for a while. A crash would lose the flag unless it is forced
    // out before the canvas is made.
    settings.sync();
    QWidget* host = gSeam && gSeam->makeHost ? gSeam->makeHost(*this) : new SkiaGlCanvas(this, this);
    // The canvas covers the whole window, so without this it would take the mouse events that the
    // handlers here expect.
    host->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_glCanvas = host;
    // Set before show(), because a failure reported from there ends in onMapGpuUnavailable, which
    // ignores the call unless this is true.
    m_gpuActive = true;
    host->setGeometry(rect());
    host->show();
    logFormatted(LogLevel::Info, "world map: GPU render ON '{}' ({} MB)", policy.caps.adapter.toStdString(),
                 policy.caps.vramBytes >> 20);
    // Turns null if the canvas is deleted before the check runs, which then counts as no frame
    // presented.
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
        // If the path has already fallen back there is nothing to undo. The crash flag is left set
        // in either case.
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
    // Cleared first, so that the destructor no longer resets the crash flag and repaints go to
    // this widget.
    m_gpuActive = false;
    if (m_glCanvas) {
        m_glCanvas->hide();
        // Deferred, because the failure may be reported from within the canvas's own code.
        m_glCanvas->deleteLater();
    }
    // The widget lives until the event loop deletes it, so the pointer would not turn null by
    // itself yet.
    m_glCanvas = nullptr;
    // resizeEvent makes no raster surface while the GPU path is on, so one is made here at the
    // current size.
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
    // Painting is ended before the image behind the surface is read.
    m_rasterSurface->endPainting();
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, m_rasterImage);
}

bool WorldMapWindow::wheelTurning() const { return m_wheelPreview && m_wheelPreview->turning(); }

QImage WorldMapWindow::renderToImage() {
    // With the GPU path on there may be no raster surface, or one of an older size, so it is made
    // to fit first.
    if (!m_rasterSurface || m_rasterImage.width() != width() || m_rasterImage.height() != height()) {
        m_view.viewWidth = width();
        m_view.viewHeight = height();
        makeRasterSurface(width(), height());
    }
    if (!m_rasterSurface)
        return {};
    renderScene(m_rasterSurface->getCanvas());
    m_rasterSurface->endPainting();
    // A deep copy, as the next frame is painted into the same pixels.
    return m_rasterImage.copy();
}

void WorldMapWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int oldWidth = m_view.viewWidth, oldHeight = m_view.viewHeight;
    const double before = m_view.flatScale(); // at the old width
    m_view.viewWidth = event->size().width();
    m_view.viewHeight = event->size().height();
    if (m_view.viewWidth > 0 && m_view.viewHeight > 0) {
        if (m_gpuActive && m_glCanvas)
            m_glCanvas->setGeometry(0, 0, m_view.viewWidth, m_view.viewHeight);
        else
            makeRasterSurface(m_view.viewWidth, m_view.viewHeight);
        // A flat map the trader has zoomed into keeps the place at its centre through a splitter
        // drag, a docking or a maximise: fitting it afresh would put the map's top-left corner
        // (Alaska at zoom 3) where the Gulf was. Only a map never drawn is fitted.
        if (m_viewFitted && !m_view.globeMode && oldWidth > 0 && oldHeight > 0) {
            const double after = m_view.flatScale();
            // Finds the map point at the old centre, then pans so that it sits at the new one.
            // With width 1000, pan -500 and scale 2, fx is (500 + 500) / 2 = 500; at width 1200
            // and scale 2.4 the pan becomes 600 - 1200 = -600.
            const double fx = (oldWidth / 2.0 - m_view.flatPanX) / before;
            const double fy = (oldHeight / 2.0 - m_view.flatPanY) / before;
            m_view.flatPanX = m_view.viewWidth / 2.0 - fx * after;
            m_view.flatPanY = m_view.viewHeight / 2.0 - fy * after;
            clampFlatPan();
        } else {
            m_viewFitted = false;
        }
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
        // Each 200 ms tick moves 14 minutes, so a full day plays in 103 ticks, about 21 s. On
        // reaching now it jumps back 24 hours and loops.
        m_timeMachineMs += 840000;
        if (m_timeMachineMs >= now)
            m_timeMachineMs = now - 86400000;
    }
    // Alerts age by the map's clock, not by the time machine's position.
    m_alerts.expire(now);
    requestRepaint();
}

// --- camera ---

void WorldMapWindow::flyToLonLat(double lon, double lat, int countryIndex) {
    m_flight.begin(m_view, lon, lat, countryIndex);
    m_flyTimer->start(16);
    requestRepaint();
}

void WorldMapWindow::stepFly() {
    // Covers a flight that ended some other way while a tick was still due.
    if (!m_flight.active()) {
        m_flyTimer->stop();
        return;
    }
    m_flight.step(m_view);
    // The step that finishes the flight also lands it, so the country is chosen once per flight.
    if (!m_flight.active())
        landFlight();
    requestRepaint();
}

void WorldMapWindow::endFlightHere() {
    // Without this check, every later drag would land the last flight again and reselect its
    // country.
    if (!m_flight.active())
        return;
    m_flight.stop();
    landFlight();
}

void WorldMapWindow::landFlight() {
    m_flyTimer->stop();
    const int landed = m_flight.countryIndex();
    // An index of -1 means the target was a place, not a country, and leaves the selection as it
    // was.
    if (landed >= 0 && landed < int(m_countries.size())) {
        m_selectedCountry = landed;
        if (m_bus) {
            const QString ticker = m_data.countryEtf.value(m_countries[size_t(landed)].iso2.toUpper());
            // A country with no ETF is still selected, but the shared symbol keeps its value
            // instead of being blanked.
            if (!ticker.isEmpty())
                m_bus->setSymbol(ticker);
        }
    }
}

} // namespace quorvane
