// Event delivery from engine threads to the GUI thread.
//
// Shutdown safety: the registered receiver is one atomic pointer, read once per event. Each
// delivery counts itself in one of two in-flight counters (picked by an epoch) before it
// reads the receiver; a dispatcher being destroyed first withdraws itself, then flips the
// epoch twice, each time waiting for the previous counter to drain. Any delivery that could
// have read its address has finished by then, so the object is never used after it is gone,
// and new deliveries are never kept waiting.
//
// Hand-off: decoded events go into a mutex-guarded queue, and only the event that finds the
// queue idle posts a wake-up to the GUI thread, which drains everything queued so far. A
// burst of events therefore costs one posted event, and all data crosses threads under a
// lock the thread sanitizer can see.
#include "engine_bridge/EventDispatcher.h"

#include "core/HandOverQueue.h"
#include "quorvane_engine.h"

#include <QMetaObject>
#include <QPointer>
#include <QtGlobal>

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvane {

namespace {

std::atomic<EventDispatcher*> g_receiver{nullptr};
std::atomic<unsigned> g_epoch{0};
std::atomic<int> g_inFlight[2];
std::mutex g_lifecycle;

class DeliveryScope {
public:
    DeliveryScope() : slot_(g_epoch.load() & 1u) { g_inFlight[slot_].fetch_add(1); }
    ~DeliveryScope() { g_inFlight[slot_].fetch_sub(1); }
    DeliveryScope(const DeliveryScope&) = delete;
    DeliveryScope& operator=(const DeliveryScope&) = delete;

private:
    unsigned slot_;
};

void waitForDeliveries() {
    for (int phase = 0; phase < 2; ++phase) {
        const unsigned old = g_epoch.fetch_add(1);
        while (g_inFlight[old & 1u].load() != 0)
            std::this_thread::yield();
    }
}

enum Kind { Heartbeat, DataRefreshed, SymbolTick, Unknown };

constexpr std::size_t kTickSize = 32;
constexpr unsigned kTickMaxSymbol = 23;

struct PendingEvent {
    int kind;
    QString text;
    QByteArray bytes;
    double value;
};

} // namespace

struct EventDispatcher::Pending : HandOverQueue<PendingEvent> {};

EventDispatcher::EventDispatcher(QObject* parent) : QObject(parent), pending_(std::make_unique<Pending>()) {
    std::lock_guard lock(g_lifecycle);
    if (g_receiver.load())
        qWarning("EventDispatcher: a second instance was constructed; the C callback will only see this one. "
                 "Phase 1 architecture assumes exactly one dispatcher per process.");
    g_receiver.store(this);
    quorvane_set_event_callback(&EventDispatcher::onEvent, nullptr);
}

EventDispatcher::~EventDispatcher() {
    std::lock_guard lock(g_lifecycle);
    EventDispatcher* self = this;
    if (g_receiver.compare_exchange_strong(self, nullptr))
        quorvane_clear_event_callback();
    // Also a replaced dispatcher: a delivery may have read its address just before.
    waitForDeliveries();
}

void EventDispatcher::onEvent(const char* topic, const std::uint8_t* payload, std::size_t length, void*) {
    DeliveryScope scope;
    EventDispatcher* receiver = g_receiver.load();
    if (!receiver)
        return;
    try {
        const QByteArray copy =
            (payload && length) ? QByteArray(reinterpret_cast<const char*>(payload), qsizetype(length)) : QByteArray();
        receiver->dispatch(topic, copy);
    } catch (...) {
        // Nothing may unwind into the engine; an event that cannot be copied is lost.
    }
}

void EventDispatcher::dispatch(const char* topic, const QByteArray& bytes) {
    if (!topic)
        return;
    if (std::strcmp(topic, "heartbeat") == 0) {
        if (bytes.size() != 8)
            return;
        double ms;
        std::memcpy(&ms, bytes.constData(), 8);
        // Truncation toward zero; values no 64-bit count can hold are malformed.
        if (!std::isfinite(ms) || std::fabs(ms) >= 9.2e18)
            return;
        enqueue(Heartbeat, QString(), QByteArray(), std::trunc(ms));
        return;
    }
    if (std::strcmp(topic, "data_refreshed") == 0) {
        enqueue(DataRefreshed, QString::fromUtf8(bytes), QByteArray(), 0);
        return;
    }
    if (std::strcmp(topic, "symbol_tick") == 0) {
        if (bytes.size() != qsizetype(kTickSize))
            return;
        const auto len = static_cast<unsigned char>(bytes[0]);
        if (len > kTickMaxSymbol)
            return;
        const QString symbol = QString::fromUtf8(bytes.constData() + 1, len);
        double price;
        std::memcpy(&price, bytes.constData() + 24, 8);
        enqueue(SymbolTick, symbol, QByteArray(), price);
        return;
    }
    enqueue(Unknown, QString::fromUtf8(topic), bytes, 0);
}

void EventDispatcher::enqueue(int kind, QString text, QByteArray bytes, double value) {
    if (pending_->put({kind, std::move(text), std::move(bytes), value}))
        QMetaObject::invokeMethod(this, "deliverPending", Qt::QueuedConnection);
}

void EventDispatcher::deliverPending() {
    std::vector<PendingEvent> batch = pending_->takeAll();
    // A slot may destroy this dispatcher; stop delivering if it does.
    const QPointer<EventDispatcher> self(this);
    for (PendingEvent& e : batch) {
        if (!self)
            return;
        switch (e.kind) {
        case Heartbeat:
            emit heartbeatReceived(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(e.value)));
            break;
        case DataRefreshed:
            emit dataRefreshed(e.text);
            break;
        case SymbolTick:
            emit symbolTickReceived(e.text, e.value);
            break;
        default:
            emit unknownEvent(e.text, e.bytes);
            break;
        }
    }
}

} // namespace quorvane
