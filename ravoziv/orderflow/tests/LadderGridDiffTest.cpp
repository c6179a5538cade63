// The grid layer's changed tiles, found from its pixels, must be exactly the tiles whose pixels
// changed on the compared scanlines, and the kept copy must read as the layer there afterwards.
#include <gtest/gtest.h>

#include <QImage>

#include <set>
#include <utility>
#include <vector>

#include "orderflow/LadderGridDiff.h"
#include "render/canvas/DamageTiles.h"

using namespace quorvane;

namespace {

// One pixel whose colour a case alters. It must lie inside the case's width and height, since it
// is handed straight to setPixel.
struct Change {
    int x, y;
};

// The tiles (column, row) holding a pixel that differs on a compared scanline within its reach.
std::set<std::pair<int, int>> tilesChanged(const QImage& a, const QImage& b, const std::vector<uint8_t>& lines,
                                           const std::vector<QPoint>& reach) {
    // A set, so a tile with several changed pixels counts once and the order of discovery does not
    // matter.
    std::set<std::pair<int, int>> tiles;
    // Each reach entry is a half-open range: x() is the first column compared and y() is one past
    // the last.
    for (int y = 0; y < a.height(); ++y)
        if (lines[size_t(y)])
            for (int x = reach[size_t(y)].x(); x < reach[size_t(y)].y(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    tiles.insert({x / DamageTiles::kTile, y / DamageTiles::kTile});
    return tiles;
}

} // namespace

TEST(LadderGridDiff, ReportsExactlyTheTilesWhosePixelsChangedAndKeepsTheirPixels) {
    struct Case {
        const char* what;
        int w, h;
        std::vector<Change> changes;
        // Half-open as well: 16 to 32 leaves out the change at scanline 4 and keeps the one at 20,
        // so only the latter's tile is expected.
        int lineFrom, lineTo; // the scanlines compared
        int reachFrom, reachTo;
    };
    const Case cases[] = {
        {"one pixel inside a tile", 64, 32, {{13, 9}}, 0, 32, 0, 64},
        {"the last column of a width that is no multiple of the tile's", 597, 24, {{596, 3}}, 0, 24, 0, 597},
        {"the last tile of that width, and the one before it", 597, 24, {{590, 17}, {587, 17}}, 0, 24, 0, 597},
        {"one tile changed on two scanlines of its tile row", 64, 16, {{20, 8}, {22, 13}}, 0, 16, 0, 64},
        {"a tile changed on a later scanline only", 64, 16, {{40, 15}}, 0, 16, 0, 64},
        {"two runs apart on one tile row", 96, 16, {{1, 2}, {9, 5}, {70, 7}}, 0, 16, 0, 96},
        {"the last tile row of a height that is no multiple of the tile's", 64, 21, {{5, 20}}, 0, 21, 0, 64},
        {"runs on several tile rows", 80, 40, {{3, 0}, {3, 39}, {79, 20}, {40, 21}}, 0, 40, 0, 80},
        {"a change on a scanline left out of the compare", 64, 32, {{10, 4}, {30, 20}}, 16, 32, 0, 64},
        {"the compare reaching part of each scanline", 128, 16, {{50, 3}, {100, 9}}, 0, 16, 40, 104},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage kept(c.w, c.h, QImage::Format_ARGB32_Premultiplied);
        kept.fill(0xFF202428);
        // Every seventh column gets a colour that depends on its position, so pixels copied to the
        // wrong place show up. The sum stays far below 0x01000000, so the alpha byte remains 0xFF.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; x += 7)
                kept.setPixel(x, y, 0xFF000000u | uint32_t(x * 31 + y * 17));
        QImage now = kept.copy();
        // The mask flips colour bits only, so the pixel is sure to differ and stays opaque.
        // Listing a pixel twice in a case would flip it back.
        for (const Change& ch : c.changes)
            now.setPixel(ch.x, ch.y, now.pixel(ch.x, ch.y) ^ 0x00102030u);
        const QImage before = kept.copy();
        std::vector<uint8_t> lines(size_t(c.h), 0);
        std::vector<QPoint> reach(size_t(c.h), QPoint(c.reachFrom, c.reachTo));
        for (int y = c.lineFrom; y < c.lineTo; ++y)
            lines[size_t(y)] = 1;
        // Worked out before the call, because changedGridTiles writes the new pixels into kept and
        // the two images would then agree.
        const std::set<std::pair<int, int>> expected = tilesChanged(now, kept, lines, reach);

        std::vector<uint8_t> scratch;
        std::vector<QRect> out;
        changedGridTiles(now, kept, lines, reach, scratch, out);

        std::set<std::pair<int, int>> reported;
        // A rectangle may span several tiles, so it is spread into the tiles it touches. QRect's
        // bottom() and right() are inclusive, hence the <= in both loops.
        for (const QRect& r : out) {
            EXPECT_TRUE(QRect(0, 0, c.w, c.h).contains(r)) << "a rectangle beyond the layer";
            for (int ty = r.top() / DamageTiles::kTile; ty <= r.bottom() / DamageTiles::kTile; ++ty)
                for (int tx = r.left() / DamageTiles::kTile; tx <= r.right() / DamageTiles::kTile; ++tx)
                    reported.insert({tx, ty});
        }
        EXPECT_EQ(reported, expected);
        // The kept copy reads as the layer on every compared scanline, and as before elsewhere.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const bool compared = lines[size_t(y)] && x >= c.reachFrom && x < c.reachTo;
                ASSERT_EQ(kept.pixel(x, y), (compared ? now : before).pixel(x, y))
                    << "the kept copy at " << x << "," << y;
            }
        // The same layer again changed nothing.
        out.clear();
        // Pixels outside the compare still differ here, such as the one at 10,4 when scanlines
        // start at 16, and they must stay unreported.
        changedGridTiles(now, kept, lines, reach, scratch, out);
        EXPECT_TRUE(out.empty()) << out.size() << " rectangles reported for a layer that did not change";
    }
}
