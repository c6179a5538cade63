// The flat map while the wheel turns, as a map product draws it: each step shows the last full
// basemap scaled to the new zoom (over the whole map as last painted at its fitted size, where the
// last picture does not reach), and the full basemap is painted once the wheel rests. Stroking
// the borders afresh at every scale cost several frames a step on a large screen.
#pragma once

#include <QObject>

#include <cstdint>

#include "render/canvas/SkImage.h"

class QTimer;
class SkCanvas;

namespace quorvane::worldmap {

class FlatWheelPreview : public QObject {
    Q_OBJECT
public:
    // A basemap as painted: its pixels, the scale and pan it was painted at, where its top-left
    // stood in the view and how many view pixels it spanned (its pixels may be fewer), and what
    // it was painted for.
    struct Picture {
        sk_sp<SkImage> pixels;
        double scale = 0, panX = 0, panY = 0;
        int originX = 0, originY = 0;
        int spanWidth = 0, spanHeight = 0;
        int viewWidth = 0, viewHeight = 0;
        bool light = false;
        quint64 generation = 0;
        // Painted for this view size, theme and set of fills.
        bool paintedFor(int width, int height, bool lightTheme, quint64 fills) const {
            return pixels && scale > 0 && spanWidth > 0 && spanHeight > 0 && viewWidth == width && viewHeight == height && light == lightTheme &&
                   generation == fills;
        }
    };

    // After the last step, how long the wheel must rest before the full picture is painted.
    static constexpr int kRestMs = 160;

    explicit FlatWheelPreview(QObject* parent = nullptr);

    // A wheel step over the flat map: the gesture starts, or goes on for another rest period.
    void noteWheelStep();
    bool turning() const { return m_turning; }
    // The whole map as painted at its fitted zoom, kept at half its pixels to lie under a
    // zoomed-out step (a step is seen for a frame; the full picture would hold a screen's worth).
    void keepOverview(const Picture& fitted);
    const Picture& overview() const { return m_overview; }

    // Paints the view at `scale` and pan from `last` (and the overview beneath it where that is
    // painted for the same view); false when neither is, and nothing was painted.
    bool paint(SkCanvas* canvas, const Picture& last, double scale, double panX, double panY, int width, int height,
               bool lightTheme, quint64 fills, uint32_t background) const;

signals:
    // The wheel has rested: the next frame paints the full picture.
    void rested();

private:
    QTimer* m_rest = nullptr;
    bool m_turning = false;
    Picture m_overview;
};

} // namespace quorvane::worldmap
