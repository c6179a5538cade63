// The gamma profile panel's state, feed and setters; see GexProfileWindow.h. The painting is
// in GexProfileWindow_Paint.cpp.
#include "options/gex/GexProfileWindow.h"

#include "core/LiveSettings.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/EngineHandle.h"
#include "market/FuturesSymbols.h"
#include "shell/SymbolBus.h"

#include <QDateTime>
#include <QPainter>
#include <QSettings>
#include <QTimer>

#include <cmath>

namespace quorvane {
namespace {

// Point by point and exactly: a list's own comparison calls points a hair apart the same.
bool samePoints(const QList<QPointF>& a, const QList<QPointF>& b) {
    // Checked first so that b[i] in the loop below stays in range.
    if (a.size() != b.size())
        return false;
    // The test is a negated equality, so a NaN coordinate counts as a difference: a list holding
    // one never matches, not even itself, and its setter takes it again each time.
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!(a[i].x() == b[i].x() && a[i].y() == b[i].y()))
            return false;
    return true;
}

} // namespace

// Order matters here: the symbol is settled first (the bus's, or ES when there is no bus or its
// symbol is empty), then its hash, because the closing recompute() asks the engine for bars by
// that hash.
GexProfileWindow::GexProfileWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : PerfPanel(parent), m_engine(engine) {
    setMinimumSize(320, 320);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    // Qt no longer clears the area before a paint event with this set, so the painting has to
    // cover every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt sends move events only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    const QSettings& settings = livesettings::store();
    bool ok = false;
    const int v = settings.value(QStringLiteral("gamma/view"), 0).toInt(&ok);
    // A stored value that is not a number, or lies outside 0 to kViewCount - 1, leaves the default
    // view 0.
    if (ok && v >= 0 && v < gexprofile::kViewCount)
        m_view = v;
    m_zeroDteLens = settings.value(QStringLiteral("gamma/zeroDteLens"), false).toBool();
    if (bus) {
        m_symbolBus = bus;
        m_symbol = bus->symbol();
        connect(bus, &SymbolBus::symbolChanged, this, &GexProfileWindow::onSymbolChanged);
    }
    if (m_symbol.isEmpty())
        m_symbol = QStringLiteral("ES");
    m_symbolHash = gexprofile::hashSymbol(m_symbol);
    m_tickTimer = new QTimer(this);
    connect(m_tickTimer, &QTimer::timeout, this, &GexProfileWindow::onTick);
    m_tickTimer->start(1000);
    connect(&m_ladderHistory, &GexLadderHistory::fetched, this, &GexProfileWindow::onScrubFetched);
    connect(&m_ladderHistory, &GexLadderHistory::failed, this, &GexProfileWindow::onScrubFailed);
    connect(&m_posHist, &GexPositioningHistory::fetched, this, &GexProfileWindow::onPosHistFetched);
    connect(&m_posHist, &GexPositioningHistory::failed, this, &GexProfileWindow::onPosHistFailed);
    recompute();
}

GexProfileWindow::~GexProfileWindow() = default;

// A clock handed to setClock() replaces the system time for everything here that reads the time
// through this method.
int64_t GexProfileWindow::nowMs() const { return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch(); }

void GexProfileWindow::setProfile(const QList<GexStrike>& strikes, const QList<RavozivGexLevel>& levels,
                                  const QString& note) {
    // The gamma fan-out hands every section in again on each refresh: one that did not change
    // draws nothing again.
    if (strikes == m_strikes && levels == m_levels && note == m_feedNote)
        return;
    m_strikes = strikes;
    m_levels = levels;
    m_feedNote = note;
    // The step is derived from the strikes, so it is refreshed only here, together with them.
    m_strikeStep = gexprofile::strikeStepOf(strikes);
    markContentDirty();
}

void GexProfileWindow::setSummary(const GexSummary& summary) {
    if (summary == m_summary)
        return;
    m_summary = summary;
    markContentDirty();
}

void GexProfileWindow::setWallTrail(const QList<GexWallPoint>& trail) {
    if (trail == m_wallTrail)
        return;
    m_wallTrail = trail;
    markContentDirty();
}

void GexProfileWindow::setPriors(const QList<GexPriorWindow>& priors) {
    if (priors == m_priors)
        return;
    m_priors = priors;
    markContentDirty();
}

void GexProfileWindow::setMaxChange(const QList<GexMaxChange>& changes) {
    if (changes == m_maxChange)
        return;
    m_maxChange = changes;
    markContentDirty();
}

void GexProfileWindow::setTopStrikes(const QList<QPointF>& tops) {
    if (samePoints(tops, m_topStrikes))
        return;
    m_topStrikes = tops;
    markContentDirty();
}

void GexProfileWindow::setPositioning(const GexPositioning& positioning) {
    if (positioning == m_positioning)
        return;
    m_positioning = positioning;
    markContentDirty();
}

void GexProfileWindow::setProjection(const GexProjection& projection) {
    // Compared after validation, since m_projection holds the validated form; comparing the raw
    // argument could report a change where the kept projection stays the same.
    const GexProjection checked = gexprofile::validatedProjection(projection);
    if (checked == m_projection)
        return;
    m_projection = checked;
    markContentDirty();
}

// An empty path is ignored and the previous one stands. The first path handed in is taken even if
// it equals the one built from bars, because the flag must be set: from then on recompute() leaves
// the path alone until the symbol changes.
void GexProfileWindow::setSessionPath(const QList<QPointF>& path) {
    if (path.isEmpty() || (m_sessionPathExternal && samePoints(path, m_sessionPath)))
        return;
    m_sessionPath = path;
    m_sessionPathExternal = true;
    // A live print outranks the path's last close: with a trade at 5000.25, a path ending at 5001
    // leaves m_lastPrice at 5000.25.
    if (!(m_lastTrade > 0))
        m_lastPrice = path.last().y();
    markContentDirty();
}

// Unlike setSessionPath(), this accepts an empty path and leaves m_sessionPathExternal as it was,
// so a later recompute() may still replace the path with engine bars.
void GexProfileWindow::injectShotPath(const QList<QPointF>& path) {
    m_sessionPath = path;
    if (!(m_lastTrade > 0) && !path.isEmpty())
        m_lastPrice = path.last().y();
    markContentDirty();
}

// A zero, negative or NaN price, or a print for another symbol, is dropped before it touches any
// state.
void GexProfileWindow::setLastTrade(const QString& symbol, double price, double size, bool buy) {
    Q_UNUSED(size);
    Q_UNUSED(buy);
    if (!(price > 0) || !tradeSymbolMatches(m_symbol, symbol))
        return;
    // Sampled before the price comparison, so a second print at 5000 still reaches the volatility
    // samples although it repaints nothing.
    noteRvSample(price);
    // A print may make a volatility reading possible: the tick that takes it wakes.
    planTick(false);
    // Compared with m_lastTrade, not m_lastPrice, which may come from a path: a first print equal
    // to the path's close must still be recorded as a trade.
    if (price != m_lastTrade) {
        m_lastTrade = price;
        m_lastPrice = price;
        // Only the price moved: the kept body may hold (the paint tells by the window).
        ++m_spotMarks;
        markContentDirty();
    }
}

void GexProfileWindow::noteRvSample(double price) { gexprofile::noteRvSample(m_rvSamples, nowMs(), price); }

// Only resets the state; a caller that needs the readout gone from the screen has to repaint.
void GexProfileWindow::clearHover() {
    m_hoverActive = false;
    m_hoverStrike = 0;
}

void GexProfileWindow::setTheme(const ChartTheme& theme) {
    m_theme = theme;
    markContentDirty();
    update();
}

void GexProfileWindow::setPinnedSymbol(const QString& symbol) {
    if (m_symbolBus) {
        // Null signal and slot act as wildcards, cutting every connection from the bus to this
        // panel. This happens before the symbol is compared, so pinning the symbol already shown
        // still stops the panel following the bus.
        disconnect(m_symbolBus, nullptr, this, nullptr);
        m_symbolBus = nullptr;
    }
    onSymbolChanged(symbol.trimmed().toUpper());
}

void GexProfileWindow::onSymbolChanged(const QString& symbol) {
    if (symbol.isEmpty() || symbol == m_symbol)
        return;
    m_symbol = symbol;
    m_symbolHash = gexprofile::hashSymbol(symbol);
    m_strikes.clear();
    m_levels.clear();
    m_strikeStep = 0;
    m_summary = GexSummary{};
    m_positioning = GexPositioning{};
    m_projection = GexProjection{};
    clearThrottle();
    m_sessionPath.clear();
    // Must be false before recompute() below, which otherwise returns at once and leaves the new
    // symbol without a path.
    m_sessionPathExternal = false;
    // The old symbol's spans and strokes of its path are none of the new one's.
    m_heldWindow = gexprofile::HeldWindow();
    m_sessionPathLayer.drop();
    m_lastPrice = 0;
    // With both prices at zero, recompute() can seed the last price from the new symbol's bars; an
    // old trade left here would block that.
    m_lastTrade = 0;
    m_feedNote = QString::fromUtf8("Loading\u2026");
    m_hoverActive = false;
    m_hoverStrike = 0;
    m_hoverRows.clear();
    exitScrubHistory();
    clearPosHist();
    recompute();
    // recompute() marks nothing dirty itself, so the repaint is requested here.
    markContentDirty();
}

// Builds the path from engine bars while no outside path has been set. An engine error or an empty
// answer keeps the current path and price.
void GexProfileWindow::recompute() {
    if (m_sessionPathExternal || !m_engine)
        return;
    std::vector<QuorvaneBar> bars;
    try {
        bars = m_engine->getDecimatedBars(160, m_symbolHash);
    } catch (const EngineError&) {
        return;
    }
    if (bars.empty())
        return;
    QList<QPointF> raw;
    raw.reserve(static_cast<qsizetype>(bars.size()));
    // x is the bar's time and y its close, which is why the last point's y serves as a price.
    for (const QuorvaneBar& b : bars)
        raw.append(QPointF(static_cast<double>(b.time), b.close));
    m_sessionPath = gexprofile::sessionPathFromBars(raw);
    if (!(m_lastTrade > 0) && !m_sessionPath.isEmpty())
        m_lastPrice = m_sessionPath.last().y();
}

void GexProfileWindow::updateThrottle() {
    const int64_t now = nowMs();
    m_rvThrottle = gexprofile::readThrottle(m_rvSamples, now, m_summary);
    // An invalid reading is still stored, so the current state shows it, but it does not enter the
    // range or the count.
    if (!m_rvThrottle.valid)
        return;
    // The first valid reading seeds both ends; starting from 0 would pin the minimum there. Ratios
    // 0.8, 1.3, 0.6 give a range of 0.6 to 1.3 after three readings.
    if (m_throttleReadings == 0) {
        m_throttleMin = m_throttleMax = m_rvThrottle.ratio;
        m_throttleSinceMs = now;
    } else {
        m_throttleMin = std::min(m_throttleMin, m_rvThrottle.ratio);
        m_throttleMax = std::max(m_throttleMax, m_rvThrottle.ratio);
    }
    ++m_throttleReadings;
}

void GexProfileWindow::clearThrottle() {
    m_rvSamples.clear();
    m_rvThrottle = gexprofile::RvThrottle{};
    m_throttleMin = m_throttleMax = 0;
    // The zero count is what makes the next valid reading seed the range and its start time
    // afresh.
    m_throttleReadings = 0;
    m_throttleSinceMs = 0;
}

void GexProfileWindow::setView(int view) {
    // An out-of-range view becomes 0 rather than being refused: setView(-1) switches to view 0.
    const int v = (view >= 0 && view < gexprofile::kViewCount) ? view : 0;
    if (v == m_view)
        return;
    m_view = v;
    persistGammaView();
    markContentDirty();
    update();
}

void GexProfileWindow::cycleGammaView() { setView(gexprofile::nextView(m_view)); }

void GexProfileWindow::toggleZeroDteLens() {
    m_zeroDteLens = !m_zeroDteLens;
    persistGammaLens();
    markContentDirty();
    update();
}

void GexProfileWindow::persistGammaView() { QSettings().setValue(QStringLiteral("gamma/view"), m_view); }
void GexProfileWindow::persistGammaLens() { QSettings().setValue(QStringLiteral("gamma/zeroDteLens"), m_zeroDteLens); }

QImage GexProfileWindow::renderContent(const QSize& size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A QImage created by size holds uninitialised memory, so it is filled before painting.
    image.fill(Qt::black);
    // A picture for someone else: the kept one is still what the keys say was painted.
    // It is drawn whole, and the body kept for the panel's own picture stays as it was.
    const TickKeys painted = m_paintedKeys;
    // Cheap to copy: the image and lists inside are implicitly shared, so no pixels are duplicated
    // here.
    const KeptBody kept = m_keptBody;
    m_paintWhole = true;
    QPainter p(&image);
    paintContent(p, QRect(QPoint(0, 0), size));
    // Ends painting on the image before it is returned.
    p.end();
    // Reset before returning, or the panel's own later paints would also be drawn whole.
    m_paintWhole = false;
    m_keptBody = kept;
    m_paintedKeys = painted;
    return image;
}

} // namespace quorvane
