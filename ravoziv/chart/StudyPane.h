// One laid-out study sub-pane under the price pane, which study it shows and where it lies, and
// the buttons the study legends drew.
#pragma once

#include <cstdint>

namespace quorvane {

struct StudyPane {
    uint64_t studyId = 0;
    float top = 0;    // y of the pane's top edge in widget pixels
    float height = 0; // pane height in pixels
};

// A hovered legend row's buttons (settings, show or hide, remove) and a hovered pane row's
// arrows, as last drawn, for the pointer handlers; a button not drawn has its right below left.
struct StudyLegendHit {
    uint64_t id = 0;
    float top = 0, bottom = 0;
    float gearL = 0, gearR = 0, eyeL = 0, eyeR = 0, closeL = 0, closeR = 0;
};
struct StudyPaneCtrlHit {
    uint64_t id = 0;
    float top = 0, bottom = 0;
    float upL = 0, upR = -1, downL = 0, downR = -1;
};

} // namespace quorvane
