// The full window keeps its size in every interface language: a longer translation in the
// status bar must fit or give way where it may, never widen the window the trader sized nor
// cut a caption short.
#include "app/Subsystems.h"
#include "core/Translation.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"

#include "TerminalWorld.h"

#include <QApplication>
#include <QAbstractButton>
#include <QLabel>
#include <QMenuBar>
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
    QStringList cut; // controls narrower than their text needs
};

// Controls of the status bar and the menu bar's corner given less width than they ask for. A
// control set to give way (a minimum below its wish: the engine version, the message) may.
QStringList cutControls(MainShellWindow& window) {
    QStringList cut;
    QList<QWidget*> controls = window.statusBar()->findChildren<QWidget*>();
    if (QWidget* corner = window.menuBar()->cornerWidget(Qt::TopRightCorner))
        controls += corner->findChildren<QWidget*>();
    for (QWidget* w : std::as_const(controls)) {
        if (!w->isVisible() || (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w)))
            continue;
        const int wanted = w->sizeHint().width();
        if (w->minimumWidth() > 0 && w->minimumWidth() < wanted)
            continue;
        if (w->width() < wanted) {
            const auto* label = qobject_cast<QLabel*>(w);
            const auto* button = qobject_cast<QAbstractButton*>(w);
            cut << QStringLiteral("%1 (%2 of %3 px)")
                       .arg(label ? label->text() : button->text())
                       .arg(w->width())
                       .arg(wanted);
        }
    }
    return cut;
}

// The window as a trader who picked the language and restarted sees it.
Shown showIn(AppCore& core, const char* code) {
    setCurrentLocale(QString::fromLatin1(code));
    MainShellWindow window(&core, nullptr, false);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The bar as it stands once its first second has passed: the clock, the session and the
    // readouts written, whatever the load on the machine.
    window.refreshQuickStats();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    Shown shown;
    shown.size = window.size();
    shown.statusBarNeeds = window.statusBar()->minimumSizeHint().width();
    shown.cut = cutControls(window);
    if (const QString dir = qEnvironmentVariable("QUORVANE_I18N_SHOT_DIR"); !dir.isEmpty())
        window.grab().save(dir + QStringLiteral("/layout-%1.png").arg(QLatin1String(code)));
    return shown;
}

TEST_F(LocaleLayoutTest, TheWindowKeepsItsSizeInEveryLanguage) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const Shown english = showIn(core, "en");
    EXPECT_EQ(english.size.width(), 1400);
    EXPECT_TRUE(english.cut.isEmpty()) << "cut short: " << english.cut.join(QStringLiteral(", ")).toStdString();
    for (int i = 1; i < kLocaleCount; ++i) {
        const char* code = kLocales[i].code;
        const Shown shown = showIn(core, code);
        EXPECT_EQ(shown.size, english.size) << code << " widened the window";
        EXPECT_LE(shown.statusBarNeeds, english.size.width()) << code << ": the status bar needs more than the window";
        EXPECT_TRUE(shown.cut.isEmpty()) << code
                                         << ": cut short: " << shown.cut.join(QStringLiteral(", ")).toStdString();
    }
}

} // namespace
} // namespace quorvane
