// See CellRegions.h. Every cell's edges turn the same way round it; an edge between two cells
// of one key is left out, so what remains of a key are the edges of its region's outline, each
// corner left by as many of them as reach it. Walking them from corner to corner closes loops.
#include "panels/world_map/CellRegions.h"

#include <algorithm>

namespace quorvane::worldmap {

int CellRegions::regionOf(uint32_t key) {
    const size_t mask = m_slots.size() - 1;
    size_t at = (size_t(key) * 0x9E3779B1u) & mask;
    for (;;) {
        const int region = m_slots[at];
        if (region < 0) {
            m_slots[at] = int(m_regions.size());
            m_regions.push_back(Region{key, 0, 0});
            return m_slots[at];
        }
        if (m_regions[size_t(region)].key == key)
            return region;
        at = (at + 1) & mask;
    }
}

void CellRegions::trace(int cols, int rows, const uint32_t* keys) {
    m_regions.clear();
    m_loops.clear();
    m_corners.clear();
    if (cols <= 0 || rows <= 0 || !keys)
        return;
    const size_t cells = size_t(cols) * size_t(rows);
    size_t slotCount = 64;
    while (slotCount < 2 * cells + 2)
        slotCount *= 2;
    m_slots.assign(slotCount, -1);
    m_cellRegion.assign(cells, -1);
    for (size_t c = 0; c < cells; ++c)
        if (keys[c] != 0)
            m_cellRegion[c] = regionOf(keys[c]);

    // The boundary edges with their regions, then sorted by region (counted: there are no more
    // regions than keys).
    const int stride = cols + 1;
    m_edges.clear();
    std::vector<int>& edgeRegion = m_edgeRegion;
    edgeRegion.clear();
    const auto regionAt = [&](int i, int j) {
        return i < 0 || j < 0 || i >= cols || j >= rows ? -1 : m_cellRegion[size_t(j) * size_t(cols) + size_t(i)];
    };
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            const int r = m_cellRegion[size_t(j) * size_t(cols) + size_t(i)];
            if (r < 0)
                continue;
            const int c00 = j * stride + i, c10 = c00 + 1, c11 = c00 + stride + 1, c01 = c00 + stride;
            const auto edge = [&](int ni, int nj, int from, int to) {
                if (regionAt(ni, nj) == r)
                    return;
                m_edges.push_back(Edge{from, to});
                edgeRegion.push_back(r);
            };
            edge(i, j - 1, c00, c10);
            edge(i + 1, j, c10, c11);
            edge(i, j + 1, c11, c01);
            edge(i - 1, j, c01, c00);
        }
    m_edgeStart.assign(m_regions.size() + 1, 0);
    for (const int r : edgeRegion)
        ++m_edgeStart[size_t(r) + 1];
    for (size_t r = 0; r < m_regions.size(); ++r)
        m_edgeStart[r + 1] += m_edgeStart[r];
    m_sorted.resize(m_edges.size());
    {
        std::vector<size_t>& fill = m_edgeStart;
        // Placed at each region's running start, then the starts are put back.
        for (size_t k = 0; k < m_edges.size(); ++k)
            m_sorted[fill[size_t(edgeRegion[k])]++] = m_edges[k];
        for (size_t r = m_regions.size(); r > 0; --r)
            fill[r] = fill[r - 1];
        fill[0] = 0;
    }

    // Per corner the two edges of the current region that leave it (a corner where two of its
    // cells touch only diagonally is left twice).
    const size_t corners = size_t(stride) * size_t(rows + 1);
    m_out.assign(2 * corners, -1);
    m_used.assign(m_sorted.size(), 0);
    for (size_t r = 0; r < m_regions.size(); ++r) {
        const size_t from = m_edgeStart[r], to = m_edgeStart[r + 1];
        for (size_t k = from; k < to; ++k) {
            int* out = &m_out[2 * size_t(m_sorted[k].from)];
            out[out[0] < 0 ? 0 : 1] = int(k);
        }
        Region& region = m_regions[r];
        region.firstLoop = m_loops.size();
        for (size_t k = from; k < to; ++k) {
            if (m_used[k])
                continue;
            Loop loop{m_corners.size(), 0};
            const int start = m_sorted[k].from;
            size_t at = k;
            for (;;) {
                m_used[at] = 1;
                m_corners.push_back(m_sorted[at].from);
                const int next = m_sorted[at].to;
                if (next == start)
                    break;
                const int* out = &m_out[2 * size_t(next)];
                if (out[0] >= 0 && !m_used[size_t(out[0])])
                    at = size_t(out[0]);
                else if (out[1] >= 0 && !m_used[size_t(out[1])])
                    at = size_t(out[1]);
                else
                    break; // cannot happen: every corner is left as often as it is reached
            }
            loop.count = m_corners.size() - loop.first;
            m_loops.push_back(loop);
        }
        region.loopCount = m_loops.size() - region.firstLoop;
        for (size_t k = from; k < to; ++k)
            m_out[2 * size_t(m_sorted[k].from)] = m_out[2 * size_t(m_sorted[k].from) + 1] = -1;
    }
}

} // namespace quorvane::worldmap
