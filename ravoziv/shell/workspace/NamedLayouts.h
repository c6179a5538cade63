// Named layouts and the nine desks: snapshots of the docked arrangement stored under a name in
// the settings group "layouts", the desk keys "desks/1".."desks/9" that point at them by name,
// the three built-in layouts that open fixed panel sets, and the desk label of the status bar.
#pragma once

#include <QString>
#include <QStringList>

namespace quorvane {

class ShellHost;

namespace workspace {

// The built-in layouts; the save and rename dialogs refuse these names.
const QStringList& builtinLayoutNames();
bool isBuiltinLayoutName(const QString& name);

// A layout name is shown whole in the menu, the dialogs and the desk label.
inline constexpr int kMaxLayoutNameLength = 64;

// Why a name cannot be a new layout's name, or empty when it can. A "/" or "\" would make the
// settings store nest groups, so the layout would be written but never listed again; a tab
// would split the menu entry into a name and a key, a line break would break the menu and the
// desk label, and a name longer than kMaxLayoutNameLength would stretch both off the screen.
QString layoutNameRefusal(const QString& name);

// The stored layout names, in the order the settings store lists them.
QStringList savedLayouts();
bool layoutExists(const QString& name);

// False (nothing written) for an empty or refused name.
bool saveLayout(ShellHost& window, const QString& name);
// False when no layout of that name is stored.
bool loadLayout(ShellHost& window, const QString& name);
// Removes exactly that name (never a case or space variant) and the desks that held it.
void deleteLayout(ShellHost& window, const QString& name);
// Moves the layout, its desks and the current name to the new name; a layout already stored
// under the new name is replaced whole, never merged key by key. False when nothing moved.
bool renameLayout(ShellHost& window, const QString& oldName, const QString& newName);
void applyBuiltinLayout(ShellHost& window, const QString& name);

int deskSlotFor(const QString& name);
QString deskLayoutName(int desk);
void assignCurrentDesk(ShellHost& window, int desk);
void switchToDesk(ShellHost& window, int desk);
void updateDeskLabel(ShellHost& window);

QString currentLayoutName(ShellHost& window);
void setCurrentLayoutName(ShellHost& window, const QString& name);

} // namespace workspace
} // namespace quorvane
