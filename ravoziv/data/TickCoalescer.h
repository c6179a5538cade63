// Hands TickEvents from the stream thread and the GUI thread to the GUI thread one at a
// time on a precise drain timer. When full, the oldest queued event gives way.
#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <memory>

#include "data/TickEvent.h"

class QTimer;

namespace quorvane {

template <typename T>
class MpmcDropRing;

class TickCoalescer : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxPerDrain = 8192;

    explicit TickCoalescer(uint64_t capacity = 65536, int rateHz = 60, QObject* parent = nullptr);
    ~TickCoalescer() override;

    // Any thread. Never blocks, never fails: a full ring loses its oldest event.
    void pushOrDrop(const TickEvent& event) noexcept;

    int rateHz() const { return m_rateHz; }
    int intervalMs() const;
    uint64_t capacity() const;
    uint64_t dropped() const { return m_dropped.load(std::memory_order_relaxed); }
    uint64_t drained() const { return m_drained.load(std::memory_order_relaxed); }

public slots:
    // Runs one drain as the timer does; returns how many events it delivered.
    int onDrainTimer();

signals:
    void tick(const quorvane::TickEvent& event);
    void batchDrained(int count, int micros);

private:
    std::unique_ptr<MpmcDropRing<TickEvent>> m_ring;
    int m_rateHz;
    QTimer* m_timer;
    std::atomic<uint64_t> m_dropped{0};
    std::atomic<uint64_t> m_drained{0};
};

} // namespace quorvane
