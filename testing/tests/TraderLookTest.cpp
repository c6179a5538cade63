// Under the kit's TraderLook a test draws its windows as the trader's terminal does: the desk's
// docked panels show their tab titles light on the dark chrome in the terminal's own face, never
// as the blank white boxes of the test process's plain look; the plain look is back afterwards.
#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <optional>

#include <DockManager.h>
#include <DockWidget.h>
#include <DockWidgetTab.h>

#include <gtest/gtest.h>

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "TraderLook.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"

using namespace quorvane;

namespace {

// The weights add up to 1000, so the result stays within 0 to 255: white gives 255, pure green 149
// and pure red 76.
int luminance(QRgb c) { return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000; }

} // namespace

TEST(TraderLook, ADockedPanelShowsItsTitleOnTheDarkChromeInTheTerminalsFace) {
    // Both values are read before the look is put on, since the last two checks compare against
    // them.
    const QString plainSheet = qApp->styleSheet();
    const QString plainFamily = QFontInfo(QApplication::font()).family();
    // Held in an optional so the look can be ended by hand before the closing checks. Declared
    // ahead of the world, core and window, it outlives them when a failed ASSERT returns early.
    std::optional<testkit::TraderLook> look;
    look.emplace();
    testkit::TerminalWorld world;
    ASSERT_TRUE(world.start());
    AppCore core(&world.engine, &world.dispatcher);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    auto* panel = new ads::CDockWidget(QStringLiteral("Chart · ES"));
    panel->setWidget(new QLabel(QStringLiteral("chart")));
    auto* other = new ads::CDockWidget(QStringLiteral("Watchlist"));
    other->setWidget(new QLabel(QStringLiteral("watchlist")));
    window.dockManager()->addDockWidget(ads::LeftDockWidgetArea, panel);
    window.dockManager()->addDockWidget(ads::RightDockWidgetArea, other);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Exposure alone does not promise a laid-out tab, and the pixel scan below needs one with a
    // real width.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->tabWidget()->isVisible() && panel->tabWidget()->width() > 40; }));

    EXPECT_EQ(QFontInfo(panel->tabWidget()->font()).family(), QFontInfo(QApplication::font()).family());
    EXPECT_TRUE(QFontInfo(QApplication::font()).fixedPitch()) << "the terminal's monospaced face";

    const QImage shot = window.grab().toImage();
    for (ads::CDockWidget* dock : {panel, other}) {
        SCOPED_TRACE(dock->windowTitle().toStdString());
        const QWidget* tab = dock->tabWidget();
        const QRect area(tab->mapTo(&window, QPoint(0, 0)), tab->size());
        long sum = 0;
        int pixels = 0, ink = 0;
        // QRect's bottom() and right() are the last row and column inside it, hence <=: top 10 and
        // height 20 end at 29.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const int l = luminance(shot.pixel(x, y));
                sum += l;
                ++pixels;
                ink += l > 140 ? 1 : 0;
            }
        // Stops the test on an empty tab area, which would make the mean below divide by zero.
        ASSERT_GT(pixels, 0);
        // Neither check is enough alone: a blank white tab has plenty of ink but a mean near 255,
        // and a blank dark one has a low mean but no ink. With 150 of 2000 pixels at 230 and the
        // rest at 30, the mean is 45 and ink 150, so both hold.
        EXPECT_LT(sum / pixels, 70) << "the tab sits on the dark chrome";
        EXPECT_GT(ink, 20) << "its title is drawn light on it";
    }
    window.close();
    look.reset();
    EXPECT_EQ(qApp->styleSheet(), plainSheet) << "the tests after this one draw with the process's own look";
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), plainFamily);
}
