// The TPO window's state: construction and settings, the poll cycle, the rebuild rule with its
// re-layout stash, the build job on the workspace pool, live prints and the setters.
#include "orderflow/tpo/TpoV2Window.h"

#include "core/Logging.h"
#include "core/Translation.h"
#include "data/SnapshotStore.h"
#include "data/WorkspaceBuildService.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/TpoV2Workspace.h"
#include "market/FuturesSymbols.h"
#include "market/Instruments.h"
#include "market/SessionTemplate.h"
#include "orderflow/flowkit/OrderflowPill.h"
#include "orderflow/flowkit/ProfileHistoryPoll.h"
#include "orderflow/tpo/TpoBuildResult.h"

#include <QResizeEvent>
#include <QSettings>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace quorvane {
namespace {

int tpoCalendarFor(const QString& symbol) {
    const SessionTemplate* t = sessionTemplateForSymbol(symbol);
    if (t->allDay)
        return 2;
    return t->zone == SessionZone::CentralEurope ? 1 : 0;
}

bool tpoHeightChanged(float builtHeight, float height) {
    return builtHeight <= 0 || std::fabs(height - builtHeight) / builtHeight > 0.2f;
}

} // namespace

TpoV2Window::TpoV2Window(EngineHandle* engine, QWidget* parent) : QWidget(parent), m_engine(engine) {
    setWindowTitle(tr_("TPO"));
    setMinimumSize(480, 360);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Every paint lays a whole opaque frame: the background Qt would fill first is never seen.
    setAttribute(Qt::WA_OpaquePaintEvent);

    connect(&WorkspaceBuildService::instance(), &WorkspaceBuildService::built, this, &TpoV2Window::onWorkspaceBuilt);

    QSettings settings;
    const uint mode = settings.value(QStringLiteral("tpo/renderMode"), 0).toUInt();
    m_renderMode = mode <= 2 ? static_cast<int>(mode) : 0;
    m_compositeSessions = std::clamp(settings.value(QStringLiteral("tpo/compositeSessions"), 1).toInt(), 1, 8);

    connect(&SnapshotStore::instance(), &SnapshotStore::historyIngested, this, &TpoV2Window::onHistoryIngested);
    followProfileHistoryGap(this, &m_symbol, &m_historyGap, &m_dirty);

    auto* coalescer = new QTimer(this);
    coalescer->setInterval(100);
    connect(coalescer, &QTimer::timeout, this, &TpoV2Window::coalescerTick);
    coalescer->start();

    m_resizeTimer = new QTimer(this);
    m_resizeTimer->setSingleShot(true);
    m_resizeTimer->setInterval(300);
    connect(m_resizeTimer, &QTimer::timeout, this, [this] {
        rebuildWorkspace();
        update();
    });

    m_poll = new ProfileHistoryPoll(this, &m_symbol, &m_dirty, "TpoV2Window");
    rebuildWorkspace();
}

TpoV2Window::~TpoV2Window() {
    m_workspace.reset();
}

bool TpoV2Window::hasProfile() const { return m_workspace && !m_workspace->isEmpty(); }

qint64 TpoV2Window::lastPollMs() const { return m_poll->lastMs(); }

bool TpoV2Window::pollFailed() const { return m_poll->failed(); }

void TpoV2Window::coalescerTick() {
    if (m_tickCount > 8) {
        m_tickCount = 0;
        const bool hasData = hasProfile() && !m_workspace->sessions().empty();
        if (orderflowPillChanged(m_symbol, hasData, m_poll->enabled(), m_poll->lastMs(), m_poll->failed(),
                                 m_pillSignature))
            m_dirty = true;
    } else {
        ++m_tickCount;
    }
    if (m_dirty) {
        m_dirty = false;
        update();
    }
}

void TpoV2Window::coalescerTickForTest() {
    m_tickCount = 9;
    coalescerTick();
}

void TpoV2Window::onHistoryIngested(const QString& symbol, const QString& kind) {
    if (symbol.toUpper() != m_symbol.toUpper() || kind != QLatin1String("tpo"))
        return;
    m_historyGap.clear();
    rebuildWorkspace();
    m_dirty = true;
}

long long TpoV2Window::rowKey(double price) const {
    const double tick = tickSizeForSymbol(m_symbol);
    long long multiplier = 1;
    if (hasProfile())
        multiplier = std::max<long long>(1, m_workspace->raw()->aggregation);
    if (!(tick > 0))
        return 0;
    const long long ticks = std::llround(price / tick);
    // Floor division, so prices below zero land in the row beneath.
    long long q = ticks / multiplier;
    if ((ticks % multiplier != 0) && ((ticks < 0) != (multiplier < 0)))
        --q;
    return q;
}

void TpoV2Window::rebuildWorkspace() {
    const QByteArray raw = SnapshotStore::instance().rawChartJson(m_symbol, QStringLiteral("tpo"));
    const int wanted = std::clamp(m_compositeSessions, 4, 8);
    const float height = static_cast<float>(this->height());

    bool sameJson = false;
    quint64 multiplier = 1;
    TpoLiveVolume stash;
    if (hasProfile() && !raw.isEmpty() && raw == m_builtJson) {
        if (wanted == m_builtSessions && !tpoHeightChanged(m_builtHeight, height))
            return;
        sameJson = true;
        multiplier = std::max<quint64>(1, m_workspace->raw()->aggregation);
        // What an earlier re-layout still under way set aside is as much the live profile's as
        // the prints since: both go aside together, or the second resize of a drag loses them.
        if (m_pendingMultiplier == multiplier)
            stash = std::move(m_stash);
        stash.add(m_live);
    }
    m_live.clear();
    if (raw.isEmpty())
        return;

    const int calendar = tpoCalendarFor(m_symbol);
    m_pendingJson = raw;
    m_pendingSessions = wanted;
    m_pendingHeight = height;
    m_pendingSameJson = sameJson;
    m_pendingMultiplier = multiplier;
    m_stash = std::move(stash);

    try {
        const QString symbol = m_symbol;
        const double tick = tickSizeForSymbol(symbol);
        const float budget = std::max(0.78f * height, 60.0f);
        m_pendingJobId = WorkspaceBuildService::instance().submit([symbol, raw, tick, wanted, budget, calendar] {
            auto result = std::make_shared<FlowBuildResult<TpoV2Workspace>>();
            try {
                result->workspace = std::make_unique<TpoV2Workspace>(
                    TpoV2Workspace::computeFromJson(symbol, raw, tick, wanted, budget, 8.0f, calendar));
            } catch (const EngineError& e) {
                result->error = e.message;
            }
            return std::static_pointer_cast<void>(result);
        });
    } catch (const EngineError& e) {
        logFormatted(LogLevel::Info, "TpoV2Window: workspace submit failed for {}: {}", m_symbol.toStdString(),
                     e.toString().toStdString());
    }
}

void TpoV2Window::onWorkspaceBuilt(quint64 jobId, std::shared_ptr<void> result) {
    if (jobId == 0 || jobId != m_pendingJobId)
        return;
    m_pendingJobId = 0;
    auto* built = static_cast<FlowBuildResult<TpoV2Workspace>*>(result.get());
    if (!built || !built->workspace || built->workspace->isEmpty()) {
        // The profile on screen stays; the trader sees why it did not change.
        m_buildError = built ? built->error : QString();
        if (!m_buildError.isEmpty())
            logFormatted(LogLevel::Info, "TpoV2Window: build failed for {}: {}", m_symbol.toStdString(),
                         m_buildError.toStdString());
        m_stash.clear();
        m_pendingJson.clear();
        m_dirty = true;
        return;
    }
    m_buildError.clear();
    m_builtSessions = m_pendingSessions;
    m_workspace = std::move(built->workspace);
    m_builtHeight = m_pendingHeight;
    m_builtJson = m_pendingJson;
    const quint64 multiplier = std::max<quint64>(1, m_workspace->raw()->aggregation);
    // Row keys are only comparable under the same multiplier. The prints that came in while the
    // build ran stay, with what was set aside added to them.
    if (multiplier == m_pendingMultiplier)
        m_live.add(m_stash);
    if (!m_pendingSameJson || m_poll->lastMs() == 0)
        m_poll->markAnswered();
    m_stash.clear();
    m_pendingJson.clear();
    update();
}

void TpoV2Window::setLastTrade(const QString& symbol, double price, double size, bool isBuy) {
    // Crude's prints below zero fill its profile's rows there; a share's figure there is none.
    if (!tradeSymbolMatches(m_symbol, symbol) || !isMarketPriceOf(price, symbol))
        return;
    if (hasProfile() && size > 0 && tickSizeForSymbol(m_symbol) > 0) {
        m_live.addPrint(rowKey(price), price, size, isBuy);
    }
    m_lastPrice = price;
    m_dirty = true;
}

void TpoV2Window::setSymbol(const QString& symbol) {
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    m_lastPrice = 0;
    m_splitPrice = 0;
    m_hovering = false;
    m_hoverSession = -1;
    m_hoverRow = 0;
    m_buildError.clear();
    m_historyGap.clear();
    // The old symbol's profile must not sit under the new symbol's header, and a job still
    // running for the old symbol must never land: drop both before asking for the new one.
    m_workspace.reset();
    m_builtJson.clear();
    m_builtSessions = 0;
    m_builtHeight = 0;
    m_pendingJobId = 0;
    m_stash.clear();
    m_poll->restart();
    rebuildWorkspace();
    update();
}

void TpoV2Window::setTimeframe(const QString& timeframe) {
    if (timeframe.isEmpty() || timeframe == m_timeframe)
        return;
    m_timeframe = timeframe;
    rebuildWorkspace();
    update();
}

void TpoV2Window::setLivePollEnabled(bool enabled) { m_poll->setEnabled(enabled); }

void TpoV2Window::setRenderMode(RenderMode mode) {
    if (static_cast<int>(mode) == m_renderMode)
        return;
    m_renderMode = static_cast<int>(mode);
    QSettings().setValue(QStringLiteral("tpo/renderMode"), m_renderMode);
    update();
}

void TpoV2Window::setChartTheme(const FlowTheme& theme) {
    if (theme.signature == m_theme.signature && theme == m_theme)
        return;
    m_theme = theme;
    m_dirty = true;
    update();
}

void TpoV2Window::setGexEnabled(bool on) {
    m_gexEnabled = on;
    update();
}

void TpoV2Window::setCompositeSessions(int n) {
    n = std::clamp(n, 1, 8);
    if (n == m_compositeSessions)
        return;
    m_compositeSessions = n;
    QSettings().setValue(QStringLiteral("tpo/compositeSessions"), n);
    // The last change of a quick run is built; the rebuild itself finds a change inside the
    // sessions already built (any of one to four) to need nothing.
    const quint64 generation = ++m_compositeGeneration;
    QTimer::singleShot(120, this, [this, generation] {
        if (generation != m_compositeGeneration)
            return;
        rebuildWorkspace();
        update();
    });
    update();
}

void TpoV2Window::setGexLevels(const QList<RavozivGexLevel>& levels) {
    m_gexLevels = levels;
    update();
}

void TpoV2Window::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_dirty = true;
    m_poll->requestIfOld();
}

void TpoV2Window::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize size = event->size();
    if (size.width() == m_surfaceWidth && size.height() == m_surfaceHeight && m_frame.ready() && m_builtHeight > 0)
        return;
    m_surfaceWidth = size.width();
    m_surfaceHeight = size.height();
    if (m_surfaceWidth < 1 || m_surfaceHeight < 1) {
        m_frame.resize(0, 0);
    } else {
        const bool ok = m_frame.resize(m_surfaceWidth, m_surfaceHeight);
        logFormatted(LogLevel::Info, "TpoV2Window::resizeEvent {}x{} surface={}", m_surfaceWidth, m_surfaceHeight,
                     ok ? "ok" : "NULL");
    }
    if (hasProfile() && tpoHeightChanged(m_builtHeight, static_cast<float>(size.height())))
        m_resizeTimer->start();
}

QImage TpoV2Window::shotSurfaceImage() const { return m_frame.shot(); }

} // namespace quorvane
