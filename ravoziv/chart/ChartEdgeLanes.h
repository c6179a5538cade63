// Where the right-edge overlays of the price pane sit: the gamma ladder's lane (on the right, in
// the centre or on the left; full or compact), the visible profile's lane and the rightmost x that
// right-edge labels may use. A pure function of the plot and of what each overlay asks for, so
// every pass that keeps clear of the lanes reads one answer.
#pragma once

namespace quorvane {

struct ChartEdgeLanes {
    float ladderRect[4] = {0, 0, 0, 0}; // left, top, right, bottom
    float profileRect[4] = {0, 0, 0, 0};
    float anchorX = 0;
    bool growsRight = true;
    int mode = 0; // 0 no ladder, 1 full, 2 compact
    float separatorX = 0;
    float secondSeparatorX = 0;
    float rightLimitX = 0;
};

// What the lanes are arbitrated from: the plot and the two overlays' wishes.
struct ChartEdgeLaneWishes {
    float plotLeft = 0, plotTop = 0, plotWidth = 0, plotHeight = 0;
    bool profile = false; // the visible profile is on
    bool ladder = false;  // the gamma ladder has something to show in view
    int ladderPos = 2;    // 0 right, 1 centre, 2 left
};

ChartEdgeLanes arbitrateEdgeLanes(const ChartEdgeLaneWishes& wishes);

} // namespace quorvane
