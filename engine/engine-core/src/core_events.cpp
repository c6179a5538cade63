// Emitter slot of the engine core (see core_events.h).
#include "quorvane/engine/core_events.h"

#include <atomic>

namespace quorvane_engine_core::events {

namespace {
// Holds one process-wide callback to which emit() forwards topic and payload as given; the release
// store and acquire load make writes done before the install visible to the emitting thread.
std::atomic<EmitterFn> g_emitter{nullptr};
}

void install_emitter(EmitterFn fn) noexcept { g_emitter.store(fn, std::memory_order_release); }

void emit(const char* topic, std::size_t topic_len, const std::uint8_t* payload, std::size_t payload_len) noexcept {
    // With no emitter installed the event is dropped.
    if (EmitterFn fn = g_emitter.load(std::memory_order_acquire))
        fn(topic, topic_len, payload, payload_len);
}

} // namespace quorvane_engine_core::events
