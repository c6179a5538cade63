// The right-edge lanes: the profile takes a quarter of the plot at the right edge; the ladder a
// full lane where the plot is wide enough (else a compact strip of walls), placed by its position
// and pushing the profile left of it when both hold the right edge.
#include "chart/ChartEdgeLanes.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

ChartEdgeLanes arbitrateEdgeLanes(const ChartEdgeLaneWishes& w) {
    const float L = w.plotLeft, W = w.plotWidth, T = w.plotTop, H = w.plotHeight, R = L + W, B = T + H;
    ChartEdgeLanes e;
    e.anchorX = R;
    e.rightLimitX = R - 4;
    float profileWidth = 0;
    if (w.profile) {
        profileWidth = std::floor(0.24f * W);
        if (profileWidth > 0) {
            e.profileRect[0] = R - profileWidth;
            e.profileRect[1] = T;
            e.profileRect[2] = R;
            e.profileRect[3] = B;
            e.rightLimitX = R - profileWidth - 4;
        } else {
            profileWidth = 0;
        }
    }
    if (W <= 0 || H <= 0 || !w.ladder)
        return e;
    const float gap = profileWidth > 0 ? 6.0f : 0.0f;
    const float room = std::min(W - profileWidth - gap, 0.5f * W);
    float lane = 22;
    const int pos = std::clamp(w.ladderPos, 0, 2);
    if (room < 186 || W < 372) {
        e.mode = 2;
    } else {
        e.mode = 1;
        lane = 0.34f * W < 186 ? 186.0f : std::floor(std::min(room, 0.34f * W));
        if (pos == 1) {
            const float region = std::max(R - profileWidth - gap - L, 0.0f);
            const float half = std::floor(std::min(0.5f * region - 2, 0.46f * W));
            if (half < 2) {
                e.mode = 0;
                return e;
            }
            const float cx = std::floor(L + 0.5f * region);
            e.ladderRect[0] = cx - half;
            e.ladderRect[1] = T;
            e.ladderRect[2] = cx + half;
            e.ladderRect[3] = B;
            e.anchorX = cx;
            e.growsRight = true;
            e.separatorX = cx - half - 2;
            e.secondSeparatorX = cx + half + 2;
            return e;
        }
    }
    if (pos == 2) {
        e.ladderRect[0] = L;
        e.ladderRect[1] = T;
        e.ladderRect[2] = L + lane;
        e.ladderRect[3] = B;
        e.anchorX = L;
        e.growsRight = true;
        e.separatorX = L + lane + 2;
        return e;
    }
    e.ladderRect[0] = R - lane;
    e.ladderRect[1] = T;
    e.ladderRect[2] = R;
    e.ladderRect[3] = B;
    e.anchorX = R;
    e.growsRight = false;
    e.separatorX = R - lane - 3;
    float leftmost = R - lane;
    if (profileWidth > 0) {
        e.profileRect[0] = R - lane - 6 - profileWidth;
        e.profileRect[2] = R - lane - 6;
        leftmost = e.profileRect[0];
    }
    e.rightLimitX = leftmost - 4;
    return e;
}

} // namespace quorvane
