// Arabic shaping over arbitrary bytes: labels come from translations, data feeds and user
// input. Any bytes give a result; the output is valid UTF-8, and a second call (memo) gives
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "render/canvas/arabic_visual.h"

namespace {

bool validUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        const size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto* text = reinterpret_cast<const char*>(data);
    std::string first = "untouched";
    const bool shaped = quorvane::arabicVisual(text, size, first);
    if (!shaped) {
        if (first != "untouched")
            std::abort();
        return 0;
    }
    if (!validUtf8(first))
        std::abort();
    std::string second;
    if (!quorvane::arabicVisual(text, size, second) || second != first)
        std::abort();
    return 0;
}
