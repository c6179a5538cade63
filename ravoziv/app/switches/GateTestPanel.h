// A panel body for the visibility gate of the recompute timer: it paints nothing and counts how
// often its gated recompute ran.
#pragma once

#include "render/PerfPanel.h"

namespace quorvane {

class GateTestPanel : public PerfPanel {
public:
    using PerfPanel::PerfPanel;

    int recomputeCount = 0;
    // Starts the gated recompute with `intervalMs`; each run adds one to the count.
    void arm(int intervalMs);

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;
};

} // namespace quorvane
