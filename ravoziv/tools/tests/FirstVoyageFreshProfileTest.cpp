// A new trader's first start, without a screen as every test runs: the tour greets as on a
// screen. In a process of its own, since the tour's forced and harness answers are kept per
// process.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QGuiApplication>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "LocaleScope.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "app/Subsystems.h"
#include "core/LiveSettings.h"
#include "core/Translation.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/menus/MenuChrome.h"
#include "tools/FirstVoyage.h"
#include "tools/WelcomeChooser.h"

using namespace quorvane;

namespace {

class FirstVoyageFreshProfile : public testkit::TerminalFixture {
protected:
    // The terminal's window shown on a first launch, which greets the new trader.
    ShellHost& greet() {
        installSubsystems(core);
        window = testkit::makeShellWindow(&core, nullptr, false);
        window->show();
        window->maybeGreetOnFirstLaunch();
        return *window;
    }
    // The chooser the tour's first poll opens over the window, once it shows.
    WelcomeChooser* shownChooser() {
        WelcomeChooser* chooser = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                chooser = window->findChild<WelcomeChooser*>();
                return chooser && chooser->isVisible();
            },
            30000);
        return shown ? chooser : nullptr;
    }
    void TearDown() override { window.reset(); }
    AppCore core{&engine, &dispatcher};
    std::unique_ptr<ShellHost> window;
};

// The tour takes the window and offers the welcome chooser over the desk, and the profile
// remembers that the tour is under way.
TEST_F(FirstVoyageFreshProfile, TheTourOffersItselfAsOnAScreen) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    ShellHost& w = greet();
    ASSERT_NE(w.findChild<FirstVoyage*>(), nullptr) << "the tour for this launch";
    EXPECT_EQ(QSettings().value(QLatin1String(FirstVoyage::kSentinelKey)).toString(),
              QLatin1String(FirstVoyage::kPending));
    WelcomeChooser* chooser = shownChooser();
    ASSERT_NE(chooser, nullptr) << "the tour's first poll opens the chooser";
    EXPECT_FALSE(chooser->isWindow()) << "inside the terminal's window";
    EXPECT_TRUE(QRect(QPoint(0, 0), w.size()).contains(chooser->geometry()));
}

// A new trader walks the chooser to its last page and picks German there: the desk behind it
// switches with it, as the corner's own menu switches it. The corner label read "EN ▾" and the
// menus stayed English while the chooser and the panels opened after it spoke German.
TEST_F(FirstVoyageFreshProfile, ALanguagePickedOnTheWelcomeSwitchesTheDeskBehindIt) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    ShellHost& w = greet();
    WelcomeChooser* chooser = shownChooser();
    ASSERT_NE(chooser, nullptr);
    QLabel* corner = menus::langLabel(w);
    ASSERT_NE(corner, nullptr);
    ASSERT_EQ(corner->text(), QStringLiteral("EN ▾"));
    QMenu* file = nullptr;
    for (QAction* top : w.menuBar()->actions())
        if (top->property("i18nEnglish").toString() == QStringLiteral("&File"))
            file = top->menu();
    ASSERT_NE(file, nullptr);

    // The way a trader gets there: past the splash, futures, its first contract, the extras.
    const auto click = [&](WelcomeChooser::Target target) {
        const QRect r = chooser->targetRect(target);
        ASSERT_FALSE(r.isEmpty()) << int(target);
        QTest::mouseClick(chooser, Qt::LeftButton, Qt::NoModifier, r.center());
    };
    if (chooser->page() == WelcomeChooser::Page::Splash)
        click(WelcomeChooser::TargetContinue);
    ASSERT_EQ(chooser->page(), WelcomeChooser::Page::Markets);
    click(WelcomeChooser::TargetChoice0);
    click(WelcomeChooser::TargetChoice0);
    click(WelcomeChooser::TargetContinue);
    click(WelcomeChooser::TargetContinue);
    ASSERT_EQ(chooser->page(), WelcomeChooser::Page::Review);

    int german = -1;
    for (int k = 0; k < kLocaleCount; ++k)
        if (QLatin1String(kLocales[k].code) == QLatin1String("de"))
            german = k;
    ASSERT_GE(german, 0);
    click(WelcomeChooser::Target(WelcomeChooser::TargetLanguage0 + german));
    ASSERT_EQ(currentLocale(), QStringLiteral("de"));
    EXPECT_EQ(corner->text(), QStringLiteral("Deutsch ▾"));
    EXPECT_EQ(file->title().toStdString(), tr_("&File").toStdString());
    EXPECT_NE(file->title(), QStringLiteral("&File")) << "the menus follow the pick";
    EXPECT_EQ(livesettings::value(QStringLiteral("prefs/language")).toString(), QStringLiteral("de"))
        << "a new start opens in German";
}

} // namespace
