// The dialog in a real window: Edit ▸ Preferences (Ctrl+,), the Opening Layout entry, the
// palette's command and a named tab all open it; once accepted the window applies what it wrote
// in its order: the interface theme the dialog chose, the application font and style sheet, the
// squawk and the display clock, and the chart theme the dialog showed.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSettings>

#include <gtest/gtest.h>

#include "PrefsTestKit.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "chart/ChartDock.h"
#include "chart/ChartThemeEditor.h"
#include "core/DisplayClock.h"
#include "core/GlobalStyleSheet.h"
#include "core/Theme.h"
#include "preferences/PreferencesWiring.h"
#include "preferences/SettingsDialog.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/commands/WindowCommands.h"
#include "shell/menus/MenuBar.h"
#include "shell/menus/MenuChrome.h"
#include "voicedesk/SquawkWiring.h"

using namespace quorvane;
using namespace quorvane::prefstest;

namespace {

// Opens the settings dialog from a full ShellHost window and checks what the window does with the
// accepted settings. SetUp registers preferences, charts, squawk and menus on one AppCore before
// the window is built from it. Most tests go through openWith, which arms an answer and then runs
// the opener; the dialog writes its settings, and the window applies them to the process-wide
// theme, font, style sheet, clock and squawk engine. entryNamed walks the menus depth first and
// compares the i18nEnglish property, so entries are found whatever language they are shown in, and
// gives null when none matches.
QAction* entryNamed(QMenuBar* bar, const char* english) {
    // Spelled out as std::function because the lambda calls itself for submenus, and a variable
    // declared auto cannot be used inside its own initialiser.
    std::function<QAction*(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) -> QAction* {
        for (QAction* a : actions) {
            if (a->property("i18nEnglish").toString() == QString::fromUtf8(english))
                return a;
            if (QMenu* sub = a->menu())
                if (QAction* found = walk(sub->actions()))
                    return found;
        }
        return nullptr;
    };
    return walk(bar->actions());
}

class PreferencesInWindow : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        // The base goes first: core is tied to the engine and dispatcher that the base fixture
        // holds.
        TerminalFixture::SetUp();
        registerPreferences(core);
        registerChartDock(core);
        registerSquawk(core);
        menus::registerMenus(core);
        window = testkit::makeShellWindow(&core, nullptr, true);
    }
    void TearDown() override {
        // The docking library leaves widgets behind that a style sheet set after their window
        // went would walk into: the sheet goes first.
        qApp->setStyleSheet(QString());
        window.reset();
        // The registry is process-wide and one test fills it with commands made for this window,
        // so it is emptied once the window has gone.
        CommandRegistry::instance().clearForTest();
    }
    // Opens the dialog through `open` and answers it with `act`; the tab it opened on.
    int openWith(const std::function<void()>& open, std::function<void(SettingsDialog&)> act = {}) {
        // Stays -1 when no SettingsDialog turned up, which no expected tab index can match.
        int tab = -1;
        // Armed before open() runs, because a modal dialog keeps control until somebody closes it.
        answerNextDialog([&tab, act](QDialog* d) {
            auto* dialog = qobject_cast<SettingsDialog*>(d);
            if (!dialog) {
                // A different dialog is closed instead of ignored, so the test fails on the tab
                // index and does not hang.
                d->reject();
                return;
            }
            // Read before the act, which may change the tab or close the dialog.
            tab = dialog->tabs()->currentIndex();
            if (!act) {
                dialog->reject();
                return;
            }
            act(*dialog);
            // Whatever the act left open (a refused OK) is closed, so the test never waits.
            if (dialog->isVisible()) {
                // Recorded as a failure that does not stop the test, with the dialog's own save
                // error as the message. The reject after it lets open() return.
                ADD_FAILURE_AT(__FILE__, __LINE__)
                    << "still open: " << child<QLabel>(*dialog, "prefsSaveError")->text().toStdString();
                dialog->reject();
            }
        });
        open();
        return tab;
    }

    // Declared before the window, so members are destroyed in the right order: the window, built
    // on a pointer to core, goes first.
    AppCore core{&engine, &dispatcher};
    std::unique_ptr<ShellHost> window;
};

TEST_F(PreferencesInWindow, EveryOpenerReachesTheDialogAtItsTab) {
    QAction* prefs = entryNamed(window->menuBar(), "&Preferences...");
    ASSERT_NE(prefs, nullptr);
    EXPECT_TRUE(prefs->isEnabled());
    EXPECT_EQ(prefs->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
    // No act is given, so the dialog is cancelled as soon as its tab is noted, and the next opener
    // starts afresh.
    EXPECT_EQ(openWith([&] { prefs->trigger(); }), 0);

    QAction* opening = entryNamed(window->menuBar(), "&Opening Layout…");
    ASSERT_NE(opening, nullptr);
    EXPECT_TRUE(opening->isEnabled());
    EXPECT_FALSE(opening->toolTip().isEmpty());
    EXPECT_EQ(openWith([&] { opening->trigger(); }), 0);

    // A tab is asked for by name, and "risk" and "Voice" both work, so the case of the letters
    // does not matter.
    EXPECT_EQ(openWith([&] { window->openPreferencesDialog(QStringLiteral("risk")); }), 1);
    EXPECT_EQ(openWith([&] { window->openPreferencesDialog(QStringLiteral("Voice")); }), 3);

    // SetUp does not register the window's commands, so the palette's entry has to be added here
    // before it can be run.
    registerCommands(*window);
    ASSERT_TRUE(CommandRegistry::instance().contains(QStringLiteral("app.preferences")));
    EXPECT_EQ(openWith([] { CommandRegistry::instance().exec(QStringLiteral("app.preferences")); }), 0);
}

TEST_F(PreferencesInWindow, AnAcceptedDialogIsAppliedByTheWindowInItsOrder) {
    const QFont font = QApplication::font();
    const QString sheet = qApp->styleSheet();
    QStringList order;
    // The step is emptied and filled with a recorder that runs at the same place in the sequence.
    // The table belongs to this test's core, so nothing needs putting back.
    core.tables().preferencesApplied.clear(PreferencesAppliedStep::StreamMask);
    core.tables().preferencesApplied.fill(PreferencesAppliedStep::StreamMask, [&order](ShellHost&) {
        // Records the state at the moment the step runs. Checking after the dialog closed would
        // show that the theme and clock were set, but not that they came before this step.
        order << QStringLiteral("mask:%1").arg(currentThemeRef() == Theme::Light ? "light" : "dark");
        order << QStringLiteral("clock:%1").arg(int(displayClockMode()));
    });
    openWith([this] { window->openPreferencesDialog(); }, [](SettingsDialog& dialog) {
        child<QComboBox>(dialog, "appearanceTheme")->setCurrentText(QStringLiteral("Light"));
        auto* size = child<QComboBox>(dialog, "appearanceTextSize");
        // Chosen by the scale kept as item data, so the test does not depend on the entry's label
        // or position.
        size->setCurrentIndex(size->findData(1.5));
        auto* mode = child<QComboBox>(dialog, "prefTzMode");
        mode->setCurrentIndex(mode->findData(QStringLiteral("custom")));
        child<QLineEdit>(dialog, "prefTzIana")->setText(QStringLiteral("Europe/Brussels"));
        dialog.onAccept();
    });
    // The interface theme came first (the mask saw it), the display clock before the mask.
    EXPECT_EQ(order, (QStringList{"mask:light", QStringLiteral("clock:%1").arg(int(DisplayTzMode::Custom))}));
    EXPECT_EQ(currentThemeRef(), Theme::Light);
    // The theme is read from a store named explicitly, not from the default QSettings() that the
    // chart theme further down is read from.
    EXPECT_EQ(QSettings(QStringLiteral("Quorvane"), QStringLiteral("Terminal")).value(QStringLiteral("ui/theme")).toString(),
              "light");
    EXPECT_EQ(QApplication::font().pointSize(), 15);
    EXPECT_EQ(qApp->styleSheet(), scaledGlobalStyleSheet());
    EXPECT_EQ(displayClockMode(), DisplayTzMode::Custom);

    // Theme, clock, font and style sheet belong to the process, not to the fixture, so they are
    // put back for the tests that follow.
    menus::setUiTheme(*window, false, false);
    setDisplayClock(DisplayTzMode::Exchange, QByteArray());
    QApplication::setFont(font);
    qApp->setStyleSheet(sheet);
}

TEST_F(PreferencesInWindow, TheChartThemeTheDialogShowsReachesTheWindow) {
    // Fixes the starting point: without it, the return to "quorvane" after Cancel would prove
    // nothing.
    ASSERT_EQ(PrimaryChartRegistry::of(*window)->chartTheme().id, "quorvane");
    openWith([this] { window->openPreferencesDialog(); }, [this](SettingsDialog& dialog) {
        auto* presets = child<ChartThemeEditor>(dialog, "appearanceThemeEditor")->findChild<QComboBox*>();
        presets->setCurrentIndex(1);
        // setCurrentIndex does not send activated, which QComboBox keeps for a choice made by the
        // user, so it is emitted by hand.
        emit presets->activated(1);
        child<QPushButton>(dialog, "themeApply")->click();
        // Checked while the dialog is still open, since the Cancel below takes the preview back.
        EXPECT_EQ(PrimaryChartRegistry::of(*window)->chartTheme().id, "classic") << "Apply shows it at once";
        dialog.reject();
    });
    EXPECT_EQ(PrimaryChartRegistry::of(*window)->chartTheme().id, "quorvane") << "Cancel shows the stored one again";
    openWith([this] { window->openPreferencesDialog(); }, [](SettingsDialog& dialog) {
        auto* presets = child<ChartThemeEditor>(dialog, "appearanceThemeEditor")->findChild<QComboBox*>();
        presets->setCurrentIndex(3);
        emit presets->activated(3);
        // Apply is not pressed this time: OK alone has to bring the theme to the window and store
        // it.
        dialog.onAccept();
    });
    EXPECT_EQ(PrimaryChartRegistry::of(*window)->chartTheme().id, "crt");
    EXPECT_EQ(QSettings().value(QStringLiteral("chartV3/theme")).toString(), "crt");
}

TEST_F(PreferencesInWindow, ADarkChoiceUnderTheDarkThemeSwitchesNothing) {
    QSettings second(QStringLiteral("Quorvane"), QStringLiteral("Terminal"));
    // Removed first, so that finding the key after OK could only mean that a theme switch had been
    // written.
    second.remove(QStringLiteral("ui/theme"));
    openWith([this] { window->openPreferencesDialog(); }, [](SettingsDialog& dialog) { dialog.onAccept(); });
    EXPECT_EQ(currentThemeRef(), Theme::Dark);
    EXPECT_FALSE(second.contains(QStringLiteral("ui/theme")));
}

TEST_F(PreferencesInWindow, TheSquawkReadsItsSettingsAfterOk) {
    QSettings().setValue(QStringLiteral("squawk/enabled"), true);
    // The engine works from what it last read, so a changed setting has no effect until it
    // reloads. After OK the test makes no such call, so the reload has to come from accepting the
    // dialog.
    SquawkEngine::instance()->reloadConfig();
    ASSERT_TRUE(SquawkEngine::instance()->enabled());
    openWith([this] { window->openPreferencesDialog(); }, [](SettingsDialog& dialog) {
        child<QCheckBox>(dialog, "squawkEnabled")->setChecked(false);
        dialog.onAccept();
    });
    EXPECT_FALSE(SquawkEngine::instance()->enabled());
}

// The translator's dump asked with its dialog switch opens the settings dialog beside the
// window, not modal, so the widget report that follows reads its pages; closed, it goes.
TEST_F(PreferencesInWindow, TheTranslationDumpWithDialogsOpensTheSettingsDialog) {
    struct Case {
        bool dialogs;
        int shown;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        // The variables are set around the building of the window and removed right after it, so
        // the next round and later tests start without them.
        qputenv("QUORVANE_I18N_DUMP", sandbox.path(QStringLiteral("dump.tsv")).toUtf8());
        if (c.dialogs)
            qputenv("QUORVANE_I18N_DUMP_DIALOGS", "1");
        auto dumped = testkit::makeShellWindow(&core, nullptr, true);
        qunsetenv("QUORVANE_I18N_DUMP");
        qunsetenv("QUORVANE_I18N_DUMP_DIALOGS");
        const QList<SettingsDialog*> dialogs = dumped->findChildren<SettingsDialog*>();
        ASSERT_EQ(dialogs.size(), c.shown) << "dialog switch " << c.dialogs;
        // Without the dialog switch there is nothing to close, and the count of 0 was the whole
        // check.
        if (dialogs.isEmpty())
            continue;
        // A QPointer turns null when its object is destroyed, which makes the last check possible
        // without touching a dead dialog.
        QPointer<SettingsDialog> dialog = dialogs.first();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->isModal());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        dialog->close();
        // close() merely schedules the deletion. No event loop is running here to carry it out, so
        // the pending DeferredDelete event is delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull()) << "the dialog deletes itself when closed";
    }
}

} // namespace
