// The ladder's header strip: a frame whose kept key found the strip's picture lays it without
// building the key again, and lays what the strip painted afresh would.
#include "orderflow/LadderHeaderStrip.h"

#include "core/Theme.h"
#include "orderflow/DomLadderRules.h"
#include "orderflow/DomPalette.h"
#include "orderflow/PanelHeader.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkSurface.h"

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace quorvane;

namespace {

constexpr int64_t kBookAt = 1'800'000'000'000;

// One frame of the strip on a canvas moved by `dx`: prepared, its key kept (as a kept ladder
// frame does) when `kept`, then painted.
QImage paintFrame(LadderHeaderStrip& strip, const LadderHeaderInputs& in, int64_t now, float dx, bool kept) {
    QImage image(640, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    sk_sp<SkSurface> surface =
        SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(640, 30), image.bits(), size_t(image.bytesPerLine()));
    SkCanvas* canvas = surface->getCanvas();
    canvas->translate(dx, 0);
    strip.prepare(600, now, in);
    if (kept) {
        std::vector<QRect> changed;
        strip.keptKey(changed);
    }
    strip.paintPrepared(canvas);
    surface->endPainting();
    return image;
}

// The dark theme's strip of a paper ladder on ES whose book came at kBookAt.
LadderHeaderInputs esBookInputs() {
    applyTheme(Theme::Dark);
    applyDomPalette(false);
    hdr::applyHeaderPalette(false);
    static const QString symbol = QStringLiteral("ES"), mode = QStringLiteral("PAPER");
    LadderHeaderInputs in;
    in.symbol = &symbol;
    in.tradeModeLabel = &mode;
    in.hasBook = true;
    in.lastBookChangeMs = kBookAt;
    return in;
}

} // namespace

TEST(LadderHeaderStrip, AFrameThatKeptItsKeyLaysThePictureWithoutLookingItUpAgain) {
    LadderHeaderInputs in = esBookInputs();
    struct Case {
        const char* what;
        int64_t age; // of the book, shown on its chip
        float dx;    // where the strip is placed
        uint64_t refreshes;
    };
    const Case cases[] = {
        {"the first frame", 300, 0, 1},
        {"a steady strip", 300, 0, 1},
        {"the book's age turns", 1400, 0, 1},
        {"the age turns back to a picture kept before", 300, 0, 1},
        {"placed on a whole pixel further", 300, 3, 1},
        // A placement between pixels paints straight: the kept pixels would differ.
        {"placed between pixels", 300, 0.5f, 2},
    };
    LadderHeaderStrip kept;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t before = kept.pictureRefreshes();
        const QImage frame = paintFrame(kept, in, kBookAt + c.age, c.dx, true);
        EXPECT_EQ(kept.pictureRefreshes() - before, c.refreshes) << "the strip's picture looked up again";
        LadderHeaderStrip fresh;
        EXPECT_TRUE(frame == paintFrame(fresh, in, kBookAt + c.age, c.dx, false))
            << "the laid picture differs from a fresh strip's paint";
    }
}

// A chip's figure is written out only when it reads otherwise: the book's age once a tenth (and
// at each half-way tie, which the clock steps past), then once a second; the bracket's ticks and
// the quantity when they change. Every frame equals a fresh strip's, which writes each figure.
TEST(LadderHeaderStrip, AChipsFigureIsWrittenOnlyWhenItReadsOtherwise) {
    LadderHeaderInputs in = esBookInputs();
    in.tradingUiEnabled = true;
    in.slTicks = 8;
    in.tpTicks = 12;
    in.tradeQty = 2;
    struct Case {
        int64_t age;
        int qty;
        uint64_t written; // figures written for this frame
    };
    const Case cases[] = {
        {300, 2, 4},   // the first frame writes the age, both brackets and the quantity
        {310, 2, 0},   {349, 2, 0},   {351, 2, 1}, // 0.4
        {350, 2, 1},   // the tie between 0.3 and 0.4
        {351, 2, 1},   {449, 2, 0},   {451, 2, 1}, {-20, 2, 1}, // a book stamped ahead of the clock reads 0.0
        {9949, 2, 1},  {9951, 2, 1},  {9999, 2, 0}, {10000, 2, 1}, {10999, 2, 0}, {11000, 2, 1},
        {11000, 3, 1}, {11500, 3, 0},
    };
    LadderHeaderStrip kept;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "age " << c.age << ", quantity " << c.qty);
        in.tradeQty = c.qty;
        const uint64_t before = kept.figuresWritten();
        const QImage frame = paintFrame(kept, in, kBookAt + c.age, 0, true);
        EXPECT_EQ(kept.figuresWritten() - before, c.written) << "figures written";
        LadderHeaderStrip fresh;
        EXPECT_TRUE(frame == paintFrame(fresh, in, kBookAt + c.age, 0, false)) << "the strip reads otherwise";
    }
}

// A chip that reads anew at the width it had (the book's age a tenth on, the quantity one more)
// leaves every other item where it was: the strip's picture is drawn again in that chip's slot
// alone. A chip that grows or shrinks, or two chips turning at once, draw it whole. Every frame
// equals a fresh strip's.
TEST(LadderHeaderStrip, AChipReadingAnewAtItsWidthIsDrawnInItsSlotAlone) {
    LadderHeaderInputs in = esBookInputs();
    in.tradingUiEnabled = true;
    in.slTicks = 8;
    in.tpTicks = 12;
    struct Case {
        const char* what;
        int64_t age;
        int qty;
        uint64_t inSlot; // drawn in a slot alone for this frame
    };
    const Case cases[] = {
        {"the first frame", 300, 2, 0},
        {"the age a tenth on", 400, 2, 1},
        {"the age turning amber", 2600, 2, 1},
        {"the age turning red", 5100, 2, 1},
        {"the age reading ten seconds, wider", 9951, 2, 0},
        {"whole seconds, narrower", 10000, 2, 0},
        {"a second on", 11000, 2, 1},
        {"the quantity one more", 11000, 3, 1},
        {"the quantity wider", 11000, 12, 0},
        {"the age and the quantity at once", 12000, 13, 0},
        {"steady", 12000, 13, 0},
    };
    LadderHeaderStrip kept;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        in.tradeQty = c.qty;
        const uint64_t before = kept.slotsDrawn();
        const QImage frame = paintFrame(kept, in, kBookAt + c.age, 0, true);
        EXPECT_EQ(kept.slotsDrawn() - before, c.inSlot) << "pictures drawn in one chip's slot";
        LadderHeaderStrip fresh;
        EXPECT_TRUE(frame == paintFrame(fresh, in, kBookAt + c.age, 0, false)) << "the strip reads otherwise";
    }
}

// A kept frame says where the strip's pixels changed since the frame before: one rectangle for
// each band of eight rows that holds a changed pixel, from its first changed column to its last.
// A rectangle that falls short leaves stale pixels on the ladder; one that reaches too far draws
// more than changed. The strip's width is no multiple of eight, and the chips that turn stand
// at its right end and within it.
TEST(LadderHeaderStrip, AKeptFrameTellsExactlyWhereTheStripsPixelsChanged) {
    LadderHeaderInputs in = esBookInputs();
    in.tradingUiEnabled = true;
    in.slTicks = 8;
    in.tpTicks = 12;
    constexpr int kWidth = 597;
    // The strip's own picture at a frame, with the rectangles its kept key reported.
    const auto frame = [&](LadderHeaderStrip& strip, int64_t now, std::vector<QRect>& changed) {
        QImage image(kWidth, 22, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        sk_sp<SkSurface> surface =
            SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(kWidth, 22), image.bits(), size_t(image.bytesPerLine()));
        strip.prepare(float(kWidth), now, in);
        changed.clear();
        strip.keptKey(changed);
        strip.paintPrepared(surface->getCanvas());
        surface->endPainting();
        return image;
    };
    // The same, found a pixel at a time.
    const auto differing = [](const QImage& a, const QImage& b) {
        std::vector<QRect> out;
        for (int top = 0; top < a.height(); top += 8) {
            int x0 = a.width(), x1 = -1;
            for (int y = top; y < std::min(top + 8, a.height()); ++y)
                for (int x = 0; x < a.width(); ++x)
                    if (a.pixel(x, y) != b.pixel(x, y)) {
                        x0 = std::min(x0, x);
                        x1 = std::max(x1, x);
                    }
            if (x1 >= x0)
                out.push_back(QRect(x0, top, x1 - x0 + 1, std::min(8, a.height() - top)));
        }
        return out;
    };
    const QString* const symbol = in.symbol;
    const QString otherSymbol = QStringLiteral("NQ");
    struct Case {
        const char* what;
        int64_t age;
        int qty;
        bool follow;
        int group;
        bool armed;
        const QString* symbol;
    };
    const Case cases[] = {
        {"steady", 300, 2, true, 1, false, symbol},
        {"the age a tenth on", 400, 2, true, 1, false, symbol},
        {"the age turning amber", 2600, 2, true, 1, false, symbol},
        {"the age back to a picture kept before", 400, 2, true, 1, false, symbol},
        {"the quantity one more", 400, 3, true, 1, false, symbol},
        {"the quantity wider", 400, 12, true, 1, false, symbol},
        {"the rightmost chip turns", 400, 12, false, 1, false, symbol},
        {"the age and the rightmost chip at once", 1500, 12, true, 1, false, symbol},
        {"the grouping's figure and colour", 1500, 12, true, 4, false, symbol},
        {"armed", 1500, 12, true, 4, true, symbol},
        {"another symbol at the left end", 1500, 12, true, 4, true, &otherSymbol},
        {"the age turning red", 5100, 12, true, 4, true, &otherSymbol},
        {"steady again", 5100, 12, true, 4, true, &otherSymbol},
    };
    LadderHeaderStrip strip;
    std::vector<QRect> changed;
    in.tradeQty = 2;
    QImage shown = frame(strip, kBookAt + 300, changed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        in.tradeQty = c.qty;
        in.followPrice = c.follow;
        in.tickGroup = c.group;
        in.armed = c.armed;
        in.symbol = c.symbol;
        const QImage now = frame(strip, kBookAt + c.age, changed);
        const std::vector<QRect> expected = differing(shown, now);
        EXPECT_EQ(changed, expected);
        shown = now;
    }
}

// The book's age chip turns red once the book is old; a book whose stream is down is old at
// once, so its chip is red however young the book, and reads as the age alone says without it.
TEST(LadderHeaderStrip, TheAgeChipOfABookWhoseStreamIsDownReadsOld) {
    LadderHeaderInputs in = esBookInputs();
    const auto reddish = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y);
                n += qRed(c) > qBlue(c) + 60 && qRed(c) > qGreen(c) + 60;
            }
        return n;
    };
    const struct {
        const char* what;
        bool down;
        int64_t age;
        bool red;
    } cases[] = {
        {"a young live book", false, 300, false},
        {"an old live book", false, 6000, true},
        {"a young book whose stream is down", true, 300, true},
    };
    LadderHeaderStrip live;
    const int base = reddish(paintFrame(live, in, kBookAt + 300, 0, false));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        in.bookFeedDown = c.down;
        LadderHeaderStrip strip;
        EXPECT_EQ(reddish(paintFrame(strip, in, kBookAt + c.age, 0, false)) > base, c.red);
    }
}
