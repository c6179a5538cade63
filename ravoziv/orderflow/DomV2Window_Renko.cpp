// Renko footprint: the day's closed bricks come from the service's chart endpoint every ten
// seconds; the bricks since the last one it knows, and the one still forming, are folded here
// from the ladder's own prints, so the column moves with the tape between refreshes.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include "data/PanelDataFetcher.h"
#include "orderflow/DomV2Window.h"

namespace quorvane {

namespace {

constexpr size_t kDomRenkoBrickCap = 40;
constexpr int kDomRenkoRefreshMs = 10000;

void domRenkoPoc(DomV2Window::FpCandle& c) {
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

void DomV2Window::setFootprintBrick(double brick) {
    if (brick != 1.0 && brick != 2.0 && brick != 4.0)
        brick = 0.0;
    if (brick == m_footprintBrick)
        return;
    m_footprintBrick = brick;
    QSettings().setValue(QStringLiteral("dom/fp_brick/") + m_symbol, brick);
    restartRenko();
    m_layoutValid = false;
    m_needsRepaint = true;
    update();
}

// Drops every brick and print and, while renko is on, starts the refresh from scratch.
void DomV2Window::restartRenko() {
    m_renkoBricks.clear();
    m_renkoPrints.clear();
    m_renkoDelayed = false;
    m_renkoLastBrickMs = 0;
    m_renkoLastClose = 0.0;
    m_renkoStatus = m_footprintBrick > 0 ? QStringLiteral(QT_TR_NOOP("loading")) : QString();
    if (m_footprintBrick > 0 && !m_minimalMode) {
        if (!m_renkoTimer) {
            m_renkoTimer = new QTimer(this);
            connect(m_renkoTimer, &QTimer::timeout, this, &DomV2Window::refreshRenko);
        }
        m_renkoTimer->start(kDomRenkoRefreshMs);
        refreshRenko();
    } else if (m_renkoTimer) {
        m_renkoTimer->stop();
    }
}

void DomV2Window::refreshRenko() {
    if (!(m_footprintBrick > 0) || m_minimalMode || m_symbol.isEmpty() || !isVisible())
        return;
    if (!m_renkoFetcher) {
        m_renkoFetcher = new PanelDataFetcher(this);
        connect(m_renkoFetcher, &PanelDataFetcher::fetched, this, &DomV2Window::onRenkoFetched);
        connect(m_renkoFetcher, &PanelDataFetcher::failed, this, &DomV2Window::onRenkoFailed);
    }
    const QString symbol = QString::fromLatin1(QUrl::toPercentEncoding(m_symbol));
    m_renkoFetcher->fetch(QStringLiteral("/api/chart?symbol=%1&bar=renko&brick=%2&days=1")
                              .arg(symbol, QString::asprintf("%g", m_footprintBrick)),
                          15000);
}

void DomV2Window::onRenkoFetched(const QByteArray& bytes) {
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    const double replyBrick = root.value(QStringLiteral("bar_brick")).toDouble();
    const QJsonValue ohlcValue = root.value(QStringLiteral("ohlc"));
    if (root.isEmpty() || !(replyBrick > 0) || !ohlcValue.isArray()) {
        onRenkoFailed(QStringLiteral("malformed renko reply"));
        return;
    }
    m_renkoDelayed = root.value(QStringLiteral("delayed")).toBool(false);
    m_renkoReplyBrick = replyBrick;
    const double tick = m_tickSize > 0 ? m_tickSize : 0.25;
    const QJsonArray ohlc = ohlcValue.toArray();
    std::vector<FpCandle> bricks;
    for (qsizetype i = std::max<qsizetype>(0, ohlc.size() - qsizetype(kDomRenkoBrickCap)); i < ohlc.size(); ++i) {
        const QJsonObject o = ohlc[i].toObject();
        FpCandle c;
        c.time = int64_t(o.value(QStringLiteral("time")).toDouble());
        const double open = o.value(QStringLiteral("open")).toDouble();
        const double close = o.value(QStringLiteral("close")).toDouble();
        c.high = std::max(open, close);
        c.low = std::min(open, close);
        c.tick = tick;
        for (const QJsonValue& lv : o.value(QStringLiteral("levels")).toArray()) {
            const QJsonObject l = lv.toObject();
            const double p = l.value(QStringLiteral("p")).toDouble();
            if (!(p > 0))
                continue;
            FpCell& cell = c.cells[std::llround(p / tick)];
            cell.buy += l.value(QStringLiteral("bv")).toDouble();
            cell.sell += l.value(QStringLiteral("sv")).toDouble();
            c.high = std::max(c.high, p);
            c.low = std::min(c.low, p);
        }
        domRenkoPoc(c);
        bricks.push_back(std::move(c));
    }
    m_renkoBricks = std::move(bricks);
    if (ohlc.isEmpty()) {
        m_renkoLastBrickMs = 0;
        m_renkoLastClose = 0.0;
        m_renkoStatus = QStringLiteral(QT_TR_NOOP("no bricks yet"));
    } else {
        const QJsonObject last = ohlc.last().toObject();
        m_renkoLastBrickMs = int64_t(last.value(QStringLiteral("time")).toDouble()) * 1000;
        m_renkoLastClose = last.value(QStringLiteral("close")).toDouble();
        m_renkoStatus.clear();
    }
    while (!m_renkoPrints.empty() && m_renkoPrints.front().atMs < m_renkoLastBrickMs)
        m_renkoPrints.pop_front();
    m_needsRepaint = true;
    update();
}

void DomV2Window::onRenkoFailed(const QString& error) {
    Q_UNUSED(error);
    if (m_renkoBricks.empty())
        m_renkoStatus = (m_renkoFetcher && m_renkoFetcher->lastHttpStatus() == 400)
                            ? QStringLiteral(QT_TR_NOOP("brick too small for today"))
                            : QStringLiteral(QT_TR_NOOP("unavailable"));
    m_needsRepaint = true;
    update();
}

std::deque<DomV2Window::FpCandle> DomV2Window::renkoBandCandles() const {
    std::deque<FpCandle> out(m_renkoBricks.begin(), m_renkoBricks.end());
    if (!m_renkoDelayed && m_renkoLastClose > 0) {
        const double brick = m_renkoReplyBrick > 0 ? m_renkoReplyBrick : m_footprintBrick;
        std::vector<RenkoPrint> tail;
        for (const RenkoPrint& p : m_renkoPrints)
            if (p.atMs >= m_renkoLastBrickMs + 1000)
                tail.push_back(p);
        for (FpCandle& c : foldRenkoTail(m_renkoLastClose, brick, m_tickSize > 0 ? m_tickSize : 0.25, tail))
            out.push_back(std::move(c));
    }
    while (out.size() > kDomRenkoBrickCap)
        out.pop_front();
    return out;
}

std::vector<DomV2Window::FpCandle> DomV2Window::foldRenkoTail(double last, double brick, double tick,
                                                              const std::vector<RenkoPrint>& prints) {
    std::vector<FpCandle> out;
    if (!(last > 0) || !(brick > 0))
        return out;
    if (!(tick > 0))
        tick = 0.25;
    FpCandle working;
    working.tick = tick;
    working.forming = true;
    bool hasVolume = false;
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
        while (p.price >= last + brick - 1e-9) {
            const double next = brick * std::round((last + brick) / brick);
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
