// The band beside the asks that holds the basket's legs or the pressure strip; wider while
// the basket is shown. The strip itself is painted by the ladder's strip pass over it.
#include "orderflow/LadderPressureColumn.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Theme.h"
#include "orderflow/DomPalette.h"
#include "render/canvas/SkPath.h"

namespace quorvane {

using dom_cells::pal;
using namespace dom_draw;

float LadderPressureColumn::width(const LadderFrameView& view, float) const {
    return view.mag7Enabled ? std::min(view.C * 0.16f, 112.0f) : clampf(view.C * 0.08f, 26, 36);
}

} // namespace quorvane
