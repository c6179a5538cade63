// The correlated markets panel's data, timing and correlations; its painting is in
// CorrelatedMarketsWindow_Paint.cpp.
#include "panels/xasset/CorrelatedMarketsWindow.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaObject>
#include <QRegion>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "core/FrameClock.h"
#include "core/Logging.h"
#include "data/PanelDataFetcher.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/EngineHandle.h"
#include "market/ChartFetchSymbol.h"
#include "market/FuturesSymbols.h"
#include "market/Instruments.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "shell/SymbolBus.h"

namespace quorvane {

namespace {

QString corrQueryValue(const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); }

// Engine bar times are seconds as producers write them; a producer writing milliseconds is read too.
int64_t corrBarSeconds(int64_t t) { return t > 100000000000LL ? t / 1000 : t; }

} // namespace

const QStringList& CorrelatedMarketsWindow::sectors() {
    static const QStringList list{QStringLiteral("XLK"),  QStringLiteral("XLF"), QStringLiteral("XLE"),
                                  QStringLiteral("XLV"),  QStringLiteral("XLI"), QStringLiteral("XLY"),
                                  QStringLiteral("XLP"),  QStringLiteral("XLU"), QStringLiteral("XLB"),
                                  QStringLiteral("XLRE"), QStringLiteral("XLC")};
    return list;
}

CorrelatedMarketsWindow::CorrelatedMarketsWindow(EngineHandle* engine, SymbolBus* symbolBus, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_symbolBus(symbolBus), m_quotesFetcher(new PanelDataFetcher(this)),
      m_historyFetcher(new PanelDataFetcher(this)), m_quotesTimer(new QTimer(this)), m_recomputeTimer(new QTimer(this)),
      m_flashTimer(new FrameTimer(this)) {
    setMinimumSize(CorrelatedColumns::kMinimumWidth, 300);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Each damaged band gets the panel's opaque ground or a row's before anything else.
    setDamagePaintsOpaque(true);
    connect(m_quotesFetcher, &PanelDataFetcher::fetched, this, &CorrelatedMarketsWindow::onQuotes);
    connect(m_quotesFetcher, &PanelDataFetcher::failed, this, &CorrelatedMarketsWindow::onQuotesFailed);
    connect(m_historyFetcher, &PanelDataFetcher::fetched, this, &CorrelatedMarketsWindow::onHistory);
    connect(m_historyFetcher, &PanelDataFetcher::failed, this, &CorrelatedMarketsWindow::onHistoryFailed);
    connect(m_quotesTimer, &QTimer::timeout, this, &CorrelatedMarketsWindow::refreshQuotes);
    connect(m_recomputeTimer, &QTimer::timeout, this, &CorrelatedMarketsWindow::recomputeCorrelations);
    m_quotesTimer->start(20000);
    m_recomputeTimer->start(10000);
    m_flashTimer->setWholeFrames(true);
    m_flashTimer->setInterval(33);
    // The tick that finds no flash running repaints the rows clear and stops: the panel's own
    // paint may never come while it is hidden behind another tab, and the timer must not outlive
    // the flashes there.
    connect(m_flashTimer, &FrameTimer::timeout, this, [this] {
        takePendingTrades();
        redrawChanges();
        if (!anyRowFlashing(fixedOrWallNowMs()))
            m_flashTimer->stop();
    });
    if (m_symbolBus) {
        m_symbol = m_symbolBus->symbol();
        connect(m_symbolBus, &SymbolBus::symbolChanged, this, &CorrelatedMarketsWindow::onSymbolChanged);
    }
    if (m_symbol.isEmpty())
        m_symbol = QStringLiteral("ES");
    rebuildComplex();
    refreshQuotes();
    recomputeCorrelations();
}

bool CorrelatedMarketsWindow::flashTimerActive() const { return m_flashTimer->isActive(); }

bool CorrelatedMarketsWindow::anyRowFlashing(int64_t nowMs) const {
    for (const QList<Row>* rows : {&m_complexRows, &m_sectorRows})
        for (const Row& r : *rows)
            if (r.shown && dense::flashRunning(r.flashUntilMs, nowMs))
                return true;
    return false;
}

QStringList CorrelatedMarketsWindow::currentComplex() const {
    QStringList out;
    for (const Row& r : m_complexRows)
        out.append(r.symbol);
    for (const Row& r : m_sectorRows)
        out.append(r.symbol);
    return out;
}

void CorrelatedMarketsWindow::rebuildComplex() {
    m_matchCache.clear();
    // The funds' order and the breadth point into the rows about to be replaced.
    ++m_complexSerial;
    m_complexRows.clear();
    m_anchor = Row{};
    m_anchor.symbol = m_symbol;
    m_anchor.belowZero = canTradeBelowZero(m_symbol);
    m_root = xmarket::complexRootFor(m_symbol);
    QStringList members;
    if (const xmarket::Complex* c = xmarket::complexFor(m_root)) {
        for (const char* m : c->members) {
            if (!m || !*m)
                break;
            members.append(QLatin1String(m));
        }
    } else {
        for (const char* m : xmarket::kDefaultComplex) {
            if (!m || !*m)
                break;
            members.append(QLatin1String(m));
        }
    }
    for (const QString& m : members.mid(0, 6)) {
        if (m == m_root)
            continue;
        Row r;
        r.symbol = m;
        r.belowZero = canTradeBelowZero(m);
        m_complexRows.append(r);
    }
    m_sectorRows.clear();
    for (const QString& s : sectors()) {
        bool taken = s == m_root;
        for (const Row& r : m_complexRows)
            taken = taken || r.symbol == s;
        if (taken)
            continue;
        Row r;
        r.symbol = s;
        m_sectorRows.append(r);
    }
    emit complexChanged(currentComplex());
}

void CorrelatedMarketsWindow::refreshQuotes() {
    if (!isVisible())
        return;
    QStringList list{m_root};
    list += currentComplex();
    if (!list.contains(QStringLiteral("DXY")))
        list.append(QStringLiteral("DXY"));
    QStringList encoded;
    for (const QString& s : list)
        encoded.append(corrQueryValue(s));
    m_quotesFetcher->fetch(QLatin1String(kQuotesPath) + QStringLiteral("?symbols=") + encoded.join(QLatin1Char(',')),
                           9000);
}

void CorrelatedMarketsWindow::storeMinute(const QString& key, int64_t minute, double price) {
    xmarket::MinuteSeries& s = m_series[key];
    s.insert(minute, price);
    while (s.size() > kSeriesCap)
        s.erase(s.begin());
}

void CorrelatedMarketsWindow::applyQuote(Row& row, const QJsonObject& q, int64_t nowMs) {
    const double last = q.value(QLatin1String("last")).toDouble();
    const bool hasLast = isMarketPrice(last, row.belowZero);
    if (hasLast && !row.live)
        row.last = last;
    // A change sent as null or as a text is no change of the day, never a flat +0.00%.
    const QJsonValue change = q.value(QLatin1String("change_pct"));
    row.hasChange = change.isDouble() && std::isfinite(change.toDouble());
    row.changePct = row.hasChange ? change.toDouble() : 0;
    row.high = q.value(QLatin1String("high")).toDouble();
    row.low = q.value(QLatin1String("low")).toDouble();
    row.volume = q.value(QLatin1String("volume")).toDouble();
    row.avgVolume = q.value(QLatin1String("avg_volume")).toDouble();
    row.open = q.value(QLatin1String("open")).toDouble();
    row.prevClose = q.value(QLatin1String("prev_close")).toDouble();
    if (row.live)
        followLiveChange(row);
    if (hasLast)
        storeMinute(row.symbol, nowMs / 1000 / 60 * 60, last);
}

void CorrelatedMarketsWindow::followLiveChange(Row& row) {
    // A print moves the price past the quote's own change: the row's change is that of the price
    // it shows, or a level that moved a point reads the quote's stale percent beside it.
    if (isMarketPrice(row.prevClose, row.belowZero) && isMarketPrice(row.last, row.belowZero)) {
        row.changePct = corrChangePct(row.last, row.prevClose);
        row.hasChange = true;
    }
}

void CorrelatedMarketsWindow::onQuotes(const QByteArray& bytes) {
    const QJsonDocument doc = PanelDataFetcher::replyDocument(bytes);
    if (!doc.isObject()) {
        m_lastError = QStringLiteral("bad json");
        markContentDirty();
        return;
    }
    const int64_t now = fixedOrWallNowMs();
    for (const QJsonValue& v : doc.object().value(QLatin1String("quotes")).toArray()) {
        const QJsonObject q = v.toObject();
        const QString s = q.value(QLatin1String("symbol")).toString();
        const auto same = [&s](const QString& other) { return s.compare(other, Qt::CaseInsensitive) == 0; };
        if (same(m_root))
            applyQuote(m_anchor, q, now);
        for (Row& r : m_complexRows)
            if (same(r.symbol))
                applyQuote(r, q, now);
        for (Row& r : m_sectorRows)
            if (same(r.symbol))
                applyQuote(r, q, now);
        if (same(QStringLiteral("DXY"))) {
            m_dxyRow.symbol = QStringLiteral("DXY");
            applyQuote(m_dxyRow, q, now);
        }
    }
    m_lastQuotes = OwnStamp::now();
    m_lastError.clear();
    markContentDirty();
}

void CorrelatedMarketsWindow::onQuotesFailed(const QString& error) {
    m_lastError = error;
    markContentDirty();
}

QString CorrelatedMarketsWindow::historyKeyFor(const QString& queued) const {
    // The root is asked on behalf of the symbol itself (ES for ESZ5): its minutes belong with
    // the ones the symbol's quotes and prints add, under the one key the correlations read.
    return queued == m_root ? m_symbol : queued;
}

void CorrelatedMarketsWindow::seedHistory() {
    if (!isVisible()) {
        logFormatted(LogLevel::Debug, "corr: seedHistory skipped \u2014 not visible");
        // The seeding is owed to the partners of now: the show seeds them, however recent the
        // last seeding was (of another symbol's partners), and the last partners still queued
        // are not asked while hidden.
        m_historyQueue.clear();
        m_lastSeedMs = 0;
        return;
    }
    QStringList queue{m_root};
    queue += currentComplex();
    queue.removeDuplicates();
    m_historyQueue = queue;
    m_lastSeedMs = m_steady();
    logFormatted(LogLevel::Debug, "corr: seeding 1m history for {} symbols", m_historyQueue.size());
    pumpHistory();
}

void CorrelatedMarketsWindow::pumpHistory() {
    if (!m_historyInFlight.isEmpty() || m_historyQueue.isEmpty())
        return;
    m_historyInFlight = m_historyQueue.takeFirst();
    m_historyInFlightKey = historyKeyFor(m_historyInFlight);
    m_historyFetcher->fetch(QLatin1String(kChartPath) + QStringLiteral("?symbol=") +
                                corrQueryValue(chartFetchSymbol(m_historyInFlight)) +
                                QStringLiteral("&resolution=1m&days=2"),
                            9000);
}

void CorrelatedMarketsWindow::onHistory(const QByteArray& bytes) {
    const QString key = m_historyInFlightKey;
    m_historyInFlight.clear();
    m_historyInFlightKey.clear();
    QJsonParseError error{};
    const QJsonDocument doc = PanelDataFetcher::replyDocument(bytes, &error);
    const QJsonArray ohlc = doc.object().value(QLatin1String("ohlc")).toArray();
    if (error.error == QJsonParseError::NoError && doc.isObject() && !key.isEmpty() && !ohlc.isEmpty()) {
        xmarket::MinuteSeries& s = m_series[key];
        const bool belowZero = canTradeBelowZero(key);
        for (const QJsonValue& v : ohlc) {
            const QJsonObject o = v.toObject();
            const double time = o.value(QLatin1String("time")).toDouble();
            const double close = o.value(QLatin1String("close")).toDouble();
            if (!(time >= 1) || !isMarketPrice(close, belowZero) || time > double(std::numeric_limits<int64_t>::max() / 2))
                continue;
            const int64_t minute = int64_t(time) / 60 * 60;
            if (!s.contains(minute))
                s.insert(minute, close);
        }
        while (s.size() > kSeriesCap)
            s.erase(s.begin());
        logFormatted(LogLevel::Debug, "corr: seeded {} minutes for {}", s.size(), key.toStdString());
        markContentDirty();
    }
    pumpHistory();
    if (m_historyQueue.isEmpty() && m_historyInFlight.isEmpty())
        recomputeCorrelations();
}

void CorrelatedMarketsWindow::onHistoryFailed(const QString&) {
    m_historyInFlight.clear();
    m_historyInFlightKey.clear();
    pumpHistory();
}

const QVarLengthArray<int, 4>& CorrelatedMarketsWindow::rowsMatching(const QString& tradeSymbol) {
    auto it = m_matchCache.constFind(tradeSymbol);
    if (it != m_matchCache.cend())
        return *it;
    // A busy tape names a few dozen symbols; a cache that grew past any tape's is started over.
    if (m_matchCache.size() >= 4096)
        m_matchCache.clear();
    QVarLengthArray<int, 4> rows;
    if (tradeSymbolMatches(m_anchor.symbol, tradeSymbol))
        rows.append(0);
    for (int i = 0; i < m_complexRows.size(); ++i)
        if (tradeSymbolMatches(m_complexRows[i].symbol, tradeSymbol))
            rows.append(1 + i);
    for (int i = 0; i < m_sectorRows.size(); ++i)
        if (tradeSymbolMatches(m_sectorRows[i].symbol, tradeSymbol))
            rows.append(1 + int(m_complexRows.size()) + i);
    return *m_matchCache.insert(tradeSymbol, rows);
}

void CorrelatedMarketsWindow::takeTradesLater(const TradeTickList& batch) {
    if (batch.isEmpty())
        return;
    const bool idle = m_pendingTrades.isEmpty();
    // Most of the tape is other markets' (the desk's watchlist, charts and ladders): a print no
    // row of the complex takes changes nothing here, and a batch of only such prints costs no
    // call at all. The rows' prints keep their order.
    for (const TradeTick& t : batch)
        if ((t.price > 0 || t.price < 0) && !rowsMatching(t.symbol).isEmpty())
            m_pendingTrades.append(t);
    if (m_pendingTrades.isEmpty())
        return;
    // A running flash's next frame takes them; else one call takes every batch before it.
    if (idle && !m_flashTimer->isActive())
        QMetaObject::invokeMethod(this, &CorrelatedMarketsWindow::takePendingTrades, Qt::QueuedConnection);
}

void CorrelatedMarketsWindow::takePendingTrades() {
    const TradeTickList trades = std::exchange(m_pendingTrades, {});
    // The batch's changes are marked once, after its last print: the symbol's own prints start
    // no flash, and marking each of a fast tape's prints took a fifth of the GUI thread to work
    // out the panel's bands again for a picture only the last of them reaches.
    const bool frameComing = m_flashTimer->isActive();
    bool changed = false;
    // One reading of the clock for the batch: its prints came in together.
    const int64_t now = fixedOrWallNowMs();
    for (const TradeTick& t : trades)
        changed = takeTrade(t.symbol, t.price, now) || changed;
    if (!trades.isEmpty())
        redrawAfterPrints(frameComing, changed);
}

void CorrelatedMarketsWindow::setLastTrade(const QString& symbol, double price) {
    if (!(price > 0 || price < 0) || rowsMatching(symbol).isEmpty())
        return;
    const bool frameComing = m_flashTimer->isActive();
    redrawAfterPrints(frameComing, takeTrade(symbol, price, fixedOrWallNowMs()));
}

void CorrelatedMarketsWindow::redrawAfterPrints(bool frameComing, bool changed) {
    // While a flash runs, its timer is the panel's frame clock: its next frame draws the new
    // prices too, so a busy tape costs one paint a frame rather than one a batch. A print at the
    // last price changes no row, but in a new second the header's age it shows has turned: the
    // panel drawn whole would read the new age, so its slot is drawn again.
    if (!frameComing && (changed || headerTurned()))
        redrawChanges();
}

bool CorrelatedMarketsWindow::takeTrade(const QString& symbol, double price, int64_t now) {
    if (!(price > 0 || price < 0))
        return false;
    const QVarLengthArray<int, 4>& rows = rowsMatching(symbol);
    if (rows.isEmpty())
        return false;
    bool flashed = false;
    // Most prints repeat the last price: they add to the minutes but change nothing painted.
    bool changed = false;
    // A painted row the trader cannot see (below the part of the panel its dock shows) takes
    // the new price without a flash: its wash would need frames nobody sees, and would stay in
    // the kept picture if none came. A row the frame does not paint as a row draws no wash.
    std::optional<QRegion> sight;
    const auto outOfSight = [&](const Row& r) {
        if (!sight)
            sight = visibleRegion();
        return !sight->intersects(QRect(0, r.paintedY, width(), 18));
    };
    const auto take = [&](Row& r) {
        if (!isMarketPrice(price, r.belowZero))
            return;
        if (r.last != 0 && r.last != price) {
            r.tickDir = r.last < price ? +1 : -1;
            if (!r.shown || !outOfSight(r)) {
                r.flashUntilMs = dense::flashUntil(now);
                flashed = flashed || r.shown;
            }
        }
        const double wasLast = r.last, wasChange = r.changePct;
        const bool wasLive = r.live, hadChange = r.hasChange;
        r.last = price;
        r.live = true;
        followLiveChange(r);
        const bool rowChanged = wasLast != r.last || !wasLive || hadChange != r.hasChange || wasChange != r.changePct;
        r.damaged = r.damaged || rowChanged;
        changed = changed || rowChanged;
        storeMinute(r.symbol, now / 60000 * 60, price);
    };
    // In the order the rows are listed: the symbol, its partners, the sector funds.
    for (const int i : rows) {
        if (i == 0)
            take(m_anchor);
        else if (i <= m_complexRows.size())
            take(m_complexRows[i - 1]);
        else
            take(m_sectorRows[i - 1 - int(m_complexRows.size())]);
    }
    if (flashed && isVisible() && !m_flashTimer->isActive())
        m_flashTimer->start();
    return changed;
}

bool CorrelatedMarketsWindow::headerTurned() const {
    return m_chromePainted && headerWords() != m_paintedChrome.header;
}

xmarket::MinuteSeries CorrelatedMarketsWindow::minuteSeriesOf(const QString& symbol) const {
    if (m_engine) {
        try {
            const std::vector<QuorvaneBar> bars =
                m_engine->getRecentBars(kEngineBars, EngineHandle::seedForKey(symbol));
            if (bars.size() >= 2) {
                int64_t gap = std::numeric_limits<int64_t>::max();
                for (size_t i = 1; i < bars.size(); ++i)
                    gap = std::min(gap, corrBarSeconds(bars[i].time) - corrBarSeconds(bars[i - 1].time));
                if (gap >= 30 && gap <= 120) {
                    xmarket::MinuteSeries out;
                    for (const QuorvaneBar& b : bars)
                        out.insert(corrBarSeconds(b.time) / 60 * 60, b.close);
                    return out;
                }
            }
        } catch (const EngineError&) {
            // The store below stands in; nothing to report.
        }
    }
    return m_series.value(symbol);
}

void CorrelatedMarketsWindow::recomputeCorrelations() {
    if (!isVisible())
        return;
    QHash<QString, xmarket::MinuteSeries> cache;
    const auto seriesOf = [&](const QString& s) -> const xmarket::MinuteSeries& {
        auto it = cache.find(s);
        if (it == cache.end())
            it = cache.insert(s, minuteSeriesOf(s));
        return *it;
    };
    const xmarket::MinuteSeries anchorSeries = seriesOf(m_symbol);
    // Most recomputes come within the same minute as the one before and find every correlation
    // as it was: a row is drawn again only when one of its own readings moved.
    const auto correlate = [&](Row& r) {
        const xmarket::MinuteSeries& s = seriesOf(r.symbol);
        const double r2h = r.r, r30m = r.r30;
        const int count = r.count, count30 = r.count30;
        std::tie(r.r, r.count) = xmarket::joinedR(anchorSeries, s, 120, 30);
        std::tie(r.r30, r.count30) = xmarket::joinedR(anchorSeries, s, 30, 24);
        if (!(r.r == r2h && r.count == count && r.r30 == r30m && r.count30 == count30))
            r.damaged = true;
    };
    for (Row& r : m_complexRows)
        correlate(r);
    for (Row& r : m_sectorRows)
        correlate(r);

    const QStringList labelsBefore = m_matrixLabels;
    const QList<MatrixCell> matrixBefore = m_matrix;
    m_matrixLabels = {m_symbol};
    for (const Row& r : m_complexRows) {
        if (m_matrixLabels.size() >= 7)
            break;
        m_matrixLabels.append(r.symbol);
    }
    const int n = int(m_matrixLabels.size());
    m_matrix = QList<MatrixCell>(n * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j) {
            const auto [r, count] = xmarket::joinedR(seriesOf(m_matrixLabels[i]), seriesOf(m_matrixLabels[j]), 120, 30);
            m_matrix[i * n + j] = {r, count};
        }

    m_hasVwap = false;
    m_hasFlow = false;
    if (m_engine) {
        try {
            const std::vector<QuorvaneBar> bars =
                m_engine->getRecentBars(kEngineBars, EngineHandle::seedForKey(m_symbol));
            const int64_t nowSec = fixedOrWallNowMs() / 1000;
            if (!bars.empty() && corrBarSeconds(bars.back().time) >= nowSec - 5399) {
                const size_t first = bars.size() > 240 ? bars.size() - 240 : 0;
                double V = 0, P = 0, B = 0, S = 0;
                for (size_t i = first; i < bars.size(); ++i) {
                    V += bars[i].volume;
                    P += bars[i].close * bars[i].volume;
                    B += bars[i].buy_volume;
                    S += bars[i].sell_volume;
                }
                if (V > 0) {
                    m_vwap = P / V;
                    m_hasVwap = true;
                    if (B + S > 0) {
                        m_flowPct = (B - S) / V * 100.0;
                        m_hasFlow = true;
                    }
                }
            }
        } catch (const EngineError&) {
            m_hasVwap = false;
            m_hasFlow = false;
        }
    }
    // The matrix lies in no band of its own: a moved cell draws the panel whole. Otherwise the
    // rows and strips (the VWAP and the flow) that changed are drawn, or the whole panel where the
    // frame's layout moved (the legend's joined minutes among it).
    const bool matrixMoved =
        m_matrixLabels != labelsBefore ||
        !std::equal(m_matrix.cbegin(), m_matrix.cend(), matrixBefore.cbegin(), matrixBefore.cend(),
                    [](const MatrixCell& a, const MatrixCell& b) { return a.r == b.r && a.count == b.count; });
    if (matrixMoved)
        markContentDirty();
    else
        redrawChanges();
}

void CorrelatedMarketsWindow::showEvent(QShowEvent* event) {
    PerfPanel::showEvent(event);
    refreshQuotes();
    if (m_lastSeedMs == 0 || m_steady() - m_lastSeedMs > 600000)
        seedHistory();
    recomputeCorrelations();
}

// A hidden panel paints nothing, so a flash has nothing to animate: the rows are painted from
// their stored state at the next show.
void CorrelatedMarketsWindow::hideEvent(QHideEvent* event) {
    PerfPanel::hideEvent(event);
    stopFlashFrames();
}

void CorrelatedMarketsWindow::stopFlashFrames() {
    m_flashTimer->stop();
    // Prints that came while the flash ran wait for its next frame, and every batch after them
    // waits behind them: with that frame gone they are taken a turn later, or the rows keep their
    // old prices for good.
    if (!m_pendingTrades.isEmpty())
        QMetaObject::invokeMethod(this, &CorrelatedMarketsWindow::takePendingTrades, Qt::QueuedConnection);
}

void CorrelatedMarketsWindow::onSymbolChanged(const QString& symbol) {
    if (symbol.isEmpty() || symbol == m_symbol)
        return;
    m_symbol = symbol;
    rebuildComplex();
    refreshQuotes();
    seedHistory();
    recomputeCorrelations();
    markContentDirty();
    update();
}

} // namespace quorvane
