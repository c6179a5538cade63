// A mask's bands, as a region is set from them: each tile row's runs of marked tiles, one
// rectangle a run, in y-x order and cut at the surface's edges; and the same pixels its joined
// spans cover.
#include <gtest/gtest.h>

#include <QRegion>

#include <vector>

#include "render/canvas/DamageTiles.h"

using namespace quorvane;

namespace {

// The bands found tile by tile.
std::vector<QRect> bandsByTile(const std::vector<QRect>& marks, const QSize& size) {
    constexpr int t = DamageTiles::kTile;
    // Rounded up, so a surface that ends partway through a tile still gets a column and a row for
    // the cut part.
    const int cols = (size.width() + t - 1) / t, rows = (size.height() + t - 1) / t;
    std::vector<uint8_t> mask(size_t(cols) * size_t(rows), 0);
    for (const QRect& m : marks) {
        // Cutting comes before the tile arithmetic: on a 40 by 40 surface the mark at 30, 30
        // reaches 69, and its tiles would index past the mask.
        const QRect r = m & QRect(QPoint(0, 0), size);
        if (r.isEmpty())
            continue;
        // bottom() and right() are the last pixels inside a QRect, so the loops include the tiles
        // they fall in.
        for (int ty = r.top() / t; ty <= r.bottom() / t; ++ty)
            for (int tx = r.left() / t; tx <= r.right() / t; ++tx)
                mask[size_t(ty) * size_t(cols) + size_t(tx)] = 1;
    }
    std::vector<QRect> out;
    for (int ty = 0; ty < rows; ++ty)
        for (int tx = 0; tx < cols; ++tx) {
            if (!mask[size_t(ty) * size_t(cols) + size_t(tx)])
                continue;
            // end stops one past the run's last tile, at an unmarked tile or at cols.
            int end = tx;
            while (end < cols && mask[size_t(ty) * size_t(cols) + size_t(end)])
                ++end;
            // Built from two inclusive corners, hence the −1. With a width of 597, a run that
            // reaches the edge ends at x 596, not at the tile's own end.
            out.push_back(QRect(QPoint(tx * t, ty * t), QPoint(std::min(end * t, size.width()) - 1,
                                                               std::min((ty + 1) * t, size.height()) - 1)));
            // The loop's ++tx then steps over tile end itself, which loses nothing: it is unmarked
            // or past the last column.
            tx = end;
        }
    return out;
}

} // namespace

TEST(DamageTilesBands, EachTileRowsRunsInOrderCutAtTheEdges) {
    struct Case {
        const char* what;
        QSize size;
        std::vector<QRect> marks;
    };
    const Case cases[] = {
        {"nothing marked", QSize(64, 48), {}},
        {"one tile", QSize(64, 48), {QRect(9, 9, 2, 2)}},
        {"a block of tiles, as a joined span would hold it", QSize(64, 48), {QRect(8, 8, 24, 24)}},
        {"two runs on each of two rows", QSize(96, 40), {QRect(0, 0, 10, 12), QRect(50, 3, 20, 10)}},
        {"the last column and row of a size that is no multiple of the tile's",
         QSize(597, 437),
         {QRect(590, 430, 7, 7), QRect(0, 436, 1, 1)}},
        {"rows apart, a run reaching the right edge", QSize(362, 437), {QRect(300, 50, 62, 1), QRect(0, 200, 362, 9)}},
        {"everything", QSize(37, 21), {QRect(0, 0, 37, 21)}},
        {"a mark past the edges", QSize(40, 40), {QRect(-5, -5, 12, 12), QRect(30, 30, 40, 40)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DamageTiles tiles;
        tiles.reset(c.size);
        tiles.mark(c.marks);
        const std::vector<QRect> bands = tiles.bands();
        // Compares the lists rather than the area, so a wrong order or a run split in two fails as
        // well.
        EXPECT_EQ(bands, bandsByTile(c.marks, c.size));
        QRegion fromBands, fromSpans;
        for (const QRect& r : bands)
            fromBands += r;
        for (const QRect& r : tiles.spans())
            fromSpans += r;
        // The spans may divide the same area into other rectangles, so only the regions are
        // compared; an empty xor means that no pixel is in just one of them.
        EXPECT_TRUE(fromBands.xored(fromSpans).isEmpty()) << "the bands and the joined spans cover other pixels";
    }
}
