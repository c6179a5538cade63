// A text laid from a kept piece is the text drawn as glyphs, pixel for pixel: on the colour it
// was kept on, at the fraction of a pixel it was kept at, under every scale and clip; where the
// ground beneath is not one colour, on the same pixels it was kept over, and drawn as glyphs
// wherever the ground beneath moved.
#include "chart/ChartTextPieces.h"

#include "render/canvas/DamageTiles.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkRect.h"
#include "render/canvas/SkTextBlob.h"
#include "render/canvas/skia_text.h"

#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <cstring>
#include <cmath>
#include <functional>
#include <vector>

namespace quorvane {
namespace {

constexpr uint32_t kGround = 0xff1b2230, kOther = 0xff0d3b2e, kStripe = 0xff5a6270;

int differing(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

// What lies under the text before it is drawn: one colour, a rule through it, another colour
// every other draw, a rule that moves down two pixels for the last draw, and one that moves
// down and back every other draw.
enum class Ground { Plain, Striped, Changing, RuleMovesLast, RuleAlternates };

// How far the rule lies below its first place on the draw of that round.
float ruleDrop(Ground ground, int round) {
    if (ground == Ground::RuleMovesLast)
        return round == 3 ? 2.0f : 0.0f;
    if (ground == Ground::RuleAlternates)
        return round % 2 == 1 ? 2.0f : 0.0f;
    return 0;
}
bool ruled(Ground ground) { return ground != Ground::Plain && ground != Ground::Changing; }
// The clip the text is drawn under: none, one that holds it, one that cuts through it.
enum class Clip { None, Around, Through };

struct Draw {
    const char* text;
    bool cached; // drawCachedText's words rather than a shaped blob
    float scale, x, y;
    Ground ground;
    Clip clip;
};

// Draws the text on a fresh picture of the ground, kept or as glyphs.
QImage drawn(const Draw& d, const sk_sp<SkTextBlob>& blob, const SkFont& font, int round, bool kept) {
    QImage image(160, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(d.ground == Ground::Changing && round % 2 == 1 ? kOther : kGround);
    {
        SkCanvas canvas(&image);
        canvas.scale(d.scale, d.scale);
        if (ruled(d.ground)) {
            // A rule through the words, as a grid line under a label.
            SkPaint rule(kStripe);
            const float drop = ruleDrop(d.ground, round);
            canvas.drawRect(SkRect::MakeLTRB(0, d.y - 4 + drop, 160, d.y - 3 + drop), rule);
        }
        if (d.clip == Clip::Around)
            canvas.clipRect(SkRect::MakeLTRB(d.x - 6, d.y - 16, d.x + 90, d.y + 8));
        else if (d.clip == Clip::Through)
            canvas.clipRect(SkRect::MakeLTRB(d.x + 9.3f, d.y - 16, d.x + 90, d.y + 8));
        SkPaint ink(0xffd8dee9);
        ink.setAntiAlias(true);
        const auto draw = [&] {
            if (d.cached)
                drawCachedTextKept(&canvas, d.text, d.x, d.y, font, ink);
            else
                drawTextKept(&canvas, blob, d.x, d.y, ink);
        };
        if (kept) {
            draw();
        } else {
            ChartTextPiecesOff off;
            draw();
        }
    }
    return image;
}

TEST(ChartTextPieces, AKeptTextIsTheTextDrawnAsGlyphs) {
    const struct {
        const char* what;
        Draw draw;
        int laid; // of the four draws
    } cases[] = {
        {"a price on one colour", {"5018.25", false, 1, 20, 30, Ground::Plain, Clip::None}, 3},
        {"at fractions of a pixel", {"5018.25", false, 1, 20.3f, 30.62f, Ground::Plain, Clip::None}, 3},
        {"at a scale of 1.25", {"5018.25", false, 1.25f, 20.4f, 30.5f, Ground::Plain, Clip::None}, 3},
        {"at twice the density", {"0:27", false, 2, 10.25f, 20.75f, Ground::Plain, Clip::None}, 3},
        {"the header's words", {"ES   \xC2\xB7   1M   \xC2\xB7   RTH", true, 1, 8, 17, Ground::Plain, Clip::None}, 3},
        {"the words at 1.25", {"ES   \xC2\xB7   1M", true, 1.25f, 8, 17.3f, Ground::Plain, Clip::None}, 3},
        {"under a clip that holds it", {"5018.25", false, 1, 20.5f, 30.5f, Ground::Plain, Clip::Around}, 3},
        {"under a clip through it", {"5018.25", false, 1, 20.5f, 30.5f, Ground::Plain, Clip::Through}, 0},
        {"past the picture's edge", {"09:40", false, 1, 140.5f, 57.4f, Ground::Plain, Clip::None}, 3},
        // Over a ground of more than one colour a text is kept from the second draw that finds
        // the same pixels beneath it in a row: the first is a text seen once.
        {"over a rule", {"5018.25", false, 1, 20.3f, 30.62f, Ground::Striped, Clip::None}, 2},
        {"the words over a rule", {"ES   \xC2\xB7   1M", true, 1, 8, 17, Ground::Striped, Clip::None}, 2},
        {"the words over a rule at 1.25", {"ES   \xC2\xB7   1M", true, 1.25f, 8.4f, 17.3f, Ground::Striped, Clip::None}, 2},
        {"over a rule that moves for the last draw", {"5018.25", false, 1, 20.3f, 30.62f, Ground::RuleMovesLast, Clip::None}, 1},
        {"the words over a rule that moves for the last draw", {"GAMMA WALLS \xC2\xB7 3 beyond", true, 1, 8.2f, 17, Ground::RuleMovesLast, Clip::None}, 1},
        {"over a rule that moves every other draw", {"5018.25", false, 1, 20.3f, 30.62f, Ground::RuleAlternates, Clip::None}, 0},
        {"over a rule under a clip through it", {"5018.25", false, 1, 20.5f, 30.5f, Ground::Striped, Clip::Through}, 0},
        {"over a rule past the picture's edge", {"09:40", false, 1, 140.5f, 57.4f, Ground::Striped, Clip::None}, 0},
        {"on another colour every other draw", {"5018.25", false, 1, 20.3f, 30.62f, Ground::Changing, Clip::None}, 3},
    };
    const SkFont font(monoTypeface(), 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dropChartTextPieces();
        const sk_sp<SkTextBlob> blob = SkTextBlob::MakeFromText(c.draw.text, std::strlen(c.draw.text), font);
        ASSERT_TRUE(blob);
        const ChartTextPieceCounts before = chartTextPieces();
        for (int round = 0; round < 4; ++round) {
            const QImage kept = drawn(c.draw, blob, font, round, true);
            const QImage glyphs = drawn(c.draw, blob, font, round, false);
            EXPECT_EQ(differing(kept, glyphs), 0) << "draw " << round;
            Draw none = c.draw;
            none.text = "";
            none.cached = true;
            EXPECT_NE(differing(glyphs, drawn(none, nullptr, font, round, false)), 0) << "the text drew something";
        }
        const ChartTextPieceCounts after = chartTextPieces();
        EXPECT_EQ(int(after.laid - before.laid), c.laid) << "texts laid from a piece";
    }
}

// A piece stands for the fractions of a pixel whose glyphs land on the same rows: a price on the
// axis that moves down with an easing range, a fraction of a pixel each frame, lands on a piece it
// made a frame or two before, also in another pixel, and one a fraction lower that lands on other
// rows is drawn as glyphs and then kept apart. Fractions about where the rows change are laid
// only as the glyphs themselves draw them.
TEST(ChartTextPieces, APieceStandsForTheFractionsThatDrawTheSameRows) {
    const SkFont font(monoTypeface(), 10);
    const sk_sp<SkTextBlob> blob = SkTextBlob::MakeFromText("5018.25", 7, font);
    const struct {
        const char* what;
        bool cached;
        float scale;
        std::vector<float> ys;
        bool counted; // whether the pieces made and laid are held to the pictures drawn
    } cases[] = {
        {"a price easing down", false, 1, {30.1f, 30.1f, 30.45f, 30.8f, 30.45f, 30.8f, 30.1f, 31.3f, 31.9f, 32.2f}, true},
        {"words easing down", true, 1, {30.1f, 30.3f, 30.45f, 30.8f, 30.6f, 31.2f, 31.7f, 30.1f, 30.8f}, true},
        {"at twice the density", false, 2, {20.05f, 20.2f, 20.3f, 20.45f, 20.6f, 20.7f, 20.85f, 21.1f}, true},
        {"about where the rows change", false, 1, {30.49f, 30.5f, 30.51f, 30.499f, 30.501f, 30.5f, 31.49f, 31.5f, 31.51f,
                                                  30.49f, 30.5f, 30.51f, 30.984f, 30.9999f, 31.0001f, 30.0001f},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dropChartTextPieces();
        const ChartTextPieceCounts before = chartTextPieces();
        // The pictures the glyphs make from the origin's device pixel, told apart as they come:
        // a piece is made on a picture's second draw and laid from then on.
        std::vector<QImage> pictures;
        std::vector<int> draws;
        int made = 0, laid = 0;
        for (const float y : c.ys) {
            SCOPED_TRACE(y);
            const Draw d{"5018.25", c.cached, c.scale, 20, y, Ground::Plain, Clip::None};
            const QImage glyphs = drawn(d, blob, font, 0, false);
            EXPECT_EQ(differing(drawn(d, blob, font, 0, true), glyphs), 0);
            const double device = double(c.scale) * double(y);
            Draw atOrigin = d;
            atOrigin.y = float((40 + (device - std::floor(device))) / double(c.scale));
            const QImage picture = drawn(atOrigin, blob, font, 0, false);
            size_t n = 0;
            while (n < pictures.size() && pictures[n] != picture)
                ++n;
            if (n == pictures.size()) {
                pictures.push_back(picture);
                draws.push_back(0);
            }
            const int seen = ++draws[n];
            made += seen == 2 ? 1 : 0;
            laid += seen >= 2 ? 1 : 0;
        }
        if (c.counted) {
            EXPECT_LT(pictures.size(), c.ys.size()) << "some fractions draw the same rows";
            EXPECT_EQ(int(chartTextPieces().made - before.made), made) << "one piece for each picture";
            EXPECT_EQ(int(chartTextPieces().laid - before.laid), laid) << "texts laid from a piece";
        }
    }
}


// A frame drawn again over what it kept records each draw's rectangle and puts its snapshot back
// there first. A text laid from its piece on such a canvas records what its glyphs record, lands
// on the ground the snapshot put back (stale pixels beneath it before that), and is left out with
// its glyphs where the frame's cull leaves out its rectangle: a shaped blob, and drawCachedText's
// words (a gamma level's plate on a tail) alike.
TEST(ChartTextPieces, AKeptTextOnAFrameRecordingItsDamageIsRecordedAsItsGlyphsAre) {
    // Puts the snapshot back under a recorded rectangle, as a kept frame does.
    struct PutBack final : SkCanvas::DamageHook {
        QImage* target = nullptr;
        const QImage* snapshot = nullptr;
        void beforeDraw(const QRect& r) override {
            const QRect in = r & target->rect();
            for (int y = in.top(); y <= in.bottom(); ++y)
                std::memcpy(target->scanLine(y) + in.left() * 4, snapshot->constScanLine(y) + in.left() * 4,
                            size_t(in.width()) * 4);
        }
    };
    const struct {
        const char* what;
        const char* words; // drawCachedText's words, or null for the blob
        float x, y;
        bool stale; // the target holds other pixels under the text until the snapshot comes back
        bool culled; // the frame is drawn again only in a corner away from the text
        int laid;    // of the four draws
    } cases[] = {
        {"on the ground it kept", nullptr, 20.3f, 30.62f, false, false, 3},
        {"over stale pixels the snapshot covers", nullptr, 20.3f, 30.62f, true, false, 3},
        {"left out by the cull", nullptr, 20.3f, 30.62f, false, true, 0},
        {"the words on the ground they kept", "ZERO GAMMA 5018.25", 20, 30, false, false, 3},
        {"the words over stale pixels", "GAMMA WALLS \xC2\xB7 3 beyond", 8.2f, 17.4f, true, false, 3},
        {"the words left out by the cull", "ZERO GAMMA 5018.25", 20, 30, false, true, 0},
    };
    const SkFont font(monoTypeface(), 10);
    const sk_sp<SkTextBlob> blob = SkTextBlob::MakeFromText("5018.25", 7, font);
    ASSERT_TRUE(blob);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dropChartTextPieces();
        const uint64_t laid = chartTextPieces().laid;
        QImage snapshot(160, 60, QImage::Format_ARGB32_Premultiplied);
        snapshot.fill(kGround);
        for (int round = 0; round < 4; ++round) {
            const auto draw = [&](bool kept, std::vector<QRect>& damage) {
                QImage image(160, 60, QImage::Format_ARGB32_Premultiplied);
                image.fill(c.stale ? kStripe : kGround);
                DamageTiles cull;
                cull.reset(image.size());
                cull.mark(c.culled ? QRect(140, 0, 8, 8) : image.rect());
                PutBack hook;
                hook.target = &image;
                hook.snapshot = &snapshot;
                {
                    SkCanvas canvas(&image);
                    canvas.setDamageSink(&damage);
                    canvas.setDamageHook(&hook);
                    canvas.setDamageCull(&cull);
                    SkPaint ink(0xffd8dee9);
                    ink.setAntiAlias(true);
                    const auto text = [&] {
                        if (c.words)
                            drawCachedTextKept(&canvas, c.words, c.x, c.y, font, ink);
                        else
                            drawTextKept(&canvas, blob, c.x, c.y, ink);
                    };
                    if (kept) {
                        text();
                    } else {
                        ChartTextPiecesOff off;
                        text();
                    }
                }
                return image;
            };
            std::vector<QRect> keptDamage, glyphDamage;
            const QImage kept = draw(true, keptDamage), glyphs = draw(false, glyphDamage);
            EXPECT_EQ(differing(kept, glyphs), 0) << "draw " << round;
            QRect keptReach, glyphReach;
            for (const QRect& r : keptDamage)
                keptReach |= r;
            for (const QRect& r : glyphDamage)
                glyphReach |= r;
            EXPECT_EQ(keptReach, glyphReach) << "draw " << round << ": the damage recorded";
            EXPECT_FALSE(glyphReach.isEmpty());
        }
        EXPECT_EQ(int(chartTextPieces().laid - laid), c.laid) << "texts laid from a piece";
    }
}


// An antialiased outline (a toolbar's segmented box) laid from its piece is the outline stroked
// afresh, at whole and fractional corners, at another density and over a ground that is not one
// colour; a piece of one size is not laid for another.
TEST(ChartTextPieces, AKeptOutlineIsTheOutlineStroked) {
    const struct {
        const char* what;
        float scale;
        SkRect rect;
        Ground ground;
        int laid; // of the four draws
    } cases[] = {
        {"at whole pixels", 1, SkRect::MakeLTRB(8, 27, 120, 43), Ground::Plain, 3},
        {"at fractions of a pixel", 1, SkRect::MakeLTRB(8.37f, 27, 131.62f, 43), Ground::Plain, 3},
        {"at a scale of 1.25", 1.25f, SkRect::MakeLTRB(8.37f, 27, 100.9f, 43), Ground::Plain, 3},
        {"at twice the density", 2, SkRect::MakeLTRB(10.25f, 20.5f, 70.1f, 36.5f), Ground::Plain, 3},
        {"over a rule", 1, SkRect::MakeLTRB(8.37f, 24, 131.62f, 40), Ground::Striped, 2},
        {"over a rule that moves for the last draw", 1, SkRect::MakeLTRB(8.37f, 24, 131.62f, 40), Ground::RuleMovesLast, 1},
        {"over a rule that moves every other draw", 1, SkRect::MakeLTRB(8.37f, 24, 131.62f, 40), Ground::RuleAlternates, 0},
        {"on another colour every other draw", 1, SkRect::MakeLTRB(8.37f, 27, 131.62f, 43), Ground::Changing, 3},
    };
    const auto drawn = [](float scale, const SkRect& rect, Ground ground, int round, bool kept) {
        QImage image(160, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(ground == Ground::Changing && round % 2 == 1 ? kOther : kGround);
        {
            SkCanvas canvas(&image);
            canvas.scale(scale, scale);
            if (ruled(ground)) {
                const float drop = ruleDrop(ground, round);
                canvas.drawRect(SkRect::MakeLTRB(0, 30 + drop, 160, 31 + drop), SkPaint(kStripe));
            }
            SkPaint outline(0x405e81acu);
            outline.setStyle(SkPaint::kStroke_Style);
            outline.setStrokeWidth(1);
            outline.setAntiAlias(true);
            if (kept) {
                drawRectOutlineKept(&canvas, rect, outline);
            } else {
                ChartTextPiecesOff off;
                drawRectOutlineKept(&canvas, rect, outline);
            }
        }
        return image;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dropChartTextPieces();
        const uint64_t laid = chartTextPieces().laid;
        for (int round = 0; round < 4; ++round) {
            const QImage stroked = drawn(c.scale, c.rect, c.ground, round, false);
            EXPECT_EQ(differing(drawn(c.scale, c.rect, c.ground, round, true), stroked), 0) << "draw " << round;
            EXPECT_NE(differing(stroked, drawn(c.scale, SkRect::MakeEmpty(), c.ground, round, false)), 0);
        }
        EXPECT_EQ(int(chartTextPieces().laid - laid), c.laid) << "outlines laid from a piece";
        // The same corner with another width keeps its own piece.
        const SkRect wider = SkRect::MakeLTRB(c.rect.fLeft, c.rect.fTop, c.rect.fRight + 7.5f, c.rect.fBottom);
        EXPECT_EQ(differing(drawn(c.scale, wider, c.ground, 0, true), drawn(c.scale, wider, c.ground, 0, false)), 0);
    }
}

} // namespace
} // namespace quorvane
