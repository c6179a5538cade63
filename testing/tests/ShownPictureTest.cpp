// The kit's picture of a window is what a screen shows once the window has relaid itself: a ladder
// resized right after another resize shows its last frame stretched until its gesture settles, and
// the picture waits for the frame at the ladder's new size.
#include <QImage>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "ShownPicture.h"
#include "orderflow/DomClock.h"
#include "orderflow/LadderWidget.h"

using namespace quorvane;

TEST(ShownPicture, WaitsForALadderResizedDuringAGestureToComposeAtItsNewSize) {
    QWidget desk;
    auto* layout = new QVBoxLayout(&desk);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* ladder = makeLadder(nullptr, nullptr);
    layout->addWidget(ladder);
    desk.resize(420, 600);
    desk.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&desk));
    ASSERT_TRUE(ladder->renderRasterFrame());

    // Two resizes a millisecond apart on the ladder's resize clock, as the desk gives its panels
    // when a dock beside them closes.
    static int64_t clockMs = 0;
    clockMs = domResizeClockMs() + 1000;
    setDomResizeClockForTest([] { return clockMs; });
    desk.resize(420, 700);
    QCoreApplication::processEvents();
    ASSERT_TRUE(ladder->renderRasterFrame());
    clockMs += 1;
    desk.resize(420, 820);
    QCoreApplication::processEvents();
    setDomResizeClockForTest(nullptr);
    ASSERT_FALSE(ladder->resizeSettled()) << "the second resize waits for the gesture to settle";

    const QImage shown = testkit::shownPicture(desk);
    ASSERT_FALSE(shown.isNull()) << "the ladder never composed at its size";
    EXPECT_TRUE(ladder->resizeSettled());
    EXPECT_EQ(ladder->surfaceSize().width(), ladder->width());
    EXPECT_EQ(shown.size(), desk.size() * desk.devicePixelRatio());
}
