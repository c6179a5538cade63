// The index strip on the real window's tool bar at the window's default size: it stands wide
// enough for its cells, its symbols are painted on the bar, and it does not widen the window.
#include <QApplication>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "app/Subsystems.h"
#include "core/Theme.h"
#include "desk/IndexMarqueeWidget.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"

namespace quorvane {
namespace {

class ToolBarMarqueeTest : public testkit::TerminalFixture {};

int mutedPixels(const QImage& img, const QRect& area) {
    const QColor muted(kTextMuted);
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += std::abs(c.red() - muted.red()) + std::abs(c.green() - muted.green()) +
                         std::abs(c.blue() - muted.blue()) <
                 60;
        }
    return n;
}

TEST_F(ToolBarMarqueeTest, TheIndexStripIsSeenOnTheToolBar) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    const QSize defaultSize = window.size();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* bar = window.findChild<QToolBar*>(QStringLiteral("index-marquee-toolbar"));
    ASSERT_NE(bar, nullptr);
    auto* marquee = bar->findChild<IndexMarqueeWidget*>();
    ASSERT_NE(marquee, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return marquee->isVisible() && marquee->width() > 1; }, 5000))
        << "width " << marquee->width();
    const int cells = int(marquee->symbols().size());
    ASSERT_GT(cells, 1);
    EXPECT_GE(marquee->width(), IndexMarqueeWidget::kCellWidth * cells) << "every cell fits at the default size";
    EXPECT_EQ(window.size(), defaultSize) << "the strip did not widen the window";

    // Each cell's symbol is painted where the trader sees it: the window's own picture.
    const QImage shot = window.grab().toImage();
    const QPoint origin = marquee->mapTo(&window, QPoint(0, 0));
    for (int i = 0; i < cells; ++i) {
        const QRect symbolArea(origin.x() + IndexMarqueeWidget::kCellWidth * i + 6, origin.y() + 4, 30,
                               marquee->height() - 8);
        EXPECT_GT(mutedPixels(shot, symbolArea), 3) << marquee->symbols()[i].toStdString();
    }
}

} // namespace
} // namespace quorvane
