// The side column's whole-book profile as a picture of the book alone: bars taller than a row
// overlap, so the picture must not depend on how the book's hash happens to order its levels.
#include <gtest/gtest.h>

#include <QHash>
#include <QImage>
#include <QList>

#include <vector>

#include "core/Theme.h"
#include "orderflow/DomClock.h"
#include "orderflow/DomLadderRules.h"
#include "orderflow/DomPalette.h"
#include "orderflow/LadderSideColumn.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImageInfo.h"
#include "render/canvas/SkSurface.h"

using namespace quorvane;

namespace {

// A book of 80 levels a quarter apart on each side with uneven sizes, filled into a hash of
// `buckets` buckets: the bucket count alone changes the order the hash walks its levels in.
void fillBook(QHash<qint64, uint32_t>& bids, QHash<qint64, uint32_t>& asks, qsizetype buckets) {
    bids.reserve(buckets);
    asks.reserve(buckets);
    for (int i = 0; i < 80; ++i) {
        const uint32_t size = uint32_t(5 + (i * 37) % 90);
        bids.insert(domPriceKey(5000.00 - 0.25 * i), size);
        asks.insert(domPriceKey(5000.25 + 0.25 * i), uint32_t(5 + (i * 53) % 90));
    }
}

QImage paintProfile(const QHash<qint64, uint32_t>& bids, const QHash<qint64, uint32_t>& asks) {
    const std::vector<DomLadderTypes::LadderRow> rows;
    LadderFrameView view;
    view.W = 300;
    view.H = 600;
    view.rowsTop = 30;
    view.rowHeight = 8;
    view.rowCount = 60;
    view.tickSize = 2.0; // bars eight levels tall: each overlaps its neighbours
    view.depthProfileBids = &bids;
    view.depthProfileAsks = &asks;
    view.depthProfileVersion = 1;
    view.rows = &rows;
    LadderSideColumn column;
    column.setPlace({20, 200});
    QImage image(view.W, view.H, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(image.width(), image.height()),
                                                      image.bits(), size_t(image.bytesPerLine()));
    column.paintOverlay(surface->getCanvas(), view);
    surface->endPainting();
    return image;
}

TEST(LadderSideColumnTest, TheBookProfileIsTheSameWhateverOrderTheBookHashWalksIn) {
    applyTheme(Theme::Dark);
    applyDomPalette(false);
    QHash<qint64, uint32_t> bidsA, asksA, bidsB, asksB;
    fillBook(bidsA, asksA, 128);
    fillBook(bidsB, asksB, 8192);
    ASSERT_EQ(bidsA, bidsB);
    ASSERT_NE(bidsA.keys(), bidsB.keys()) << "the two hashes walk their levels in different orders";
    const QImage a = paintProfile(bidsA, asksA);
    const QImage b = paintProfile(bidsB, asksB);
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    EXPECT_EQ(differing, 0) << "overlapping bars stack in price order";
    EXPECT_NE(a.pixel(22, 300), QRgb(0xFF000000)) << "the profile was painted";
}

} // namespace
