// The footprint window's state: construction and settings, the per-symbol imbalance
// thresholds, the poll and build cycle on the workspace pool, live prints into the forming
// bar and the rules the painting shares (cluster filter, imbalances, stacks, session delta).
#include "orderflow/footprint/FootprintV2Window.h"

#include "core/Logging.h"
#include "core/Translation.h"
#include "data/SnapshotStore.h"
#include "data/WorkspaceBuildService.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/FootprintV2Workspace.h"
#include "market/FuturesSymbols.h"
#include "market/Instruments.h"
#include "orderflow/flowkit/OrderflowPill.h"
#include "orderflow/flowkit/ProfileHistoryPoll.h"
#include "orderflow/tpo/TpoBuildResult.h"
#include "market/BarTime.h"

#include <QResizeEvent>
#include <QSettings>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace quorvane {
namespace {

// Turns the symbol's cached chart JSON into a workspace on a background job and grows the last bar
// with prints between builds. An ingested history or a symbol change reaches rebuildWorkspace,
// which submits the job, and onWorkspaceBuilt accepts the answer only while its id is still the
// pending one. Many changes only set m_dirty, which a 100 ms timer turns into one repaint, while
// several setters call update() at once. The rules for clusters, imbalances, stacked runs and
// session delta read no window state, so their results depend on the arguments alone.
constexpr int64_t kFpSessionGapMs = 1800000;

// Rounds to the nearest tick, so 4500.25 on a 0.25 grid gives 18001 even if the division lands a
// hair below it; truncating could drop such a price one tick. FootprintLiveBar::formingRows rounds
// the same way, which is what lets prints meet their engine row. The tick must not be zero, and
// both callers check that first.
qint64 fpTickIndex(double price, double tick) { return std::llround(price / tick); }

} // namespace

FootprintV2Window::FootprintV2Window(EngineHandle* engine, QWidget* parent) : QWidget(parent), m_engine(engine) {
    setWindowTitle(QStringLiteral("Footprint"));
    setMinimumSize(560, 380);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Every paint lays a whole opaque frame: the background Qt would fill first is never seen.
    setAttribute(Qt::WA_OpaquePaintEvent);

    QSettings settings;
    m_numbersOnly = settings.value(QStringLiteral("footprint/numbersOnly"), false).toBool();
    const int view = settings.value(QStringLiteral("footprint/cell_view"), 0).toInt();
    // Any stored number other than 1 or 2 falls back to BidAsk. setCellView writes the enum's
    // integer, so Delta and Total must keep these values or saved settings change meaning.
    m_cellView = view == 1 ? CellView::Delta : view == 2 ? CellView::Total : CellView::BidAsk;
    // The first symbol's own thresholds, not the defaults: a trader who tuned ES sees them
    // from the first paint instead of only after switching away and back.
    loadImbalanceThresholds();

    connect(&SnapshotStore::instance(), &SnapshotStore::historyIngested, this, &FootprintV2Window::onHistoryIngested);
    followProfileHistoryGap(this, &m_symbol, &m_historyGap, &m_dirty);
    connect(&WorkspaceBuildService::instance(), &WorkspaceBuildService::built, this,
            &FootprintV2Window::onWorkspaceBuilt);
    // Submitted after the built signal is connected, so the first answer cannot come before its
    // listener.
    rebuildWorkspace(false);

    auto* refresh = new QTimer(this);
    refresh->setInterval(100);
    connect(refresh, &QTimer::timeout, this, &FootprintV2Window::refreshTick);
    // The first timeout needs the event loop, which runs after construction; by then m_poll, which
    // refreshTick dereferences, has been created below.
    refresh->start();

    m_poll = new ProfileHistoryPoll(this, &m_symbol, &m_dirty, "FootprintV2Window");
}

FootprintV2Window::~FootprintV2Window() {
    m_workspace.reset();
}

// A workspace object whose raw handle is null counts as none; the other methods rely on this check
// before they read bars or the tick size.
bool FootprintV2Window::hasWorkspace() const { return m_workspace && m_workspace->raw(); }

void FootprintV2Window::refreshTick() {
    // Nine ticks count up and the tenth does the comparison, so the pill is checked about once a
    // second while repaints may follow every 100 ms.
    if (m_refreshTicks >= 9) {
        m_refreshTicks = 0;
        const bool hasBars = hasWorkspace() && !m_workspace->bars().empty();
        if (orderflowPillChanged(m_symbol, hasBars, m_poll->enabled(), m_poll->lastMs(), m_poll->failed(),
                                 m_pillSignature))
            m_dirty = true;
    } else {
        ++m_refreshTicks;
    }
    if (m_dirty) {
        // However many prints arrived since the last tick, they share this one repaint.
        m_dirty = false;
        update();
    }
}

void FootprintV2Window::setLivePollEnabled(bool enabled) { m_poll->setEnabled(enabled); }

qint64 FootprintV2Window::lastPollMs() const { return m_poll->lastMs(); }

bool FootprintV2Window::pollFailed() const { return m_poll->failed(); }

void FootprintV2Window::onHistoryIngested(const QString& symbol, const QString& timeframe) {
    if (symbol.compare(m_symbol, Qt::CaseInsensitive) != 0 || timeframe != QLatin1String("tpo"))
        return;
    m_historyGap.clear();
    rebuildWorkspace(false);
    m_dirty = true;
}

void FootprintV2Window::rebuildWorkspace(bool force) {
    const QByteArray json = SnapshotStore::instance().rawChartJson(m_symbol, QStringLiteral("tpo"));
    // The workspace already holds exactly this JSON, so no job is needed. Zeroing the pending id
    // also makes onWorkspaceBuilt ignore a job still running on other data.
    if (hasWorkspace() && !json.isEmpty() && json == m_builtJson) {
        m_pendingJobId = 0;
        return;
    }
    // A forced rebuild drops the old bars at once, so the previous symbol is not drawn under the
    // new one. Without force they stay until the new build replaces them.
    if (force) {
        m_workspace.reset();
        m_builtJson.clear();
        m_live.clear();
    }
    if (!json.isEmpty()) {
        m_pendingJson = json;
        const QString symbol = m_symbol;
        const double tick = tickSizeForSymbol(symbol);
        // The job captures copies and touches no window member, so the symbol may change while it
        // runs. Each submit overwrites the pending id: if job 8 follows job 7, the answer of 7 is
        // dropped when it arrives.
        m_pendingJobId = WorkspaceBuildService::instance().submit([symbol, json, tick] {
            auto result = std::make_shared<FlowBuildResult<FootprintV2Workspace>>();
            try {
                result->workspace =
                    std::make_unique<FootprintV2Workspace>(FootprintV2Workspace::computeFromJson(symbol, json, tick));
            } catch (const EngineError& e) {
                // An engine failure travels back as text in the result, and the workspace pointer
                // stays null to mark it.
                result->error = e.message;
            }
            // The type is erased here and cast back unchecked in onWorkspaceBuilt, so both places
            // must name the same FlowBuildResult type.
            return std::static_pointer_cast<void>(result);
        });
        return;
    }
    m_workspace.reset();
    m_builtJson.clear();
    m_pendingJobId = 0;
    logFormatted(LogLevel::Info, "FootprintV2Window::rebuildWorkspace — no cached JSON for {}", m_symbol.toStdString());
}

void FootprintV2Window::onWorkspaceBuilt(quint64 jobId, std::shared_ptr<void> result) {
    if (jobId == 0 || jobId != m_pendingJobId)
        return;
    m_pendingJobId = 0;
    auto* built = static_cast<FlowBuildResult<FootprintV2Workspace>*>(result.get());
    // On failure the previous workspace and its live prints stay in place, and only the error text
    // changes.
    if (built && built->workspace && built->workspace->raw()) {
        m_workspace = std::shared_ptr<FootprintV2Workspace>(std::move(built->workspace));
        // The pending JSON belongs to this job, because it is replaced together with the pending
        // id. Keeping it lets the next rebuild recognise unchanged data.
        m_builtJson = m_pendingJson;
        m_buildError.clear();
        m_live.clear();
        m_poll->markAnswered();
        logFormatted(LogLevel::Info, "FootprintV2Window off-thread build — sym={} bars={}", m_symbol.toStdString(),
                     m_workspace->bars().size());
    } else {
        m_buildError = built ? built->error : QString();
        logFormatted(LogLevel::Info, "FootprintV2Window off-thread build produced no workspace for {}",
                     m_symbol.toStdString());
    }
    m_pendingJson.clear();
    m_dirty = true;
}

void FootprintV2Window::setSymbol(const QString& symbol) {
    if (symbol == m_symbol)
        return;
    // Assigned before the calls below, because the threshold keys and the JSON lookup are both
    // built from m_symbol.
    m_symbol = symbol;
    m_lastTradePrice = 0;
    m_hoverValid = false;
    m_hoverCol = -1;
    m_hoverTick = 0;
    m_buildError.clear();
    m_historyGap.clear();
    loadImbalanceThresholds();
    m_poll->restart();
    rebuildWorkspace(true);
    update();
}

void FootprintV2Window::setLastTrade(const QString& symbol, double price, double size, bool isBuy) {
    // Crude's prints below zero are prices of its bar; a share's figure there is none.
    if (!tradeSymbolMatches(m_symbol, symbol) || !isMarketPriceOf(price, symbol))
        return;
    // Without a workspace there is no tick grid to place the print on, so it only updates the last
    // price; the same goes for a print without size.
    if (hasWorkspace() && size > 0 && m_workspace->tickSize() > 0) {
        m_live.add(fpTickIndex(price, m_workspace->tickSize()), price, size, isBuy);
    }
    m_lastTradePrice = price;
    m_dirty = true;
}

// Upper-casing lets "es" and "ES" share one stored value.
QString FootprintV2Window::imbRatioKey(const QString& symbol) {
    return QStringLiteral("footprint/imb_ratio/%1").arg(symbol.toUpper());
}

QString FootprintV2Window::imbMinVolKey(const QString& symbol) {
    return QStringLiteral("footprint/imb_min_vol/%1").arg(symbol.toUpper());
}

void FootprintV2Window::loadImbalanceThresholds() {
    QSettings settings;
    bool ok = false;
    const double ratio = settings.value(imbRatioKey(m_symbol), 3.0).toDouble(&ok);
    // A value that does not parse, is NaN or lies below 1 gives 3. The volume below follows the
    // same pattern with 0 as its floor and 50 as its fallback.
    m_imbRatio = ok && ratio >= 1 ? ratio : 3.0;
    const double volume = settings.value(imbMinVolKey(m_symbol), 50.0).toDouble(&ok);
    m_imbMinVolume = ok && volume >= 0 ? volume : 50.0;
}

void FootprintV2Window::setImbalanceThresholds(double ratio, double minVolume) {
    // Written as a negation so that NaN takes the default too; a plain "less than 1" would let it
    // through.
    if (!(ratio >= 1))
        ratio = 3;
    if (!(minVolume >= 0))
        minVolume = 50;
    if (ratio == m_imbRatio && minVolume == m_imbMinVolume)
        return;
    m_imbRatio = ratio;
    m_imbMinVolume = minVolume;
    QSettings settings;
    settings.setValue(imbRatioKey(m_symbol), ratio);
    settings.setValue(imbMinVolKey(m_symbol), minVolume);
    m_dirty = true;
    update();
}

void FootprintV2Window::setNumbersOnlyMode(bool on) {
    if (on == m_numbersOnly)
        return;
    m_numbersOnly = on;
    QSettings().setValue(QStringLiteral("footprint/numbersOnly"), on);
    update();
}

void FootprintV2Window::setCellView(CellView view) {
    if (view == m_cellView)
        return;
    m_cellView = view;
    QSettings().setValue(QStringLiteral("footprint/cell_view"), static_cast<int>(view));
    m_dirty = true;
    update();
}

void FootprintV2Window::setVisibleBars(int bars) {
    m_visibleBars = std::clamp(bars, 4, 60);
    m_dirty = true;
}

void FootprintV2Window::setGexLevels(const QList<RavozivGexLevel>& levels) {
    m_gexLevels = levels;
    update();
}

void FootprintV2Window::setGexEnabled(bool on) {
    m_gexEnabled = on;
    update();
}

void FootprintV2Window::setChartTheme(const FlowTheme& theme) {
    if (theme == m_theme)
        return;
    m_theme = theme;
    update();
}

void FootprintV2Window::setClusterFilter(bool on, double minSize, double minRatio) {
    m_clusterFilterOn = on;
    // Switched off, both thresholds become 0, with which clusterMatches accepts any non-negative
    // volumes.
    m_clusterMinSize = on ? minSize : 0;
    m_clusterMinRatio = on ? minRatio : 0;
    update();
}

// Either side may dominate: with a ratio of 3, 30 against 10 passes and 29 against 10 does not. A
// ratio of 1 or less leaves only the size test.
bool FootprintV2Window::clusterMatches(double buy, double sell, double minSize, double minRatio) {
    if (buy + sell < minSize)
        return false;
    if (minRatio <= 1)
        return true;
    const double lo = std::min(buy, sell), hi = std::max(buy, sell);
    // Division by zero is avoided by treating a one-sided cluster as passing any ratio; a cluster
    // with no volume on either side fails.
    if (lo <= 0)
        return hi > 0;
    return hi / lo >= minRatio;
}

// The gap must exceed 30 minutes: bars exactly 30 minutes apart stay in one session, and so does a
// time that runs backwards.
bool FootprintV2Window::startsNewSession(int64_t previousRawTime, int64_t rawTime) {
    // Compared in milliseconds: 1,800,000 read as seconds is three weeks, which would carry the
    // day's delta and the session profile through every overnight gap of a history in seconds.
    return barTimeMs(rawTime) - barTimeMs(previousRawTime) > kFpSessionGapMs;
}

std::vector<double> FootprintV2Window::sessionCumulativeDelta(const std::vector<int64_t>& rawTimes,
                                                              const std::vector<double>& deltas) {
    std::vector<double> out(deltas.size());
    for (size_t j = 0; j < deltas.size(); ++j) {
        // The test for j == 0 comes first because the first bar has no predecessor to read. Deltas
        // 5, -2, 4 with a session gap before the third give 5, 3, 4. Where times run short, the
        // sum simply carries on.
        const bool newSession = j == 0 || (j < rawTimes.size() && startsNewSession(rawTimes[j - 1], rawTimes[j]));
        out[j] = deltas[j] + (newSession ? 0.0 : out[j - 1]);
    }
    return out;
}

std::vector<int> FootprintV2Window::imbalanceSides(const std::vector<FootprintV2VapRowView>& rows, double tick,
                                                   double ratio, double minVolume) {
    std::vector<int> sides(rows.size(), 0);
    if (!(tick > 0))
        return sides;
    QHash<qint64, double> buyAt, sellAt;
    buyAt.reserve(static_cast<qsizetype>(rows.size()));
    sellAt.reserve(static_cast<qsizetype>(rows.size()));
    for (const FootprintV2VapRowView& r : rows) {
        // Rows that fall on the same tick are summed here, and the whole map is filled before any
        // comparison because a row's neighbour may come later in the vector.
        buyAt[fpTickIndex(r.price, tick)] += r.buyVolume;
        sellAt[fpTickIndex(r.price, tick)] += r.sellVolume;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const qint64 k = fpTickIndex(rows[i].price, tick);
        const double buy = rows[i].buyVolume, sell = rows[i].sellVolume;
        // Diagonal comparison: the buyers at a price against the sellers one tick above,
        // and the sellers against the buyers one tick below; no neighbour row, no imbalance.
        const auto above = sellAt.constFind(k + 1);
        // With a ratio of 3 and a minimum of 50, buying 150 against 50 sold one tick above counts,
        // while 149 does not. A neighbour row with zero volume counts as beaten.
        const bool buyImb =
            buy >= minVolume && above != sellAt.cend() && (above.value() <= 0 || buy >= ratio * above.value());
        const auto below = buyAt.constFind(k - 1);
        const bool sellImb =
            sell >= minVolume && below != buyAt.cend() && (below.value() <= 0 || sell >= ratio * below.value());
        // When both diagonals qualify, the buy side wins, since a row carries a single mark.
        sides[i] = buyImb ? 1 : sellImb ? -1 : 0;
    }
    return sides;
}

// Returns inclusive index pairs for runs of at least three equal non-zero sides: 1, 1, 1, 0, -1,
// -1 gives only (0, 2). Adjacency is by index, so the order of the rows matters.
std::vector<std::pair<int, int>> FootprintV2Window::stackedRuns(const std::vector<int>& sides) {
    std::vector<std::pair<int, int>> runs;
    int start = -1;
    // Goes one step past the end with a side of 0, which closes a run that reaches the last row.
    for (int i = 0; i <= static_cast<int>(sides.size()); ++i) {
        const int side = i < static_cast<int>(sides.size()) ? sides[static_cast<size_t>(i)] : 0;
        if (start >= 0 && side == sides[static_cast<size_t>(start)])
            continue;
        if (start >= 0 && i - start >= 3)
            runs.emplace_back(start, i - 1);
        // A direct switch from buy to sell ends one run and starts the next at the same index.
        start = side != 0 ? i : -1;
    }
    return runs;
}

void FootprintV2Window::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_dirty = true;
    m_poll->requestIfOld();
}

void FootprintV2Window::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize size = event->size();
    // An unchanged size is skipped only if the frame is ready, so a surface that could not be made
    // is tried again on the next resize event.
    if (size.width() == m_surfaceWidth && size.height() == m_surfaceHeight && m_frame.ready())
        return;
    m_surfaceWidth = size.width();
    m_surfaceHeight = size.height();
    if (m_surfaceWidth > 0 && m_surfaceHeight > 0) {
        const bool ok = m_frame.resize(m_surfaceWidth, m_surfaceHeight);
        logFormatted(LogLevel::Info, "FootprintV2Window::resizeEvent {}x{} surface={}", m_surfaceWidth, m_surfaceHeight,
                     ok ? "ok" : "NULL");
    } else {
        m_frame.resize(0, 0);
    }
}

QImage FootprintV2Window::shotSurfaceImage() const { return m_frame.shot(); }

} // namespace quorvane
