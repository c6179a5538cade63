// The value-change flashes of the data panels, in one table: per key the previous value, the
// end of the running flash (dense::flashUntil) and its direction, with the 33 ms repaint
// timer that runs only while something flashes and stops, after one last repaint, when
// nothing does. Keys are whatever identifies a row or cell (a currency, a matrix position).
#pragma once

#include <QHash>
#include <QObject>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <functional>

#include "render/dense.h"
#include "selftest/FixedClock.h"

namespace quorvane {

template <typename Key>
class FlashTable {
public:
    static constexpr int kTickMs = 33;

    // The timer is a child of the owner; repaint is what a tick asks of the owner.
    FlashTable(QObject* owner, std::function<void()> repaint)
        : m_timer(new QTimer(owner)), m_repaint(std::move(repaint)) {
        m_timer->setInterval(kTickMs);
        QObject::connect(m_timer, &QTimer::timeout, owner, [this] { tick(); });
    }
    FlashTable(const FlashTable&) = delete;
    FlashTable& operator=(const FlashTable&) = delete;

    // Records the value as the key's previous one. When an earlier value exists and the two
    // differ by more than the threshold, a flash starts now in the direction of the move
    // (+1 when the value rose or stayed, -1 when it fell); true then. The flash lasts
    // dense::flashUntil's time unless the panel gives its own (durationMs >= 0).
    bool note(const Key& key, double value, double threshold, int64_t nowMs, int64_t durationMs = -1) {
        bool started = false;
        const auto previous = m_previous.constFind(key);
        if (previous != m_previous.cend() && std::fabs(value - *previous) > threshold) {
            m_endMs.insert(key, durationMs >= 0 ? nowMs + durationMs : dense::flashUntil(nowMs));
            m_direction.insert(key, value >= *previous ? +1 : -1);
            started = true;
        }
        m_previous.insert(key, value);
        return started;
    }

    // Forgets every previous value: the next value noted for a key starts no flash.
    void forgetPrevious() { m_previous.clear(); }

    bool hasPrevious(const Key& key) const { return m_previous.contains(key); }
    double previous(const Key& key) const { return m_previous.value(key); }
    // 0 when the key never flashed.
    int64_t endMs(const Key& key) const { return m_endMs.value(key, 0); }
    int direction(const Key& key) const { return m_direction.value(key, 0); }
    bool flashing(const Key& key, int64_t nowMs) const { return endMs(key) > nowMs; }
    // Whether any key has ever flashed (the end times are overwritten, never removed).
    bool anyRecorded() const { return !m_endMs.isEmpty(); }
    bool anyRunning(int64_t nowMs) const {
        for (auto it = m_endMs.cbegin(); it != m_endMs.cend(); ++it)
            if (it.value() > nowMs)
                return true;
        return false;
    }

    // Starts the repaint timer unless it runs.
    void startTimer() {
        if (!m_timer->isActive())
            m_timer->start();
    }
    bool timerActive() const { return m_timer->isActive(); }
    const QTimer* timer() const { return m_timer; }

    // One timer step: repaint, and stop once no flash runs any more.
    void tick() {
        const bool running = anyRunning(fixedOrWallNowMs());
        if (m_repaint)
            m_repaint();
        if (!running)
            m_timer->stop();
    }

private:
    QTimer* m_timer;
    std::function<void()> m_repaint;
    QHash<Key, double> m_previous;
    QHash<Key, int64_t> m_endMs;
    QHash<Key, int> m_direction;
};

} // namespace quorvane
