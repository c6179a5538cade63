// The surface a ladder's CPU frames are composed into keeps its canvas and the painter under it
// from frame to frame, and each frame finds the canvas as a canvas made anew starts.
#include <gtest/gtest.h>

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <functional>
#include <vector>

#include "orderflow/LadderRasterSurface.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkRect.h"

using namespace quorvane;

namespace {

// A frame of the scene: plain, translucent and smoothed fills, one of them moved and clipped.
void drawFrame(SkCanvas* c) {
    c->drawColor(0xFF101418, SkBlendMode::kSrc);
    c->drawRect(SkRect::MakeLTRB(2, 2, 30, 12), SkPaint(0x80E04020));
    SkPaint smooth(0xFF3060A0);
    smooth.setAntiAlias(true);
    c->drawCircle(30.5f, 24.5f, 7.3f, smooth);
    c->save();
    c->translate(5, 3);
    c->clipRect(SkRect::MakeLTRB(0, 0, 20, 20));
    c->drawRect(SkRect::MakeLTRB(-4, 10, 40, 30), SkPaint(0xC020C060));
    c->restore();
}

} // namespace

TEST(LadderRasterSurface, EachFrameFindsTheCanvasAsANewOneStartsAndThePainterStays) {
    struct Before {
        const char* what;
        std::function<void(SkCanvas*)> leave; // what the frame before left on the canvas
        bool painterStays;                    // the frame after draws with the same painter
    };
    std::vector<QRect> sink;
    const Before befores[] = {
        {"a plain frame", [](SkCanvas*) {}, true},
        {"a frame that moved and scaled the canvas",
         [](SkCanvas* c) {
             c->translate(7, 3);
             c->scale(2, 2);
         },
         true},
        {"a frame that drew smoothed and added",
         [](SkCanvas* c) {
             SkPaint plus(SK_ColorBLUE);
             plus.setAntiAlias(true);
             plus.setBlendMode(SkBlendMode::kPlus);
             c->drawOval(SkRect::MakeXYWH(1.5f, 1.5f, 20, 9), plus);
         },
         true},
        {"a frame that recorded its damage", [&sink](SkCanvas* c) { c->setDamageSink(&sink); }, true},
        {"a frame that left a save level open", [](SkCanvas* c) { c->save(); }, false},
        {"a frame that left a clip", [](SkCanvas* c) { c->clipRect(SkRect::MakeWH(8, 8)); }, false},
    };
    LadderRasterSurface fresh;
    fresh.make(48, 40);
    drawFrame(fresh.canvas());
    fresh.endPainting();
    const QImage picture = fresh.image().copy();
    for (const Before& b : befores) {
        SCOPED_TRACE(b.what);
        LadderRasterSurface surface;
        surface.make(48, 40);
        SkCanvas* c = surface.canvas();
        drawFrame(c);
        b.leave(c);
        QPaintDevice* device = c->qpainter()->device();
        surface.endPainting();
        ASSERT_TRUE(surface.painted());
        // The painter was not ended between the frames: the next frame begins none.
        EXPECT_TRUE(device->paintingActive()) << "the frame ended the painter on the surface";
        sink.clear();
        SkCanvas* next = surface.canvas();
        EXPECT_EQ(next->qpainter()->device(), device);
        if (b.painterStays) {
            EXPECT_EQ(next, c) << "a new canvas for a frame that left the canvas as it starts";
        }
        EXPECT_EQ(next->getSaveCount(), 1);
        EXPECT_FALSE(next->qpainter()->hasClipping());
        drawFrame(next);
        // Asked again within the frame, the canvas is the frame's as it stands.
        EXPECT_EQ(surface.canvas(), next);
        surface.endPainting();
        EXPECT_TRUE(sink.empty()) << "the damage sink of the frame before";
        EXPECT_EQ(surface.image(), picture) << "the frame differs from one drawn on a surface made anew";
    }
}
