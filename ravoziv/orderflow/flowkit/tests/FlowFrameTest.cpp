// The frame both order-flow windows paint into: on screen it is painted on one pool thread of
// the window's own (Qt's raster engine then draws tall fills and lines in one go rather than
// handing them to its pool in pieces), and the trader sees exactly the scene painted on a
// plain surface, pixel for pixel.
#include "orderflow/flowkit/FlowFrame.h"

#include <QCoreApplication>
#include <QImage>
#include <QSettings>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "Deadlines.h"
#include "Sandbox.h"
#include "data/SnapshotStore.h"
#include "orderflow/flowkit/TpoFixture.h"
#include "orderflow/footprint/FootprintV2Window.h"
#include "orderflow/tpo/TpoV2Window.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkSurface.h"

using namespace quorvane;

namespace {

std::set<QThread*>* g_textThreads = nullptr;
void noteTextThread(const SkDrawnText&) { g_textThreads->insert(QThread::currentThread()); }

bool builtOf(const FootprintV2Window& w) { return w.pendingJobId() == 0 && w.hasWorkspace(); }
bool builtOf(const TpoV2Window& w) { return w.pendingJobId() == 0 && w.hasProfile(); }

template <typename Window>
class FlowFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        SnapshotStore::instance().clear();
        SnapshotStore::instance().ingestChartJson("ES", "tpo", buildOrderflowHistoryJson(3, 40));
    }
    void TearDown() override { SnapshotStore::instance().clear(); }
    testkit::Sandbox sandbox;
};

using FlowWindows = ::testing::Types<FootprintV2Window, TpoV2Window>;
TYPED_TEST_SUITE(FlowFrameTest, FlowWindows);

TYPED_TEST(FlowFrameTest, OnScreenThePaintThreadPaintsTheSameScene) {
    TypeParam win(nullptr);
    win.setLivePollEnabled(false);
    win.resize(1100, 700);
    win.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return builtOf(win); }, testkit::kMustHappenMs));

    std::set<QThread*> threads;
    g_textThreads = &threads;
    SkSetDrawnTextWatch(&noteTextThread);
    for (int frame = 0; frame < 3; ++frame)
        win.repaint();
    SkSetDrawnTextWatch(nullptr);
    g_textThreads = nullptr;
    ASSERT_EQ(threads.size(), 1u) << "every frame on the window's one paint thread";
    EXPECT_TRUE(QThreadPool::globalInstance()->contains(*threads.begin()));
    EXPECT_NE(*threads.begin(), QThread::currentThread());

    // The same scene on a plain surface, here: what the window laid on screen, pixel for pixel.
    const QImage shown = win.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    sk_sp<SkSurface> plain = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(win.width(), win.height()));
    ASSERT_TRUE(plain);
    win.paintScene(plain->getCanvas(), win.width(), win.height());
    plain->endPainting();
    const QImage here = plain->makeImageSnapshot()->qimage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(shown.size(), here.size());
    EXPECT_TRUE(shown == here) << "the frame on screen differs from its scene";
    EXPECT_TRUE(win.shotSurfaceImage() == shown);
}

} // namespace
