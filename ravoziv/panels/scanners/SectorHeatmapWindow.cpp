// The heat map asks the engine for each proxy's bars under the FNV-1a id of its symbol; a daily
// change compares the last close with the last close of the proxy's previous trading day, the
// day read by the proxy's own market (futures roll at the 18:00 New York reopen).
#include "panels/scanners/SectorHeatmapWindow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/fnv1a.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/EngineHandle.h"
#include "market/NewYorkClock.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "shell/SymbolBus.h"
#include "core/numtext.h"

namespace quorvane {
namespace {

// A function-local static, built on the first call and never changed afterwards. The map iterates
// in key order, so `proxySymbols` and `recomputeAggregates` both visit the sectors from "Auto" to
// "Vol", whatever order the entries are written in.
const std::map<QString, QString>& sectorTable() {
    static const std::map<QString, QString> table = {
        {"Auto", "TSLA"},  {"Crypto", "BTC"}, {"Energy", "CL"}, {"FX", "DXY"},  {"Grains", "ZC"}, {"Index", "ES"},
        {"Media", "NFLX"}, {"Metal", "GC"},   {"Rates", "ZN"},  {"Tech", "NQ"}, {"Vol", "VIX"},
    };
    return table;
}

// Bar times may come in seconds or milliseconds, and size tells them apart: 1700000000000 is above
// the limit and becomes 1700000000, while 1700000000 passes through unchanged.
int64_t secondsOf(int64_t barTime) { return barTime > 1000000000000LL ? barTime / 1000 : barTime; }

} // namespace

QStringList SectorHeatmapWindow::proxySymbols() {
    QStringList out;
    for (const auto& [sector, symbol] : sectorTable())
        out << symbol;
    return out;
}

// Accepts either time unit, since the value goes through `secondsOf` first. The symbol matters as
// much as the time: the same instant can belong to different trading days in different markets, so
// day numbers are compared only within one symbol.
int64_t SectorHeatmapWindow::dayOf(const QString& symbol, int64_t barTime) {
    return symbolTradingDay(symbol, secondsOf(barTime));
}

SectorHeatmapWindow::SectorHeatmapWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_bus(bus) {
    setWindowTitle(tr_("Sector Heatmap"));
    setMinimumSize(420, 280);
    setMouseTracking(false);
    // Qt no longer clears the background before a paint, so `paintEvent` has to cover the whole
    // widget itself; its first fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    // Runs before either timer exists. That holds because a flash needs a previous change to
    // compare with: on this first pass there is none, `m_flashEnds` stays empty, and the check at
    // the end of the function stops before it touches `m_animationTimer`.
    recomputeAggregates();
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(kRecomputeMs);
    connect(m_refreshTimer, &QTimer::timeout, this, [this] {
        // The timer keeps ticking while the panel is hidden, but the engine is not queried for
        // bars nobody sees.
        if (!isVisible())
            return;
        recomputeAggregates();
        update();
    });
    m_refreshTimer->start();
    m_animationTimer = new QTimer(this);
    m_animationTimer->setInterval(33);
    connect(m_animationTimer, &QTimer::timeout, this, [this] {
        // Repaint before testing for the end: the tick that finds the last flash over has then
        // already requested the frame that draws the tiles without it.
        update();
        const int64_t now = fixedOrWallNowMs();
        const bool live =
            std::any_of(m_flashEnds.cbegin(), m_flashEnds.cend(), [now](int64_t end) { return dense::flashRunning(end, now); });
        if (!live)
            m_animationTimer->stop();
    });
}

// Rebuilds all tiles from the engine's bars, sorts them, then compares each change with the one
// kept from the last pass to start flashes. Without an engine each sector still gets an entry,
// marked unavailable.
void SectorHeatmapWindow::recomputeAggregates() {
    m_aggregates.clear();
    int tried = 0, failed = 0;
    int64_t oldest = std::numeric_limits<int64_t>::max();
    bool anyAvailable = false;
    for (const auto& [sector, symbol] : sectorTable()) {
        SectorAgg agg{sector, symbol, 0, false};
        if (m_engine) {
            ++tried;
            // Declared outside the try, so a failed request leaves it empty and the sector takes
            // the same path as one with no bars. Only the exception counts as a failure; an empty
            // answer does not.
            std::vector<QuorvaneBar> bars;
            try {
                const QByteArray utf8 = symbol.toUtf8();
                // The newest bars as held: thinned, the newest bar would merge days and carry the
                // first one's time, so the reference would lie days back and the tile look stale.
                bars = m_engine->getRecentBars(kBarsAsked, fnv1a64(utf8.constData(), std::size_t(utf8.size())));
            } catch (const EngineError&) {
                ++failed;
            }
            if (!bars.empty()) {
                const QuorvaneBar& last = bars.back();
                const int64_t lastDay = dayOf(symbol, last.time);
                // The fallback when all the bars fall on one trading day: the change is then
                // measured from the oldest bar's close, and a single bar gives 0%.
                double reference = bars.front().close;
                // Walks back from the newest bar to the first one of an earlier day, which is that
                // day's last close. With closes of 100 on the earlier day and 101, 102 on the
                // latest, the reference is 100 and the change +2%.
                for (auto it = bars.rbegin(); it != bars.rend(); ++it) {
                    if (dayOf(symbol, it->time) < lastDay) {
                        reference = it->close;
                        break;
                    }
                }
                agg.change = reference > 0 ? (last.close / reference - 1.0) * 100.0 : 0.0;
                agg.available = true;
                anyAvailable = true;
                // The header shows one age for the whole panel, so the stalest of the proxies'
                // newest bars decides it, in milliseconds.
                oldest = std::min(oldest, secondsOf(last.time) * 1000);
            }
        }
        m_aggregates.push_back(agg);
    }
    // When no sector has data, the old time and note stay as they were; `paintEvent` shows "NO
    // DATA" then and reads neither.
    if (anyAvailable) {
        m_asOfMs = oldest;
        m_unavailableNote =
            failed >= 1 ? QStringLiteral("%1/%2 sector feeds unavailable").arg(failed).arg(tried) : QString();
    }
    // Available sectors come first, then the larger move regardless of sign, so -3% precedes +2%.
    // Tile order and the accent frame follow from this.
    std::sort(m_aggregates.begin(), m_aggregates.end(), [](const SectorAgg& a, const SectorAgg& b) {
        if (a.available != b.available)
            return a.available;
        return std::fabs(a.change) > std::fabs(b.change);
    });
    const int64_t now = fixedOrWallNowMs();
    for (const SectorAgg& a : m_aggregates) {
        if (!a.available)
            continue;
        const auto previous = m_previousChanges.constFind(a.sector);
        if (previous != m_previousChanges.cend() && std::fabs(*previous - a.change) > 1e-6) {
            m_flashEnds.insert(a.sector, dense::flashUntil(now));
            m_flashDirections.insert(a.sector, a.change > *previous ? 1 : -1);
        }
        // Stored even when no flash starts. A sector that drops out keeps its last value, so on
        // its return it is compared with the change last seen.
        m_previousChanges.insert(a.sector, a.change);
    }
    // Ended flashes stay in the map, so the timer may start with nothing running; its first tick
    // then stops it.
    if (!m_flashEnds.isEmpty() && !m_animationTimer->isActive())
        m_animationTimer->start();
}

void SectorHeatmapWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_lastSize = size();
}

void SectorHeatmapWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // Cleared before the early return below, so a panel without data has no tiles left to click.
    m_tileRects.clear();
    const int W = width(), H = height();
    p.fillRect(rect(), kBg);
    // Breadth counts available sectors only, and moves within 0.05% either way count as neither up
    // nor down, so the two counts may not add up to `n`. The small starting `range` keeps the heat
    // scale above zero when every change is 0.
    int n = 0, up = 0, down = 0;
    double sum = 0, range = 0.001;
    for (const SectorAgg& a : m_aggregates) {
        if (!a.available)
            continue;
        ++n;
        sum += a.change;
        up += a.change > 0.05 ? 1 : 0;
        down += a.change < -0.05 ? 1 : 0;
        range = std::max(range, std::fabs(a.change));
    }
    const int64_t now = fixedOrWallNowMs();
    dense::StatusText status{QStringLiteral("NO DATA"), kTextMuted};
    if (n > 0)
        status = dense::freshnessStatus(m_asOfMs, true, m_unavailableNote, now);
    const int h = dense::panelHeader(p, W, QStringLiteral("SECTOR HEATMAP"), status.text, status.colour);
    if (n == 0) {
        dense::honestEmpty(p, QRect(QPoint(16, h), QPoint(W - 17, H - 1)), QStringLiteral("Awaiting sector data..."));
        return;
    }
    const double mean = sum / n;
    const int b = dense::sectionBanner(p, 8, h + 4, W - 16, QStringLiteral("MARKET BREADTH"), 15);
    // Placed left to right once; an Arabic desk reads the breadth line and the tiles from the
    // right, the largest move in the top right tile, and a click finds the tile where it is drawn.
    // Each text's own letters set its direction, so a change keeps its sign in front.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    p.setLayoutDirection(Qt::LayoutDirectionAuto);
    QFont small = font();
    small.setPointSizeF(8.5);
    small.setBold(false);
    p.setFont(small);
    p.setPen(kTextMuted);
    p.drawText(QRect(16, b, W - 33, 16), side.align(Qt::AlignLeft | Qt::AlignVCenter),
               trCountArg("Avg %1 sector", "Avg %1 sectors", n));
    QFont bold = font();
    bold.setPointSizeF(9);
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(mean >= 0 ? kLong : kShort);
    p.drawText(QRect(16, b, W - 33, 16), side.align(Qt::AlignRight | Qt::AlignVCenter),
               tr_("%1   %2 up / %3 down").arg(numtext::asprintf("%+.2f%%", mean)).arg(up).arg(down));

    const int stored = m_lastSize.width();
    // A width of 420 gives 3 columns and 560 or more gives 4; the lower bound of 2 also covers a
    // width not yet set. The rows round up: 11 tiles in 3 columns need 4 rows.
    const int columns = stored >= 560 ? 4 : std::max(2, stored / 140);
    const int count = int(m_aggregates.size());
    const int rows = (count + columns - 1) / columns;
    const QList<QRect> cells = dense::gridLayout(QRect(QPoint(8, b + 20), QPoint(W - 9, H - 18)), rows, columns, 0, 5);
    // Sized to match `m_aggregates` index by index, which is how a click finds its symbol. A tile
    // that gets no cell keeps a null rectangle, which contains no point.
    m_tileRects.assign(std::size_t(count), QRect());
    for (int j = 0; j < count && j < cells.size(); ++j) {
        const SectorAgg& a = m_aggregates[std::size_t(j)];
        const QRect cell = side.box(cells.at(j));
        m_tileRects[std::size_t(j)] = cell;
        if (a.available)
            dense::heatCellSigned(p, cell, a.change, range);
        else
            p.fillRect(cell, kBgCard);
        const int64_t end = m_flashEnds.value(a.sector, 0);
        if (dense::flashRunning(end, now)) {
            p.save();
            // The tint holds at 0.3 until 400 ms remain, then fades evenly: 200 ms before the end
            // it is 0.15.
            p.setOpacity(std::min(double(end - now) / 400.0, 1.0) * 0.3);
            p.fillRect(cell, m_flashDirections.value(a.sector, 0) == -1 ? kShort : kLong);
            p.restore();
        }
        QPen outline(j == 0 ? kAccent : kBorderStrong, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        // A one-pixel frame on whole pixels: without antialiasing it stays one crisp pixel wide.
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(outline);
        p.setBrush(Qt::NoBrush);
        // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle, so it
        // is shrunk by one to keep the frame inside the cell.
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        p.restore();
        QFont name = font();
        name.setPointSizeF(9.5);
        name.setBold(true);
        p.setFont(name);
        p.setPen(kAccent);
        // "Vol" is the volatility sector (its proxy is the VIX), not traded volume.
        p.drawText(cell.adjusted(8, 4, -8, 0), side.align(Qt::AlignLeft | Qt::AlignTop),
                   a.sector == QLatin1String("Vol") ? trSense(a.sector, QStringLiteral("Volatility sector"))
                                                    : tr_(a.sector));
        QFont value = font();
        value.setPointSizeF(12);
        value.setBold(true);
        p.setFont(value);
        p.setPen(a.available ? kTextPrimary : kTextMuted);
        p.drawText(cell, Qt::AlignCenter, a.available ? numtext::asprintf("%+.2f%%", a.change) : QStringLiteral("-"));
        QFont proxy = font();
        proxy.setPointSizeF(8);
        proxy.setBold(false);
        p.setFont(proxy);
        p.setPen(kTextMuted);
        p.drawText(cell.adjusted(8, 0, -8, -4), side.align(Qt::AlignLeft | Qt::AlignBottom), a.symbol);
    }
    // Ends the per-text direction set above, so the footer is drawn in the widget's own direction.
    p.setLayoutDirection(layoutDirection());
    dense::legendFooter(p, rect(),
                        tr_("daily change% heat (per-day spread +-%1%) - click a tile to chart it")
                            .arg(numtext::asprintf("%.1f", range)),
                        {{tr_("gain"), kLong}, {tr_("loss"), kShort}}, true);
}

void SectorHeatmapWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_aggregates.empty())
        return;
    const QPoint at(int(std::lround(event->position().x())), int(std::lround(event->position().y())));
    // The two lists can differ in length, as after a paint that returned early, so only indexes
    // present in both are tested.
    const std::size_t n = std::min(m_aggregates.size(), m_tileRects.size());
    for (std::size_t j = 0; j < n; ++j) {
        if (m_tileRects[j].contains(at)) {
            if (m_bus)
                m_bus->setSymbol(m_aggregates[j].symbol);
            return;
        }
    }
}

} // namespace quorvane
