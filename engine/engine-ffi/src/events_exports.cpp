// Callback registration, delivery and the heartbeat export.
#include "events.h"

#include "quorvane/engine/core_events.h"
#include "ffi_frame.h"
#include "quorvane_engine.h"

#include <chrono>
#include <cstring>
#include <mutex>

namespace quorvane_engine_ffi::events {

namespace {

// One registration: the callback with the user pointer it is to be given. It is copied and
// replaced as a unit under the lock, so a delivery cannot pair one registration's callback with
// another's user pointer.
struct Registration {
    QuorvaneEventCallback callback = nullptr;
    void* user = nullptr;
    bool present = false;
};

// A function-local static is built on first use, so an early caller does not depend on the order
// in which globals are initialized.
std::mutex& registration_lock() {
    static std::mutex m;
    return m;
}
Registration& registration() {
    static Registration r;
    return r;
}

} // namespace

void emit(const char* topic, const std::uint8_t* payload, std::size_t payload_len) noexcept {
    // The copy outlives the lock, so a callback may itself register or clear without deadlocking.
    // In turn, clearing does not wait for a delivery that has already taken its copy, and that
    // delivery still uses the old user pointer.
    Registration r;
    try {
        std::lock_guard lock(registration_lock());
        r = registration();
    } catch (...) {
        return; // a broken lock drops the event
    }
    // Registering a null callback sets present yet still delivers nothing.
    if (!r.present || !r.callback)
        return;
    // A zero length passes a null payload whatever pointer came in.
    r.callback(topic, payload_len ? payload : nullptr, payload_len, r.user);
}

void bridge_engine_emit(const char* topic, std::size_t, const std::uint8_t* payload, std::size_t payload_len) noexcept {
    emit(topic, payload, payload_len);
}

} // namespace quorvane_engine_ffi::events

extern "C" {

QuorvaneResult quorvane_set_event_callback(QuorvaneEventCallback callback, void* user) {
    return quorvane_engine_ffi::frame::guarded("quorvane_set_event_callback", [&]() -> QuorvaneResult {
        static std::once_flag bridge_installed;
        // If installing throws, the flag stays unset and the next registration tries again.
        // Clearing leaves the emitter installed; later core events are then dropped in emit.
        std::call_once(bridge_installed, [] {
            quorvane_engine_core::events::install_emitter(&quorvane_engine_ffi::events::bridge_engine_emit);
        });
        std::lock_guard lock(quorvane_engine_ffi::events::registration_lock());
        quorvane_engine_ffi::events::registration() = {callback, user, true};
        return QUORVANE_OK;
    });
}

QuorvaneResult quorvane_clear_event_callback(void) {
    return quorvane_engine_ffi::frame::guarded("quorvane_clear_event_callback", []() -> QuorvaneResult {
        std::lock_guard lock(quorvane_engine_ffi::events::registration_lock());
        quorvane_engine_ffi::events::registration() = {};
        return QUORVANE_OK;
    });
}

// The payload is the clock's double as eight bytes in host byte order. The result is OK even when
// no callback is registered.
QuorvaneResult quorvane_heartbeat(void) {
    const double ms = quorvane_wall_clock_ms();
    std::uint8_t payload[8];
    std::memcpy(payload, &ms, sizeof payload);
    quorvane_engine_ffi::events::emit("heartbeat", payload, sizeof payload);
    return QUORVANE_OK;
}

} // extern "C"
