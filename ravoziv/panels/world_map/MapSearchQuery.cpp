// The world map's search query: opening, the keys that edit it and move its selection, and the
// place Enter chooses.
#include "panels/world_map/MapSearchQuery.h"

#include <Qt>

#include <algorithm>

namespace quorvane::worldmap {

void MapSearchQuery::open() {
    m_open = true;
    m_text.clear();
    m_selection = 0;
}

void MapSearchQuery::clampTo(int count) {
    if (count > 0)
        m_selection = std::clamp(m_selection, 0, count - 1);
}

std::optional<SearchResult> MapSearchQuery::press(int key, const QString& text,
                                                  const std::function<std::vector<SearchResult>()>& results) {
    std::optional<SearchResult> chosen;
    if (key == Qt::Key_Escape) {
        m_open = false;
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The search runs for Enter alone; the other keys never call it.
        const std::vector<SearchResult> found = results();
        // The selection may lie past the last place found, since Down has no upper limit.
        if (!found.empty())
            chosen = found[size_t(std::clamp(m_selection, 0, int(found.size()) - 1))];
        m_open = false;
    } else if (key == Qt::Key_Down) {
        // The row count is not known here; clampTo() brings the selection back within it.
        ++m_selection;
    } else if (key == Qt::Key_Up) {
        m_selection = std::max(0, m_selection - 1);
    } else if (key == Qt::Key_Backspace) {
        m_text.chop(1);
        // An edited query gives other rows, so the selection returns to the first.
        m_selection = 0;
    } else if (!text.isEmpty() && text.at(0).isPrint() && text != QLatin1String("/")) {
        // The first character alone decides whether the whole text is appended.
        m_text += text;
        m_selection = 0;
    }
    return chosen;
}

} // namespace quorvane::worldmap
