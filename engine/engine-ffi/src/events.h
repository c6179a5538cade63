// The engine's one event channel to the application: a process-wide C callback.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvane_engine_ffi::events {

// Calls the registered callback on the calling thread; dropped when none is registered.
// The registration lock is never held during the callback.
void emit(const char* topic, const std::uint8_t* payload, std::size_t payload_len) noexcept;

// The core's emitter, installed by the first quorvane_set_event_callback.
void bridge_engine_emit(const char* topic, std::size_t topic_len, const std::uint8_t* payload,
                        std::size_t payload_len) noexcept;

} // namespace quorvane_engine_ffi::events
