// The quiet histories both order-flow windows are drawn from in their row-height cases: one bar
// that traded at one price, and one at two neighbouring ES prices.
#pragma once

#include <QImage>
#include <QRect>

#include <vector>

namespace quorvane::testkit {

struct QuietBar {
    const char* name;
    std::vector<double> prices;
    const char* picture; // the file the window's picture is kept under, without the window's prefix
};

inline const std::vector<QuietBar>& quietBars() {
    static const std::vector<QuietBar> bars = {{"one price", {5000.0}, "one_price.png"},
                                               {"two prices", {5000.0, 5000.25}, "two_prices.png"}};
    return bars;
}

// The pixel rows of `area` in which anything brighter than the window's dark ground is drawn.
inline int litRows(const QImage& image, const QRect& area) {
    int lit = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool any = false;
        for (int x = area.left(); x <= area.right() && !any; ++x)
            any = qGray(image.pixel(x, y)) > 60;
        lit += any ? 1 : 0;
    }
    return lit;
}

} // namespace quorvane::testkit
