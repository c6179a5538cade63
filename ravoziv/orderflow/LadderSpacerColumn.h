// A band of the ladder core with a width of its own and no cells (the indicator and
// delta-history bands between the cumulative delta and the bid sizes).
#pragma once

#include "orderflow/LadderColumn.h"

namespace quorvane {

class LadderSpacerColumn final : public LadderColumn {
public:
    // Width: the core width times `share`, clamped to lo..hi. `label` is the untranslated name
    // over the band, `inset` its distance from the band's left edge.
    LadderSpacerColumn(const char* id, float share, float lo, float hi, const char* label, float inset);
    const char* id() const override { return m_id; }
    float width(const LadderFrameView& view, float used) const override;
    LadderColumnHeader header(const LadderFrameView& view) const override;
    uint32_t cellReads() const override { return 0; } // no cells

private:
    const char* m_id;
    float m_share, m_lo, m_hi;
    const char* m_label;
    float m_inset;
};

} // namespace quorvane
