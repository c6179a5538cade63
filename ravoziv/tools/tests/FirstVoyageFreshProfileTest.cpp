// A new trader's first start, without a screen as every test runs: the tour greets as on a
// screen. In a process of its own, since the tour's forced and harness answers are kept per
// process.
#include <QApplication>
#include <QGuiApplication>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "app/Subsystems.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "tools/FirstVoyage.h"
#include "tools/WelcomeChooser.h"

using namespace quorvane;

namespace {

class FirstVoyageFreshProfile : public testkit::TerminalFixture {};

// The tour takes the window and offers the welcome chooser over the desk, and the profile
// remembers that the tour is under way.
TEST_F(FirstVoyageFreshProfile, TheTourOffersItselfAsOnAScreen) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const std::unique_ptr<ShellHost> wOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& w = *wOwner;
    w.show();
    w.maybeGreetOnFirstLaunch();
    ASSERT_NE(w.findChild<FirstVoyage*>(), nullptr) << "the tour for this launch";
    EXPECT_EQ(QSettings().value(QLatin1String(FirstVoyage::kSentinelKey)).toString(),
              QLatin1String(FirstVoyage::kPending));
    WelcomeChooser* chooser = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            chooser = w.findChild<WelcomeChooser*>();
            return chooser && chooser->isVisible();
        },
        30000))
        << "the tour's first poll opens the chooser";
    EXPECT_FALSE(chooser->isWindow()) << "inside the terminal's window";
    EXPECT_TRUE(QRect(QPoint(0, 0), w.size()).contains(chooser->geometry()));
}

} // namespace
