// What a column drew of the latched session profile, row by row: a new latch (once a second
// while prints come) repaints only the rows whose figures moved, where it used to lay the whole
// grid layer out again; a new scale still repaints every row.
#pragma once

#include <cstdint>
#include <vector>

#include "orderflow/LadderColumn.h"

namespace quorvane {

class LadderLatchedCells {
public:
    // The figures one row's cell is drawn from, as its column reads them.
    struct Cell {
        double a = 0, b = 0;
        bool operator==(const Cell&) const = default;
    };

    bool sameScale(double scale) const { return scale == m_scale; }

    // The layer was painted whole at `scale`: every row's cell as it stands.
    template <class CellOf>
    void rebuilt(const LadderFrameView& view, double scale, CellOf cellOf) {
        m_scale = scale;
        m_latch = view.latchGeneration;
        const std::vector<DomLadderTypes::LadderRow>& rows = *view.layerRows;
        m_cells.resize(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            m_cells[i] = cellOf(rows[i].price);
    }

    // After a new latch, marks the rows whose cell reads differently.
    template <class CellOf>
    void markChanged(const LadderFrameView& view, std::vector<uint8_t>& dirty, int& count, CellOf cellOf) {
        if (view.latchGeneration == m_latch)
            return;
        m_latch = view.latchGeneration;
        const std::vector<DomLadderTypes::LadderRow>& rows = *view.layerRows;
        m_cells.resize(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const Cell cell = cellOf(rows[i].price);
            if (cell == m_cells[i])
                continue;
            m_cells[i] = cell;
            if (i < dirty.size() && !dirty[i]) {
                dirty[i] = 1;
                ++count;
            }
        }
    }

private:
    double m_scale = -1;
    int m_latch = -1;
    std::vector<Cell> m_cells;
};

} // namespace quorvane
