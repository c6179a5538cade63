// The sign-in gate wired into a real main window through its table positions: without an
// account service it is made but never stands in the trader's way; with one it stands in front
// while nobody is signed in, hands a pasted code to the service and shows its refusal, and
// goes once the service reports a sign-in. Where it stands, the screen shows its face: an opaque
// window of its own background, text and orange button, never a blank or see-through square.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "LocaleScope.h"
#include "PostedAfter.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "WindowPictures.h"
#include "shell/AppCore.h"
#include "core/Translation.h"
#include "shell/ShellHost.h"
#include "shell/windows/LoginGate.h"
#include "shell/windows/SignInGateWiring.h"

using namespace quorvane;
using quorvane::testkit::TerminalFixture;

namespace {

class SignInGateWiringTest : public TerminalFixture {};

TEST_F(SignInGateWiringTest, WithoutAnAccountServiceTheGateIsMadeButNeverShown) {
    AppCore core(&engine, &dispatcher);
    registerSignInGate(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    window.show();
    // The gate is decided on a call the start-up posts; once a call posted now has run, it was.
    ASSERT_TRUE(testkit::ranPostedAfter(&window));
    LoginGate* gate = signInGateOf(window);
    ASSERT_NE(gate, nullptr) << "the start-up wiring makes the window's one gate";
    EXPECT_FALSE(gate->isVisible());
    // A request that reaches it anyway is answered there, not dropped.
    gate->show();
    QTest::mouseClick(gate->signInButton(), Qt::LeftButton);
    EXPECT_EQ(gate->statusLabel()->text(), QStringLiteral("Signing in is not available in this build."));
    EXPECT_TRUE(gate->signInButton()->isEnabled());
}

TEST_F(SignInGateWiringTest, AnAccountServiceDecidesWhetherTheGateStands) {
    AppCore core(&engine, &dispatcher);
    registerSignInGate(core);
    SignInService& service = SignInService::of(core);
    bool signedIn = false;
    QStringList codes;
    int browserStarts = 0;
    service.isSignedIn = [&] { return signedIn; };
    service.startBrowserSignIn = [&] { ++browserStarts; };
    service.signInWithManualCode = [&](const QString& code) {
        codes << code;
        return code == QLatin1String("good") ? QString() : QStringLiteral("That code has expired.");
    };
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    window.show();
    LoginGate* gate = signInGateOf(window);
    ASSERT_NE(gate, nullptr);
    EXPECT_FALSE(gate->isVisible()) << "decided once the event loop runs";
    ASSERT_TRUE(testkit::ranPostedAfter(&window));
    EXPECT_TRUE(gate->isVisible()) << "nobody is signed in";

    // A pasted code goes to the service; its refusal is shown in the gate.
    QTest::mouseClick(gate->codeToggleButton(), Qt::LeftButton);
    gate->codeField()->setText(QStringLiteral("  stale  "));
    QTest::mouseClick(gate->useCodeButton(), Qt::LeftButton);
    EXPECT_EQ(codes, QStringList{QStringLiteral("stale")});
    EXPECT_EQ(gate->statusLabel()->text(), QStringLiteral("That code has expired."));

    // The browser sign-in is started, and its failure is told in the bar and the gate.
    QTest::mouseClick(gate->signInButton(), Qt::LeftButton);
    EXPECT_EQ(browserStarts, 1);
    emit service.failed(QStringLiteral("the browser was closed"));
    EXPECT_EQ(gate->statusLabel()->text(), QStringLiteral("Sign-in failed: the browser was closed — try again."));
    EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("Sign-in failed: the browser was closed"));

    // Signed in: the gate goes; signed out again: it comes back, out of its waiting look.
    signedIn = true;
    emit service.signedInChanged();
    EXPECT_FALSE(gate->isVisible());
    signedIn = false;
    emit service.signedInChanged();
    EXPECT_TRUE(gate->isVisible());
    EXPECT_TRUE(gate->signInButton()->isEnabled());
}

// Every widget is polished and kept whether it shows or not, so a desk nobody has to sign in to
// holds no gate: not without an account service, not while signed in. Signed out later, the gate
// is made then, stands in the language of the moment and starts the browser sign-in.
TEST_F(SignInGateWiringTest, ADeskThatNeedsNoSignInHoldsNoGateUntilOneIsNeeded) {
    struct Case {
        const char* name;
        bool service;
    };
    for (const Case& c : {Case{"no account service", false}, Case{"signed in", true}}) {
        SCOPED_TRACE(c.name);
        i18n_testing::EnglishAfterScope english;
        AppCore core(&engine, &dispatcher);
        registerSignInGate(core);
        bool signedIn = true;
        int browserStarts = 0;
        if (c.service) {
            SignInService& service = SignInService::of(core);
            service.isSignedIn = [&] { return signedIn; };
            service.startBrowserSignIn = [&] { ++browserStarts; };
        }
        const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
        ShellHost& window = *windowOwner;
        window.show();
        // Queued after the window's own first-turn decision, so it runs once that has.
        bool decided = false;
        QTimer::singleShot(0, &window, [&] { decided = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return decided; }, 5000));
        EXPECT_EQ(madeSignInGateOf(window), nullptr);
        for (QWidget* widget : QApplication::allWidgets())
            EXPECT_EQ(qobject_cast<LoginGate*>(widget), nullptr) << "no gate anywhere";
        if (!c.service)
            continue;

        setCurrentLocale(QStringLiteral("de"));
        signedIn = false;
        emit SignInService::of(core).signedInChanged();
        LoginGate* gate = madeSignInGateOf(window);
        ASSERT_NE(gate, nullptr) << "signed out: the gate is made";
        EXPECT_EQ(gate, signInGateOf(window)) << "one gate";
        EXPECT_TRUE(gate->isVisible());
        EXPECT_EQ(gate->signInButton()->text(), QStringLiteral("Mit Ihrem Quorvane-Konto anmelden"));
        QTest::mouseClick(gate->signInButton(), Qt::LeftButton);
        EXPECT_EQ(browserStarts, 1);
    }
}

TEST_F(SignInGateWiringTest, TheStandingGateIsPaintedOpaqueOnTheScreenOverTheDocks) {
    AppCore core(&engine, &dispatcher);
    registerSignInGate(core);
    SignInService& service = SignInService::of(core);
    service.isSignedIn = [] { return false; };
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(testkit::ranPostedAfter(&window));
    LoginGate* gate = signInGateOf(window);
    ASSERT_NE(gate, nullptr);
    ASSERT_TRUE(gate->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gate));
    QTest::qWait(50);

    // Its own opaque window: no compositor is needed to see it.
    EXPECT_TRUE(gate->isWindow());
    EXPECT_FALSE(gate->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(gate->testAttribute(Qt::WA_NoSystemBackground));
    EXPECT_FALSE(gate->windowFlags().testFlag(Qt::FramelessWindowHint));

    // What the screen holds where the gate stands, read back from the platform's screen.
    const QRect place = gate->geometry();
    const QImage shot = gate->screen()->grabWindow(0, place.x(), place.y(), place.width(), place.height()).toImage();
    ASSERT_EQ(shot.size(), place.size());
    const QByteArray dir = qgetenv("QUORVANE_TEST_PNG_DIR");
    if (!dir.isEmpty())
        shot.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("login_gate_on_screen.png")));
    const QRect all = shot.rect();
    const QColor face(0x0a, 0x0a, 0x0c);
    EXPECT_GT(windowtest::countNear(shot, all, face, 6), all.width() * all.height() / 2)
        << "the gate's own background fills its place";
    const QRect button(gate->signInButton()->mapTo(gate, QPoint(0, 0)), gate->signInButton()->size());
    EXPECT_GT(windowtest::countNear(shot, button, QColor(0xff, 0x6b, 0x35), 30), button.width() * button.height() / 2)
        << "the sign-in button is painted in orange";
    EXPECT_GT(windowtest::countNear(shot, all, QColor(0xf0, 0xf0, 0xf0), 40), 50) << "the wordmark is drawn";
    EXPECT_LT(windowtest::countNear(shot, all, Qt::black, 3), all.width() * all.height() / 20)
        << "no unpainted black square where the gate stands";
}

} // namespace
