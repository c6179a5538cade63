// Where a broker driver's events go: the engine hands its event channel in as a plain function,
// so the drivers live with their clients and know nothing of the C boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace broker_net {

using EventSink = void (*)(const char* topic, const std::uint8_t* payload, std::size_t payload_len) noexcept;

inline void emit(EventSink sink, const char* topic, const std::string& payload) {
    if (sink)
        sink(topic, reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size());
}

} // namespace broker_net
