// The engine core's way out to the event channel: core modules raise events through an
// emitter that the interface layer installs when the application first registers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvane_engine_core::events {

// topic: NUL-terminated; topic_len counts the NUL. Payload bytes are borrowed for the call.
using EmitterFn = void (*)(const char* topic, std::size_t topic_len, const std::uint8_t* payload,
                           std::size_t payload_len);

void install_emitter(EmitterFn fn) noexcept;

// Delivers through the installed emitter; dropped while none is installed.
void emit(const char* topic, std::size_t topic_len, const std::uint8_t* payload, std::size_t payload_len) noexcept;

} // namespace quorvane_engine_core::events
