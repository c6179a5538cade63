// The ladder's tape-delta strip: its picture is drawn once per five-second tally and laid back
// while the book repaints the ladder, and what is laid back is what a straight paint gives.
#include "orderflow/LadderTsDeltaBand.h"

#include "core/Theme.h"
#include "orderflow/DomLadderRules.h"
#include "orderflow/DomPalette.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkRect.h"
#include "render/canvas/SkSurface.h"

#include <QImage>
#include <gtest/gtest.h>

#include <deque>
#include <functional>

using namespace quorvane;

namespace {

using TsTrade = DomLadderTypes::TsTrade;

void watchNothing(const SkDrawnText&) {}

// One ladder frame's bottom: the footer's backing, the band over it and the peaks under it, as
// the scene paints them.
QImage paintFrame(LadderTsDeltaBand& band, const LadderFrameView& view) {
    QImage image(view.W, view.H, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    sk_sp<SkSurface> surface =
        SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(view.W, view.H), image.bits(), size_t(image.bytesPerLine()));
    SkCanvas* canvas = surface->getCanvas();
    canvas->drawRect(SkRect::MakeLTRB(0, float(view.H - 14), float(view.W), float(view.H)),
                     SkPaint(dom_cells::pal(39)));
    band.paint(canvas, view);
    LadderFooterPeaksBand peaks;
    peaks.paint(canvas, view);
    surface->endPainting();
    return image;
}

// The same frame painted straight onto the canvas: with a text watch set, the band keeps nothing.
QImage paintStraight(const LadderFrameView& view) {
    LadderTsDeltaBand fresh;
    SkSetDrawnTextWatch(&watchNothing);
    QImage image = paintFrame(fresh, view);
    SkSetDrawnTextWatch(nullptr);
    EXPECT_EQ(fresh.stripPaints(), 0);
    return image;
}

} // namespace

TEST(LadderTsDeltaBand, TheStripIsDrawnOncePerTallyAndLaidBackAsAStraightPaintDraws) {
    std::deque<TsTrade> tape;
    const int64_t t0 = 1'800'000'000'000;
    for (int i = 0; i < 120; ++i)
        tape.push_front({5000 + (i % 5) * 0.25, double(1 + i % 4 + (i % 13 == 0 ? 40 : 0)), i % 3 != 0, t0 + i * 480});
    LadderFrameView view;
    view.W = 420;
    view.H = 300;
    view.tsTrades = &tape;
    view.visiblePeakBidTotal = 160;
    view.visiblePeakAskTotal = 151;

    struct Step {
        const char* name;
        std::function<void()> change;
        int stripPaints; // after the step
    };
    const Step steps[] = {
        {"the first frame", [] {}, 1},
        {"the book moves: the peaks change below the strip", [&] { view.visiblePeakBidTotal = 171; }, 1},
        {"a frame with nothing new", [] {}, 1},
        {"a print in the newest slot",
         [&] {
             tape.push_front({5000.25, 7, true, t0 + 119 * 480 + 10});
         },
         2},
        {"the next five seconds begin",
         [&] {
             tape.push_front({5000.5, 3, false, t0 + 60'005});
         },
         3},
        {"a wider ladder", [&] { view.W = 480; }, 4},
        {"the light theme", [] { applyDomPalette(true); }, 5},
        {"back to dark, the frame of before", [] { applyDomPalette(false); }, 6},
        {"an empty tape", [&] { tape.clear(); }, 7},
    };
    LadderTsDeltaBand band;
    for (const Step& step : steps) {
        step.change();
        const QImage laid = paintFrame(band, view);
        EXPECT_EQ(band.stripPaints(), step.stripPaints) << step.name;
        EXPECT_TRUE(laid == paintStraight(view)) << step.name;
    }
}
