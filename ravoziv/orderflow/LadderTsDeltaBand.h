// The strip along the bottom of the ladder: buy and sell volume of the prints per five seconds
// with their delta and its running sum, over the footer's resting peaks of the visible rows,
// bid side against ask side.
#pragma once

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

#include "orderflow/LadderBand.h"

class SkPath;

namespace quorvane {

class LadderTsDeltaBand final : public LadderBand {
public:
    const char* id() const override { return "tsDelta"; }
    LadderBandStage stage() const override { return LadderBandStage::Footer; }
    void paint(SkCanvas* canvas, const LadderFrameView& view) override;
    uint64_t drawKey(const LadderFrameView& view) override;

    // How many times the strip above the footer was drawn anew rather than laid back.
    int stripPaints() const { return m_stripPaints; }
    // How many of those drew again only the strip's right end, where a print in the newest slot
    // changes it, and kept the rest of the picture.
    int stripEndPaints() const { return m_stripEndPaints; }

    // The strip's running sum: its line through the slots' midpoints and the dot at its newest.
    static void strokeRunningSum(SkCanvas* canvas, const SkPath& line, float dotX, float dotY);

private:
    // Everything the strip above the footer is drawn from.
    struct StripKey {
        int width = 0, height = 0, slotCount = 0;
        int64_t newest = 0, start = 0;
        std::vector<double> buys, sells; // per five-second slot, the newest first
        std::array<uint32_t, 16> colours{};
        QString locale;
        const void* face = nullptr;
        bool operator==(const StripKey&) const = default;
    };

    void tally(const LadderFrameView& view);
    void paintStripOrPicture(SkCanvas* canvas, const LadderFrameView& view);
    // Under a clip from column `from` on, what lies wholly left of it is not drawn.
    void paintStrip(SkCanvas* canvas, const StripKey& key, float top, int from = 0);
    // The column from which `next` is drawn differently from `shown`, when only the newest slot
    // changed and its change holds the scale, the spikes and the running sum's range; 0 else.
    static int changedFrom(const StripKey& shown, const StripKey& next);

    StripKey m_next, m_shown; // this frame's tally and the one the picture shows
    // The slots as the tape of a known version last tallied them at a width: each frame asks for
    // the tally (its key, then its paint), and the tape, up to a couple of thousand prints, moves
    // only with a print.
    struct Tallied {
        const void* tape = nullptr;
        uint64_t version = 0;
        int width = 0;
        int slotCount = 0;
        int64_t newest = 0, start = 0;
        std::vector<double> buys, sells;
    };
    Tallied m_tallied;
    QImage m_picture;
    std::vector<double> m_values; // kept between frames
    int m_stripPaints = 0, m_stripEndPaints = 0;
};

// The visible rows' resting peaks under the strip, bid side against ask side. A band of its own:
// the book moves them far more often than a print moves the strip, and a frame that changes
// only them leaves the strip's pixels in place.
class LadderFooterPeaksBand final : public LadderBand {
public:
    const char* id() const override { return "footerPeaks"; }
    LadderBandStage stage() const override { return LadderBandStage::Peaks; }
    void paint(SkCanvas* canvas, const LadderFrameView& view) override;
    uint64_t drawKey(const LadderFrameView& view) override;
};

} // namespace quorvane
