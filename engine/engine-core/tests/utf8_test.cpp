// The engine's UTF-8 check: which texts are well-formed, wherever a sequence sits against the
// eight-byte ASCII steps, and the sequence length the JSON scanner reads text with.
#include <gtest/gtest.h>

#include <string>

#include "quorvane/engine/utf8.h"

namespace {

using quorvane_engine_core::is_valid_utf8;
using quorvane_engine_core::utf8_sequence_length;

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::size_t length; // of the sequence at the start: 0 where none is well-formed there
};

const Utf8Case kUtf8Sequences[] = {
    {"two bytes", "\xc3\xa9", 2},
    {"three bytes", "\xe2\x82\xac", 3},
    {"four bytes", "\xf0\x9f\x98\x80", 4},
    {"the last code point", "\xf4\x8f\xbf\xbf", 4},
    {"the last before the surrogates", "\xed\x9f\xbf", 3},
    {"the first after the surrogates", "\xee\x80\x80", 3},
    {"stray continuation byte", "\x80", 0},
    {"lead byte of no sequence", "\xff", 0},
    {"overlong two bytes", "\xc0\x80", 0},
    {"overlong three bytes", "\xe0\x80\x80", 0},
    {"overlong four bytes", "\xf0\x80\x80\x80", 0},
    {"encoded surrogate", "\xed\xa0\x80", 0},
    {"beyond the last code point", "\xf4\x90\x80\x80", 0},
    {"lead byte past U+10FFFF", "\xf5\x80\x80\x80", 0},
    {"cut after its lead byte", "\xe2", 0},
    {"cut before its last byte", "\xf0\x9f\x98", 0},
    {"continuation replaced by ASCII", "\xe2\x82" "a", 0},
};

TEST(Utf8, EachSequenceIsJudgedTheSameWhereverItStands) {
    // Before, between and after the eight-byte ASCII steps the validator takes.
    const std::string pads[] = {"", "a", "abcdefg", "abcdefgh", "abcdefghijklmnop"};
    for (const Utf8Case& c : kUtf8Sequences) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8_sequence_length(c.bytes.data(), c.bytes.size()), c.length);
        for (const std::string& before : pads)
            for (const std::string& after : pads) {
                const std::string text = before + c.bytes + after;
                // A cut sequence followed by ASCII is no sequence either.
                EXPECT_EQ(is_valid_utf8(text.data(), text.size()), c.length == c.bytes.size())
                    << "after " << before.size() << " and before " << after.size() << " ASCII bytes";
            }
    }
}

TEST(Utf8, ASequenceIsReadNoFurtherThanTheGivenSize) {
    const std::string euro = "\xe2\x82\xac";
    EXPECT_EQ(utf8_sequence_length(euro.data(), 2), 0u);
    EXPECT_FALSE(is_valid_utf8(euro.data(), 2));
    EXPECT_EQ(utf8_sequence_length(euro.data(), 0), 0u);
    EXPECT_TRUE(is_valid_utf8(euro.data(), 0));
    // A NUL is a character of its own, not an end.
    const std::string withNul("a\0\xc3\xa9", 4);
    EXPECT_TRUE(is_valid_utf8(withNul.data(), withNul.size()));
}

} // namespace
