// Edge markers of off-screen gamma levels: the plate, arrow and text laid from the piece kept for
// them are, to the pixel, what rasterising them on the frame gives, at every scale and fraction
// of a pixel, and a marker whose level, words, colours, direction or scale changed never shows
// the piece of another.
#include <QImage>
#include <QPainter>
#include <QString>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>

#include "PixelDifference.h"
#include "render/GexEdgeMarker.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/skia_text.h"

using namespace quorvane;

namespace {

constexpr int kWidth = 320, kHeight = 140;

// Candles and cells under the markers: stripes of several colours, so a piece laid one pixel off
// or over more than its plate shows.
QImage busyGround(float scale) {
    QImage image(int(kWidth * scale), int(kHeight * scale), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    for (int x = 0; x < image.width(); x += 3)
        p.fillRect(x, 0, 3, image.height(), QColor::fromHsv((x * 7) % 360, 160, 60 + (x % 5) * 30));
    for (int y = 0; y < image.height(); y += 7)
        p.fillRect(0, y, image.width(), 2, QColor(20, 30, 40));
    return image;
}

struct Marker {
    QString label;
    double price = 5041.25;
    uint32_t colour = 0xffe04060;
    bool above = true;
    int index = 0;
    float right = 300;
    uint32_t backing = 0xff1a1d24;
    float fontSize = 8.5f;
};

QImage drawn(const Marker& m, float scale, bool keepInk) {
    QImage image = busyGround(scale);
    {
        SkCanvas canvas(&image);
        canvas.scale(scale, scale);
        const SkFont font(monoTypeface(), m.fontSize);
        drawGexEdgeMarker(&canvas, font, m.label, m.price, m.colour, m.above, m.index, 6, m.right, 4, kHeight - 4, 2,
                          m.backing, keepInk);
    }
    return image;
}

int differing(const QImage& a, const QImage& b) { return quorvane::testkit::differ(a, b).pixels; }

} // namespace

// Each marker is drawn twice through the kept piece (the first rasterises it, the second lays
// it) and once straight: all three are the same pixels. A marker whose piece cannot stand for
// it (ink past its plate) is drawn straight, and is the same too.
TEST(GexEdgeMarker, AKeptPieceIsTheMarkerRasterisedOnTheFrame) {
    struct Case {
        const char* what;
        Marker m;
    };
    const Case cases[] = {
        {"a call wall above", {QStringLiteral("CALL WALL"), 5041.25, 0xffe04060, true, 0, 300}},
        {"stacked second, on a half pixel", {QStringLiteral("ZERO GAMMA"), 5048.5, 0xffe08820, true, 1, 300}},
        {"a put wall below", {QStringLiteral("PUT WALL"), 4931, 0xff4090e0, false, 0, 300}},
        {"stacked third below, right edge off the pixel grid",
         {QStringLiteral("HVL"), 4917.75, 0xffa0a0a0, false, 2, 287.3f}},
        {"a longer translation, set smaller",
         {QStringLiteral("NULLGAMMA-UMKEHRPUNKT"), 5062, 0xffb08ae0, true, 3, 150}},
        {"elided in a narrow room", {QStringLiteral("MAXIMALER SCHMERZPUNKT"), 4980, 0xffd9b36b, false, 1, 90.6f}},
        {"the app's card under it", {QStringLiteral("GEX +1"), 5069, 0xff6fbfb8, true, 4, 300, 0}},
        {"another font size", {QStringLiteral("VT"), 5083.5, 0xff6fbfb8, false, 3, 299.55f, 0xff1a1d24, 11}},
        {"descenders below the plate",
         {QStringLiteral("Gamma-Umkehr gjpqy"), 5090, 0xffe0c040, true, 0, 310, 0xff1a1d24, 14}},
    };
    uint64_t laidAny = 0;
    for (const float scale : {1.0f, 1.25f, 1.5f, 2.0f, 3.0f}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at scale " + std::to_string(scale));
            const QImage straight = drawn(c.m, scale, false);
            const QImage first = drawn(c.m, scale, true);
            const GexEdgeMarkerPieces before = gexEdgeMarkerPieces();
            const QImage laid = drawn(c.m, scale, true);
            EXPECT_EQ(gexEdgeMarkerPieces().made, before.made) << "the second frame rasterises nothing again";
            EXPECT_EQ(gexEdgeMarkerPieces().laid - before.laid + gexEdgeMarkerPieces().plates - before.plates, 1u)
                << "the marker is laid whole from its piece or its plate is filled on the frame, never both";
            laidAny += gexEdgeMarkerPieces().laid - before.laid;
            EXPECT_EQ(differing(first, straight), 0);
            EXPECT_EQ(differing(laid, straight), 0);
            EXPECT_GT(differing(laid, busyGround(scale)), 0) << "the marker is drawn";
        }
    }
    EXPECT_GE(laidAny, std::size(cases) * 4) << "the kept pieces are laid, not drawn straight";
}

// A marker kept from one frame, then the frame after it with one thing changed: the level's
// price, its words (another level, another language), its colour, the plate's colour (another
// theme), its direction, the scale, or its place by a fraction of a pixel. The marker drawn is
// the changed one, never the kept piece of the one before.
TEST(GexEdgeMarker, AMarkerThatChangedIsDrawnAnew) {
    // The text's origin on whole pixels at any whole scale (second on the top edge, the room's
    // right end a text's width past one), so a new scale alone changes no fraction of a pixel.
    const float textWidth = measureAscii(SkFont(monoTypeface(), 8.5f), "CALL WALL 5041.25", 17);
    const Marker base{QStringLiteral("CALL WALL"), 5041.25, 0xffe04060, true, 1, 150 + 3 + textWidth};
    struct Change {
        const char* what;
        std::function<void(Marker&, float&)> apply;
    };
    const Change changes[] = {
        {"the level moved a tick", [](Marker& m, float&) { m.price = 5041.5; }},
        {"another level's name", [](Marker& m, float&) { m.label = QStringLiteral("PUT WALL"); }},
        {"the trader's language", [](Marker& m, float&) { m.label = QStringLiteral("CALL-WAND"); }},
        {"another colour", [](Marker& m, float&) { m.colour = 0xff4090e0; }},
        {"another theme's plate", [](Marker& m, float&) { m.backing = 0xff2b2118; }},
        {"the level crossed to the other edge, first there",
         [](Marker& m, float&) {
             m.above = false;
             m.index = 0;
         }},
        {"a level more stacked above it, half a pixel down", [](Marker& m, float&) { m.index = 2; }},
        {"a finer screen", [](Marker&, float& scale) { scale = 1.5f; }},
        {"a screen of twice the pixels", [](Marker&, float& scale) { scale = 2.0f; }},
        {"a third of a pixel along", [](Marker& m, float&) { m.right += 0.33f; }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        (void)drawn(base, 1.0f, true); // kept
        Marker changed = base;
        float scale = 1.0f;
        c.apply(changed, scale);
        const QImage laid = drawn(changed, scale, true);
        const QImage straight = drawn(changed, scale, false);
        const uint64_t laidBefore = gexEdgeMarkerPieces().laid;
        EXPECT_EQ(differing(drawn(changed, scale, true), straight), 0);
        EXPECT_GT(gexEdgeMarkerPieces().laid, laidBefore) << "the changed marker is laid from its own piece";
        EXPECT_EQ(differing(laid, straight), 0);
        if (scale == 1.0f) {
            EXPECT_GT(differing(straight, drawn(base, scale, false)), 0) << "the change shows";
        }
    }
}
