// A panel body for the leak soak: forty rows of text whose colours and words change with the
// soak generation, so every regeneration really draws.
#pragma once

#include <QColor>

#include "render/PerfPanel.h"

namespace quorvane {

class SoakPanel : public PerfPanel {
public:
    using PerfPanel::PerfPanel;

    int value = 0;
    // The pen of row `row`: red (7 × row + value) mod 255 (255 wraps to 0), green 80, blue 160.
    static QColor rowColour(int row, int value);

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;
};

} // namespace quorvane
