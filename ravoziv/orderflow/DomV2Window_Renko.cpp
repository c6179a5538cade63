// The ladder's renko footprint: the brick switch, the feed of its bricks and the fold of the
// prints since the service's last brick.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include "data/PanelDataFetcher.h"
#include "engine_bridge/ChartReplyBars.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/DomV2WindowState.h"
#include "orderflow/LadderRenkoFeed.h"

namespace quorvane {

namespace {

// Fetches closed renko bricks for the ladder's symbol as JSON, turns them into footprint candles,
// and extends them with candles folded from live prints. The window's methods only forward to the
// feed, which restarts on a new brick size, refreshes on a timer and takes each reply or failure
// back through a signal. Prints gather in a queue that a reply trims up to its newest brick. When
// candles are asked for, the remaining prints are folded onto that brick's close, so a reply has
// to come first for there to be a tail.
constexpr size_t kDomRenkoBrickCap = 40;
constexpr int kDomRenkoRefreshMs = 10000;
// The prints kept for the bricks the service has not closed yet.
constexpr int64_t kDomRenkoWindowMs = 900001;

// Finds the cell with the largest total. Equal totals go to the lower key, so the result does not
// depend on the order the cells are visited in.
void domRenkoPoc(DomLadderTypes::FpCandle& c) {
    c.pocVolume = 0.0;
    c.pocKey = 0;
    for (auto it = c.cells.cbegin(); it != c.cells.cend(); ++it) {
        const double total = it->buy + it->sell;
        if (total > c.pocVolume || (total == c.pocVolume && total > 0 && it.key() < c.pocKey)) {
            c.pocVolume = total;
            c.pocKey = it.key();
        }
    }
}

} // namespace

// Accepts 1, 2 or 4; anything else becomes 0, which turns the bricks off. This happens before the
// comparison, so a bad value while already off changes nothing.
void DomV2Window::setFootprintBrick(double brick) {
    if (brick != 1.0 && brick != 2.0 && brick != 4.0)
        brick = 0.0;
    if (brick == m_d->footprintPanel.brick())
        return;
    m_d->footprintPanel.setBrick(brick);
    QSettings().setValue(QStringLiteral("dom/fp_brick/") + m_d->symbol, brick);
    // Must follow setBrick, because restartRenko reads the size back from the panel.
    restartRenko();
    m_d->rowWin.layoutValid = false;
    m_d->pacing.needsRepaint = true;
    update();
}

void DomV2Window::restartRenko() { m_d->renko.restart(m_d->symbol, m_d->footprintPanel.brick(), !m_d->minimalMode); }
void DomV2Window::refreshRenko() { m_d->renko.refresh(); }
void DomV2Window::onRenkoFetched(const QByteArray& bytes) { m_d->renko.applyReply(bytes); }
void DomV2Window::onRenkoFailed(const QString& error) { m_d->renko.applyFailure(error); }
std::deque<DomV2Window::FpCandle> DomV2Window::renkoBandCandles() const { return m_d->renko.bandCandles(); }

LadderRenkoFeed::LadderRenkoFeed(std::function<bool()> mayFetch, std::function<double()> tick, QObject* parent)
    : QObject(parent), m_mayFetch(std::move(mayFetch)), m_tick(std::move(tick)) {}

// A missing callback, zero, a negative or NaN all give 0.25, so the divisions by the tick never
// see zero.
double LadderRenkoFeed::tickOrDefault() const {
    const double tick = m_tick ? m_tick() : 0.0;
    return tick > 0 ? tick : 0.25;
}

void LadderRenkoFeed::restart(const QString& symbol, double brick, bool startRefresh) {
    m_symbol = symbol;
    m_brick = brick;
    m_bricks.clear();
    m_prints.clear();
    m_delayed = false;
    // The previous reply's brick size is left as it was; the zero close keeps bandCandles from
    // using it until a new reply sets both.
    m_lastBrickMs = 0;
    m_lastClose = 0.0;
    m_status = brick > 0 ? QStringLiteral(QT_TR_NOOP("loading")) : QString();
    if (brick > 0 && startRefresh) {
        if (!m_timer) {
            m_timer = new QTimer(this);
            connect(m_timer, &QTimer::timeout, this, &LadderRenkoFeed::refresh);
        }
        m_timer->start(kDomRenkoRefreshMs);
        // The timer first fires after a full interval, so the first request goes out here.
        refresh();
    } else if (m_timer) {
        m_timer->stop();
    }
}

void LadderRenkoFeed::refresh() {
    // An empty m_mayFetch callback counts as permission. The negated comparison also turns away a
    // NaN brick.
    if (!(m_brick > 0) || m_symbol.isEmpty() || (m_mayFetch && !m_mayFetch()))
        return;
    if (!m_fetcher) {
        m_fetcher = new PanelDataFetcher(this);
        connect(m_fetcher, &PanelDataFetcher::fetched, this, &LadderRenkoFeed::applyReply);
        connect(m_fetcher, &PanelDataFetcher::failed, this, &LadderRenkoFeed::applyFailure);
    }
    const QString symbol = QString::fromLatin1(QUrl::toPercentEncoding(m_symbol));
    // The two-argument arg() fills both places in one pass. A symbol such as A/B is encoded as
    // A%2FB, and its %2 would be taken for the brick's place if the arguments were set one after
    // the other.
    m_fetcher->fetch(QStringLiteral("/api/chart?symbol=%1&bar=renko&brick=%2&days=1")
                         .arg(symbol, QString::asprintf("%g", m_brick)),
                     15000);
}

void LadderRenkoFeed::applyReply(const QByteArray& bytes) {
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    const double replyBrick = root.value(QStringLiteral("bar_brick")).toDouble();
    const QJsonValue ohlcValue = root.value(QStringLiteral("ohlc"));
    if (root.isEmpty() || !(replyBrick > 0) || !ohlcValue.isArray()) {
        applyFailure(QStringLiteral("malformed renko reply"));
        return;
    }
    const double tick = tickOrDefault();
    const QJsonArray ohlc = ohlcValue.toArray();
    // The last bricks that have their time, open and close: a brick the service sent with one of
    // them null, as a text or left out is left out, never drawn from a price of 0 up to the market.
    std::vector<FpCandle> bricks;
    double lastClose = 0.0;
    // Walks from the newest brick back, so the cap counts only sound bricks and keeps the latest
    // 40; the list is reversed afterwards to run oldest first.
    for (qsizetype i = ohlc.size() - 1; i >= 0 && bricks.size() < kDomRenkoBrickCap; --i) {
        const QJsonObject o = ohlc[i].toObject();
        const double time = chartBarNumber(o.value(QStringLiteral("time")));
        const double open = chartBarNumber(o.value(QStringLiteral("open")));
        const double close = chartBarNumber(o.value(QStringLiteral("close")));
        if (!chartBarSound(time, open, std::max(open, close), std::min(open, close), close))
            continue;
        FpCandle c;
        c.time = int64_t(time);
        c.high = std::max(open, close);
        c.low = std::min(open, close);
        c.tick = tick;
        for (const QJsonValue& lv : o.value(QStringLiteral("levels")).toArray()) {
            const QJsonObject l = lv.toObject();
            const double p = l.value(QStringLiteral("p")).toDouble();
            if (p == 0 || !std::isfinite(p))
                continue;
            // Levels that round to the same tick are summed: with a tick of 0.25, 5000.25 gets key
            // 20001.
            DomLadderTypes::FpCell& cell = c.cells[std::llround(p / tick)];
            cell.buy += l.value(QStringLiteral("bv")).toDouble();
            cell.sell += l.value(QStringLiteral("sv")).toDouble();
            c.high = std::max(c.high, p);
            c.low = std::min(c.low, p);
        }
        domRenkoPoc(c);
        // The first sound brick met is the newest, and its close is where the live tail starts.
        if (bricks.empty())
            lastClose = close;
        bricks.push_back(std::move(c));
    }
    if (bricks.empty() && !ohlc.isEmpty()) {
        // Bricks, none of them with its prices: the ones shown stay, and the column says why
        // when it has none.
        applyFailure(QStringLiteral("renko reply without prices"));
        return;
    }
    std::reverse(bricks.begin(), bricks.end());
    m_delayed = root.value(QStringLiteral("delayed")).toBool(false);
    m_replyBrick = replyBrick;
    // An empty array is a valid answer and replaces the old bricks. The zero close then stops any
    // tail from being folded.
    if (bricks.empty()) {
        m_lastBrickMs = 0;
        m_lastClose = 0.0;
        m_status = QStringLiteral(QT_TR_NOOP("no bricks yet"));
    } else {
        // Brick times are in whole seconds, print times in milliseconds.
        m_lastBrickMs = bricks.back().time * 1000;
        m_lastClose = lastClose;
        m_status.clear();
    }
    m_bricks = std::move(bricks);
    while (!m_prints.empty() && m_prints.front().atMs < m_lastBrickMs)
        m_prints.pop_front();
    emit changed();
}

// Bricks already held stay, and their status is left alone; only an empty feed gets a reason.
// Listeners are notified either way.
void LadderRenkoFeed::applyFailure(const QString& error) {
    Q_UNUSED(error);
    if (m_bricks.empty())
        m_status = (m_fetcher && m_fetcher->lastHttpStatus() == 400) ? QStringLiteral(QT_TR_NOOP("brick too small for today"))
                                                                     : QStringLiteral(QT_TR_NOOP("unavailable"));
    emit changed();
}

void LadderRenkoFeed::addPrint(const RenkoPrint& print) {
    m_prints.push_back(print);
    // Age is measured from the newest print, not from a clock: one exactly 900000 ms older stays,
    // one a millisecond older goes.
    while (!m_prints.empty() && print.atMs - m_prints.front().atMs >= kDomRenkoWindowMs)
        m_prints.pop_front();
}

std::deque<LadderRenkoFeed::FpCandle> LadderRenkoFeed::bandCandles() const {
    std::deque<FpCandle> out(m_bricks.begin(), m_bricks.end());
    if (!m_delayed && m_lastClose != 0 && std::isfinite(m_lastClose)) {
        // The reply's own size comes first, as the closes being continued were built with it.
        const double brick = m_replyBrick > 0 ? m_replyBrick : m_brick;
        std::vector<RenkoPrint> tail;
        // Prints from the last brick's own second are left out, since its time is no finer than
        // that: for a brick at 12000 ms the tail starts at 13000 ms.
        for (const RenkoPrint& p : m_prints)
            if (p.atMs >= m_lastBrickMs + 1000)
                tail.push_back(p);
        for (FpCandle& c : DomLadderRules::foldRenkoTail(m_lastClose, brick, tickOrDefault(), tail))
            out.push_back(std::move(c));
    }
    // The tail can push the total past the cap; the oldest bricks give way.
    while (out.size() > kDomRenkoBrickCap)
        out.pop_front();
    return out;
}

std::vector<DomV2Window::FpCandle> DomLadderRules::foldRenkoTail(double last, double brick, double tick,
                                                                 const std::vector<RenkoPrint>& prints) {
    std::vector<FpCandle> out;
    // 0 is no close; crude's bricks may close below zero.
    if (last == 0 || !std::isfinite(last) || !(brick > 0))
        return out;
    if (!(tick > 0))
        tick = 0.25;
    FpCandle working;
    working.tick = tick;
    working.forming = true;
    bool hasVolume = false;
    // Emits one closed brick. The first one closed by a print takes all the gathered volume;
    // further bricks from the same print come out with no cells.
    const auto close = [&](double from, double to, int64_t timeSec) {
        FpCandle c;
        c.time = timeSec;
        c.high = std::max(from, to);
        c.low = std::min(from, to);
        c.tick = tick;
        if (hasVolume) {
            c.cells = std::move(working.cells);
            c.pocVolume = working.pocVolume;
            c.pocKey = working.pocKey;
            c.tick = working.tick;
            working.cells.clear();
            working.pocVolume = 0.0;
            working.pocKey = 0;
            hasVolume = false;
        }
        // Volume traded outside the body becomes a wick: from 100 with brick 2, prints at 98.5 and
        // then 102 give a brick from 100 to 102 with its low at 98.5.
        for (auto it = c.cells.cbegin(); it != c.cells.cend(); ++it) {
            c.high = std::max(c.high, double(it.key()) * tick);
            c.low = std::min(c.low, double(it.key()) * tick);
        }
        out.push_back(std::move(c));
    };
    for (const RenkoPrint& p : prints) {
        if (!(p.price > 0) || !(p.size > 0))
            continue;
        const qint64 key = std::llround(p.price / tick);
        // The print is added before the closing checks, so the one that completes a brick is
        // counted in it.
        FpCell& cell = working.cells[key];
        (p.buy ? cell.buy : cell.sell) += p.size;
        const double total = cell.buy + cell.sell;
        if (total > working.pocVolume || (total == working.pocVolume && key < working.pocKey)) {
            working.pocVolume = total;
            working.pocKey = key;
        }
        const int64_t sec = p.atMs / 1000;
        working.time = sec;
        hasVolume = true;
        // One print may close several bricks: from 100 with brick 2, 104.5 closes 102 and then
        // 104. The small tolerance lets a price a rounding error short of the threshold still
        // count.
        while (p.price >= last + brick - 1e-9) {
            // Closes snap to multiples of the brick: from 100.25 with brick 1, a print at 101.25
            // closes at 101.
            const double next = brick * std::round((last + brick) / brick);
            // Ends the loop if rounding yields no progress, which would otherwise repeat forever.
            if (next <= last + 1e-9)
                break;
            close(last, next, sec);
            last = next;
        }
        while (p.price <= last - brick + 1e-9) {
            const double next = brick * std::round((last - brick) / brick);
            if (next >= last - 1e-9)
                break;
            close(last, next, sec);
            last = next;
        }
    }
    // Volume left after the last close becomes the forming candle, the only one with that flag.
    // Its range comes from its cells alone, not from the last close, and the extreme starting
    // values are always replaced because there is at least one cell.
    if (!working.cells.isEmpty()) {
        working.high = -1e300;
        working.low = 1e300;
        for (auto it = working.cells.cbegin(); it != working.cells.cend(); ++it) {
            working.high = std::max(working.high, double(it.key()) * tick);
            working.low = std::min(working.low, double(it.key()) * tick);
        }
        out.push_back(std::move(working));
    }
    return out;
}

} // namespace quorvane
