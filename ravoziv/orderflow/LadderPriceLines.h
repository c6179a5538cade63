// The labelled price lines of one ladder frame (session VWAP and point of control, gamma
// levels): a line across the core at the price's row and its label on a tag in the frame's label
// lane (never over a cell a trader clicks to trade) that hides the figures under it, stacked
// clear of the tags placed before it in the frame; a tag with no clear place is left out, never
// printed over another.
#pragma once

#include <optional>
#include <vector>

#include "orderflow/LadderColumn.h"
#include "render/canvas/SkRect.h"

class SkCanvas;

namespace quorvane {

class LadderPriceLines {
public:
    // A new frame: no label is placed yet.
    void begin() { m_tags.clear(); }
    // The pixel-centred y of a price's row line, the price snapped to the row step first.
    static float lineY(const LadderFrameView& view, double price);
    // The line and its label `format` (one %f for the price, then "  suffix" when given) on a
    // tag within the core; a negative `labelOffset` puts the label above the line and stacks
    // further labels upwards.
    // A line given a `slot` remembers there the tag it placed (or that it placed none).
    void draw(SkCanvas* canvas, const LadderFrameView& view, double price, uint32_t colour, const char* format,
              const char* suffix, float labelOffset, int slot = -1);
    // A line left as it was this frame (its pixels kept) takes back the tag its slot holds, so
    // the lines placed after it keep clear of it as they did.
    void keep(int slot) {
        if (slot >= 0 && size_t(slot) < m_slots.size() && m_slots[size_t(slot)])
            m_tags.push_back(*m_slots[size_t(slot)]);
    }
    // The tags placed in this frame.
    const std::vector<SkRect>& tags() const { return m_tags; }
    // The tags of a frame whose lines were left in place, for the lines placed after them.
    void restoreTags(const std::vector<SkRect>& tags) { m_tags = tags; }

private:
    // The label's tag, placed clear of the tags before it (none when there is no clear place).
    void placeTag(SkCanvas* canvas, const LadderFrameView& view, double price, float yLine, uint32_t colour,
                  const char* format, const char* suffix, float labelOffset, int slot);
    void remember(int slot, const std::optional<SkRect>& tag) {
        if (slot < 0)
            return;
        if (size_t(slot) >= m_slots.size())
            m_slots.resize(size_t(slot) + 1);
        m_slots[size_t(slot)] = tag;
    }

    std::vector<SkRect> m_tags;
    std::vector<std::optional<SkRect>> m_slots;
};

} // namespace quorvane
