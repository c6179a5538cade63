// The window's help dialogs: the hotkey sheet and the quick symbol switcher.
#include "shell/MainShellWindow.h"

#include "shell/windows/HotkeyCheatSheet.h"
#include "shell/windows/SymbolSwitcherDialog.h"

namespace quorvane {

void MainShellWindow::onShowHotkeyCheatSheet() {
    HotkeyCheatSheet sheet(this);
    sheet.exec();
}

void MainShellWindow::onShowSymbolSwitcher() {
    SymbolSwitcherDialog switcher(symbolBus(), {}, this);
    switcher.exec();
}

} // namespace quorvane
