// A kept frame redrawn over its snapshot where its parts drew, with an overlay left in place
// between frames: frame after frame the target must hold what a frame drawn afresh holds
// (snapshot, the parts under the overlay, the overlay within its bands, the parts over it), and
// a part that draws under the overlay where the overlay was kept must be reported.
#include <QImage>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "render/canvas/FrameDamage.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkSurface.h"

using namespace quorvane;

namespace {

constexpr int kW = 96, kH = 64;

QImage snapshotPixels() {
    QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            img.setPixel(x, y, qRgb(20 + x, 30 + y, 90));
    return img;
}

// Half-transparent ink in two stripes of the top band and a dot in the right band; clear
// elsewhere, and a stripe outside both bands that must never show.
QImage overlayPixels() {
    QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    for (int x = 4; x < 40; ++x)
        img.setPixel(x, 3, qRgba(100, 0, 0, 128));
    for (int x = 50; x < 90; ++x)
        img.setPixel(x, 9, qRgba(0, 100, 0, 128));
    img.setPixel(88, 40, qRgba(0, 0, 120, 200));
    for (int x = 0; x < kW; ++x)
        img.setPixel(x, 30, qRgba(120, 120, 0, 255));
    return img;
}

const std::vector<QRect> kBands = {QRect(0, 0, kW, 12), QRect(72, 12, 24, kH - 12)};

struct Frame {
    const char* what;
    QRect under; // drawn before the overlay (empty: none)
    QRect over;  // drawn after it
    bool broken; // the part under the overlay drew where the overlay was kept
};

int differing(const QImage& a, const QImage& b, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

void paintRect(SkCanvas* c, const QRect& r, SkColor color) {
    if (!r.isEmpty())
        c->drawRect(SkRect::MakeXYWH(float(r.x()), float(r.y()), float(r.width()), float(r.height())), SkPaint(color));
}

void drawFrame(SkCanvas* c, const Frame& f, const std::function<void()>& overlay) {
    paintRect(c, f.under, SkColorSetARGB(0xC0, 0xF0, 0xF0, 0xF0));
    overlay();
    paintRect(c, f.over, SkColorSetARGB(0xA0, 0x10, 0x80, 0xF0));
}

} // namespace

TEST(FrameDamageTest, AKeptOverlayLeavesEachFrameAsAFrameDrawnAfreshAndSaysWhenAPartDrewUnderIt) {
    const QImage snapshot = snapshotPixels();
    const sk_sp<SkImage> overlay = SkImage::adopt(overlayPixels());
    const auto layWhole = [&](SkCanvas* c) {
        for (const QRect& b : kBands) {
            const SkRect r = SkRect::MakeXYWH(float(b.x()), float(b.y()), float(b.width()), float(b.height()));
            c->drawImageRect(overlay.get(), r, r, SkSamplingOptions(), nullptr, SkCanvas::kStrict_SrcRectConstraint);
        }
    };
    const Frame frames[] = {
        {"first frame over the snapshot", QRect(70, 20, 6, 30), QRect(10, 40, 30, 8), false},
        {"the same parts again", QRect(70, 20, 6, 30), QRect(10, 40, 30, 8), false},
        {"the over part crosses both bands", QRect(70, 20, 6, 30), QRect(60, 0, 30, 50), false},
        {"the over part leaves them", QRect(70, 20, 6, 30), QRect(5, 44, 10, 10), false},
        {"the under part grows where it drew before", QRect(70, 20, 6, 34), QRect(5, 44, 10, 10), false},
        {"the under part moves onto the kept dot", QRect(84, 36, 8, 8), QRect(5, 44, 10, 10), true},
    };
    QImage target(kW, kH, QImage::Format_ARGB32_Premultiplied);
    sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(kW, kH), target.bits(),
                                                      size_t(target.bytesPerLine()));
    SkCanvas* c = surface->getCanvas();
    FrameDamage damage;
    // Composed afresh: the snapshot is laid first and the frame recorded from there.
    std::memcpy(target.bits(), snapshot.constBits(), size_t(snapshot.sizeInBytes()));
    damage.composed(7, target.size());
    bool composedAfresh = true;
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.what);
        const QImage previous = target.copy();
        damage.clearChanged();
        if (!composedAfresh)
            damage.restore(target, snapshot, 7);
        composedAfresh = false;
        c = surface->getCanvas();
        damage.record(c);
        drawFrame(c, f, [&] { damage.layOverlay(c, *overlay, kBands, 1); });
        damage.finish(c);
        surface->endPainting();
        EXPECT_EQ(damage.overlayBroken(), f.broken);
        if (f.broken)
            continue;
        QImage fresh = snapshot.copy();
        {
            sk_sp<SkSurface> s = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(kW, kH), fresh.bits(),
                                                        size_t(fresh.bytesPerLine()));
            drawFrame(s->getCanvas(), f, [&] { layWhole(s->getCanvas()); });
            s->endPainting();
        }
        EXPECT_EQ(differing(target, fresh, target.rect()), 0);
        // What changed lies within the spans the frame reports.
        if (!damage.changedAll()) {
            QImage shown = previous;
            for (const QRect& r : damage.changedSpans())
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x)
                        shown.setPixel(x, y, target.pixel(x, y));
            EXPECT_EQ(differing(shown, target, target.rect()), 0) << "a change outside the spans shown";
        }
    }
}

// The overlay is left out of the record: a frame whose parts stay away from the bands shows
// only what the parts drew, not the bands again.
TEST(FrameDamageTest, AFrameWhosePartsStayAwayFromTheOverlayDoesNotLayItAgain) {
    const QImage snapshot = snapshotPixels();
    const sk_sp<SkImage> overlay = SkImage::adopt(overlayPixels());
    QImage target = snapshot.copy();
    sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(kW, kH), target.bits(),
                                                      size_t(target.bytesPerLine()));
    SkCanvas* c = surface->getCanvas();
    FrameDamage damage;
    damage.composed(3, target.size());
    const Frame f{"a part in the plot", QRect(), QRect(10, 40, 20, 10), false};
    damage.record(c);
    drawFrame(c, f, [&] { damage.layOverlay(c, *overlay, kBands, 1); });
    damage.finish(c);
    surface->endPainting();
    for (int frame = 0; frame < 2; ++frame) {
        damage.clearChanged();
        damage.restore(target, snapshot, 3);
        c = surface->getCanvas();
        damage.record(c);
        drawFrame(c, f, [&] { damage.layOverlay(c, *overlay, kBands, 1); });
        damage.finish(c);
        surface->endPainting();
        EXPECT_FALSE(damage.overlayBroken());
        ASSERT_FALSE(damage.changedAll());
        for (const QRect& r : damage.changedSpans())
            for (const QRect& b : kBands)
                EXPECT_FALSE(r.intersects(b)) << "frame " << frame;
    }
    EXPECT_EQ(qAlpha(target.pixel(88, 40)), 255);
    EXPECT_NE(target.pixel(88, 40), snapshot.pixel(88, 40)) << "the kept overlay is still there";
    EXPECT_EQ(target.pixel(10, 30), snapshot.pixel(10, 30)) << "the overlay outside its bands never shows";
}
