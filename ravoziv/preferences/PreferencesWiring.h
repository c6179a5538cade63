// The preferences dialog in the window: its opener behind MainShellWindow::openPreferencesDialog
// and the interface theme the dialog chose, first of what the window applies once it is accepted.
#pragma once

class QString;
class QWidget;

namespace quorvane {

class AppCore;
class ShellHost;

// Builds the dialog over the window, at the tab of that title when it is not empty, and runs it
// modally; its accepted settings go through the core's preferences-applied table.
void runPreferencesDialog(ShellHost& window, const QString& tab);
// The same dialog shown without waiting, deleting itself when it is closed.
QWidget* showPreferencesDialog(ShellHost& window);

void registerPreferences(AppCore& core);

} // namespace quorvane
