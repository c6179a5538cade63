// Runs that read in their own left-to-right order inside a right-to-left line: a code of Latin
// letters and digits joined by hyphens ("10-K", "8-K", "13F-HR", "S-1") and a figure with its
// sign in front ("+19.50"). The bidirectional rules read the digits after an Arabic word as
// Arabic numbers, so without this "10-K" is laid out "K-10" and "+19.50" as "19.50+". A
// hyphen after a figure is a range ("1-4") and keeps the rules' reading; a code without a
// hyphen ("13F", "Q3") and a bare figure already read in order.
#pragma once

#include <cstddef>

namespace quorvane::bidi {

// Calls run(from, to) for every such run of text[0, n), in order; the characters are UTF-16 code
// units or code points (only ASCII ones make a run).
template <typename Char, typename Run>
void forEachHeldRun(const Char* text, std::size_t n, Run&& run) {
    const auto letter = [](char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const auto digit = [](char32_t c) { return c >= '0' && c <= '9'; };
    const auto word = [&](char32_t c) { return letter(c) || digit(c); };
    const auto sign = [](char32_t c) { return c == '+' || c == '-' || c == 0x2212; };
    for (std::size_t i = 0; i < n;) {
        const char32_t c = char32_t(text[i]);
        const bool glued = i > 0 && (word(char32_t(text[i - 1])) || sign(char32_t(text[i - 1])) || text[i - 1] == '.' ||
                                     text[i - 1] == ',');
        // A code: Latin letters and digits, hyphens between them ("10-K", "13F-HR", "S-1").
        if (word(c) && !glued) {
            std::size_t j = i;
            bool hasLetter = false, hasDigit = false, hasHyphen = false;
            while (j < n) {
                const char32_t d = char32_t(text[j]);
                if (word(d)) {
                    hasLetter = hasLetter || letter(d);
                    hasDigit = hasDigit || digit(d);
                    ++j;
                } else if (d == '-' && j + 1 < n && word(char32_t(text[j + 1])) && j > i) {
                    hasHyphen = true;
                    ++j;
                } else {
                    break;
                }
            }
            // Without a hyphen the run is one already ("13F", "Q3"); a figure alone is not a code.
            if (hasLetter && hasDigit && hasHyphen)
                run(i, j);
            i = j;
            continue;
        }
        // A figure with its sign in front ("+19.50", "-3.2"); a hyphen after a figure is a range.
        if (sign(c) && !glued && i + 1 < n && digit(char32_t(text[i + 1]))) {
            std::size_t j = i + 1;
            while (j < n && (digit(char32_t(text[j])) ||
                             ((text[j] == '.' || text[j] == ',') && j + 1 < n && digit(char32_t(text[j + 1])))))
                ++j;
            // "-1-4" or "+1.5x": not a figure standing alone.
            if (j < n && (word(char32_t(text[j])) || sign(char32_t(text[j])))) {
                i = j;
                continue;
            }
            run(i, j);
            i = j;
            continue;
        }
        ++i;
    }
}

} // namespace quorvane::bidi
