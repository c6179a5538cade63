// The world map's search overlay as the trader types: whether it is open, the query and the
// selected row, and what each key does to them.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "panels/world_map/WorldMapSearch.h"

namespace quorvane::worldmap {

class MapSearchQuery {
public:
    // Opens on an empty query with the first row selected.
    void open();
    void close() { m_open = false; }
    bool isOpen() const { return m_open; }
    const QString& text() const { return m_text; }
    int selection() const { return m_selection; }
    // Keeps the selection within the `count` rows the overlay shows (none: left as it is).
    void clampTo(int count);
    // A key pressed while open: Escape closes, Enter closes and gives the selected one of the
    // places `results` finds for the query (none when it finds none), the arrows move the
    // selection, Backspace and printable text (but "/") edit the query.
    std::optional<SearchResult> press(int key, const QString& text,
                                      const std::function<std::vector<SearchResult>()>& results);

private:
    bool m_open = false;
    QString m_text;
    int m_selection = 0;
};

} // namespace quorvane::worldmap
