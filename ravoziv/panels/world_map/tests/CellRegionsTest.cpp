// The night shading's cells joined by shade: the outlines of each shade's region cover, in a fill
// without smoothing, exactly the pixels that its cells filled one by one cover, for blocks, holes,
// cells that touch only at a corner and a grid of mixed shades, on a warped grid as the globe
// turns it; the even-odd and the winding fill of the outlines agree; and cells of a key stay
// in its own region.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "PixelDifference.h"
#include "panels/world_map/CellRegions.h"

using namespace quorvane::worldmap;

namespace {

struct Grid {
    int cols = 0, rows = 0;
    std::vector<uint32_t> keys;
};

// Rows of the picture top to bottom ('.' no cell, a letter a key); row 0 of the grid is the
// last line, as latitudes count up.
Grid gridOf(const std::vector<std::string>& lines) {
    Grid g;
    g.rows = int(lines.size());
    g.cols = int(lines.front().size());
    g.keys.assign(size_t(g.cols * g.rows), 0);
    for (int j = 0; j < g.rows; ++j)
        for (int i = 0; i < g.cols; ++i) {
            const char c = lines[size_t(g.rows - 1 - j)][size_t(i)];
            g.keys[size_t(j * g.cols + i)] = c == '.' ? 0 : 0xFF000000u | uint32_t(c) * 0x010305u;
        }
    return g;
}

// A corner's place in the picture: the grid bent as a turned globe bends its cells, so no cell
// edge lies on a pixel row or column.
QPointF cornerAt(const Grid& g, int corner) {
    const int i = corner % (g.cols + 1), j = corner / (g.cols + 1);
    const double u = double(i) / g.cols, v = double(j) / g.rows;
    return {13.37 + 220.0 * u + 18.0 * std::sin(3.1 * v + 0.4) * u, 231.7 - 205.0 * v - 14.0 * std::cos(2.3 * u) * v};
}

QImage blank() {
    QImage image(260, 260, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// Every cell its own four-point fill, as the shading drew it cell by cell.
QImage cellByCell(const Grid& g) {
    QImage image = blank();
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    const int stride = g.cols + 1;
    for (int j = 0; j < g.rows; ++j)
        for (int i = 0; i < g.cols; ++i) {
            const uint32_t key = g.keys[size_t(j * g.cols + i)];
            if (key == 0)
                continue;
            const int c = j * stride + i;
            QPainterPath cell;
            cell.moveTo(cornerAt(g, c));
            cell.lineTo(cornerAt(g, c + 1));
            cell.lineTo(cornerAt(g, c + stride + 1));
            cell.lineTo(cornerAt(g, c + stride));
            cell.closeSubpath();
            p.fillPath(cell, QColor::fromRgba(key));
        }
    return image;
}

QImage byRegion(const Grid& g, const CellRegions& regions, Qt::FillRule rule) {
    QImage image = blank();
    QPainter p(&image);
    for (const CellRegions::Region& region : regions.regions()) {
        QPainterPath path;
        path.setFillRule(rule);
        for (size_t l = region.firstLoop; l < region.firstLoop + region.loopCount; ++l) {
            const CellRegions::Loop& loop = regions.loops()[l];
            for (size_t k = 0; k < loop.count; ++k) {
                const QPointF at = cornerAt(g, regions.corners()[loop.first + k]);
                k == 0 ? path.moveTo(at) : path.lineTo(at);
            }
            path.closeSubpath();
        }
        p.fillPath(path, QColor::fromRgba(region.key));
    }
    return image;
}

int differing(const QImage& a, const QImage& b) { return quorvane::testkit::differ(a, b).pixels; }

struct Case {
    const char* name;
    std::vector<std::string> picture;
    size_t regions;
    size_t loops; // over all regions; 0 when either way of joining a corner is right
};

const std::vector<Case>& cases() {
    static const std::vector<Case> kCases = {
        {"nothing", {"...", "..."}, 0, 0},
        {"one cell", {"...", ".a.", "..."}, 1, 1},
        {"a run", {"aaaa"}, 1, 1},
        {"a block", {"aa.", "aa.", "..."}, 1, 1},
        {"a hole", {"aaa", "a.a", "aaa"}, 1, 2},
        {"corners touching", {"a.", ".a"}, 1, 0},
        {"two shades side by side", {"aabb", "aabb"}, 2, 2},
        {"a shade inside another", {"aaaa", "abba", "aaaa"}, 2, 3},
        {"bands", {"..aabbccdd", ".aabbccdd.", "aabbccdd.."}, 4, 4},
    };
    return kCases;
}

} // namespace

TEST(CellRegions, OutlinesCoverWhatTheCellsCover) {
    CellRegions regions; // one tracer for every case: its scratch is reused
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const Grid g = gridOf(c.picture);
        regions.trace(g.cols, g.rows, g.keys.data());
        EXPECT_EQ(regions.regions().size(), c.regions);
        if (c.loops != 0) {
            EXPECT_EQ(regions.loops().size(), c.loops);
        }
        const QImage reference = cellByCell(g);
        EXPECT_EQ(differing(byRegion(g, regions, Qt::OddEvenFill), reference), 0);
        EXPECT_EQ(differing(byRegion(g, regions, Qt::WindingFill), reference), 0);
    }
}

// The terminator's shades as the night pass makes them: a wide night of one shade, bands of
// twilight shades that change from row to row, and cells left out at random as the horizon and
// the view leave them out.
TEST(CellRegions, ANightOfManyShades) {
    Grid g;
    g.cols = 120;
    g.rows = 59;
    g.keys.assign(size_t(g.cols * g.rows), 0);
    uint64_t seed = 0x2545F4914F6CDD1Dull;
    for (int j = 0; j < g.rows; ++j)
        for (int i = 0; i < g.cols; ++i) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            const double e = std::sin((i - 30) * 0.05 + 0.3 * std::sin(j * 0.11)) * 40;
            if (e >= 0 || (seed >> 60) == 0)
                continue;
            const int k = std::min(int(-e / 18 * 135), 135);
            g.keys[size_t(j * g.cols + i)] = (uint32_t(40 + k) << 24) | (k < 23 ? 0x18122A : 0x020614);
        }
    CellRegions regions;
    regions.trace(g.cols, g.rows, g.keys.data());
    size_t edges = 0;
    for (const CellRegions::Loop& loop : regions.loops())
        edges += loop.count;
    size_t cells = 0;
    for (const uint32_t key : g.keys)
        cells += key != 0 ? 1 : 0;
    EXPECT_LT(edges, cells * 2) << "the edges inside a shade are left out";
    const QImage reference = cellByCell(g);
    EXPECT_EQ(differing(byRegion(g, regions, Qt::OddEvenFill), reference), 0);

    // Each loop's corners belong to cells of its own key.
    const int stride = g.cols + 1;
    for (const CellRegions::Region& region : regions.regions())
        for (size_t l = region.firstLoop; l < region.firstLoop + region.loopCount; ++l) {
            const CellRegions::Loop& loop = regions.loops()[l];
            for (size_t k = 0; k < loop.count; ++k) {
                const int corner = regions.corners()[loop.first + k];
                const int i = corner % stride, j = corner / stride;
                bool touches = false;
                for (int dj = -1; dj <= 0; ++dj)
                    for (int di = -1; di <= 0; ++di) {
                        const int ci = i + di, cj = j + dj;
                        touches = touches || (ci >= 0 && cj >= 0 && ci < g.cols && cj < g.rows &&
                                              g.keys[size_t(cj * g.cols + ci)] == region.key);
                    }
                ASSERT_TRUE(touches) << "corner " << corner << " of a loop of " << std::hex << region.key;
            }
        }
}
