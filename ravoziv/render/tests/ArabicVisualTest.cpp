// Shaping and visual order at the edges labels reach, as code points.
#include <QString>
#include <gtest/gtest.h>

#include <string>

#include "render/canvas/arabic_visual.h"
#include "render/canvas/skia_text.h"

using quorvane::arabicVisual;

namespace {
std::string utf8(std::u32string_view s) { return QString::fromUcs4(s.data(), qsizetype(s.size())).toStdString(); }
std::u32string cps(const std::string& s) { return QString::fromStdString(s).toStdU32String(); }
} // namespace

TEST(ArabicVisual, CodePointTable) {
    struct Case {
        const char* label;
        std::u32string_view in;
        std::u32string_view out;
    } cases[] = {
        {"lam-alef alone", U"\u0644\u0627", U"\uFEFB"},
        {"lam-alef after a dual-joining letter", U"\u0628\u0644\u0627", U"\uFEFC\uFE91"},
        {"medial between two dual-joining letters", U"\u0628\u0628\u0628", U"\uFE90\uFE92\uFE91"},
        {"alef final, the next letter does not join to it", U"\u0628\u0627\u0628", U"\uFE8F\uFE8E\uFE91"},
        {"fatha and shadda dropped without breaking joins", U"\u0628\u064E\u0651\u0628", U"\uFE90\uFE91"},
        {"digits after a word stay left to right, on its left", U"\u0628\u0628 123", U"123 \uFE90\uFE91"},
        {"Arabic-Indic number with its separator", U"\u0628 \u0661\u066B\u0662", U"\u0661\u066B\u0662 \uFE8F"},
        {"brackets round Latin after Latin keep their face", U"\u0628 ab (cd)", U"ab (cd) \uFE8F"},
        {"brackets round Latin at the line start are mirrored", U"(ab) \u0628", U"\uFE8F (ab)"},
        {"brackets round Arabic are mirrored", U"x (\u0628)", U"(\uFE8F) x"},
        {"Latin words inside Arabic keep their blank", U"\u0628 ab cd \u0628", U"\uFE8F ab cd \uFE8F"},
        {"two lines reordered each on its own", U"\u0628 1\n\u0628 2", U"1 \uFE8F\n2 \uFE8F"},
        {"an empty line stays empty", U"\u0628\n\n\u0628", U"\uFE8F\n\n\uFE8F"},
        {"hamza has no joining forms", U"\u0621\u0628", U"\uFE8F\uFE80"},
        {"tatweel joins", U"\u0628\u0640", U"\u0640\uFE91"},
    };
    for (const Case& c : cases) {
        const std::string in = utf8(c.in);
        std::string out = "untouched";
        ASSERT_TRUE(arabicVisual(in.data(), in.size(), out)) << c.label;
        EXPECT_EQ(cps(out), std::u32string(c.out)) << c.label << ": got " << out;
    }
}

TEST(ArabicVisual, TextWithoutArabicIsLeftAlone) {
    for (const char* text :
         {"ES  SESSION", "4511.75", "\xE5\x90\x88\xE7\xBA\xA6\xE6\x95\xB0", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", ""}) {
        std::string out = "kept";
        EXPECT_FALSE(arabicVisual(text, std::strlen(text), out)) << text;
        EXPECT_EQ(out, "kept");
        EXPECT_EQ(quorvane::skiaVisual(text), text);
    }
    std::string out = "kept";
    EXPECT_FALSE(arabicVisual(nullptr, 4, out));
    EXPECT_EQ(quorvane::skiaVisual(nullptr), "");
}

TEST(ArabicVisual, MalformedBytesBecomeReplacementCharacters) {
    const std::string in = std::string("\xD8\xA8") + "\xC3(" + "\xD8";
    std::string out;
    ASSERT_TRUE(arabicVisual(in.data(), in.size(), out));
    const std::u32string got = cps(out);
    EXPECT_NE(got.find(U'\uFFFD'), std::u32string::npos);
    EXPECT_NE(got.find(U'\uFE8F'), std::u32string::npos);
}

TEST(ArabicVisual, MemoServesRepeatsAndEmptiesAtFiveHundredThirteen) {
    std::string out;
    const std::string word = utf8(U"\u0628\u0628");
    ASSERT_TRUE(arabicVisual(word.data(), word.size(), out));
    const size_t before = quorvane::arabicMemoSize();
    ASSERT_TRUE(arabicVisual(word.data(), word.size(), out));
    EXPECT_EQ(quorvane::arabicMemoSize(), before);
    // Fill to exactly 512 distinct texts on this thread, then one more.
    for (int i = 0; quorvane::arabicMemoSize() < 512; ++i) {
        const std::string t = word + " " + std::to_string(i);
        arabicVisual(t.data(), t.size(), out);
    }
    EXPECT_EQ(quorvane::arabicMemoSize(), 512u);
    const std::string extra = word + " extra";
    arabicVisual(extra.data(), extra.size(), out);
    EXPECT_EQ(quorvane::arabicMemoSize(), 1u);
}
