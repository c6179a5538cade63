// Dealer gamma per strike beside the price scale: the ladder of call and put bars (and their
// volume-weighted twins and earlier windows as ghost ticks) in its edge lane, painted in the chart
// layer's recording; and, in the scene tail, the lane's caption, gold diamonds at the top strikes
// and chevrons at the strong strikes next above and below the price. It reads the gamma the owner
// pushed; the chart hands it the plot and the prices in view.
#pragma once

#include "chart/ChartEdgeLanes.h"
#include "render/canvas/SkRefCnt.h"
#include "render/canvas/SkTextBlob.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class SkCanvas;

namespace quorvane {

class ChartGexData;
struct ChartTheme;
struct CoordinateMapper;
struct GexStrike;

class GammaLadderLayer {
public:
    struct Inputs {
        float plotLeft = 0, plotTop = 0, plotWidth = 0, plotHeight = 0;
        double shownLo = 0, shownHi = 0;
        uint64_t visibleCount = 0;
        double tickSize = 0;
        double lastPrice = 0;
        bool profileLane = false; // the visible profile takes its lane at the right edge
        const ChartTheme* theme = nullptr;
    };

    explicit GammaLadderLayer(const ChartGexData& data) : m_data(data) {}
    void setInputs(const Inputs& inputs) { m_in = inputs; }
    const Inputs& inputs() const { return m_in; }
    const ChartGexData& data() const { return m_data; }

    // Whether the ladder is on and some strike in view carries gamma.
    bool renderable() const;
    // The right-edge lanes with the ladder's wish and the profile's.
    ChartEdgeLanes lanes() const;
    // The largest gamma of a strike in view (any of its bars or earlier windows).
    double frameMaxAbs() const;
    // The strength tier (0..2) of a strike against the frame's normaliser.
    int strikeTier(const GexStrike& strike, double normaliser) const;
    // The top-tier strikes nearest above and below the last price, in a positive or negative
    // regime; null where none.
    void magnetStrikes(const GexStrike** above, const GexStrike** below) const;
    // The caption over the lane ("GAMMA OI+VOL", "GAMMA WALLS" and the strikes beyond view);
    // empty without a ladder lane.
    // Worded again only when its lane, its count or the language changes: a range that eases
    // moves the ladder on every frame and mostly leaves the count as it was.
    QByteArray laneCaption() const;
    // How often the caption was worded anew, and how often it was drawn as glyphs rather than
    // laid from a piece (for tests and benchmarks).
    uint64_t captionsWorded() const { return m_caption.worded; }
    uint64_t captionGlyphDraws() const { return m_caption.glyphDraws; }
    // Times the caption's words were shaped and measured for its face.
    uint64_t captionsMeasured() const { return m_caption.measured; }

    void paintLadder(SkCanvas* canvas, const CoordinateMapper& mapper) const;
    void paintLaneCaption(SkCanvas* canvas) const;
    void paintTopDiamonds(SkCanvas* canvas, const CoordinateMapper& mapper) const;
    void paintMagnetChevrons(SkCanvas* canvas, const CoordinateMapper& mapper) const;

private:
    const ChartGexData& m_data;
    Inputs m_in;
    struct Caption {
        int mode = -1, beyond = -1;
        QString locale;
        QByteArray text;
        uint64_t worded = 0;
        uint64_t glyphDraws = 0;
        // The words shaped as drawCachedText shapes them, for the face they were shaped in.
        sk_sp<SkTextBlob> blob;
        QByteArray shaped;
        uint32_t face = 0;
        float width = 0;       // the shaped words' advance
        uint64_t measured = 0; // times the words were shaped and measured
    };
    mutable Caption m_caption;
};

} // namespace quorvane
