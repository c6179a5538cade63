// The gamma profile's session path as a layer: its runs stroked once into images and laid back
// on each paint while the runs, the pens and the device are what they were; a window that slid
// by whole pixels lays them back moved.
#pragma once

#include <QImage>
#include <QList>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QRect>

#include <algorithm>
#include <array>

class QPainter;

namespace quorvane {

class GexSessionPathLayer {
public:
    using Run = QList<QPointF>;
    using Pens = std::array<QPen, 2>;

    // Strokes each run, moved by offset, with the first pen and then the second (a halo under a
    // line), inside clip. Laying a kept image back gives the very pixels a stroke gives: each
    // image holds the pen's colour times its coverage, and source-over of that premultiplied pixel
    // is the arithmetic of the stroke's own blend; a whole-pixel offset moves the coverage with
    // the pixel grid, so runs kept in their own coordinates are stroked once while only the
    // offset changes.
    void paint(QPainter& p, const QRect& clip, const QList<Run>& runs, const Pens& pens, QPoint offset = {});

    // How many times the runs were stroked anew (not laid back from the images).
    int strokes() const { return m_strokes; }

    // The last few strokings are kept, newest first: a window whose span comes back to one held
    // before (a price bouncing across the step where the span follows a wall) finds its strokes
    // kept. The newest is always kept; the earlier ones together hold at most kEarlierBytes, so
    // a panel keeps a few spans' strokes, not a store of every path it drew.
    static constexpr qsizetype kKeptStrokings = 8;
    static constexpr qsizetype kEarlierBytes = qsizetype(8) << 20;
    // The bytes the kept images hold.
    qsizetype keptBytes() const;
    // Lets go of the strokings before the newest, or of all of them: a hidden panel or one
    // turned to another symbol draws none of them soon.
    void dropEarlier() { m_kept.resize(std::min<qsizetype>(m_kept.size(), 1)); }
    void drop() { m_kept.clear(); }

private:
    struct Image {
        QImage image;
        QPoint at;
    };
    // One stroking of the runs: what it was drawn from and its images, run by run, first pen
    // then second.
    struct Strokes {
        QList<Run> runs;
        QRect cover; // in the runs' own coordinates: what the images hold
        Pens pens;
        double scale = 0;
        QList<Image> images;
        qsizetype bytes = 0;
    };

    static bool keepable(const QPainter& p);
    Strokes restroke(const QPainter& p, const QRect& seen, const QList<Run>& runs, const Pens& pens);

    QList<Strokes> m_kept; // newest first
    int m_strokes = 0;
};

} // namespace quorvane
