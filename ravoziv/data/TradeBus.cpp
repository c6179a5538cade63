// Single-producer trade ring with interned symbol texts on the consuming side.
#include "data/TradeBus.h"

#include "core/fnv1a.h"

#include <QTimer>
#include <cstring>

#include "data/SpscQueue.h"

namespace quorvane {

TradeBus::TradeBus(int rateHz, uint64_t capacity, QObject* parent)
    : QObject(parent), m_ring(std::make_unique<SpscQueue<Pod>>(capacity)), m_timer(new QTimer(this)) {
    qRegisterMetaType<TradeTick>("quorvane::TradeTick");
    qRegisterMetaType<TradeTickList>("quorvane::TradeTickList");
    m_timer->setInterval(std::max(1, 1000 / std::max(1, rateHz)));
    connect(m_timer, &QTimer::timeout, this, &TradeBus::drain);
    m_timer->start();
}

TradeBus::~TradeBus() = default;

int TradeBus::intervalMs() const { return m_timer->interval(); }

uint64_t TradeBus::capacity() const { return m_ring->capacity(); }

TradeBus::SymbolTag TradeBus::symbolTag(const QString& symbol) noexcept {
    SymbolTag tag;
    std::memset(tag.text, 0, sizeof(tag.text));
    const qsizetype n = std::min<qsizetype>(symbol.size(), 23);
    const QChar* units = symbol.constData();
    for (qsizetype i = 0; i < n; ++i)
        tag.text[i] = static_cast<char>(units[i].unicode() & 0x7F);
    tag.key = fnv1a64(tag.text, static_cast<size_t>(n));
    return tag;
}

bool TradeBus::pushTrade(const QString& symbol, double price, double size, bool buy, int64_t timeUs) noexcept {
    const qsizetype n = std::min<qsizetype>(symbol.size(), 23);
    const size_t bytes = static_cast<size_t>(n) * sizeof(char16_t);
    if (n != m_last.count || std::memcmp(m_last.units, symbol.constData(), bytes) != 0) {
        std::memcpy(m_last.units, symbol.constData(), bytes);
        m_last.count = n;
        m_last.tag = symbolTag(symbol);
    }
    return pushTrade(m_last.tag, price, size, buy, timeUs);
}

bool TradeBus::pushTrade(const SymbolTag& symbol, double price, double size, bool buy, int64_t timeUs) noexcept {
    const bool queued = m_ring->tryPushWith([&](Pod& pod) {
        pod.price = price;
        pod.size = size;
        pod.timeUs = timeUs;
        pod.symbolKey = symbol.key;
        std::memcpy(pod.text, symbol.text, sizeof(pod.text));
        pod.buy = buy ? 1 : 0;
    });
    // Each counter has one writer, so a plain add published by a relaxed store is enough;
    // a locked add would cost more than the ring itself.
    std::atomic<uint64_t>& counter = queued ? m_pushed : m_dropped;
    counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return queued;
}

void TradeBus::drain() {
    TradeTickList batch;
    Pod pod;
    // Runs of one symbol are the rule; the table is asked only when the symbol changes.
    const QString* last = nullptr;
    uint64_t lastKey = 0;
    while (batch.size() < kMaxPerDrain && m_ring->tryPop(pod)) {
        if (batch.isEmpty())
            batch.reserve(kMaxPerDrain);
        if (!last || pod.symbolKey != lastKey) {
            auto it = m_symbols.constFind(pod.symbolKey);
            if (it == m_symbols.cend())
                it = m_symbols.insert(
                    pod.symbolKey,
                    QString::fromLatin1(pod.text, static_cast<qsizetype>(::strnlen(pod.text, sizeof(pod.text)))));
            last = &*it;
            lastKey = pod.symbolKey;
        }
        batch.append(TradeTick{*last, pod.price, pod.size, pod.buy != 0, pod.timeUs});
    }
    if (batch.isEmpty())
        return;
    m_delivered.store(m_delivered.load(std::memory_order_relaxed) + static_cast<uint64_t>(batch.size()),
                      std::memory_order_relaxed);
    emit tradesReceived(batch);
}

void TradeBus::injectMainThread(const QString& symbol, double price, double size, bool buy) {
    emit tradesReceived(TradeTickList{TradeTick{symbol, price, size, buy, 0}});
}

} // namespace quorvane
