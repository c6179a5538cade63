// What a column drew of the latched session profile, row by row: a new latch (once a second
// while prints come) repaints only the rows whose figures moved, where it used to lay the whole
// grid layer out again; a new scale repaints only the rows whose cell it draws otherwise (a print
// that grows the busiest price's volume leaves the other rows' shades as they were).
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

    // The figures row `index` was painted from (a row painted for another reason, at a price
    // that moved, reads them anew).
    void painted(size_t index, const Cell& cell) {
        if (index < m_cells.size())
            m_cells[index] = cell;
    }

    // A new scale: marks the rows whose cell looks otherwise at it (`look(cell, scale)`, compared
    // at the scale painted and the new one), then takes it.
    template <class Look>
    void rescale(double scale, std::vector<uint8_t>& dirty, int& count, Look look) {
        for (size_t i = 0; i < m_cells.size() && i < dirty.size(); ++i)
            if (!dirty[i] && !(look(m_cells[i], m_scale) == look(m_cells[i], scale))) {
                dirty[i] = 1;
                ++count;
            }
        m_scale = scale;
    }

private:
    double m_scale = -1;
    int m_latch = -1;
    std::vector<Cell> m_cells;
};

} // namespace quorvane
