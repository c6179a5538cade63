// Drop-oldest event ring between the producers (stream thread, GUI thread) and the GUI.
#include "data/TickCoalescer.h"

#include <QElapsedTimer>
#include <QTimer>

#include "data/MpmcDropRing.h"

namespace quorvane {

TickCoalescer::TickCoalescer(uint64_t capacity, int rateHz, QObject* parent)
    : QObject(parent), m_ring(std::make_unique<MpmcDropRing<TickEvent>>(capacity)),
      m_rateHz(std::clamp(rateHz, 10, 240)), m_timer(new QTimer(this)) {
    qRegisterMetaType<TickEvent>("quorvane::TickEvent");
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(intervalMs());
    connect(m_timer, &QTimer::timeout, this, &TickCoalescer::onDrainTimer);
    m_timer->start();
}

TickCoalescer::~TickCoalescer() = default;

int TickCoalescer::intervalMs() const { return 1000 / m_rateHz; }

uint64_t TickCoalescer::capacity() const { return m_ring->capacity(); }

void TickCoalescer::pushOrDrop(const TickEvent& event) noexcept {
    const uint64_t lost = m_ring->pushDropOldest(event);
    if (lost)
        m_dropped.fetch_add(lost, std::memory_order_relaxed);
}

int TickCoalescer::onDrainTimer() {
    QElapsedTimer clock;
    clock.start();
    int count = 0;
    // Events leave the ring a run at a time, which costs one claim of the read index per run.
    constexpr int kRun = 64;
    TickEvent run[kRun];
    while (count < kMaxPerDrain) {
        const size_t n = m_ring->tryPopBatch(run, static_cast<size_t>(std::min(kRun, kMaxPerDrain - count)));
        if (n == 0)
            break;
        for (size_t i = 0; i < n; ++i) {
            ++count;
            emit tick(run[i]);
        }
    }
    if (count == 0)
        return 0;
    m_drained.fetch_add(static_cast<uint64_t>(count), std::memory_order_relaxed);
    emit batchDrained(count, static_cast<int>(clock.nsecsElapsed() / 1000));
    return count;
}

} // namespace quorvane
