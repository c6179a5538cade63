// Event timing for hunting GUI stalls (QUORVANE_EVENT_TIMING). Nested deliveries are each
// timed, so a modal dialog's handler reports its whole duration when it returns.
#include "app/TimedApplication.h"

#include <QElapsedTimer>
#include <QMetaObject>

#include <atomic>

#include "core/Logging.h"

namespace quorvane {

namespace {

constexpr qint64 kSlowEventMs = 300;

std::atomic<bool>& timingFlag() {
    static std::atomic<bool> enabled{false};
    return enabled;
}

} // namespace

TimedApplication::TimedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

TimedApplication::~TimedApplication() = default;

void TimedApplication::setEventTimingEnabled(bool enabled) { timingFlag().store(enabled, std::memory_order_relaxed); }

bool TimedApplication::eventTimingEnabled() { return timingFlag().load(std::memory_order_relaxed); }

std::optional<std::string> TimedApplication::slowEventLine(qint64 elapsedMs, const QObject* receiver, int eventType) {
    if (elapsedMs <= kSlowEventMs)
        return std::nullopt;
    const QMetaObject* meta = receiver ? receiver->metaObject() : nullptr;
    const char* name = meta ? meta->className() : "null";
    return fmt::format("SLOW EVENT {}ms: receiver={} eventType={}", elapsedMs, name, eventType);
}

bool TimedApplication::notify(QObject* receiver, QEvent* event) {
    if (!eventTimingEnabled())
        return QApplication::notify(receiver, event);
    // Read before delivery: a DeferredDelete destroys the receiver inside notify.
    const QMetaObject* meta = receiver ? receiver->metaObject() : nullptr;
    const int type = event ? static_cast<int>(event->type()) : 0;
    QElapsedTimer timer;
    timer.start();
    const bool result = QApplication::notify(receiver, event);
    const qint64 elapsed = timer.elapsed();
    if (elapsed > kSlowEventMs)
        logFormatted(LogLevel::Warn, "SLOW EVENT {}ms: receiver={} eventType={}", elapsed,
                     meta ? meta->className() : "null", type);
    return result;
}

} // namespace quorvane
