// Texts of up to 16 bytes as two machine words, so that record keys and code-table texts are
// told apart by integer compares rather than byte loops or calls into memcmp. Only bytes inside
// the text are read (two loads that may overlap, chosen by its length), so a text ending at the
// edge of a mapping is safe; two texts of the same length have equal words only when equal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quorvane_engine_core::short_text {

inline constexpr std::size_t kMax = 16;

struct Words {
    std::uint64_t lo = 0, hi = 0;
};

inline std::uint64_t load(const char* p, std::size_t n) noexcept {
    std::uint64_t v = 0;
    std::memcpy(&v, p, n);
    return v;
}

// `n` at most kMax.
inline Words pack(const char* p, std::size_t n) noexcept {
    if (n >= 8)
        return {load(p, 8), load(p + n - 8, 8)};
    if (n >= 4)
        return {load(p, 4) | load(p + n - 4, 4) << 32, 0};
    if (n > 0)
        return {static_cast<unsigned char>(p[0]) | std::uint64_t(static_cast<unsigned char>(p[n / 2])) << 8 |
                    std::uint64_t(static_cast<unsigned char>(p[n - 1])) << 16,
                0};
    return {};
}

} // namespace quorvane_engine_core::short_text
