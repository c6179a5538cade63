// The preferences opener and what the window itself applies after the dialog is accepted: the
// application font and style sheet from the text scale, the hotkeys and the display clock. The
// dialog, the chart themes and the other services fill their own positions of the table.
#include "shell/MainShellWindow.h"

#include <QApplication>
#include <QFont>

#include <algorithm>
#include <cmath>

#include "core/DisplayClock.h"
#include "core/Logging.h"
#include "core/PreferenceReaders.h"
#include "core/Theme.h"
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
    t.displayTimezone.fill(DisplayTimezoneStep::SetDisplayClock, [](W&) {
        setDisplayClock(prefs::displayTzModeFor(prefs::displayTzModeToken()), prefs::displayTzIana().toUtf8());
    });
    t.preferencesApplied.fill(PreferencesAppliedStep::ApplicationFont, [](W&) {
        if (!qApp)
            return;
        QFont font = QApplication::font();
        // std::lround takes halves away from zero: a scale of 0.85 gives 9 points.
        font.setPointSize(std::max(8, int(std::lround(10.0 * uiTextScale()))));
        QApplication::setFont(font);
    });
    t.preferencesApplied.fill(PreferencesAppliedStep::StyleSheet, [](W&) {
        if (qApp)
            qApp->setStyleSheet(prefs::stylesheetFor(prefs::themeName()));
    });
    t.preferencesApplied.fill(PreferencesAppliedStep::Hotkeys, [](W& w) { w.applyHotkeyOverrides(); });
    t.preferencesApplied.fill(PreferencesAppliedStep::DisplayClock, [](W& w) { w.applyDisplayTimezonePreference(); });
}

} // namespace quorvane
