// The arming banner by itself: where its box stands in the frame, what it paints there and
// nowhere else, and how long a refused gesture keeps it up.
#include <gtest/gtest.h>

#include <QImage>

#include "core/Theme.h"
#include "orderflow/DomLadderRules.h"
#include "orderflow/DomPalette.h"
#include "orderflow/LadderArmingBanner.h"
#include "orderflow/LadderColumn.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImageInfo.h"
#include "render/canvas/SkSurface.h"

using namespace quorvane;
using dom_cells::pal;

namespace {

constexpr int64_t kBannerT0 = 1765000000000;

// The surface wraps the image's own memory, so drawing lands straight in the returned picture
// without a copy; size, stride and premultiplied 32-bit format must therefore agree between the
// two.
QImage paintBanner(const LadderArmingBanner& banner, const LadderFrameView& view, bool lockedOut) {
    QImage image(view.W, view.H, QImage::Format_ARGB32_Premultiplied);
    // Opaque black is the background the pixel counts compare against; without the fill the image
    // would start with undefined contents.
    image.fill(Qt::black);
    sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(image.width(), image.height()),
                                                      image.bits(), size_t(image.bytesPerLine()));
    banner.paint(surface->getCanvas(), view, lockedOut);
    surface->endPainting();
    return image;
}

TEST(LadderArmingBannerTest, TheBoxStandsCentredUnderTheFirstRowAndHoldsTheMessage) {
    applyTheme(Theme::Dark);
    applyDomPalette(false);
    LadderFrameView view;
    view.W = 900;
    view.H = 600;
    view.rowsTop = 40;
    view.rowHeight = 10;
    view.rowCount = 50;
    LadderArmingBanner banner;
    for (const bool lockedOut : {false, true}) {
        SCOPED_TRACE(lockedOut ? "locked out" : "safe");
        // Stamped anew on each pass, since the pass before left the view's clock at the moment the
        // banner expires.
        banner.stamp(kBannerT0); // on the age clock, as the ladder stamps it
        view.ageNow = kBannerT0 + 500;
        const QRectF box = banner.box(view, lockedOut);
        ASSERT_FALSE(box.isEmpty());
        EXPECT_NEAR(box.center().x(), view.W / 2.0, 0.5) << "centred across the scene";
        // The first row spans 40 to 50, so the box starts 3 pixels below it and stands 19 high.
        EXPECT_DOUBLE_EQ(box.top(), 53);
        EXPECT_DOUBLE_EQ(box.bottom(), 72);
        EXPECT_GT(box.width(), 300) << "the whole sentence";

        const QImage image = paintBanner(banner, view, lockedOut);
        int inside = 0, outside = 0, text = 0;
        // Rounded outward to whole pixels and widened by one, so a blended edge pixel still counts
        // as inside.
        const QRect around = box.toAlignedRect().adjusted(-1, -1, 1, 1);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                if (c == QRgb(0xFF000000))
                    continue;
                (around.contains(x, y) ? inside : outside)++;
                // Only exact matches count: the blended edges of the letters differ from the
                // palette colour, hence the low threshold below.
                text += c == QRgb(pal(13));
            }
        EXPECT_EQ(outside, 0) << "nothing beyond the box";
        EXPECT_GT(inside, int(box.width() * box.height() * 0.8)) << "the box is filled";
        EXPECT_GT(text, 20) << "the message in the ladder's orange";
        const QPoint edge(int(box.left()) + 20, int(box.top()));
        EXPECT_EQ(image.pixel(edge), QRgb(0xFFB45F06)) << "the amber rule along its top";

        // The limit is exclusive: the box still stands one millisecond before kShowMs and is gone
        // exactly at it.
        view.ageNow = kBannerT0 + LadderArmingBanner::kShowMs - 1;
        EXPECT_FALSE(banner.box(view, lockedOut).isEmpty());
        view.ageNow = kBannerT0 + LadderArmingBanner::kShowMs;
        EXPECT_TRUE(banner.box(view, lockedOut).isEmpty()) << "gone after 1.8 s";
        const QImage gone = paintBanner(banner, view, lockedOut);
        EXPECT_EQ(gone.pixel(int(box.center().x()), int(box.center().y())), QRgb(0xFF000000));
    }
    const LadderArmingBanner never;
    // A clock this close to zero tells "never stamped" from "stamped at zero": 1000 ms is under
    // the 1.8 s limit, so a banner treating zero as its stamp would still show.
    view.ageNow = 1000;
    EXPECT_TRUE(never.box(view, false).isEmpty()) << "no refused gesture yet";
}

} // namespace
