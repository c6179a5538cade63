// Lock-free ring of the most recent log messages, redacted on the way in, that the crash
// handlers dump into crash files. Storing never locks and never allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane::crash {

inline constexpr std::size_t kRingSlots = 256;
inline constexpr std::size_t kRecordBytes = 176;

// Stores one message (redacted) into the ring; safe from any thread, never blocks.
void trace(std::string_view message) noexcept;

// Writes the redacted form of `source` into `dest` (no NUL) and returns the bytes written.
std::size_t redactInto(char* dest, std::size_t capacity, std::string_view source) noexcept;

// The whole of `source` redacted exactly as the ring redacts a record, without the ring's
// length limit. Allocates: for the log file, not for the crash paths. The marks it writes are
// left as they stand, so a text redacted once reads the same redacted again.
std::string redact(std::string_view source);

// All complete records, oldest first, one line each. `lost` receives the slots caught
// mid-write, `records` the number of records rendered. Allocates; crash paths only.
std::string renderLocalRing(std::uint64_t* lost = nullptr, std::uint64_t* records = nullptr);

// Reads the login name once so the first crash-time redaction need not.
void warmRing() noexcept;

// The text with every occurrence of the login name masked as "<user>", also inside paths
// and assignments. For crash-file text that does not pass through the ring.
std::string maskUserName(std::string_view text);

// Test seams: forget every record, and re-read the login name on the next redaction.
void clearRingForTesting() noexcept;
void resetUserCacheForTesting() noexcept;

} // namespace quorvane::crash
