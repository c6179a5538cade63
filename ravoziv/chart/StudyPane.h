// One laid-out study sub-pane under the price pane: which study it shows and where it lies.
#pragma once

#include <cstdint>

namespace quorvane {

struct StudyPane {
    uint64_t studyId = 0;
    float top = 0;    // y of the pane's top edge in widget pixels
    float height = 0; // pane height in pixels
};

} // namespace quorvane
