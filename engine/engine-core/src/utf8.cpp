// Validator with an eight-byte ASCII fast path: engine documents are mostly ASCII. A multi-byte
// sequence is judged by the one rule the JSON scanner also reads text with.
#include "quorvane/engine/utf8.h"

#include <cstdint>
#include <cstring>

namespace quorvane_engine_core {

namespace {
// Kept inside this file so that the validator's loop has it inlined.
std::size_t sequence_length(const unsigned char* s, std::size_t size) noexcept {
    if (size == 0)
        return 0;
    const unsigned char c = s[0];
    std::size_t n;
    std::uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 2;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 3;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (size <= n)
        return 0;
    for (std::size_t k = 1; k <= n; ++k) {
        const unsigned char cc = s[k];
        if ((cc & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n + 1;
}
} // namespace

bool is_valid_utf8(const char* data, std::size_t size) noexcept {
    const auto* s = reinterpret_cast<const unsigned char*>(data);
    std::size_t i = 0;
    while (i < size) {
        if (i + 8 <= size) {
            std::uint64_t w;
            std::memcpy(&w, s + i, 8);
            if ((w & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        const std::size_t n = sequence_length(s + i, size - i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::size_t utf8_sequence_length(const char* data, std::size_t size) noexcept {
    return sequence_length(reinterpret_cast<const unsigned char*>(data), size);
}

} // namespace quorvane_engine_core
