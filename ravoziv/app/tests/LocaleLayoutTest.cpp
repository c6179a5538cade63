// The full window keeps its size in every interface language: a longer translation in the
// status bar or a dock must fit or elide, never widen the window the trader sized.
#include "app/Subsystems.h"
#include "core/Translation.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"

#include "TerminalWorld.h"

#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

class LocaleLayoutTest : public testkit::TerminalFixture {
protected:
    void TearDown() override {
        setCurrentLocale(QStringLiteral("en"));
        testkit::TerminalFixture::TearDown();
    }
};

struct Shown {
    QSize size;
    int statusBarNeeds = 0;
};

// The window as a trader who picked the language and restarted sees it.
Shown showIn(AppCore& core, const char* code) {
    setCurrentLocale(QString::fromLatin1(code));
    MainShellWindow window(&core, nullptr, false);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    Shown shown;
    shown.size = window.size();
    shown.statusBarNeeds = window.statusBar()->minimumSizeHint().width();
    if (const QString dir = qEnvironmentVariable("QUORVANE_I18N_SHOT_DIR"); !dir.isEmpty())
        window.grab().save(dir + QStringLiteral("/layout-%1.png").arg(QLatin1String(code)));
    return shown;
}

TEST_F(LocaleLayoutTest, TheWindowKeepsItsSizeInEveryLanguage) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const Shown english = showIn(core, "en");
    EXPECT_EQ(english.size.width(), 1400);
    for (int i = 1; i < kLocaleCount; ++i) {
        const char* code = kLocales[i].code;
        const Shown shown = showIn(core, code);
        EXPECT_EQ(shown.size, english.size) << code << " widened the window";
        EXPECT_LE(shown.statusBarNeeds, english.size.width()) << code << ": the status bar needs more than the window";
    }
}

} // namespace
} // namespace quorvane
