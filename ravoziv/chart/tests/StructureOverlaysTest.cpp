// Where the swing structure puts its ink on a plot of 570..630: a down-coloured triangle above
// each swing high and an up-coloured one below each swing low, the class over or under it, a
// break of structure as a line at the broken swing's price from the swing to the breaking bar,
// and nothing of a swing past the visible bars.
#include "ChartPixelKit.h"
#include "StudyOverlayCanvas.h"

#include "chart/StructureOverlays.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "studies/SwingStructureStudy.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quorvane;
using namespace quorvane::studytest;

TEST(StructureOverlaysTest, SwingMarksSitOnTheirSideOfThePivotAndBreaksSpanToTheBreakingBar) {
    StudyOverlayCanvas canvas;
    std::vector<QuorvaneChartV2HaBar> bars(60);
    canvas.frame.rows = bars.data();
    canvas.frame.rowCount = bars.size();
    canvas.frame.visibleCount = 50; // bars 50 and later are out of view
    studies::SwingStructureStudy study;
    study.pivots = {{10, 13, 620.0, 1, 1}, {20, 23, 580.0, 0, 2}, {55, 58, 600.0, 1, 3}};
    study.breaks = {{30, 10, 620.0, 1}};
    const QImage base = canvas.background();
    const QImage image =
        canvas.paint([&](SkCanvas* c) { drawSwingStructure(c, canvas.mapper, canvas.frame, study); });
    const ChartTheme& theme = *canvas.frame.theme;
    const auto x = [&](double row) { return int(canvas.mapper.xForRow(row)); };
    // A triangle of 3.6 px (0.45 of the 8 px slot) beginning 3 px off the pivot.
    struct Mark {
        int row;
        double price;
        int towards; // -1 above the pivot, 1 below
        uint32_t ink;
        const char* what;
    };
    for (const Mark& m : {Mark{10, 620, -1, theme.down, "the swing high"}, Mark{20, 580, 1, theme.up, "the swing low"}}) {
        SCOPED_TRACE(m.what);
        const int y = canvas.y(m.price);
        EXPECT_TRUE(nearColour(image.pixel(x(m.row), y + m.towards * 6), inkOver(m.ink & 0xFFFFFF, 200, theme.bg), 12));
        EXPECT_EQ(painted(image, base, QRect(x(m.row) - 4, y - m.towards * 8, 9, 4)), 0) << "nothing on the far side";
        EXPECT_GT(painted(image, base, QRect(x(m.row) - 10, y + m.towards * 16 - 6, 20, 10)), 0) << "its class";
    }
    // The break at 620 from the swing (bar 10) to the breaking bar (30), tagged past its end.
    const int yb = canvas.y(620);
    int row = 0;
    for (int dy = 0; dy <= 1; ++dy)
        row = std::max(row, painted(image, base, QRect(x(10) + 6, yb + dy, x(30) - x(10) - 12, 1)));
    EXPECT_GE(row, x(30) - x(10) - 12) << "a solid line along the break";
    EXPECT_GT(painted(image, base, QRect(x(30) + 4, yb - 12, 24, 12)), 0) << "BOS";
    EXPECT_EQ(painted(image, base, QRect(x(30) + 40, yb - 2, 200, 4)), 0) << "the line ends at the breaking bar";
    // The swing at bar 55 lies past the visible bars.
    EXPECT_EQ(painted(image, base, QRect(x(55) - 12, canvas.y(600) - 24, 24, 30)), 0);
}
