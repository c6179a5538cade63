// The value-change flashes of the data panels, in one table: per key the previous value, the
// end of the running flash (dense::flashUntil) and its direction, with the 33 ms repaint
// timer that runs only while something flashes and stops, after one last repaint, when
// nothing does. A flash began at most its length before now: one whose start a reading of the
// clock lies more than that before (the machine's clock set back) is over, or it and the timer
// would run until the clock came round to it again. Keys are whatever identifies a row or cell (a currency, a matrix position);
// values are numbers compared against a threshold, or texts as the service formatted them,
// compared exactly.
#pragma once

#include <QHash>
#include <QObject>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "render/dense.h"
#include "selftest/FixedClock.h"

namespace quorvane {

template <typename Key, typename Value = double>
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
    bool note(const Key& key, double value, double threshold, int64_t nowMs, int64_t durationMs = -1)
        requires std::is_same_v<Value, double>
    {
        bool started = false;
        const auto previous = m_previous.constFind(key);
        if (previous != m_previous.cend() && std::fabs(value - *previous) > threshold) {
            m_flash.insert(key, {nowMs, durationMs >= 0 ? nowMs + durationMs : dense::flashUntil(nowMs)});
            m_direction.insert(key, value >= *previous ? +1 : -1);
            started = true;
        }
        m_previous.insert(key, value);
        return started;
    }

    // Records the value as the key's previous one. When an earlier value exists, differs and
    // the panel lets this change flash, a flash starts now in the direction the panel read
    // from the reply (+1, -1 or 0); true then.
    bool noteChanged(const Key& key, const Value& value, int direction, int64_t nowMs, bool mayFlash = true) {
        bool started = false;
        const auto previous = m_previous.constFind(key);
        if (mayFlash && previous != m_previous.cend() && *previous != value) {
            m_flash.insert(key, {nowMs, dense::flashUntil(nowMs)});
            m_direction.insert(key, direction);
            started = true;
        }
        m_previous.insert(key, value);
        return started;
    }

    // Forgets every previous value: the next value noted for a key starts no flash.
    void forgetPrevious() { m_previous.clear(); }

    bool hasPrevious(const Key& key) const { return m_previous.contains(key); }
    Value previous(const Key& key) const { return m_previous.value(key); }
    // 0 when the key never flashed, or the clock was set back past the flash's start.
    int64_t endMs(const Key& key) const {
        const auto at = m_flash.constFind(key);
        return at == m_flash.cend() ? 0 : at->endAt(fixedOrWallNowMs());
    }
    int direction(const Key& key) const { return m_direction.value(key, 0); }
    bool flashing(const Key& key, int64_t nowMs) const {
        const auto at = m_flash.constFind(key);
        return at != m_flash.cend() && at->endAt(nowMs) > nowMs;
    }
    // Whether any key has ever flashed (the end times are overwritten, never removed).
    bool anyRecorded() const { return !m_flash.isEmpty(); }
    bool anyRunning(int64_t nowMs) const {
        for (auto it = m_flash.cbegin(); it != m_flash.cend(); ++it)
            if (it->endAt(nowMs) > nowMs)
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
    struct Flash {
        int64_t startMs = 0, endMs = 0;
        // The end as a reading of `nowMs` sees it: 0, long past, once the clock was set back past the start.
        int64_t endAt(int64_t nowMs) const { return nowMs + (endMs - startMs) < startMs ? 0 : endMs; }
    };
    QHash<Key, Value> m_previous;
    QHash<Key, Flash> m_flash;
    QHash<Key, int> m_direction;
};

} // namespace quorvane
