// A panel body for the cached-paint checks: it fills its whole content with one colour whose
// red channel is the value, so a grab tells which content the cache holds.
#pragma once

#include <QColor>

#include "render/PerfPanel.h"

namespace quorvane {

class TestPanel : public PerfPanel {
public:
    using PerfPanel::PerfPanel;

    int value = 0;
    // (value, 0, 0) for 0 to 255; an invalid colour for anything else.
    static QColor colourFor(int value);

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;
};

} // namespace quorvane
