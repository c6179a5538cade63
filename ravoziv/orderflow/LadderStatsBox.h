// The trader's own session results for the ladder's symbol, with the measured edge under
// them: a bordered panel at the left of the ladder body, or a one-line strip at its top or
// bottom. The rows are built again from the records on every paint.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QString>

#include <cstdint>

#include "data/MeasuredEdge.h"
#include "data/SessionStats.h"

class SkCanvas;

namespace quorvane {

class LadderStatsBox {
public:
    // Where the trader wants the box: 0 none, 1 left panel, 2 top strip, 3 bottom strip.
    int placement() const { return m_placement; }
    void setPlacement(int placement) {
        m_placement = placement;
        ++m_version;
    }
    // Counts the changes to what the box is drawn from (the records, the edge, the placement):
    // a frame leaves the box in place while it holds.
    uint64_t version() const { return m_version; }

    const SymbolSessionStats& stats() const { return m_stats; }
    // Stores the record; true when the box reads differently for it (a figure it shows, or the
    // open quantity, changed), so the record sent again each second repaints nothing.
    bool setStats(const SymbolSessionStats& stats);
    const MeasuredEdgeSet& edge() const { return m_edge; }
    void setEdge(const MeasuredEdgeSet& edge) {
        m_edge = edge;
        ++m_version;
    }
    // The edge is measured over the symbol's whole history: again only when the symbol, the
    // session's trade count or the journal's book (its version) changed, never on the clock.
    bool edgeDue(const QString& symbol, quint64 bookVersion) const;
    void noteEdgeMeasured(const MeasuredEdgeSet& edge, quint64 bookVersion);

    // Paints the box for a frame; a left panel that does not fit left of `orderLeft` (the first
    // cell a trader clicks to trade, which it never covers) falls to the bottom strip.
    void paint(SkCanvas* canvas, int W, int H, float rowsTop, const QString& symbol, float orderLeft);
    // Where the last paint put it (0 none, else as placement) and how many rows a strip showed.
    int shownPlacement() const { return m_shownPlacement; }
    int stripRows() const { return m_stripRows; }
    void hide() { m_shownPlacement = 0; }
    // How often the box was drawn into its picture, and laid from it: a frame that draws the box
    // again from what it was drawn from lays the picture (made then, the first time).
    uint64_t picturesMade() const { return m_picturesMade; }
    uint64_t picturesLaid() const { return m_picturesLaid; }

private:
    void paintBox(SkCanvas* canvas, int W, int H, float rowsTop, const QString& symbol, float orderLeft);
    // What the box's pixels are drawn from, as a hash: the same value, the same box.
    uint64_t pictureKey(int W, int H, float rowsTop, const QString& symbol, float orderLeft) const;
    // Draws the box into its picture where the last paint put it; none when a draw reaches past
    // the picture's margin or leaves a pixel part covered (then it would not lay as it draws).
    void makePicture(int W, int H, float rowsTop, const QString& symbol, float orderLeft);

    int m_placement = 1;
    uint64_t m_version = 0;
    SymbolSessionStats m_stats;
    MeasuredEdgeSet m_edge;
    bool m_edgeMeasured = false;
    quint64 m_edgeVersion = 0;
    int32_t m_edgeTradeCount = -1;
    int m_shownPlacement = 0;
    int m_stripRows = 0;
    // The box as its last key drew it: the pixels it covers, where they stand, and what the
    // paint said of it.
    QRectF m_shownBox; // where the last paint drew the box's ground
    QImage m_picture;
    QPoint m_pictureAt;
    uint64_t m_pictureKey = 0;
    bool m_pictureDue = false; // the box of m_pictureKey was drawn once, and has no picture yet
    int m_picturePlacement = 0, m_pictureStripRows = 0;
    uint64_t m_picturesMade = 0, m_picturesLaid = 0;
};

} // namespace quorvane
