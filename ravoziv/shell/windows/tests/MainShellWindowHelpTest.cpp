// The main window's help slots open their dialogs modally over the window: the symbol
// switcher routes through the window's own symbol bus and the cheat sheet runs a command.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/windows/HotkeyCheatSheet.h"
#include "shell/windows/SymbolSwitcherDialog.h"

using namespace quorvane;

namespace {

using MainShellWindowHelpTest = testkit::TerminalFixture;

// Runs `step` on the window's dialog of type T once it is up; gives up (rejecting it) after a
// bounded wait, so a dialog that never answers cannot hang the test.
template <typename T, typename Step>
void whenModal(QWidget& owner, Step step, bool* seen) {
    auto* poll = new QTimer(&owner);
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, &owner, [&owner, poll, tries, step, seen] {
        T* dialog = owner.findChild<T*>();
        if (dialog && dialog->isVisible()) {
            poll->deleteLater();
            poll->stop();
            *seen = true;
            dialog->activateWindow();
            (void)QTest::qWaitForWindowActive(dialog);
            step(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        } else if (++*tries > 300) {
            poll->stop();
            if (dialog)
                dialog->reject();
        }
    });
    poll->start(10);
}

} // namespace

TEST_F(MainShellWindowHelpTest, SymbolSwitcherRoutesThroughTheWindowsBus) {
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
    ShellHost& window = *windowOwner;
    bool seen = false;
    whenModal<SymbolSwitcherDialog>(
        window,
        [&](SymbolSwitcherDialog& d) {
            EXPECT_EQ(d.parentWidget(), &window);
            EXPECT_EQ(d.list()->count(), 34);
            QTest::keyClicks(d.inputField(), "nvd");
            QTest::keyClick(d.inputField(), Qt::Key_Down);
            QTest::keyClick(d.inputField(), Qt::Key_Return);
        },
        &seen);
    window.onShowSymbolSwitcher();
    EXPECT_TRUE(seen);
    EXPECT_EQ(window.symbolBus()->symbol(), QStringLiteral("NVDA"));
    EXPECT_EQ(window.findChild<SymbolSwitcherDialog*>(), nullptr); // destroyed on close
}

TEST_F(MainShellWindowHelpTest, CheatSheetRunsTheChosenCommand) {
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
    ShellHost& window = *windowOwner;
    int runs = 0;
    CommandRegistry::instance().registerCommand(
        {"test.help.sheet", "Zz Help: Sheet Probe", "Zz", "Ctrl+Alt+F12", [&] { ++runs; }});
    bool seen = false;
    whenModal<HotkeyCheatSheet>(
        window,
        [&](HotkeyCheatSheet& s) {
            EXPECT_EQ(s.parentWidget(), &window);
            QTest::keyClicks(s.filterField(), "sheet probe");
            QTest::keyClick(s.filterField(), Qt::Key_Return);
        },
        &seen);
    window.onShowHotkeyCheatSheet();
    CommandRegistry::instance().unregister("test.help.sheet");
    EXPECT_TRUE(seen);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(window.findChild<HotkeyCheatSheet*>(), nullptr);
}
