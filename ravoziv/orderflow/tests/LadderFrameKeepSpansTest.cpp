// The tiles a kept frame says it drew again, as the window is told of them, whether they come
// from the cut's own spans or from the tiles.
#include <gtest/gtest.h>

#include <QImage>

#include <vector>

#include "orderflow/LadderFrameKeep.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkRect.h"

using namespace quorvane;

TEST(LadderFrameKeepSpans, TheDrawnSpansAreTheDrawnTilesSpans) {
    using Keep = LadderFrameKeep;
    struct Frame {
        const char* what;
        std::vector<QRect> changed; // outside the parts
        uint64_t gridKey;           // the second part's key
        QRect gridDraw;             // where that part draws
        bool repaired;              // a round mends what the part drew beyond the cut
        bool spansKept;             // the cut's spans stand for the drawn tiles
    };
    const QRect inside(8, 8, 8, 8);
    const Frame frames[] = {
        {"the first frame, drawn whole", {}, 1, inside, false, false},
        {"a change in one tile", {QRect(9, 9, 2, 2)}, 1, inside, false, true},
        {"changes in two tile rows and columns apart",
         {QRect(1, 1, 2, 2), QRect(40, 30, 12, 3)},
         1,
         inside,
         false,
         true},
        {"nothing changed", {}, 1, inside, false, true},
        {"the part drawn anew beyond the cut", {QRect(9, 9, 2, 2)}, 2, QRect(8, 8, 40, 30), true, false},
        {"then a change in its tiles", {QRect(44, 33, 1, 1)}, 2, QRect(8, 8, 40, 30), false, true},
    };
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(0xFF101010);
    SkCanvas canvas(&image);
    Keep keep;
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.what);
        Keep::Keys keys{};
        keys.fill(1);
        keys[Keep::Grid] = f.gridKey;
        keep.begin(&canvas, image.size(), 7, keys, f.changed, false);
        bool repaired = false;
        do {
            if (keep.draw(&canvas, Keep::Base))
                canvas.drawRect(SkRect::MakeWH(64, 48), SkPaint(0xFF202020));
            if (keep.draw(&canvas, Keep::Grid))
                canvas.drawRect(SkRect::MakeXYWH(float(f.gridDraw.x()), float(f.gridDraw.y()),
                                                 float(f.gridDraw.width()), float(f.gridDraw.height())),
                                SkPaint(0xFF3050A0 + uint32_t(f.gridKey)));
        } while (keep.end(&canvas) && (repaired = true));
        EXPECT_EQ(repaired, f.repaired);
        const std::vector<QRect>* spans = keep.lastDrawnSpans();
        EXPECT_EQ(spans != nullptr, f.spansKept);
        if (spans) {
            EXPECT_EQ(*spans, keep.lastDrawnTiles().spans());
        }
    }
}
