// The hotkey map from defaults and overrides, demotion of colliding menu shortcuts, and the
// keyboard tip after the third menu use, on a real main window with a menu bar.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>

#include "MachineClock.h"
#include "Sandbox.h"
#include "core/Logging.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/commands/KeyboardBindings.h"

using namespace quorvane;

namespace {

class KeyboardBindingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        reg().clearForTest();
        bindings = new KeyboardBindings(&window);
        bindings->setClock([this] { return now; });
        window.setStatusBar(new QStatusBar(&window));
        fileMenu = window.menuBar()->addMenu(QStringLiteral("&File"));
        palette = fileMenu->addAction(QStringLiteral("&Command Palette..."));
        palette->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
        plain = fileMenu->addAction(QStringLiteral("&Plain"));
        QMenu* sub = fileMenu->addMenu(QStringLiteral("&More"));
        other = sub->addAction(QStringLiteral("&Other"));
        other->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    }
    void TearDown() override { reg().clearForTest(); }
    static CommandRegistry& reg() { return CommandRegistry::instance(); }
    static void add(const char* id, const char* title, const char* category, const char* shortcut) {
        reg().registerCommand(Command{QString::fromUtf8(id),
                                      QString::fromUtf8(title),
                                      QString::fromUtf8(category),
                                      QString::fromUtf8(shortcut),
                                      {}});
    }
    // One choice from the open menu, as the menu reports it.
    void chooseFromMenu(QAction* action) {
        emit fileMenu->aboutToShow();
        emit fileMenu->triggered(action);
        emit fileMenu->aboutToHide();
    }

    testkit::Sandbox sandbox;
    QMainWindow window;
    KeyboardBindings* bindings = nullptr;
    QMenu* fileMenu = nullptr;
    QAction* palette = nullptr;
    QAction* plain = nullptr;
    QAction* other = nullptr;
    int64_t now = 1780000000000;
};

} // namespace

TEST_F(KeyboardBindingsTest, MapTakesTheFirstInDisplayOrderAndOverrides) {
    add("view.b", "View: B", "View", "Ctrl+K");
    add("app.a", "App: A", "App", "ctrl+k");
    add("app.unbound", "App: Unbound", "App", "Ctrl+U");
    add("table.taker", "Table: Taker", "Table", "");
    add("app.bad", "App: Bad", "App", "NotAKey+Nope");
    {
        QSettings s;
        s.setValue(QStringLiteral("hotkeys/app.unbound"), QString());
        s.setValue(QStringLiteral("hotkeys/table.taker"), QStringLiteral(" ctrl+shift+o "));
    }
    bool filterInstalled = false;
    bindings->applyHotkeyOverrides(&filterInstalled);
    const QHash<QString, QString> expected = {{"Ctrl+K", "app.a"}, {"Ctrl+Shift+O", "table.taker"}};
    EXPECT_EQ(bindings->hotkeyMap(), expected);
    EXPECT_TRUE(filterInstalled);

    // A menu action on a bound sequence fires only in its own widget; others keep their context.
    EXPECT_EQ(other->shortcutContext(), Qt::WidgetShortcut);
    EXPECT_EQ(palette->shortcutContext(), Qt::WindowShortcut);

    // Two defaults on one key (app.a and view.b on Ctrl+K) are the terminal's own: not logged.
    initLogging();
    const auto logged = [] {
        QFile f(QString::fromStdString(logFilePath()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_FALSE(logged().contains("hotkeys: Ctrl+K")) << logged().constData();
    // The trader's own key onto one a command earlier in display order runs on: said.
    QSettings().setValue(QStringLiteral("hotkeys/view.b"), QStringLiteral("ctrl+k"));
    bindings->applyHotkeyOverrides(&filterInstalled);
    EXPECT_TRUE(logged().contains("hotkeys: Ctrl+K is bound to app.a, view.b - only app.a runs on it"))
        << logged().constData();

    // An override onto a sequence claimed earlier in display order does not take it.
    QSettings().setValue(QStringLiteral("hotkeys/view.b"), QStringLiteral("Ctrl+Shift+O"));
    QSettings().setValue(QStringLiteral("hotkeys/table.taker"), QString());
    bindings->applyHotkeyOverrides(&filterInstalled);
    EXPECT_EQ(bindings->commandForKey(QStringLiteral("Ctrl+Shift+O")), "view.b");
    EXPECT_EQ(bindings->commandForKey(QStringLiteral("Ctrl+K")), "app.a");
    QSettings().setValue(QStringLiteral("hotkeys/view.b"), QString());
    QSettings().setValue(QStringLiteral("hotkeys/app.a"), QStringLiteral("Ctrl+Shift+O"));
    bindings->applyHotkeyOverrides(&filterInstalled);
    EXPECT_EQ(bindings->commandForKey(QStringLiteral("Ctrl+Shift+O")), "app.a");
    EXPECT_FALSE(bindings->hotkeyMap().contains(QStringLiteral("Ctrl+K")));
    EXPECT_EQ(other->shortcutContext(), Qt::WidgetShortcut) << "a demoted action is not set back";
}

TEST_F(KeyboardBindingsTest, TipOnTheThirdMenuUseOnlyAndWiringOnce) {
    bindings->wireKeyboardTeachHints();
    bindings->wireKeyboardTeachHints(); // a second wiring connects nothing twice
    EXPECT_TRUE(fileMenu->property("kbdteach_wired").toBool());
    QStatusBar* status = window.statusBar();

    chooseFromMenu(palette);
    chooseFromMenu(palette);
    EXPECT_TRUE(status->currentMessage().isEmpty());
    EXPECT_EQ(QSettings().value(QStringLiteral("kbdteach/n/Command Palette")).toInt(), 2);
    chooseFromMenu(palette);
    EXPECT_EQ(status->currentMessage(), "Keyboard tip — \"Command Palette\" is " +
                                            QKeySequence(QStringLiteral("Ctrl+P")).toString(QKeySequence::NativeText));
    EXPECT_EQ(QSettings().value(QStringLiteral("kbdteach/hinted")).toStringList(), QStringList{"Command Palette"});
    EXPECT_FALSE(QSettings().contains(QStringLiteral("kbdteach/n/Command Palette")));
    status->clearMessage();
    chooseFromMenu(palette);
    EXPECT_TRUE(status->currentMessage().isEmpty()) << "never again";

    // An action without a shortcut never counts; a submenu's action counts through its top menu.
    chooseFromMenu(plain);
    EXPECT_FALSE(QSettings().contains(QStringLiteral("kbdteach/n/Plain")));
    chooseFromMenu(other);
    EXPECT_EQ(QSettings().value(QStringLiteral("kbdteach/n/Other")).toInt(), 1);

    // By its shortcut, long after the menus closed: not a menu use.
    now += 501;
    emit fileMenu->triggered(other);
    EXPECT_EQ(QSettings().value(QStringLiteral("kbdteach/n/Other")).toInt(), 1);
    // Within half a second of a menu closing it still counts.
    emit fileMenu->aboutToHide();
    now += 499;
    emit fileMenu->triggered(other);
    EXPECT_EQ(QSettings().value(QStringLiteral("kbdteach/n/Other")).toInt(), 2);
    bindings->noteMouseMenuUse(nullptr);
}

// A settings file edited by hand, or written by another version: a stored key that names no key
// this terminal reads leaves the command its default, in the map, the palette and the cheat
// sheet, and says so; an empty one still unbinds, and a readable one still replaces the default.
// The machine's clock set forward an hour as a menu closes (a time service stepping it) does not
// end the half second in which the menu's choice still counts: the grace is a wait, not a time of
// day. Set back, the same reading on the wall clock held the grace open for an hour.
TEST_F(KeyboardBindingsTest, AClockStepAsTheMenuClosesLeavesTheGraceItsHalfSecond) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine's clock cannot be stepped for one program here";
    bindings->setClock({});
    bindings->wireKeyboardTeachHints();
    emit fileMenu->aboutToShow();
    emit fileMenu->aboutToHide();
    const testkit::MachineClockStep forward(3600000);
    emit fileMenu->triggered(other);
    EXPECT_EQ(QSettings().value(QStringLiteral("kbdteach/n/Other")).toInt(), 1);
}

TEST_F(KeyboardBindingsTest, AStoredKeyThatIsNoKeyLeavesTheDefault) {
    add("app.palette", "App: Palette", "App", "Ctrl+P");
    // Logging opens its file in the current sandbox; an earlier test's file is gone.
    shutdownLogging();
    initLogging();
    const auto logged = [] {
        QFile f(QString::fromStdString(logFilePath()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const struct {
        const char* stored;
        const char* bound; // the key the command runs on; empty: none
        bool said;
    } cases[] = {{"Ctrl+Shfit+P", "Ctrl+P", true}, {"Strg+P", "Ctrl+P", true}, {"Hyper+P", "Ctrl+P", true},
                 {"", "", false},           {" ctrl+alt+p ", "Ctrl+Alt+P", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        QSettings().setValue(QStringLiteral("hotkeys/app.palette"), QString::fromUtf8(c.stored));
        const qsizetype before = logged().size();
        bindings->applyHotkeyOverrides(nullptr);
        const QString bound = QString::fromUtf8(c.bound);
        QHash<QString, QString> map;
        if (!bound.isEmpty())
            map.insert(bound, QStringLiteral("app.palette"));
        EXPECT_EQ(bindings->hotkeyMap(), map);
        const Command command = reg().all().first();
        EXPECT_EQ(CommandRegistry::effectiveShortcut(command), bound);
        EXPECT_EQ(CommandRegistry::effectiveShortcut(command, CommandRegistry::shortcutOverrides()), bound);
        const QByteArray line = "hotkeys: the stored key \"" + QByteArray(c.stored) +
                                "\" of app.palette is not a key - it keeps Ctrl+P";
        EXPECT_EQ(logged().mid(before).contains(line), c.said) << logged().mid(before).constData();
    }
}
