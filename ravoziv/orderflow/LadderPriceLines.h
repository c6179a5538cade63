// The labelled price lines of one ladder frame (session VWAP and point of control, gamma
// levels): a line across the core at the price's row and its label on a tag in the frame's label
// lane (never over a cell a trader clicks to trade) that hides the figures under it, stacked
// clear of the tags placed before it in the frame; a tag with no clear place is left out, never
// printed over another.
#pragma once

#include <QImage>

#include <optional>
#include <string>
#include <vector>

#include "orderflow/LadderColumn.h"
#include "render/canvas/SkRect.h"
#include "render/canvas/skia_text.h"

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
    // How often a slot's label was written out (formatted and fitted to the lane) and a slot's
    // tag was drawn into its picture: each only when what it shows changed.
    int labelsWritten() const { return m_labelsWritten; }
    int picturesMade() const { return m_picturesMade; }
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

    // What a slot's tag was last shown from: the label written for it and the tag's picture.
    struct Kept {
        bool known = false;
        double price = 0;
        std::string format, suffix;
        float room = 0;
        const void* face = nullptr;
        FittedCaption label;
        QImage picture;
        std::string pictureText;
        const void* pictureFace = nullptr;
        uint32_t colour = 0, backing = 0;
        float fontSize = 0;
    };
    const FittedCaption& label(int slot, double price, const char* format, const char* suffix, float room);
    // Lays the tag from its slot's picture, drawn anew only when the tag shows something else;
    // false where the picture would not give the pixels drawing gives (then the tag is drawn).
    bool layPicture(SkCanvas* canvas, int slot, const SkRect& tag, const FittedCaption& label, uint32_t colour);
    static void drawTag(SkCanvas* canvas, const SkRect& tag, const FittedCaption& label, uint32_t colour, float x,
                        float baseline);

    std::vector<SkRect> m_tags;
    std::vector<std::optional<SkRect>> m_slots;
    std::vector<Kept> m_kept;
    int m_labelsWritten = 0, m_picturesMade = 0;
};

} // namespace quorvane
