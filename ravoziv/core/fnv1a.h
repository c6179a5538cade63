// The standard 64-bit FNV-1a hash. It is how the engine keys a symbol (over the symbol's
// UTF-8 bytes, unchanged), so every application-side key must be computed here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvane {

constexpr std::uint64_t fnv1a64(const char* bytes, std::size_t length) noexcept {
    std::uint64_t h = 14695981039346656037ull;
    for (std::size_t i = 0; i < length; ++i) {
        h ^= static_cast<unsigned char>(bytes[i]);
        h *= 1099511628211ull;
    }
    return h;
}

} // namespace quorvane
