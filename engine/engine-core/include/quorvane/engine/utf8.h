// UTF-8 validation for every text that enters the engine.
#pragma once

#include <cstddef>

namespace quorvane_engine_core {

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates, at most U+10FFFF).
bool is_valid_utf8(const char* data, std::size_t size) noexcept;

// Length of the well-formed multi-byte sequence at `data` (2 to 4), or 0 when the bytes there
// are not one; `size` is how many bytes may be read. Lets a scanner check text as it goes.
std::size_t utf8_sequence_length(const char* data, std::size_t size) noexcept;

} // namespace quorvane_engine_core
