// A band of the ladder core with a width of its own and no cells (the indicator and
// delta-history bands between the cumulative delta and the bid sizes).
#include "orderflow/LadderSpacerColumn.h"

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

LadderSpacerColumn::LadderSpacerColumn(const char* id, float share, float lo, float hi, const char* label,
                                       float inset)
    : m_id(id), m_share(share), m_lo(lo), m_hi(hi), m_label(label), m_inset(inset) {}

float LadderSpacerColumn::width(const LadderFrameView& view, float) const {
    return clampf(view.C * m_share, m_lo, m_hi);
}

LadderColumnHeader LadderSpacerColumn::header(const LadderFrameView&) const {
    return {translatedName(m_label), m_inset, false};
}

} // namespace quorvane
