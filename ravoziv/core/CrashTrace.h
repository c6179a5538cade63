// Lock-free ring of the most recent log messages, redacted, for crash files.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::crash {

// Stores one message (redacted) into the ring; safe from any thread, never blocks.
void trace(std::string_view message) noexcept;

} // namespace quorvane::crash
