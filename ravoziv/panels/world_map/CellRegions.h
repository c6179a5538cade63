// The cells of a grid that share a key, joined into the outlines of the regions they make: the
// night shading fills each shade's region as one outline instead of thousands of four-point
// cells, which costs the rasteriser its edges between cells of one shade (most of the night is
// one shade) and keeps the paths small enough that a spin does not churn large buffers. The
// outlines run along the cells' own corners, so a fill without smoothing covers the pixels the
// cells would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvane::worldmap {

class CellRegions {
public:
    // `keys` holds cols x rows cells, row after row; cell (i, j) is keys[j * cols + i] and has the
    // corners (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1), corner (i, j) numbered
    // j * (cols + 1) + i. Key 0 is no cell. Scratch buffers are kept for the next call.
    void trace(int cols, int rows, const uint32_t* keys);

    struct Loop {
        size_t first = 0, count = 0; // into corners()
    };
    struct Region {
        uint32_t key = 0;
        size_t firstLoop = 0, loopCount = 0; // into loops()
    };
    // One region per key met, in the order its first cell comes; each of its loops is a closed
    // outline of corner numbers (the first is not repeated at the end) that keeps the region on
    // its left (a hole's outline turns the other way), so the even-odd and the winding fill of
    // a region's loops agree.
    const std::vector<Region>& regions() const { return m_regions; }
    const std::vector<Loop>& loops() const { return m_loops; }
    const std::vector<int>& corners() const { return m_corners; }

private:
    struct Edge {
        int from = 0, to = 0;
    };
    int regionOf(uint32_t key);

    std::vector<Region> m_regions;
    std::vector<Loop> m_loops;
    std::vector<int> m_corners;
    // Scratch: each cell's region, the boundary edges by region, and per corner the (at most two)
    // edges of the region being joined that leave it.
    std::vector<int> m_cellRegion;
    std::vector<int> m_slots; // open addressing from key to region
    std::vector<size_t> m_edgeStart;
    std::vector<Edge> m_edges;
    std::vector<int> m_edgeRegion;
    std::vector<Edge> m_sorted;
    std::vector<int> m_out;
    std::vector<char> m_used;
};

} // namespace quorvane::worldmap
