// Faces, the CJK substitution, the per-thread blob cache, ASCII measuring and captions fitted to
// their room.
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFontMgr.h"
#include "render/canvas/SkSurface.h"
#include "render/canvas/skia_text.h"

using namespace quorvane;

namespace {

// The order is regular then bold, Sans before Serif, and CjkSubstitution passes the entries on by
// index.
const char* kNoto[4] = {
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc",
    "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc", "/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc"};

// All four files are needed, because the substitution test points a slot at each of them.
bool cjkFontsInstalled() {
    for (const char* path : kNoto)
        if (!QFile::exists(QLatin1String(path)))
            return false;
    return true;
}

sk_sp<SkTypeface> dejaVu(int weight) {
    return SkFontMgr_New_FontConfig(nullptr)->matchFamilyStyle(
        "DejaVu Sans", SkFontStyle(weight, SkFontStyle::kNormal_Width, SkFontStyle::kUpright_Slant));
}

} // namespace

TEST(SkiaText, MonoFontSwitchInAnyCase) {
    // Only the exact word b612, in either case, turns the ladder face off. A trailing space is not
    // trimmed, and an unset or empty value leaves the ladder on.
    struct Case {
        const char* value;
        bool ladder;
    } cases[] = {{nullptr, true}, {"b612", false}, {"B612", false}, {"b612 ", true}, {"plex", true}, {"", true}};
    for (const Case& c : cases)
        EXPECT_EQ(ladderFaceFor(c.value), c.ladder) << (c.value ? c.value : "(unset)");
}

TEST(SkiaText, FacesFallBackAlongTheirChains) {
    ASSERT_TRUE(defaultTypeface());
    ASSERT_TRUE(monoTypeface());
    ASSERT_TRUE(monoTypefaceBold());
    // No ladder family is installed here: the crisp faces are the monospaced ones.
    const bool ladderInstalled = SkFontMgr_New_FontConfig(nullptr)->matchFamilyStyle("Tahoma", SkFontStyle::Normal()) ||
                                 SkFontMgr_New_FontConfig(nullptr)->matchFamilyStyle("Verdana", SkFontStyle::Normal());
    if (!ladderInstalled) {
        EXPECT_EQ(monoTypefaceCrisp(false)->uniqueID(), monoTypeface()->uniqueID());
        EXPECT_EQ(monoTypefaceCrisp(true)->uniqueID(), monoTypefaceBold()->uniqueID());
    }
    // The family is checked only where the font is built in as a resource; elsewhere the three
    // assertions above are all that is asked of the fallback.
    if (QFile::exists(QStringLiteral(":/fonts/B612Mono-Regular.ttf"))) {
        EXPECT_TRUE(monoTypeface()->familyName().contains(QLatin1String("B612")))
            << monoTypeface()->familyName().toStdString();
        EXPECT_TRUE(monoTypefaceBold()->isBold());
    }
    EXPECT_EQ(monoTypeface()->uniqueID(), monoTypeface()->uniqueID()); // one face per process
}

TEST(SkiaText, CjkSubstitution) {
    if (!cjkFontsInstalled())
        GTEST_SKIP() << "Noto CJK fonts are not installed";
    // Sans stands for the Chinese slots and Serif for the Korean ones, so they can be told apart.
    skia_text_probe::setCjkFontPaths(kNoto[0], kNoto[1], kNoto[2], kNoto[3]);
    // The two weights lie on either side of the step to bold: 400 must bring a regular substitute
    // and 600 a bold one.
    const sk_sp<SkTypeface> regular = dejaVu(400);
    const sk_sp<SkTypeface> semiBold = dejaVu(600);
    ASSERT_TRUE(regular);
    struct Case {
        const char* label;
        const char* text;
        // A plain pointer, kept alive by the two smart pointers above for as long as the table is
        // used.
        SkTypeface* face;
        const char* family; // nullptr: the font's own face is kept
        bool bold;
    } cases[] = {
        {"Han alone", "合约数", regular.get(), "Sans CJK", false},
        {"kana alone", "カナ", regular.get(), "Sans CJK", false},
        {"Hangul with Han", "合约 한국", regular.get(), "Serif CJK", false},
        {"weight 600 takes bold", "合约数", semiBold.get(), "Sans CJK", true},
        {"Hangul bold", "한국", semiBold.get(), "Serif CJK", true},
        {"four-byte character ignored", "\xF0\xA0\x80\x80", regular.get(), nullptr, false},
        {"Latin", "ES 4511.75", regular.get(), nullptr, false},
        {"empty", "", regular.get(), nullptr, false},
    };
    for (const Case& c : cases) {
        // sk_ref_sp takes a reference of its own, so the font's release at the end of a round does
        // not use up the one the table relies on.
        SkFont font(sk_ref_sp(c.face), 11.5f);
        // Emboldening and the odd size are there to show that a substitution changes the face and
        // nothing else the test can see.
        font.setEmbolden(true);
        // The whole text decides, not its first character: in the mixed row Han comes first, yet
        // the Hangul after it selects the Serif face.
        const SkFont out = cjkFontFor(font, c.text);
        EXPECT_EQ(out.getSize(), 11.5f) << c.label;
        EXPECT_TRUE(out.isEmbolden()) << c.label;
        // Where no substitute is expected the face must be the very same object, and the family
        // checks below do not apply.
        if (!c.family) {
            EXPECT_EQ(out.getTypeface(), c.face) << c.label;
            continue;
        }
        ASSERT_TRUE(out.getTypeface()) << c.label;
        EXPECT_TRUE(out.getTypeface()->familyName().contains(QLatin1String(c.family)))
            << c.label << ": " << out.getTypeface()->familyName().toStdString();
        EXPECT_EQ(out.getTypeface()->isBold(), c.bold) << c.label;
    }
    // Null text is accepted and leaves the font as it was.
    EXPECT_EQ(cjkFontFor(SkFont(regular, 10), nullptr).getTypeface(), regular.get());
}

TEST(SkiaText, ArabicTakesAFaceThatHoldsItsLetters) {
    const sk_sp<SkTypeface> mono = monoTypeface();
    ASSERT_TRUE(mono);
    // The rows that expect a replacement hold only if the monospaced face lacks these letters.
    if (faceDraws(*mono, 0xFE8D))
        GTEST_SKIP() << "the monospaced face has Arabic letters itself";
    // Kept in a named string because the table below stores its c_str().
    const std::string shaped = skiaVisual("\xD8\xA7\xD9\x84\xD8\xAC\xD9\x84\xD8\xB3\xD8\xA9"); // the session
    const struct {
        const char* label;
        const char* text;
        bool replaced;
    } cases[] = {
        {"letters in logical order", "\xD8\xA7\xD9\x84\xD8\xAC\xD9\x84\xD8\xB3\xD8\xA9", true},
        {"presentation forms after shaping", shaped.c_str(), true},
        {"Latin and digits", "ES 4511.75", false},
    };
    for (const auto& c : cases) {
        SkFont font(mono, 11);
        const SkFont out = cjkFontFor(font, c.text);
        EXPECT_EQ(out.getSize(), 11) << c.label;
        if (!c.replaced) {
            EXPECT_EQ(out.getTypeface(), mono.get()) << c.label;
            continue;
        }
        ASSERT_TRUE(out.getTypeface()) << c.label;
        // Both the presentation form and the plain letter are required, so a text finds its glyphs
        // whether it is passed before or after shaping.
        EXPECT_TRUE(faceDraws(*out.getTypeface(), 0xFE8D)) << c.label << ": no glyph for alef";
        EXPECT_TRUE(faceDraws(*out.getTypeface(), 0x0627)) << c.label;
    }
    // A face that has the letters keeps drawing them.
    const sk_sp<SkTypeface> dejaVuFace = dejaVu(400);
    if (dejaVuFace && faceDraws(*dejaVuFace, 0x0627))
        EXPECT_EQ(cjkFontFor(SkFont(dejaVuFace, 10), shaped.c_str()).getTypeface(), dejaVuFace.get());
}

TEST(SkiaText, EachLabelIsShapedOncePerFontAndEdgingSharesBlobs) {
    sk_sp<SkSurface> surface = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(200, 40));
    SkCanvas* c = surface->getCanvas();
    skia_text_probe::clearBlobCache();
    // The counter runs on from earlier tests, so only differences from this reading mean anything.
    const uint64_t before = skia_text_probe::blobsMade();
    SkFont font(monoTypeface(), 12);
    const SkPaint paint(SK_ColorBLACK);
    drawCachedText(c, "ES 4511.75", 2, 20, font, paint);
    drawCachedText(c, "ES 4511.75", 2, 30, font, paint);
    EXPECT_EQ(skia_text_probe::blobsMade(), before + 1);
    font.setEdging(SkFont::Edging::kAlias);
    drawCachedText(c, "ES 4511.75", 2, 20, font, paint);
    EXPECT_EQ(skia_text_probe::blobsMade(), before + 1) << "edging must not split the cache";
    // Size is part of the key, unlike edging: 12.5 after 12 makes a second blob.
    font.setSize(12.5f);
    drawCachedText(c, "ES 4511.75", 2, 20, font, paint);
    EXPECT_EQ(skia_text_probe::blobsMade(), before + 2);
    // Nothing is drawn or cached for null or empty texts, nor on a null canvas.
    drawCachedText(c, "", 2, 20, font, paint);
    drawCachedText(c, nullptr, 2, 20, font, paint);
    drawCachedText(nullptr, "x", 2, 20, font, paint);
    // Two entries remain, one for size 12 and one for 12.5; the three calls above added none.
    EXPECT_EQ(skia_text_probe::blobCacheSize(), 2u);
}

TEST(SkiaText, CacheIsEmptiedWholeAtTheThousandTwentyFifthLabel) {
    sk_sp<SkSurface> surface = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(8, 8));
    SkCanvas* c = surface->getCanvas();
    skia_text_probe::clearBlobCache();
    const SkFont font(monoTypeface(), 9);
    // The labels 0 to 1023 are all different, so each adds an entry and the cache is exactly full
    // after the loop.
    for (int i = 0; i < 1024; ++i)
        drawCachedText(c, std::to_string(i).c_str(), 0, 8, font, SkPaint());
    EXPECT_EQ(skia_text_probe::blobCacheSize(), 1024u);
    // This label finds the cache full: all 1024 entries go first and then it is stored alone,
    // hence a size of 1 and not 1025.
    drawCachedText(c, "1024", 0, 8, font, SkPaint());
    EXPECT_EQ(skia_text_probe::blobCacheSize(), 1u);
}

TEST(SkiaText, MeasureAscii) {
    const SkFont font(monoTypeface(), 11);
    // The font's own measure of a complete string, used as the reference.
    auto whole = [&font](const char* t) { return font.measureText(t, std::strlen(t), SkTextEncoding::kUTF8); };
    float sum = 0;
    for (const char* ch : {"1", "2", ".", "5"})
        sum += whole(ch);
    // The result is the sum of the single characters' widths. The next check allows 0.05 because
    // measuring the string in one go may round differently.
    EXPECT_FLOAT_EQ(measureAscii(font, "12.5", 4), sum);
    EXPECT_NEAR(measureAscii(font, "12.5", 4), whole("12.5"), 0.05);
    // The length is in bytes: two digits and a three-byte sign make 5.
    EXPECT_FLOAT_EQ(measureAscii(font, "12\xE2\x82\xAC", 5), whole("12\xE2\x82\xAC")); // non-ASCII: whole
    EXPECT_EQ(measureAscii(font, nullptr, 0), 0.0f);
    EXPECT_EQ(measureAscii(font, "12", 0), 0.0f);
    // Beyond sixteen fonts each one is measured whole, and still right.
    for (int i = 0; i < 20; ++i) {
        // Twenty sizes from 8 to 17.5 in steps of a half, each a different font, take the loop
        // past the sixteen.
        const SkFont f(monoTypeface(), 8.0f + float(i) * 0.5f);
        EXPECT_NEAR(measureAscii(f, "4511.75", 7), f.measureText("4511.75", 7, SkTextEncoding::kUTF8), 0.05) << i;
    }
}

// Caches are per thread: the rasterising threads draw and measure labels at once. Plain
// threads, so the thread sanitizer sees every hand-off (Qt's pool synchronises inside Qt).
TEST(SkiaText, PerThreadCachesFromFourThreads) {
    // Counts the calls that left ink, at most one for each call, not the dark pixels.
    std::atomic<int> inked{0};
    const auto drawLabels = [&inked](int t) {
        sk_sp<SkSurface> surface = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(120, 20));
        SkCanvas* c = surface->getCanvas();
        c->clear(SK_ColorWHITE);
        // Sizes run over 10, 11 and 12. Worker 0 draws at 10 and then, as 4 % 3 is 1, at 11, so
        // its second call adds entries in another size to the cache the first one filled.
        const SkFont font(monoTypeface(), 10.0f + float(t % 3));
        for (int i = 0; i < 200; ++i) {
            // Forty different labels, 4500.25 to 4539.25, each drawn five times, so a call both
            // fills the cache and reads from it.
            const std::string label = std::to_string(4500 + i % 40) + ".25";
            drawCachedText(c, label.c_str(), 2, 15, font, SkPaint(SK_ColorBLACK));
            (void)measureAscii(font, label.c_str(), label.size());
        }
        (void)skiaVisual("\xD8\xA7\xD9\x84\xD8\xAC\xD9\x84\xD8\xB3\xD8\xA9");
        const QImage img = surface->makeImageSnapshot()->qimage();
        // Row 12 lies just above the baseline at 15 and so crosses the digits; on the white ground
        // one dark pixel proves that text was drawn. The break keeps the count at one for this
        // call.
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, 12)) < 128) {
                ++inked;
                break;
            }
    };
    std::vector<std::thread> threads;
    // The index is captured by value because the loop changes it while threads run; the lambda may
    // go by reference since all threads are joined before it ends.
    for (int w = 0; w < 4; ++w)
        threads.emplace_back([&drawLabels, w] {
            drawLabels(w);     // a cold cache on this thread
            drawLabels(w + 4); // and a warm one
        });
    for (auto& th : threads)
        th.join();
    // Four threads with two calls each.
    EXPECT_EQ(inked.load(), 8);
}

namespace {
// Filled by keepFitted, which is handed over as a plain function and so has no other place for its
// results. The two vectors match index for index.
std::vector<SkDrawnText> g_fitted;
std::vector<std::string> g_fittedTexts;
void keepFitted(const SkDrawnText& drawn) {
    g_fitted.push_back(drawn);
    // The characters are copied into a string here, so the checks do not depend on what the
    // record's text refers to once the callback has returned.
    g_fittedTexts.emplace_back(drawn.text);
}
} // namespace

// A caption held to its room: whole when it fits, set smaller when a little too wide, elided
// past that; in each case it keeps within the room at the side it is aligned to.
TEST(SkiaText, AFittedCaptionKeepsToItsRoom) {
    const SkFont font(monoTypeface(), 10);
    const char* caption = "ALARME AKTIVIEREN";
    const float whole = measureAscii(font, caption, std::strlen(caption));
    // Rooms are given as shares of the full width at size 10, so the rows hold for whichever
    // monospaced face is found: at 85 % a smaller size is enough, at 40 % the caption is both set
    // smaller and elided.
    const struct {
        const char* what;
        float room;
        CaptionAlign align;
        bool smaller;
        bool elided;
    } cases[] = {
        {"roomy, left", whole + 20, CaptionAlign::Left, false, false},
        {"roomy, right", whole + 20, CaptionAlign::Right, false, false},
        {"a little narrow", whole * 0.85f, CaptionAlign::Left, true, false},
        {"far too narrow", whole * 0.4f, CaptionAlign::Right, true, true},
        {"centred, far too narrow", whole * 0.4f, CaptionAlign::Centre, true, true},
    };
    const sk_sp<SkSurface> surface = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(400, 40));
    // The watch is on for this one draw only; left on, it would add later texts to the lists.
    SkSetDrawnTextWatch(&keepFitted);
    drawCachedText(surface->getCanvas(), caption, 20, 25, font, SkPaint(SK_ColorWHITE));
    SkSetDrawnTextWatch(nullptr);
    ASSERT_EQ(g_fitted.size(), 1u);
    // The height of the unfitted caption is the yardstick by which the loop tells whether a
    // smaller size was used.
    const qreal wholeHeight = g_fitted.front().box.height();
    for (const auto& c : cases) {
        // Emptied in each round, so that the size check below proves exactly one text was drawn
        // for this row.
        g_fitted.clear();
        g_fittedTexts.clear();
        SkSetDrawnTextWatch(&keepFitted);
        drawFittedText(surface->getCanvas(), caption, 20, c.room, 25, font, SkPaint(SK_ColorWHITE), c.align);
        SkSetDrawnTextWatch(nullptr);
        ASSERT_EQ(g_fitted.size(), 1u) << c.what;
        const QRectF& box = g_fitted.front().box;
        // The room runs from 20 to 20 + room; half a pixel is allowed on either side.
        EXPECT_GE(box.left(), 20 - 0.5) << c.what;
        EXPECT_LE(box.right(), 20 + c.room + 0.5) << c.what;
        const std::string& shown = g_fittedTexts.front();
        const bool elided = shown != caption;
        EXPECT_EQ(elided, c.elided) << c.what << ": " << shown;
        if (elided) {
            // The ellipsis takes three bytes in UTF-8, so the last three bytes are compared.
            EXPECT_EQ(shown.substr(shown.size() - 3), "\u2026") << c.what;
        }
        EXPECT_EQ(box.height() < wholeHeight - 0.01, c.smaller) << c.what << ": " << box.height();
        // Only the roomy, right-aligned row gets here: its caption must end at the room's right
        // edge and not merely lie within it.
        if (c.align == CaptionAlign::Right && !c.elided)
            EXPECT_NEAR(box.right(), 20 + c.room, 1.0) << c.what;
    }
}

// A caption fitted again into the same room in the same font (a ladder's edge marker, every
// frame) is the first fit, not a second walk that measures the text once per character it
// elides; another room, size or text is fitted anew.
TEST(SkiaText, TheSameCaptionInTheSameRoomIsFittedOnce) {
    const SkFont font(monoTypeface(), 9);
    const char* caption = "Gamma Flip 5012.25";
    const float whole = measureAscii(font, caption, std::strlen(caption));
    const FittedCaption first = fitCaption(caption, whole * 0.4f, font);
    // The first fit has to be an elided one, otherwise the repeats would not exercise the costly
    // case.
    ASSERT_NE(first.text, caption) << "elided";
    // Read after the first fit, so that any increase in the loop would come from a repeat.
    const uint64_t fitted = skia_text_probe::captionsFitted();
    for (int frame = 0; frame < 5; ++frame) {
        const FittedCaption again = fitCaption(caption, whole * 0.4f, font);
        EXPECT_EQ(again.text, first.text);
        EXPECT_EQ(again.width, first.width);
        EXPECT_EQ(again.font.getSize(), first.font.getSize());
    }
    EXPECT_EQ(skia_text_probe::captionsFitted(), fitted);
    // Each row differs from the first fit in one respect alone, so a row that fails names the part
    // of the key that is ignored.
    const struct {
        const char* what;
        const char* text;
        float room;
        float size;
    } others[] = {
        {"another room", caption, whole * 0.5f, 9},
        {"another size", caption, whole * 0.4f, 10},
        {"another text", "Call Wall 5040.00", whole * 0.4f, 9},
    };
    for (const auto& o : others) {
        // Read again for each row, since the row before it has raised the count by one.
        const uint64_t before = skia_text_probe::captionsFitted();
        const FittedCaption fit = fitCaption(o.text, o.room, SkFont(monoTypeface(), o.size));
        EXPECT_EQ(skia_text_probe::captionsFitted(), before + 1) << o.what;
        // The new fit must suit its own room; the margin only covers float rounding.
        EXPECT_LE(fit.width, o.room + 0.01f) << o.what;
    }
}
