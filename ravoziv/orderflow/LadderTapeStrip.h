// The tape strip beside the side column: the last prints as ticks at their rows, long in the
// buy colour and short in the sell colour, the newest brightest and longer for bigger prints.
#pragma once

#include <cstdint>
#include <deque>

#include "orderflow/LadderColumn.h"

namespace quorvane {

// Placed by the host beside the side column while it is switched on and there is room; painted
// on every frame over the rows.
class LadderTapeStrip final : public LadderColumn {
public:
    const char* id() const override { return "tapeStrip"; }
    float width(const LadderFrameView&, float) const override { return 14; }
    // Drawn again whenever a frame is (its prints do not say when their picture changes).
    uint64_t prepareOverlay(const LadderFrameView&) override { return 0; }
    void paintOverlay(SkCanvas* c, const LadderFrameView& view) override;

    // A print at price, its size signed by side (whole contracts); the last 128 are kept.
    void addPrint(double price, int32_t signedSize);
    void clear() { m_trades.clear(); }
    // Switched on (its column preference); off by default.
    bool shown() const { return m_shown; }
    void setShown(bool on) { m_shown = on; }
    const std::deque<DomLadderTypes::TapeTrade>& trades() const { return m_trades; }

private:
    bool m_shown = false;
    std::deque<DomLadderTypes::TapeTrade> m_trades;
};

} // namespace quorvane
