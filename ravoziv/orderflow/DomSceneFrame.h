// The ladder scene's per-frame geometry; private to the scene's sources.
#pragma once

#include <QColor>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/Theme.h"
#include "market/PriceText.h"
#include "orderflow/DomClock.h"
#include "orderflow/DomPalette.h"
#include "orderflow/DomDrawKit.h"
#include "orderflow/LadderColumn.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkColor.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkRect.h"
#include "render/canvas/skia_text.h"

namespace quorvane {

// The frame as the scene's passes see it: the view its columns paint from, and the places of
// the panels left of the core, the side column and the strips (the core's columns carry their
// own places).
struct DomSceneFrame : LadderFrameView {
    DomCol footprint, va, side, volBuckets, tapeStrip;
    int midRow = -1, lastPriceRow = -1, anchorRow = -1;
    std::vector<double> sizesA, sizesB; // the scale pass's per-row size lists, kept between frames
    int64_t paceNow = 0; // the pace's clock (LadderFramePacing::clockMs) at the frame's now
};

} // namespace quorvane
