// The ladder's row count and height for a scene height.
#include "orderflow/DomRowGeometry.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

DomRowGeometry domRowGeometry(int sceneHeight) {
    const float availH = float(sceneHeight - 86);
    const auto even = [](int n) { return n - n % 2; };
    const int wanted = even(int(availH / 14.0f));
    // The fewest rows the ladder shows: 60, or as many as keep the readable height.
    const int readable = even(std::max(int(availH / kDomReadableRowPx), 0));
    const int least = std::clamp(readable, 2, 60);
    DomRowGeometry g;
    g.rowCount = std::clamp(wanted, least, 200);
    g.rowHeight = std::max(1.0f, std::floor(std::min(availH / float(g.rowCount), 14.0f)));
    g.rowsTop = std::floor(std::max((availH - float(g.rowCount) * g.rowHeight) * 0.5f, 0.0f) + 26.0f);
    return g;
}

} // namespace quorvane
