// The preferences dialog's opener and its place in the window's tables; see PreferencesWiring.h.
#include "preferences/PreferencesWiring.h"

#include <QApplication>
#include <QFont>
#include <QPointer>
#include <QString>

#include <algorithm>
#include <cmath>

#include "core/PreferenceReaders.h"
#include "core/Theme.h"
#include "preferences/SettingsDialog.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/StyleSheetHold.h"
#include "shell/commands/ActionTargets.h"
#include "shell/menus/MenuChrome.h"

namespace quorvane {
namespace {

// The dialog whose accepted settings the window is applying right now; the interface theme it
// chose is read from it.
QPointer<SettingsDialog>& dialogBeingApplied() {
    static QPointer<SettingsDialog> dialog;
    return dialog;
}

} // namespace

void runPreferencesDialog(ShellHost& window, const QString& tab) {
    SettingsDialog dialog(&window);
    if (!tab.isEmpty())
        dialog.showTab(tab);
    QObject::connect(&dialog, &SettingsDialog::chartThemeChanged, &window,
                     [&window](const ChartTheme& theme) { window.applyGlobalChartTheme(theme); });
    QObject::connect(&dialog, &SettingsDialog::preferencesApplied, &window, [&window, &dialog] {
        AppCore* core = window.core();
        if (!core)
            return;
        dialogBeingApplied() = &dialog;
        core->tables().preferencesApplied.call(window);
        dialogBeingApplied() = nullptr;
    });
    dialog.exec();
}

QWidget* showPreferencesDialog(ShellHost& window) {
    auto* dialog = new SettingsDialog(&window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(false);
    dialog->show();
    return dialog;
}

void registerPreferences(AppCore& core) {
    ActionTargets::of(core).openPreferencesDialog = &runPreferencesDialog;
    ActionTargets::of(core).showPreferencesDialog = &showPreferencesDialog;
    core.tables().preferencesApplied.fill(PreferencesAppliedStep::UiTheme, [](ShellHost& window) {
        const SettingsDialog* dialog = dialogBeingApplied();
        const QString chosen = dialog ? dialog->chosenThemeName() : QString();
        if (chosen.isEmpty())
            return;
        const bool light = chosen.compare(QLatin1String("Light"), Qt::CaseInsensitive) == 0;
        if (light != (currentThemeRef() == Theme::Light))
            menus::setUiTheme(window, light, true);
    });
    core.tables().preferencesApplied.fill(PreferencesAppliedStep::ApplicationFont, [](ShellHost&) {
        if (!qApp)
            return;
        QFont font = QApplication::font();
        // std::lround takes halves away from zero: a scale of 0.85 gives 9 points.
        font.setPointSize(std::max(8, int(std::lround(10.0 * uiTextScale()))));
        QApplication::setFont(font);
    });
    core.tables().preferencesApplied.fill(PreferencesAppliedStep::StyleSheet, [](ShellHost&) {
        if (qApp)
            qApp->setStyleSheet(prefs::stylesheetFor(prefs::themeName()));
    });
    // The stored interface style at start-up; setting an equal sheet again would only make
    // every widget re-polish. While the window is built the sheet is held off: the one set here
    // is the one it puts back.
    core.tables().skeleton.fill(SkeletonStep::StyleSheet, [](ShellHost&) {
        if (qApp)
            StyleSheetHold::setApplicationSheet(prefs::stylesheetFor(prefs::themeName()));
    });
}

} // namespace quorvane
