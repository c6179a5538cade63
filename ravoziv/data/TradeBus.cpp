// Single-producer trade ring with interned symbol texts on the consuming side.
#include "data/TradeBus.h"

#include "core/Logging.h"

#include "core/fnv1a.h"

#include <QMutex>
#include <QTimer>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "data/SpscQueue.h"

namespace quorvane {

namespace {

// The symbol texts the buses hand out, kept for the life of the process. A QString over text
// that never goes away carries no reference count, so copying it into each of a batch's 4,096
// prints costs no atomic operation; with a counted string those increments (and the matching
// decrements when the batch is dropped) were most of a drain. A feed names a handful of
// symbols; past kMaxKept distinct texts (a hostile feed inventing names) the bus falls back to
// ordinary strings, so the store stays bounded.
QString keptSymbolText(const char* latin1, qsizetype n) {
    static constexpr qsizetype kMaxKept = 4096;
    struct Kept {
        QBasicMutex lock;
        QHash<QByteArray, QString> byText; // one kept text per symbol, whichever bus asks
        std::vector<std::unique_ptr<char16_t[]>> texts;
    };
    // Reached from this pointer until exit, so leak checkers see the texts as held, and never
    // destroyed, so no string outlives its text during static destruction.
    static auto* kept = new Kept;
    const QByteArray key(latin1, n);
    QMutexLocker guard(&kept->lock);
    if (const auto it = kept->byText.constFind(key); it != kept->byText.cend())
        return *it;
    QString plain = QString::fromLatin1(latin1, n);
    if (qsizetype(kept->texts.size()) >= kMaxKept)
        return plain;
    auto text = std::make_unique<char16_t[]>(size_t(n) + 1);
    std::memcpy(text.get(), plain.constData(), size_t(n) * sizeof(char16_t));
    const QString shared = QString::fromRawData(reinterpret_cast<const QChar*>(text.get()), n);
    kept->texts.push_back(std::move(text));
    kept->byText.insert(key, shared);
    return shared;
}

// A symbol is a few units: compared in line eight bytes at a time (the last eight overlapping),
// where a call to memcmp cost as much as the rest of the push.
[[gnu::always_inline]] inline bool sameUnits(const char16_t* a, const QChar* qb, qsizetype n) noexcept {
    const auto* b = reinterpret_cast<const char*>(qb);
    const auto* ab = reinterpret_cast<const char*>(a);
    if (n < 4) {
        for (qsizetype i = 0; i < n; ++i)
            if (a[i] != qb[i].unicode())
                return false;
        return true;
    }
    const size_t bytes = size_t(n) * sizeof(char16_t);
    uint64_t x, y;
    for (size_t off = 0; off + 8 < bytes; off += 8) {
        std::memcpy(&x, ab + off, 8);
        std::memcpy(&y, b + off, 8);
        if (x != y)
            return false;
    }
    std::memcpy(&x, ab + bytes - 8, 8);
    std::memcpy(&y, b + bytes - 8, 8);
    return x == y;
}

// The same representation: one data block (or none), one text, one length.
[[gnu::always_inline]] inline bool sameString(const QString& a, const QString& b) noexcept {
    // d_ptr() only reads, but Qt offers it on a mutable pointer alone.
    auto& x = const_cast<QString::DataPointer&>(a.data_ptr());
    auto& y = const_cast<QString::DataPointer&>(b.data_ptr());
    return x.data() == y.data() && x.size == y.size && x.d_ptr() == y.d_ptr();
}

} // namespace

TradeBus::TradeBus(int rateHz, uint64_t capacity, QObject* parent)
    : QObject(parent), m_ring(std::make_unique<SpscQueue<Pod>>(capacity)), m_timer(new QTimer(this)) {
    qRegisterMetaType<TradeTick>("quorvane::TradeTick");
    qRegisterMetaType<TradeTickList>("quorvane::TradeTickList");
    m_periodMs = std::max(1, 1000 / std::max(1, rateHz));
    m_timer->setInterval(m_periodMs);
    connect(m_timer, &QTimer::timeout, this, &TradeBus::drain);
    m_timer->start();
    m_clock.start();
    // Without the pipe the bus still drains on its timer.
    if (m_wake.open(this, [this] { drainWhenDue(); })) {
        m_dueTimer = new QTimer(this);
        m_dueTimer->setSingleShot(true);
        m_dueTimer->setTimerType(Qt::PreciseTimer);
        connect(m_dueTimer, &QTimer::timeout, this, &TradeBus::drainWhenDue);
    }
}

TradeBus::~TradeBus() = default;

// GUI side, woken by a push: the print is handed on a few milliseconds after the last batch at
// the latest, not at the end of the period, so a chart shows it within a frame. A wake inside
// that gap waits for its end (prints of the gap come together); a batch handed on here starts the
// timer's period afresh.
void TradeBus::drainWhenDue() {
    const qint64 gap = qint64(std::min(kQuickGapMs, m_periodMs)) * 1000000;
    const qint64 since = m_clock.nsecsElapsed() - m_lastBatchNs;
    if (m_lastBatchNs >= 0 && since < gap) {
        if (m_dueTimer && !m_dueTimer->isActive())
            m_dueTimer->start(int((gap - since + 999999) / 1000000));
        return;
    }
    // The period starts afresh only where the drain leaves the timer running: a lone print's
    // drain puts the bus back to sleep, and arming the timer before it only to stop it again
    // cost two calls into the dispatcher on every wake.
    m_freshPeriod = true;
    drain();
    if (std::exchange(m_freshPeriod, false))
        startPeriod();
}

void TradeBus::startPeriod() {
    ++m_periodStarts;
    m_timer->start(m_periodMs);
}

// True when the timer sleeps: the flag reached the producer and the ring was read empty after
// that, so the next print wakes the bus. A print pushed while the flag went up, which may have
// missed it, is found by that read and keeps the timer at its period.
bool TradeBus::sleepUntilWoken() {
    if (!m_wake.raiseForEveryProducer())
        return false;
    if (m_ring->readable() == 0) {
        m_timer->stop();
        m_freshPeriod = false; // asleep: the next print's wake starts the period
    }
    return true;
}

int TradeBus::intervalMs() const { return m_periodMs; }

int TradeBus::tickMs() const { return m_timer->isActive() ? m_timer->interval() : 0; }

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

// Both pushes in one body the compiler places in each, so the text push is one call.
[[gnu::always_inline]] inline bool TradeBus::pushTagged(const SymbolTag& symbol, double price, double size, bool buy,
                                                        int64_t timeUs) noexcept {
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
    if (!queued)
        return false;
    // Last, so the rare call to the wake keeps nothing of the push alive across it.
    m_wake.pushed();
    return true;
}

bool TradeBus::pushTrade(const QString& symbol, double price, double size, bool buy, int64_t timeUs) noexcept {
    const qsizetype n = std::min<qsizetype>(symbol.size(), 23);
    const size_t bytes = static_cast<size_t>(n) * sizeof(char16_t);
    if (n != m_last.count || !sameUnits(m_last.units, symbol.constData(), n)) {
        std::memcpy(m_last.units, symbol.constData(), bytes);
        m_last.count = n;
        m_last.tag = symbolTag(symbol);
    }
    return pushTagged(m_last.tag, price, size, buy, timeUs);
}

bool TradeBus::pushTrade(const SymbolTag& symbol, double price, double size, bool buy, int64_t timeUs) noexcept {
    return pushTagged(symbol, price, size, buy, timeUs);
}

void TradeBus::drain() {
    if (m_dueTimer)
        m_dueTimer->stop();
    const qsizetype ready = qsizetype(std::min<uint64_t>(m_ring->readable(), kMaxPerDrain));
    if (ready == 0) {
        // The timer came with nothing pending: the next print is handed on as it comes, by the
        // wake, and the timer sleeps until then.
        if (sleepUntilWoken())
            return;
        if (std::exchange(m_freshPeriod, false))
            startPeriod();
        // Where the flag cannot be made to reach the producer at once: a print pushed while the
        // flag goes up may not see it and not wake the bus. The timer keeps its period for one
        // more tick to catch that one, and slows only once the flag has been up a whole period,
        // when every push sees it.
        if (m_wake.quietForAWholePeriod() && m_timer->interval() < kQuietTickMs)
            m_timer->setInterval(std::max(m_periodMs, kQuietTickMs));
        return;
    }
    if (m_timer->interval() != m_periodMs)
        m_timer->setInterval(m_periodMs);
    // The last batch's storage is written again when every receiver has let it go (direct
    // receivers that did not keep it): its pages are warm, where a fresh 200 kB block would be
    // faulted in page by page. A batch still held (a queued receiver's copy) is left to it, and
    // a new one is sized to what is there.
    TradeTickList batch = std::exchange(m_spare, TradeTickList());
    if (!batch.isDetached())
        batch = TradeTickList();
    batch.resize(ready);
    TradeTick* out = batch.data();
    // Runs of one symbol are the rule; the table is asked only when the symbol changes, out
    // of line, so the loop itself keeps its values in registers.
    const QString* last = nullptr;
    uint64_t lastKey = 0;
    const uint64_t taken = m_ring->popEach(uint64_t(ready), [&](const Pod& pod) {
        if (!last || pod.symbolKey != lastKey) [[unlikely]] {
            last = &symbolText(pod);
            lastKey = pod.symbolKey;
        }
        // The reused batch holds the last drain's prints, nearly always of the same kept text:
        // then the string already is the one to hand on. Otherwise a copy moved in, which Qt
        // inlines, where its copy assignment is a call.
        if (!sameString(out->symbol, *last))
            out->symbol = QString(*last);
        out->price = pod.price;
        out->size = pod.size;
        out->buy = pod.buy != 0;
        out->timeUs = pod.timeUs;
        ++out;
    });
    batch.resize(qsizetype(taken));
    if (batch.isEmpty())
        return;
    m_delivered.store(m_delivered.load(std::memory_order_relaxed) + static_cast<uint64_t>(batch.size()),
                      std::memory_order_relaxed);
    if (m_dropped.load(std::memory_order_relaxed) != m_droppedSaid) [[unlikely]]
        sayLosses();
    m_lastBatchNs = m_clock.nsecsElapsed();
    // A few prints and nothing left behind: the window keeps up, so the next print is handed on
    // as it comes. A flood waits for the timer, which coalesces it into one batch a period.
    if (batch.size() <= kQuickBatchMax && m_ring->readable() == 0 && !sleepUntilWoken())
        m_wake.markQuiet();
    // The period of a wake's batch counts from the batch, not from when its receivers are done.
    if (std::exchange(m_freshPeriod, false))
        startPeriod();
    emit tradesReceived(batch);
    m_spare = std::move(batch);
}

void TradeBus::sayLosses() {
    const qint64 now = m_clock.elapsed();
    if (m_lossSaidAtMs >= 0 && now - m_lossSaidAtMs < kLossQuietMs)
        return;
    const uint64_t dropped = m_dropped.load(std::memory_order_relaxed);
    logFormatted(LogLevel::Warn,
                 "TradeBus: {} trades lost — the window fell behind the stream and its queue of {} was full",
                 dropped - m_droppedSaid, capacity());
    m_droppedSaid = dropped;
    m_lossSaidAtMs = now;
}

const QString& TradeBus::symbolText(const Pod& pod) {
    auto it = m_symbols.constFind(pod.symbolKey);
    if (it == m_symbols.cend()) {
        // A feed inventing names would leave one text per name it ever sent: past the bound the
        // table starts afresh (a live feed's handful of symbols is asked again once, at the cost
        // of one lookup each).
        if (m_symbols.size() >= kMaxSymbolTexts)
            m_symbols.clear();
        it =
            m_symbols.insert(pod.symbolKey, keptSymbolText(pod.text, qsizetype(::strnlen(pod.text, sizeof(pod.text)))));
    }
    return *it;
}

void TradeBus::injectMainThread(const QString& symbol, double price, double size, bool buy) {
    emit tradesReceived(TradeTickList{TradeTick{symbol, price, size, buy, 0}});
}

} // namespace quorvane
