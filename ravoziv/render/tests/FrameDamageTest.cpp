// A kept frame redrawn over its snapshot where its parts drew, with an overlay left in place
// between frames: frame after frame the target must hold what a frame drawn afresh holds
// (snapshot, the parts under the overlay, the overlay within its bands, the parts over it), and
// a part that draws under the overlay where the overlay was kept must be reported.
#include <QImage>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <span>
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

namespace {

// A live frame as the chart draws it: the overlay, a price line that follows the prints, then a
// crosshair (the one part) that stays while the pointer does.
struct PartsFrame {
    const char* what;
    QRect price;
    QPoint cross;
    bool crossKept;   // the crosshair's pixels stay where they were
    bool broken;      // the price came back under the crosshair where the overlay was laid
};

void drawCross(SkCanvas* c, QPoint at) {
    const SkColor ink = SkColorSetARGB(0x90, 0xE0, 0x40, 0x40);
    paintRect(c, QRect(0, at.y(), kW, 1), ink);
    paintRect(c, QRect(at.x(), 0, 1, kH), ink);
    paintRect(c, QRect(at.x() + 2, at.y() + 2, 14, 9), SkColorSetARGB(0xD0, 0x30, 0x30, 0x60));
}

uint64_t crossKey(QPoint at) { return uint64_t(at.x()) * 1000 + uint64_t(at.y()) + 1; }

} // namespace

// A part whose key holds is neither put back nor drawn again, yet every frame holds what a frame
// drawn afresh holds: where the price line comes onto the kept crosshair, the snapshot comes back
// there first and the crosshair is drawn again within those tiles.
TEST(FrameDamageTest, AKeptPartStaysInPlaceAndTheFrameStillEqualsOneDrawnAfresh) {
    const QImage snapshot = snapshotPixels();
    const sk_sp<SkImage> overlay = SkImage::adopt(overlayPixels());
    const PartsFrame frames[] = {
        {"first frame", QRect(0, 20, 70, 2), QPoint(40, 34), false, false},
        {"the price moves off the crosshair's lines", QRect(0, 44, 30, 2), QPoint(40, 34), true, false},
        {"the price moves across the crosshair's line", QRect(0, 50, 70, 2), QPoint(40, 34), true, false},
        {"the price moves onto the crosshair's card", QRect(30, 38, 40, 3), QPoint(40, 34), true, false},
        {"nothing moves", QRect(30, 38, 40, 3), QPoint(40, 34), true, false},
        {"the pointer moves", QRect(30, 38, 40, 3), QPoint(20, 26), false, false},
        {"the price moves again", QRect(0, 56, 70, 2), QPoint(20, 26), true, false},
        {"the price comes onto the crosshair in the overlay's band", QRect(74, 20, 20, 8), QPoint(20, 26), true, true},
    };
    QImage target = snapshot.copy();
    sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(kW, kH), target.bits(),
                                                      size_t(target.bytesPerLine()));
    FrameDamage damage;
    damage.composed(5, target.size());
    bool first = true;
    QRect previousPrice;
    for (const PartsFrame& f : frames) {
        SCOPED_TRACE(f.what);
        const auto keep = qScopeGuard([&] { previousPrice = f.price; });
        const uint64_t key = crossKey(f.cross);
        if (!first) {
            damage.declareParts(std::span<const uint64_t>(&key, 1));
            damage.restore(target, snapshot, 5);
        }
        first = false;
        EXPECT_EQ(damage.keptParts() != 0, f.crossKept);
        SkCanvas* c = surface->getCanvas();
        damage.record(c);
        int crossDraws = 0;
        damage.layOverlay(c, *overlay, kBands, 1);
        paintRect(c, f.price, SkColorSetARGB(0xB0, 0x20, 0xC0, 0x60));
        damage.drawPart(c, 1, key, [&](SkCanvas* k) {
            ++crossDraws;
            drawCross(k, f.cross);
        });
        damage.finish(c);
        surface->endPainting();
        EXPECT_EQ(damage.broken(), f.broken);
        if (f.broken)
            break;
        QImage fresh = snapshot.copy();
        {
            sk_sp<SkSurface> s = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(kW, kH), fresh.bits(),
                                                        size_t(fresh.bytesPerLine()));
            SkCanvas* k = s->getCanvas();
            for (const QRect& b : kBands) {
                const SkRect r = SkRect::MakeXYWH(float(b.x()), float(b.y()), float(b.width()), float(b.height()));
                k->drawImageRect(overlay.get(), r, r, SkSamplingOptions(), nullptr, SkCanvas::kStrict_SrcRectConstraint);
            }
            paintRect(k, f.price, SkColorSetARGB(0xB0, 0x20, 0xC0, 0x60));
            drawCross(k, f.cross);
            s->endPainting();
        }
        EXPECT_EQ(differing(target, fresh, target.rect()), 0);
        if (f.crossKept) {
            EXPECT_GT(damage.lastKeptPixels(), 0);
            // Drawn again only where the price line, where it was or is now, put the snapshot
            // back under it.
            const auto meets = [&](const QRect& price) {
                return price.intersects(QRect(0, f.cross.y() - 8, kW, 17)) ||
                       price.intersects(QRect(f.cross.x() - 8, 0, 17, kH));
            };
            EXPECT_EQ(crossDraws > 0, meets(f.price) || meets(previousPrice));
        } else {
            EXPECT_EQ(crossDraws, 1);
        }
    }
}

// Two parts far apart in the frame, a box drawn early and the crosshair drawn last, with a price
// line drawn between them: where the line comes onto a tile both kept parts hold, the snapshot
// would have to come back under the crosshair after the box was left there. Declared apart, the
// tiles the box shares with the crosshair come back before the frame and both are drawn again
// there, so the frame is never broken and equals one drawn afresh; declared as any part, the
// frames whose line comes onto those tiles break.
TEST(FrameDamageTest, TheTilesAPartKeptApartSharesWithALaterKeptPartComeBackFirst) {
    const QImage snapshot = snapshotPixels();
    const QRect box(50, 16, 30, 20);
    struct Step {
        const char* what;
        QRect price;
        QPoint cross;
        bool brokenTogether; // the same frame with the box declared as any part
    };
    const Step steps[] = {
        {"first frame", QRect(0, 44, 96, 2), QPoint(20, 50), false},
        {"the price moves below the box", QRect(0, 48, 96, 2), QPoint(20, 50), false},
        {"the pointer moves onto the box", QRect(0, 48, 96, 2), QPoint(60, 26), false},
        {"the price moves through the box under the crosshair", QRect(0, 24, 96, 2), QPoint(60, 26), true},
        {"and again", QRect(0, 30, 96, 2), QPoint(60, 26), true},
        {"the pointer leaves the box", QRect(0, 30, 96, 2), QPoint(10, 56), false},
        {"the price moves off the box", QRect(0, 40, 96, 2), QPoint(10, 56), false},
    };
    const uint64_t boxKey = 7;
    for (const bool apart : {true, false}) {
        SCOPED_TRACE(apart ? "the box declared apart" : "the box declared as any part");
        QImage target = snapshot.copy();
        sk_sp<SkSurface> surface =
            SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(kW, kH), target.bits(), size_t(target.bytesPerLine()));
        FrameDamage damage;
        damage.composed(5, target.size());
        bool first = true;
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            const uint64_t keys[2] = {boxKey, crossKey(s.cross)};
            if (!first) {
                damage.declareParts(keys, apart ? 1u << 1 : 0u);
                damage.restore(target, snapshot, 5);
                EXPECT_TRUE(damage.keptParts() & 2u) << "the box is kept";
            }
            first = false;
            SkCanvas* c = surface->getCanvas();
            damage.record(c);
            damage.drawPart(c, 1, keys[0],
                            [&](SkCanvas* k) { paintRect(k, box, SkColorSetARGB(0xC0, 0x30, 0x30, 0x30)); });
            paintRect(c, s.price, SkColorSetARGB(0xB0, 0x20, 0xC0, 0x60));
            damage.drawPart(c, 2, keys[1], [&](SkCanvas* k) { drawCross(k, s.cross); });
            damage.finish(c);
            surface->endPainting();
            EXPECT_EQ(damage.broken(), !apart && s.brokenTogether);
            if (damage.broken())
                break;
            QImage fresh = snapshot.copy();
            {
                sk_sp<SkSurface> f = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(kW, kH), fresh.bits(),
                                                            size_t(fresh.bytesPerLine()));
                SkCanvas* k = f->getCanvas();
                paintRect(k, box, SkColorSetARGB(0xC0, 0x30, 0x30, 0x30));
                paintRect(k, s.price, SkColorSetARGB(0xB0, 0x20, 0xC0, 0x60));
                drawCross(k, s.cross);
                f->endPainting();
            }
            EXPECT_EQ(differing(target, fresh, target.rect()), 0);
        }
    }
}
