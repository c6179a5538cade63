// The preferences opener and what the window itself applies after the dialog is accepted: its
// hotkeys and its display clock. The dialog, the chart themes and the other services fill their
// own positions of the table.
#include "shell/MainShellWindow.h"

#include "core/DisplayClock.h"
#include "core/Logging.h"
#include "core/PreferenceReaders.h"
#include "shell/AppCore.h"
#include "shell/ShellTables.h"
#include "shell/commands/ActionTargets.h"
#include "shell/commands/KeyboardBindings.h"

namespace quorvane {

void MainShellWindow::openPreferencesDialog(const QString& tab) {
    const ActionTargets* targets = ActionTargets::find(m_core);
    if (targets && targets->openPreferencesDialog) {
        targets->openPreferencesDialog(*this, tab);
        return;
    }
    logFormatted(LogLevel::Info, "preferences: no dialog in this build");
}

void MainShellWindow::applyGlobalChartTheme(const ChartTheme& theme) {
    const ActionTargets* targets = ActionTargets::find(m_core);
    if (targets && targets->applyGlobalChartTheme)
        targets->applyGlobalChartTheme(*this, theme);
}

void MainShellWindow::applyHotkeyOverrides() {
    if (m_keyboardBindings)
        m_keyboardBindings->applyHotkeyOverrides(&m_appEventFilterInstalled);
}

void MainShellWindow::fillPreferenceSteps() {
    ShellTables& t = m_core->tables();
    using W = MainShellWindow;
    W::fillOwn(t.displayTimezone, DisplayTimezoneStep::SetDisplayClock, [](W&) {
        setDisplayClock(prefs::displayTzModeFor(prefs::displayTzModeToken()), prefs::displayTzIana().toUtf8());
    });
    W::fillOwn(t.preferencesApplied, PreferencesAppliedStep::Hotkeys, [](W& w) { w.applyHotkeyOverrides(); });
    W::fillOwn(t.preferencesApplied, PreferencesAppliedStep::DisplayClock,
               [](W& w) { w.applyDisplayTimezonePreference(); });
}

} // namespace quorvane
