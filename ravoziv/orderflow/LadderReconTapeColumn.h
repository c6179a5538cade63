// The reconstructed tape: each bucket of a few ticks shows its latest print, fading as later
// prints arrive (bigger prints last three times as long), as a phosphor etch, a block sized by
// the bucket's volume or a comet streak from the aggressor's end.
#pragma once

#include <QHash>

#include <cstdint>

#include "orderflow/LadderColumn.h"

namespace quorvane {

class LadderReconTapeColumn final : public LadderColumn {
public:
    const char* id() const override { return "recon"; }
    float width(const LadderFrameView& view, float used) const override;
    LadderColumnHeader header(const LadderFrameView& view) const override;
    // The divider and the name come and go with the column.
    bool hasDivider(const LadderFrameView&) const override { return place().w > 0; }
    // Each print moves every lit bucket's fade: the rows lit now or when last painted are drawn
    // again, the rest of the grid is kept.
    void markDirtyRows(const LadderFrameView& view, std::vector<uint8_t>& dirty, int& count) override;
    void layerRebuilt(const LadderFrameView& view, bool centred) override;
    // The scale of the levels still alive, for the cells that follow.
    void beginPaint(const LadderFrameView& view, size_t layerRows) override;
    void paintCell(SkCanvas* c, const LadderFrameView& view, const LadderRowCell& cell) override;
    uint32_t cellReads() const override { return kRowPrice; }

    // The symbol's grouping (ticks to a bucket) and what makes a bucket big: a fixed volume, or
    // forty average prints where sizes vary as much as on a crypto pair.
    void setSymbolRules(int groupTicks, double bigPrintSize, bool adaptiveBigPrint);
    // A print counted as the tape's `seq`th; avgPrintSize is the running mean size, fadePrints
    // how many prints a bucket stays lit.
    void addPrint(double price, double size, bool buy, double tick, int64_t seq, double avgPrintSize,
                  int64_t fadePrints);
    void clear() { m_levels.clear(); }

    const QHash<qint64, DomLadderTypes::RTapeLevel>& levels() const { return m_levels; }
    int groupTicks() const { return m_groupTicks; }
    // 0 phosphor etch, 1 blocks, 2 comet streaks.
    int style() const { return m_style; }
    void setStyle(int style) { m_style = style; }
    // Shown by the column preferences or the display switch; off by default.
    bool shown() const { return m_shown; }
    void setShown(bool on) { m_shown = on; }
    double bigPrintSize() const { return m_bigPrintSize; }
    bool adaptiveBigPrint() const { return m_adaptiveBigPrint; }

private:
    QHash<qint64, DomLadderTypes::RTapeLevel> m_levels;
    int m_groupTicks = 4;
    int m_style = 1;
    bool m_shown = false;
    double m_bigPrintSize = 25.0;
    bool m_adaptiveBigPrint = false;
    double m_scale = 0.0; // the 0.9 percentile of the live levels' volume
    double m_max = 0.0;   // the largest of them
    // What the layer's cells were painted from: the print count, and the rest of the inputs.
    int64_t m_paintedSeq = 0;
    uint64_t m_paintedKey = 0;
    uint64_t inputsKey(const LadderFrameView& view) const;
    // Whether the bucket of the row at `price` is lit at print `seq`.
    bool litAt(const LadderFrameView& view, double price, int64_t seq) const;
};

} // namespace quorvane
