// A kept frame redrawn over its snapshot where its parts drew, with an overlay left in place
// between frames: frame after frame the target must hold what a frame drawn afresh holds
// (snapshot, the parts under the overlay, the overlay within its bands, the parts over it), and
// a part that draws under the overlay where the overlay was kept must be reported.
#include <QImage>
#include <QRegion>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <span>
#include <vector>

#include "render/canvas/DamageTiles.h"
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

// A kept part drawn under the kept overlay, within its bands, draws nothing on the tiles that
// did not come back: its pixels and the overlay's over them are last frame's, so a frame whose
// price line moves elsewhere lays the overlay nowhere new and is never broken for that part.
TEST(FrameDamageTest, AKeptPartUnderTheKeptOverlayLeavesTheOverlayInPlace) {
    const QImage snapshot = snapshotPixels();
    const sk_sp<SkImage> overlay = SkImage::adopt(overlayPixels());
    const QRect box(30, 1, 20, 10); // under the top band's stripe
    const SkColor boxInk = SkColorSetARGB(0xC0, 0x30, 0x30, 0x30), priceInk = SkColorSetARGB(0xB0, 0x20, 0xC0, 0x60);
    struct Step {
        const char* what;
        QRect price;
        QPoint cross;
    };
    const Step steps[] = {
        {"first frame", QRect(0, 44, 60, 2), QPoint(20, 50)},
        {"the price moves", QRect(0, 52, 60, 2), QPoint(20, 50)},
        {"the price moves back", QRect(0, 44, 60, 2), QPoint(20, 50)},
        {"the pointer moves", QRect(0, 44, 60, 2), QPoint(40, 30)},
        {"nothing moves", QRect(0, 44, 60, 2), QPoint(40, 30)},
    };
    QImage target = snapshot.copy();
    sk_sp<SkSurface> surface =
        SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(kW, kH), target.bits(), size_t(target.bytesPerLine()));
    FrameDamage damage;
    damage.composed(5, target.size());
    bool first = true;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const uint64_t keys[2] = {9, crossKey(s.cross)};
        if (!first) {
            damage.declareParts(keys);
            damage.restore(target, snapshot, 5);
            EXPECT_TRUE(damage.keptParts() & 2u) << "the box is kept";
        }
        first = false;
        SkCanvas* c = surface->getCanvas();
        damage.record(c);
        damage.drawPart(c, 1, keys[0], [&](SkCanvas* k) { paintRect(k, box, boxInk); });
        damage.layOverlay(c, *overlay, kBands, 1);
        paintRect(c, s.price, priceInk);
        damage.drawPart(c, 2, keys[1], [&](SkCanvas* k) { drawCross(k, s.cross); });
        damage.finish(c);
        surface->endPainting();
        EXPECT_FALSE(damage.broken());
        QImage fresh = snapshot.copy();
        {
            sk_sp<SkSurface> f =
                SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(kW, kH), fresh.bits(), size_t(fresh.bytesPerLine()));
            SkCanvas* k = f->getCanvas();
            paintRect(k, box, boxInk);
            for (const QRect& b : kBands) {
                const SkRect r = SkRect::MakeXYWH(float(b.x()), float(b.y()), float(b.width()), float(b.height()));
                k->drawImageRect(overlay.get(), r, r, SkSamplingOptions(), nullptr,
                                 SkCanvas::kStrict_SrcRectConstraint);
            }
            paintRect(k, s.price, priceInk);
            drawCross(k, s.cross);
            f->endPainting();
        }
        EXPECT_EQ(differing(target, fresh, target.rect()), 0);
    }
}

// A box drawn early and the crosshair drawn last, both kept while their keys hold, with the price
// line, a part of its own, drawn between them, and now and then a mark no part declares drawn
// between them too. Where the price line moves onto a tile both kept parts hold, the snapshot
// would have to come back under the crosshair after the box was left there: while the price is
// drawn afresh those shared tiles come back before the frame, so it never breaks. While nothing
// between them moves the shared tiles stay as they are. A mark that lands on a shared tile anew
// breaks the frame, which the owner then composes whole; drawn there again, its tiles come back
// as every drawn tile does. Every frame that is not broken equals one drawn afresh.
// Run with the price line landing anywhere, then saying where it lands, so that only the shared
// tiles there come back (none beyond the line's old and new tiles) and a line that lands
// elsewhere than it said breaks the frame; and once more with the parts numbered as a chart with
// many of them numbers them, past the eighth.
TEST(FrameDamageTest, KeptPartsStayInPlaceWhereNothingBetweenThemMovesAndComeBackWhereSomethingMay) {
    const QImage snapshot = snapshotPixels();
    const QRect box(50, 16, 30, 20);
    struct Step {
        const char* what;
        QRect price;
        QPoint cross;
        QRect mark; // drawn between the box and the price line; empty: none
        bool broken;
        bool nothingBack; // no pixel of the snapshot comes back
        QRect said = {};  // where the price line says it lands, when not where it does
        bool brokenSaid = false; // broken as it landed elsewhere than it said
    };
    const Step steps[] = {
        {"first frame", QRect(0, 44, 96, 2), QPoint(20, 50), {}, false, false},
        {"the price moves below the box", QRect(0, 48, 96, 2), QPoint(20, 50), {}, false, false},
        {"the pointer moves onto the box", QRect(0, 48, 96, 2), QPoint(60, 26), {}, false, false},
        {"the price moves through the box under the crosshair", QRect(0, 24, 96, 2), QPoint(60, 26), {}, false, false},
        {"and again", QRect(0, 30, 96, 2), QPoint(60, 26), {}, false, false},
        {"nothing moves", QRect(0, 30, 96, 2), QPoint(60, 26), {}, false, true},
        {"a mark lands where the box and the crosshair meet", QRect(0, 30, 96, 2), QPoint(60, 26), QRect(57, 19, 6, 4),
         true, true},
        {"the mark is drawn there again", QRect(0, 30, 96, 2), QPoint(60, 26), QRect(57, 19, 6, 4), false, false},
        {"the mark goes", QRect(0, 30, 96, 2), QPoint(60, 26), {}, false, false},
        {"the price lands on the box elsewhere than it said",
         QRect(0, 20, 96, 2),
         QPoint(60, 26),
         {},
         false,
         false,
         QRect(0, 52, 96, 2),
         true},
        {"and back where it said", QRect(0, 30, 96, 2), QPoint(60, 26), {}, false, false},
        {"the pointer leaves the box", QRect(0, 30, 96, 2), QPoint(10, 56), {}, false, false},
        {"the price moves off the box", QRect(0, 40, 96, 2), QPoint(10, 56), {}, false, false},
    };
    const uint64_t boxKey = 7;
    const SkColor boxInk = SkColorSetARGB(0xC0, 0x30, 0x30, 0x30), priceInk = SkColorSetARGB(0xB0, 0x20, 0xC0, 0x60),
                  markInk = SkColorSetARGB(0xD0, 0xF0, 0xA0, 0x10);
    const auto priceKey = [](const QRect& r) { return uint64_t(r.y()) * 100 + uint64_t(r.height()) + 1; };
    // What the canvas records of a filled rectangle.
    const auto recorded = [](const QRect& r) {
        constexpr int pad = SkCanvas::kDamagePad;
        return r.adjusted(-pad, -pad, pad, pad);
    };
    const struct {
        const char* what;
        bool saysWhere;
        int parts[3]; // the box's, the price line's and the crosshair's numbers
    } runs[] = {
        {"the price may land anywhere", false, {1, 2, 3}},
        {"the price says where it lands", true, {1, 2, 3}},
        {"the same, the parts numbered past the eighth", true, {4, 9, FrameDamage::kMaxParts}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        const bool saysWhere = run.saysWhere;
        const int boxPart = run.parts[0], pricePart = run.parts[1], crossPart = run.parts[2];
        QImage target = snapshot.copy();
        sk_sp<SkSurface> surface =
            SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(kW, kH), target.bits(), size_t(target.bytesPerLine()));
        FrameDamage damage;
        // Declared by number: 0 for the numbers no part here takes.
        using Keys = std::array<uint64_t, FrameDamage::kMaxParts>;
        const auto draw = [&](const Step& s, const Keys& keys) {
            SkCanvas* c = surface->getCanvas();
            damage.record(c);
            damage.drawPart(c, boxPart, keys[boxPart - 1], [&](SkCanvas* k) { paintRect(k, box, boxInk); });
            paintRect(c, s.mark, markInk);
            damage.drawPart(c, pricePart, keys[pricePart - 1], [&](SkCanvas* k) { paintRect(k, s.price, priceInk); });
            damage.drawPart(c, crossPart, keys[crossPart - 1], [&](SkCanvas* k) { drawCross(k, s.cross); });
            damage.finish(c);
            surface->endPainting();
        };
        bool first = true;
        QRect previousPrice;
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            const auto keep = qScopeGuard([&] { previousPrice = s.price; });
            Keys keys{};
            keys[boxPart - 1] = boxKey;
            keys[pricePart - 1] = priceKey(s.price);
            keys[crossPart - 1] = crossKey(s.cross);
            if (first) {
                damage.composed(5, target.size());
            } else {
                damage.declareParts(keys);
                if (saysWhere) {
                    const QRect reach = recorded(s.said.isEmpty() ? s.price : s.said);
                    damage.declareReach(pricePart, std::span<const QRect>(&reach, 1));
                }
                damage.clearChanged();
                damage.restore(target, snapshot, 5);
                EXPECT_TRUE(damage.keptParts() & (1u << boxPart)) << "the box is kept";
                EXPECT_EQ(damage.lastRestoredPixels() == 0, s.nothingBack);
                if (saysWhere && s.mark.isEmpty() && s.said.isEmpty() && s.price != previousPrice) {
                    // Only the price line moved, and it said where to: nothing came back beyond
                    // the tiles it drew on and will draw on.
                    DamageTiles line, back, beyond;
                    line.reset(target.size());
                    line.mark(recorded(previousPrice));
                    line.mark(recorded(s.price));
                    back.reset(target.size());
                    back.mark(damage.changedSpans());
                    beyond.reset(target.size());
                    EXPECT_FALSE(line.missingFrom(back, beyond)) << "shared tiles beyond the line came back";
                }
            }
            first = false;
            draw(s, keys);
            EXPECT_EQ(damage.broken(), s.broken || (saysWhere && s.brokenSaid));
            if (damage.broken()) {
                // The owner composes the frame whole over the snapshot.
                std::memcpy(target.bits(), snapshot.constBits(), size_t(snapshot.sizeInBytes()));
                damage.composed(5, target.size());
                draw(s, keys);
            }
            QImage fresh = snapshot.copy();
            {
                sk_sp<SkSurface> f = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(kW, kH), fresh.bits(),
                                                            size_t(fresh.bytesPerLine()));
                SkCanvas* k = f->getCanvas();
                paintRect(k, box, boxInk);
                paintRect(k, s.mark, markInk);
                paintRect(k, s.price, priceInk);
                drawCross(k, s.cross);
                f->endPainting();
            }
            EXPECT_EQ(differing(target, fresh, target.rect()), 0);
        }
    }
}

// What a frame changed reaches the window as a region of logical pixels: taken at once from the
// changed spans, it must cover exactly what a region merged rectangle by rectangle covers, and go
// on covering it through the unions and subtractions the window makes of it, at the densities of
// the screens (where rounding out to whole logical pixels can make neighbouring bands overlap).
TEST(FrameDamageTest, TheChangedSpansAsALogicalRegionCoverWhatTheyCoverRectByRect) {
    struct Case {
        const char* what;
        std::vector<QRect> draws; // device rectangles the frame's parts draw
    };
    const Case cases[] = {
        {"nothing", {}},
        {"one dot", {QRect(40, 30, 1, 1)}},
        {"a price line and its pill", {QRect(0, 33, kW, 1), QRect(70, 27, 26, 13)}},
        {"a crosshair with its card", {QRect(0, 17, kW, 1), QRect(23, 0, 1, kH), QRect(25, 19, 30, 22)}},
        {"runs that differ from row to row",
         {QRect(3, 2, 10, 20), QRect(30, 9, 4, 4), QRect(50, 5, 40, 30), QRect(0, 50, 96, 14), QRect(60, 44, 2, 9)}},
        {"the edge tiles", {QRect(90, 58, 6, 6), QRect(0, 0, 3, 3)}},
    };
    const QImage snapshot = snapshotPixels();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (const float scale : {1.0f, 2.0f, 1.5f, 1.25f, 3.0f}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale);
            QImage target = snapshot.copy();
            sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(kW, kH), target.bits(),
                                                              size_t(target.bytesPerLine()));
            FrameDamage damage;
            damage.composed(5, target.size());
            SkCanvas* c = surface->getCanvas();
            damage.record(c);
            for (const QRect& r : k.draws)
                paintRect(c, r, SkColorSetARGB(0xFF, 0x80, 0x20, 0x20));
            damage.finish(c);
            surface->endPainting();
            damage.clearChanged();
            damage.restore(target, snapshot, 5);
            const std::vector<QRect> spans = damage.changedSpans();
            const QRect bounds(0, 0, int(std::ceil(kW / scale)), int(std::ceil(kH / scale)));
            const QRegion region = logicalRegion(spans, scale, bounds);
            QRegion merged;
            for (const QRect& d : spans) {
                const int l = int(std::floor(d.left() / scale)), t = int(std::floor(d.top() / scale));
                const int r = int(std::ceil((d.right() + 1) / scale)), b = int(std::ceil((d.bottom() + 1) / scale));
                merged += QRect(l, t, r - l, b - t).intersected(bounds);
            }
            // What the window does with it: a paint shows part of it, later frames add to it.
            const QRegion shown(QRect(0, bounds.height() / 3, bounds.width() / 2, bounds.height() / 3));
            const QRegion later(QRect(bounds.width() / 4, 0, 3, bounds.height()));
            const QRegion ours[] = {region, region - shown, region + later, (region - shown) + later};
            const QRegion theirs[] = {merged, merged - shown, merged + later, (merged - shown) + later};
            for (size_t i = 0; i < std::size(ours); ++i) {
                int wrong = 0;
                for (int y = -1; y <= bounds.height(); ++y)
                    for (int x = -1; x <= bounds.width(); ++x)
                        wrong += ours[i].contains(QPoint(x, y)) != theirs[i].contains(QPoint(x, y));
                EXPECT_EQ(wrong, 0) << "step " << i;
                EXPECT_EQ(ours[i].boundingRect(), theirs[i].boundingRect()) << "step " << i;
            }
        }
    }
}

namespace {

// The 8-pixel tiles of device rectangles, as flags over the surface.
using TileMask = std::vector<uint8_t>;
constexpr int kTileSide = 8, kCols = (kW + kTileSide - 1) / kTileSide, kRows = (kH + kTileSide - 1) / kTileSide;

void markTiles(TileMask& mask, const QRect& device) {
    const QRect r = device & QRect(0, 0, kW, kH);
    if (r.isEmpty())
        return;
    for (int ty = r.top() / kTileSide; ty <= r.bottom() / kTileSide; ++ty)
        for (int tx = r.left() / kTileSide; tx <= r.right() / kTileSide; ++tx)
            mask[size_t(ty * kCols + tx)] = 1;
}

qint64 tilePixels(const TileMask& mask) {
    qint64 n = 0;
    for (int t = 0; t < kCols * kRows; ++t)
        if (mask[size_t(t)]) {
            const int x = (t % kCols) * kTileSide, y = (t / kCols) * kTileSide;
            n += qint64(std::min(kTileSide, kW - x)) * std::min(kTileSide, kH - y);
        }
    return n;
}

} // namespace

// Frame after frame, the snapshot comes back on exactly the tiles the frame before drew on but
// for a kept part's, and the changed spans hold exactly those tiles and the ones drawn on now:
// no tile of an older frame comes back again, none is left out, wherever on the surface the
// frames draw (the top and bottom rows apart, one frame across everything, a frame forgotten).
TEST(FrameDamageTest, EachFramePutsBackOnlyWhatTheFrameBeforeDrewAndShowsAllItChanged) {
    struct Step {
        const char* what;
        std::vector<QRect> draws; // outside any part
        QPoint cross;             // the kept part (a crosshair)
        bool forget = false;      // nothing is known of the target before this frame
    };
    const Step steps[] = {
        {"a dot at the top and a line at the bottom", {QRect(5, 1, 2, 2), QRect(0, 60, kW, 3)}, QPoint(40, 30)},
        {"a dot in the middle", {QRect(44, 35, 3, 3)}, QPoint(40, 30)},
        {"nothing outside the crosshair", {}, QPoint(40, 30)},
        {"everything", {QRect(0, 0, kW, kH)}, QPoint(40, 30)},
        {"the crosshair moves to the bottom corner", {QRect(90, 2, 4, 4)}, QPoint(80, 56)},
        {"a strip down the left", {QRect(0, 0, 6, kH)}, QPoint(80, 56)},
        {"forgotten, then a dot", {QRect(30, 10, 2, 2)}, QPoint(80, 56), true},
        {"a dot at the bottom", {QRect(60, 61, 2, 2)}, QPoint(80, 56)},
        {"the crosshair moves to the top", {QRect(10, 40, 8, 8)}, QPoint(12, 4)},
        {"a dot across its line", {QRect(50, 2, 5, 6)}, QPoint(12, 4)},
    };
    const QImage snapshot = snapshotPixels();
    QImage target = snapshot.copy();
    sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(kW, kH), target.bits(),
                                                      size_t(target.bytesPerLine()));
    FrameDamage damage;
    damage.composed(5, target.size());
    const SkColor ink = SkColorSetARGB(0xB0, 0x20, 0xC0, 0x60);
    // A fill's draw reaches a little beyond its rectangle, for smoothing and rounding.
    const auto reach = [](const QRect& r) {
        const int pad = SkCanvas::kDamagePad;
        return r.adjusted(-pad, -pad, pad, pad);
    };
    const auto crossTiles = [&](QPoint at) {
        TileMask m(size_t(kCols * kRows), 0);
        markTiles(m, reach(QRect(0, at.y(), kW, 1)));
        markTiles(m, reach(QRect(at.x(), 0, 1, kH)));
        markTiles(m, reach(QRect(at.x() + 2, at.y() + 2, 14, 9)));
        return m;
    };
    TileMask lastDrawn(size_t(kCols * kRows), 0), lastCross(size_t(kCols * kRows), 0);
    uint64_t lastKey = 0;
    bool first = true;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const QImage before = target.copy();
        const uint64_t key = crossKey(s.cross);
        const bool keep = !first && !s.forget && key == lastKey;
        damage.clearChanged();
        if (s.forget)
            damage.forget();
        if (!first) {
            damage.declareParts(std::span<const uint64_t>(&key, 1));
            damage.restore(target, snapshot, 5);
        }
        EXPECT_EQ(damage.keptParts() != 0, keep);
        // What must come back: last frame's tiles, but for the kept crosshair's that nothing
        // else drew on; a frame that knows nothing copies everything.
        TileMask back = lastDrawn;
        if (keep)
            for (size_t t = 0; t < back.size(); ++t)
                if (lastCross[t] && !lastDrawn[t])
                    back[t] = 0;
        for (size_t t = 0; t < back.size(); ++t)
            back[t] = back[t] || (!keep && lastCross[t]);
        if (!first && !s.forget) {
            EXPECT_EQ(damage.lastRestoredPixels(), tilePixels(back)) << "the snapshot came back on other tiles";
        }
        SkCanvas* c = surface->getCanvas();
        damage.record(c);
        TileMask drawn(size_t(kCols * kRows), 0);
        for (const QRect& r : s.draws) {
            paintRect(c, r, ink);
            markTiles(drawn, reach(r));
        }
        damage.drawPart(c, 1, key, [&](SkCanvas* k) { drawCross(k, s.cross); });
        damage.finish(c);
        surface->endPainting();
        ASSERT_FALSE(damage.broken());

        QImage fresh = snapshot.copy();
        {
            sk_sp<SkSurface> f = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(kW, kH), fresh.bits(),
                                                        size_t(fresh.bytesPerLine()));
            SkCanvas* k = f->getCanvas();
            for (const QRect& r : s.draws)
                paintRect(k, r, ink);
            drawCross(k, s.cross);
            f->endPainting();
        }
        EXPECT_EQ(differing(target, fresh, target.rect()), 0);

        if (!first && !s.forget && !damage.changedAll()) {
            TileMask changed(size_t(kCols * kRows), 0);
            for (const QRect& r : damage.changedSpans())
                markTiles(changed, r);
            const TileMask cross = crossTiles(s.cross);
            int wrong = 0;
            for (size_t t = 0; t < changed.size(); ++t) {
                // A kept crosshair draws only where the snapshot came back under it.
                const bool want = back[t] || drawn[t] || (!keep && cross[t]);
                wrong += changed[t] != want;
            }
            EXPECT_EQ(wrong, 0) << "tiles the changed spans hold or miss wrongly";
            int unshown = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    unshown += before.pixel(x, y) != target.pixel(x, y) &&
                               !changed[size_t((y / kTileSide) * kCols + x / kTileSide)];
            EXPECT_EQ(unshown, 0) << "pixels that changed outside the changed spans";
        }
        lastDrawn = drawn;
        lastCross = crossTiles(s.cross);
        lastKey = key;
        first = false;
    }
}
