// The pressure strip beside the asks: its trade-flow bars are summed from the recent prints only
// when they changed, and each frame shows what a strip that sums them afresh shows.
#include "orderflow/LadderPressureColumn.h"

#include "LocaleScope.h"
#include "PixelDifference.h"
#include "Sandbox.h"
#include "core/Theme.h"
#include "orderflow/DomPalette.h"
#include "orderflow/DomV2Window.h"
#include "selftest/FixedClock.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkSurface.h"

#include <QCoreApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

using namespace quorvane;

namespace pressure_strip {

// Draws one frame of the strip alone, preparing before painting with the same view. The surface
// writes straight into the image's memory, so painting is ended before the image is returned. The
// black fill gives two columns the same ground wherever they draw nothing.
QImage paintStrip(LadderPressureColumn& column, const LadderFrameView& view) {
    column.prepareOverlay(view);
    QImage image(view.W, view.H, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(image.width(), image.height()),
                                                      image.bits(), size_t(image.bytesPerLine()));
    column.paintOverlay(surface->getCanvas(), view);
    surface->endPainting();
    return image;
}

int pixelsApart(const QImage& a, const QImage& b) { return quorvane::testkit::differ(a, b).pixels; }

} // namespace pressure_strip

// Two columns draw the same steps. One sees the version of the prints and may reuse its sums, the
// other sees version 0 and sums every time. The read counter catches needless work, and the pixel
// compare catches sums kept too long.
TEST(LadderPressureColumnTest, TheTradeFlowIsSummedAgainOnlyWhenThePrintsChange) {
    applyTheme(Theme::Dark);
    applyDomPalette(false);
    // Forty rows a quarter apart about 5000, sizes on both sides.
    std::vector<DomLadderTypes::LadderRow> rows;
    // Prices run from 5005.00 down to 4995.25. Row 20 is 5000.00, the first with a bid size, and
    // row 19 at 5000.25 is the lowest ask, matching the best prices set in the view.
    for (int i = 0; i < 40; ++i) {
        DomLadderTypes::LadderRow row;
        row.price = 5005.00 - 0.25 * i;
        (row.price <= 5000.00 ? row.bidSize : row.askSize) = uint32_t(5 + (i * 7) % 30);
        rows.push_back(row);
    }
    std::deque<DomLadderTypes::TradeTick> tape, other;
    for (int i = 0; i < 300; ++i)
        other.push_back({double(1 + i % 9), i % 4 == 0});
    LadderFrameView view;
    view.W = 80;
    view.H = 400;
    view.rowsTop = 30;
    view.rowHeight = 8;
    view.rowCount = 40;
    view.rowStep = 0.25;
    view.tickSize = 0.25;
    view.centerPrice = 5000.00;
    view.bestBid = 5000.00;
    view.bestAsk = 5000.25;
    view.rows = &rows;
    // Starts at 1 because 0 in a view means the version is unknown.
    uint64_t tapeVersion = 1;

    // Steps build on one another: each begins with the tape and view the previous one left, so
    // reordering them changes what they test.
    struct Step {
        const char* what;
        std::function<void()> change; // to the tape, the view or both
        bool read;                    // the prints are summed again
    };
    // Adds n equal prints and raises the version once per call. At the cap the length no longer
    // tells of a change: 252 prints plus 900 make 1152, the oldest 152 go and 1000 remain.
    const auto prints = [&](int n, bool buy, double size) {
        for (int i = 0; i < n; ++i)
            tape.push_back({size, buy});
        while (tape.size() > 1000)
            tape.pop_front();
        ++tapeVersion;
    };
    // Hands the view the tape together with its current version. Until this runs, a version raised
    // by prints has not reached the view.
    const auto onTape = [&] {
        view.recentPrints = &tape;
        view.recentPrintsVersion = tapeVersion;
    };
    // The other deque is shown while the version still reads 6, so the sums must depend on which
    // prints are shown as well as on their version. Going back to the tape under that same 6 needs
    // another read for the same reason.
    const Step steps[] = {
        {"the first frame", [&] { onTape(); }, true},
        {"nothing new", [] {}, false},
        {"a buy", [&] { prints(1, true, 3), onTape(); }, true},
        {"nothing new after it", [] {}, false},
        {"fifty sells: the newest fifty are all sells", [&] { prints(50, false, 2), onTape(); }, true},
        {"a large buy past the newest two hundred", [&] { prints(200, true, 1), prints(1, true, 90), onTape(); }, true},
        {"the prints at their cap, the oldest let go", [&] { prints(900, false, 4), onTape(); }, true},
        {"nothing new at the cap", [] {}, false},
        {"other prints whose version reads the same", [&] { view.recentPrints = &other; }, true},
        {"back to the first prints, under that version", [&] { onTape(); }, true},
        {"the prints cleared", [&] { tape.clear(), ++tapeVersion, onTape(); }, true},
        {"a print on them", [&] { prints(1, false, 5), onTape(); }, true},
        {"a view that does not know the version", [&] { view.recentPrintsVersion = 0; }, true},
        {"and again", [] {}, true},
    };
    LadderPressureColumn kept, fresh;
    kept.setBasketShown(false);
    fresh.setBasketShown(false);
    kept.setPlace({10, 36});
    fresh.setPlace({10, 36});
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // The counter runs on over all steps, so only its growth during this frame is compared.
        const int reads = kept.tradeFlowReads();
        const QImage shown = pressure_strip::paintStrip(kept, view);
        EXPECT_EQ(kept.tradeFlowReads() - reads, step.read ? 1 : 0);
        // A copy, so the kept column's view keeps its version. It points at the same prints, which
        // makes fresh a reference for the same data.
        LadderFrameView unversioned = view;
        unversioned.recentPrintsVersion = 0;
        const QImage expected = pressure_strip::paintStrip(fresh, unversioned);
        ASSERT_EQ(shown.size(), expected.size());
        EXPECT_EQ(pressure_strip::pixelsApart(shown, expected), 0)
            << "pixels of the strip that a strip summing afresh draws otherwise";
    }
}

// On a ladder that shows the pressure strip rather than the basket, each print that turns the
// trade flow moves the strip's trade-flow bars on the next frame.
TEST(LadderPressureColumnTest, APrintMovesTheLaddersTradeFlowBars) {
    testkit::Sandbox sandbox;
    i18n_testing::EnglishAfterScope english;
    applyTheme(Theme::Dark);
    applyDomPalette(false);
    int64_t now = 1765000000000;
    // The clock is fixed before the ladder is built, and it moves only when the test moves it.
    fixedNowMsRef() = now;
    auto ladder = std::make_unique<DomV2Window>(nullptr, nullptr);
    ladder->setMag7Enabled(false);
    ladder->resize(600, 800);
    ladder->show();
    QCoreApplication::processEvents();
    // Strips are compared pixel by pixel, so the ladder's size has to be settled before the first
    // one is taken.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ladder->resizeSettled(); }, 5000));
    QJsonArray bids, asks;
    for (int i = 0; i < 10; ++i) {
        bids.append(QJsonObject{{"price", 5000.00 - 0.25 * i}, {"size", 10 + 3 * i}});
        asks.append(QJsonObject{{"price", 5000.25 + 0.25 * i}, {"size", 12 + 2 * i}});
    }
    // The book is sent once and not touched again, so the later steps bring in nothing new but
    // prints and the clock.
    ladder->ingestDepthSnapshot(QStringLiteral("ES"), QJsonObject{{"symbol", "ES"}, {"bids", bids}, {"asks", asks}});
    ASSERT_TRUE(ladder->renderRasterFrame());
    // Cuts the strip's column out of the ladder's last frame, widened to whole pixels. copy() owns
    // its pixels, so an earlier strip survives the next render.
    const auto strip = [&] { return ladder->rasterImage().copy(ladder->lastSceneColumns().ps.toAlignedRect()); };
    ASSERT_GT(ladder->lastSceneColumns().ps.width(), 10);
    struct Print {
        const char* what;
        double price, size;
        bool buy;
    };
    // The buy share swings widely at each step: 4 of 4, then 4 of 34 (about 12%), then 64 of 94
    // (about 68%). All three prints are among the newest fifty.
    const Print prints[] = {
        {"a buy", 5000.25, 4, true},
        {"a larger sell", 5000.00, 30, false},
        {"a buy that turns the newest fifty back", 5000.25, 60, true},
    };
    QImage before = strip();
    for (const Print& print : prints) {
        SCOPED_TRACE(print.what);
        now += 60;
        fixedNowMsRef() = now;
        ladder->ingestTrade(QStringLiteral("ES"), print.price, print.size, print.buy);
        ASSERT_TRUE(ladder->renderRasterFrame());
        const QImage after = strip();
        EXPECT_GT(pressure_strip::pixelsApart(before, after), 0) << "the trade-flow bars stood still";
        // Each print is judged against the frame just before it, not against the strip without
        // prints.
        before = after;
    }
    // The fixed time is shared beyond this test, so it is set back to 0 at the end.
    fixedNowMsRef() = 0;
}
