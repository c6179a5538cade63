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
#include "orderflow/DomV2WindowState.h"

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
    if (brick == m_d->footprintBrick)
        return;
    m_d->footprintBrick = brick;
    QSettings().setValue(QStringLiteral("dom/fp_brick/") + m_d->symbol, brick);
    restartRenko();
    m_d->layoutValid = false;
    m_d->needsRepaint = true;
    update();
}

// Drops every brick and print and, while renko is on, starts the refresh from scratch.
void DomV2Window::restartRenko() {
    m_d->renkoBricks.clear();
    m_d->renkoPrints.clear();
    m_d->renkoDelayed = false;
    m_d->renkoLastBrickMs = 0;
    m_d->renkoLastClose = 0.0;
    m_d->renkoStatus = m_d->footprintBrick > 0 ? QStringLiteral(QT_TR_NOOP("loading")) : QString();
    if (m_d->footprintBrick > 0 && !m_d->minimalMode) {
        if (!m_d->renkoTimer) {
            m_d->renkoTimer = new QTimer(this);
            connect(m_d->renkoTimer, &QTimer::timeout, this, &DomV2Window::refreshRenko);
        }
        m_d->renkoTimer->start(kDomRenkoRefreshMs);
        refreshRenko();
    } else if (m_d->renkoTimer) {
        m_d->renkoTimer->stop();
    }
}

void DomV2Window::refreshRenko() {
    if (!(m_d->footprintBrick > 0) || m_d->minimalMode || m_d->symbol.isEmpty() || !isVisible())
        return;
    if (!m_d->renkoFetcher) {
        m_d->renkoFetcher = new PanelDataFetcher(this);
        connect(m_d->renkoFetcher, &PanelDataFetcher::fetched, this, &DomV2Window::onRenkoFetched);
        connect(m_d->renkoFetcher, &PanelDataFetcher::failed, this, &DomV2Window::onRenkoFailed);
    }
    const QString symbol = QString::fromLatin1(QUrl::toPercentEncoding(m_d->symbol));
    m_d->renkoFetcher->fetch(QStringLiteral("/api/chart?symbol=%1&bar=renko&brick=%2&days=1")
                                 .arg(symbol, QString::asprintf("%g", m_d->footprintBrick)),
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
    m_d->renkoDelayed = root.value(QStringLiteral("delayed")).toBool(false);
    m_d->renkoReplyBrick = replyBrick;
    const double tick = m_d->tickSize > 0 ? m_d->tickSize : 0.25;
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
    m_d->renkoBricks = std::move(bricks);
    if (ohlc.isEmpty()) {
        m_d->renkoLastBrickMs = 0;
        m_d->renkoLastClose = 0.0;
        m_d->renkoStatus = QStringLiteral(QT_TR_NOOP("no bricks yet"));
    } else {
        const QJsonObject last = ohlc.last().toObject();
        m_d->renkoLastBrickMs = int64_t(last.value(QStringLiteral("time")).toDouble()) * 1000;
        m_d->renkoLastClose = last.value(QStringLiteral("close")).toDouble();
        m_d->renkoStatus.clear();
    }
    while (!m_d->renkoPrints.empty() && m_d->renkoPrints.front().atMs < m_d->renkoLastBrickMs)
        m_d->renkoPrints.pop_front();
    m_d->needsRepaint = true;
    update();
}

void DomV2Window::onRenkoFailed(const QString& error) {
    Q_UNUSED(error);
    if (m_d->renkoBricks.empty())
        m_d->renkoStatus = (m_d->renkoFetcher && m_d->renkoFetcher->lastHttpStatus() == 400)
                               ? QStringLiteral(QT_TR_NOOP("brick too small for today"))
                               : QStringLiteral(QT_TR_NOOP("unavailable"));
    m_d->needsRepaint = true;
    update();
}

std::deque<DomV2Window::FpCandle> DomV2Window::renkoBandCandles() const {
    std::deque<FpCandle> out(m_d->renkoBricks.begin(), m_d->renkoBricks.end());
    if (!m_d->renkoDelayed && m_d->renkoLastClose > 0) {
        const double brick = m_d->renkoReplyBrick > 0 ? m_d->renkoReplyBrick : m_d->footprintBrick;
        std::vector<RenkoPrint> tail;
        for (const RenkoPrint& p : m_d->renkoPrints)
            if (p.atMs >= m_d->renkoLastBrickMs + 1000)
                tail.push_back(p);
        for (FpCandle& c : foldRenkoTail(m_d->renkoLastClose, brick, m_d->tickSize > 0 ? m_d->tickSize : 0.25, tail))
            out.push_back(std::move(c));
    }
    while (out.size() > kDomRenkoBrickCap)
        out.pop_front();
    return out;
}

std::vector<DomV2Window::FpCandle> DomLadderRules::foldRenkoTail(double last, double brick, double tick,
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
