// A pass handed to one pool thread paints what the painting thread paints: Qt's raster engine
// blends a scanline of many spans on its worker pool when it paints here and in one go on a pool
// thread, and the two must leave the same pixels.
#include "render/canvas/OnePoolThread.h"

#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImageInfo.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkRect.h"
#include "render/canvas/SkSurface.h"

#include <QImage>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

struct Line {
    const char* name;
    int slotCount;       // five-second slots of the ladder's trade strip the line crosses
    float rise;          // pixels a slot
    int from;            // the strip drawn again from this column on (0: whole)
};

// The trade strip's running-sum line and its dot in the strip's 800 x 46 picture, as the ladder
// draws it: the slots from the right edge leftwards, a smoothed 1.25 px stroke.
QImage paintLine(const Line& line, bool onePoolThread, bool* ranOnPool) {
    QImage picture(800, 46, QImage::Format_ARGB32_Premultiplied);
    picture.fill(0xFF101418u);
    sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(picture.width(), picture.height()),
                                                      picture.bits(), size_t(picture.bytesPerLine()));
    SkCanvas* c = surface->getCanvas();
    if (line.from > 0)
        c->clipRect(SkRect::MakeLTRB(float(line.from), 0, 800, 46));
    const float R = 800 - 58;
    SkPath path;
    for (int i = line.slotCount - 1; i >= 0; --i) {
        const float x = R - 26.0f * (float(i) + 0.5f);
        const float y = 40.0f - line.rise * float((line.slotCount - 1 - i) % 12);
        if (i == line.slotCount - 1)
            path.moveTo(x, y);
        else
            path.lineTo(x, y);
    }
    SkPaint stroke(0x96FFFFFF);
    stroke.setStroke(true);
    stroke.setStrokeWidth(1.25f);
    stroke.setAntiAlias(true);
    SkPaint dot(0xD2FFFFFF);
    dot.setAntiAlias(true);
    const auto pass = [&] {
        if (ranOnPool)
            *ranOnPool = QThreadPool::globalInstance()->contains(QThread::currentThread());
        c->drawPath(path, stroke);
        c->drawCircle(R - 13, 40.0f - line.rise * float((line.slotCount - 1) % 12), 2, dot);
    };
    if (onePoolThread)
        runOnOnePoolThread(c->qpainter(), pass);
    else
        pass();
    surface->endPainting();
    return picture;
}

} // namespace

TEST(OnePoolThread, TheTradeStripsLineIsLaidAsThePaintingThreadLaysIt) {
    const Line lines[] = {
        {"the whole strip, a running sum that drifts", 28, 0.4f, 0},
        {"the whole strip, a running sum that swings", 28, 3.0f, 0},
        {"the newest slots again, right of the slot before", 3, 0.4f, 690},
        {"a flat running sum", 28, 0.0f, 0},
    };
    for (const Line& line : lines) {
        bool ranOnPool = false;
        const QImage here = paintLine(line, false, nullptr);
        const QImage pooled = paintLine(line, true, &ranOnPool);
        EXPECT_TRUE(ranOnPool) << line.name;
        EXPECT_TRUE(here == pooled) << line.name;
        // The line is there: a picture of the ground alone would also be equal.
        EXPECT_FALSE(here == paintLine({line.name, 0, 0, 0}, false, nullptr)) << line.name;
    }
}
