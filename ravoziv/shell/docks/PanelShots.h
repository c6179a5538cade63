// What the off-screen self-test harness needs to render single panels and whole workspaces:
// the catalog keys, a catalog panel built without a dock, a bespoke panel opened through its
// opener and taken out of its dock (and put back, for the next shot of a batch), and a text dump
// of the dock layout tree.
#pragma once

#include <QStringList>

#include <cstdio>

class QWidget;

namespace ads {
class CDockManager;
}

namespace quorvane {

class AppCore;
class ShellHost;

namespace shots {

// The catalog keys, sorted case-sensitively (upper-case initials first).
QStringList panelKeys(AppCore& core);
// The catalog panel's widget without a dock, owned by the caller; null for an unknown key.
QWidget* buildPanel(AppCore& core, const QString& key);
// Runs the window's opener of that name (or, for a name that is no opener, opens the panel of
// that key) and returns the new (or, failing that, the best named) dock's widget, taken out of
// the dock; null when there is no such opener or key, or no dock.
QWidget* addPanel(ShellHost& window, const QString& opener);
// Puts a panel addPanel took back into its dock and closes the dock, as a trader closes a
// panel: the window keeps it, and opening it again shows it. False for any other widget.
bool returnPanel(QWidget* panel);
// Writes the layout tree to QUORVANE_PRESETWS_DUMP, or to standard error.
void dumpLayout(const ads::CDockManager* manager);
void dumpLayoutTo(std::FILE* out, const ads::CDockManager* manager);

} // namespace shots
} // namespace quorvane
