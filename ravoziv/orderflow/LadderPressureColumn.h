// The band beside the asks that holds the basket's legs or the pressure strip; wider while
// the basket is shown. Its picture moves with the book, the prints and the legs' easing, so it
// paints over the rows rather than into the cached grid layer.
#pragma once

#include <cstdint>
#include <vector>

#include <QChar>
#include <QList>
#include <QRect>

#include "render/canvas/SkFont.h"
#include "render/canvas/SkRect.h"
#include "render/canvas/SkRefCnt.h"
#include "render/canvas/SkTextBlob.h"

#include "data/feeds/BasketTypes.h"
#include "orderflow/LadderColumn.h"
#include "orderflow/LadderOutlineRuns.h"

namespace quorvane {

class LadderPressureColumn final : public LadderColumn {
public:
    const char* id() const override { return "ps"; }
    float width(const LadderFrameView& view, float used) const override;
    LadderColumnHeader header(const LadderFrameView& view) const override;
    uint32_t cellReads() const override { return 0; } // no cells
    // Keeps the pressure values and the legs' easing current on every frame, shown or not; the
    // key is the pixels the band's bars, boxes and letters land on.
    uint64_t prepareOverlay(const LadderFrameView& view) override;
    void overlayChanges(std::vector<QRect>& out) const override {
        out.insert(out.end(), m_changes.begin(), m_changes.end());
    }
    void paintOverlay(SkCanvas* c, const LadderFrameView& view) override;
    int64_t animateUntilMs() const override { return m_animateUntilMs; }
    // While the legs ease, the frame at which one of them next moves a pixel: the easing runs on
    // the clock, so the frames between would draw what shows.
    int64_t nextChangeMs(const LadderFrameView& view) const override;

    // The basket's legs and the pressure that fills a bar; true when they changed.
    bool setLegs(const QList<Mag7Leg>& legs, double legNorm);
    const std::vector<float>& legDisplay() const { return m_legDisplay; }
    // Whether the column shows the basket's legs (on by default) or the book's pressure; the
    // side column reads it from the frame view to draw the basket's candles.
    bool basketShown() const { return m_basketShown; }
    void setBasketShown(bool on) { m_basketShown = on; }
    // A new session starts the trade-flow scale afresh.
    void resetTradeFlow() { m_tradeFlowScale = 1.0; }
    // How often the trade flow was summed from the recent prints.
    int tradeFlowReads() const { return m_tradeFlowReads; }
    // How often the band's outline was stroked, and how often a cut frame laid it from the
    // pixels its stroke covers instead.
    int outlineStrokes() const { return m_outlineStrokes; }
    int outlinesLaid() const { return m_outlinesLaid; }
    // How many legs' letters were drawn, and how many of them shaped anew.
    int lettersDrawn() const { return m_lettersDrawn; }
    int lettersShaped() const { return m_lettersShaped; }

private:
    // Where the band hangs its bars this frame: the inside market's row, when it is near the rows.
    struct Reference {
        float y = 0;
        bool visible = false;
    };
    static Reference referenceOf(const LadderFrameView& view);
    // What one leg at `v` draws: the pixels its bar, box and letter land on as a key, the
    // rectangle they stay within, and the rows from the bar's free end through its box, the only
    // ones a move along the same side changes (the bar's rows nearer the line stay as they were).
    struct LegPixels {
        uint64_t key = 0;
        QRect extent;
        QRect moving; // empty without a bar
        bool up = true;
    };
    // Where the pixels of a leg that went from `was` to `is` differ.
    static QRect legChange(const LegPixels& was, const LegPixels& is);
    LegPixels legPixels(const LadderFrameView& view, float yRef, int i, float v) const;
    // One step of the legs' easing, `k` of the way to their values; true while one still moves.
    bool easeLegs(std::vector<float>& display, double k) const;

    QList<Mag7Leg> m_legs;
    double m_legNorm = 1.0;
    std::vector<float> m_legDisplay; // eased leg values of the basket strip
    int64_t m_lastAnimMs = 0; // the last easing frame, on the age clock
    int64_t m_animateUntilMs = 0;
    double m_tradeFlowScale = 1.0;
    double m_values[7] = {}; // the pressure strip's bars, from -1 to 1
    // The trade flow's sums over the newest 50, 200 and all recent prints, as read from the
    // prints at `m_flowPrints` of version `m_flowVersion` (0: not read).
    double m_flowSums[3] = {};
    const void* m_flowPrints = nullptr;
    uint64_t m_flowVersion = 0;
    int m_tradeFlowReads = 0;
    // The legs as the last frame showed them, under the band's key then, and where this frame's
    // moved legs changed pixels.
    std::vector<LegPixels> m_shownLegs;
    uint64_t m_shownBandKey = 0;
    std::vector<QRect> m_changes;
    // The pixels the band's outline stroke covers, laid where a cut reaches the outline.
    LadderOutlineRuns m_outline;
    int m_outlineStrokes = 0, m_outlinesLaid = 0;
    // Each leg's letter as its box shows it: its glyphs and width in the letters' face, shaped
    // again only for another letter or face, not on each frame that draws the leg.
    struct Letter {
        QChar letter;
        SkFont font;
        sk_sp<SkTextBlob> blob;
        float width = 0;
        bool made = false;
    };
    const Letter& letterOf(size_t i, const SkFont& font);
    std::vector<Letter> m_letters;
    int m_lettersDrawn = 0, m_lettersShaped = 0;
    bool m_basketShown = true;
};

} // namespace quorvane
