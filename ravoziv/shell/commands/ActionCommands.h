// The built-in action commands: the 69 commands that act on the main chart, the focused panel,
// the focused ladder, the last focused table, the journal, the workspace and the application.
// They are rows of one table (ActionCommandTable.cpp); each resolves its target when it runs,
// never at registration, and a target that does not exist leaves the command silent (or, for
// the ladder commands, with a warning toast).
#pragma once

#include <QString>

#include <functional>
#include <span>

class QAbstractItemView;
class QByteArray;
class QWidget;

namespace quorvane {

class ShellHost;

struct ActionCommandRow {
    const char* id;
    const char* title; // UTF-8
    const char* category;
    const char* shortcut; // portable key text, "" for none
    void (*run)(ShellHost& window, const ActionCommandRow& row);
    int arg; // the drawing tool, the quantity slot, ... ; 0 when unused
};

std::span<const ActionCommandRow> actionCommandRows();
const ActionCommandRow* findActionCommandRow(const QString& id);

// Registers every row as a Command acting on the window (replaces by id).
void registerActionCommands(ShellHost& window);

// The file and message dialogs the commands ask through; tests answer them in place.
struct ActionDialogs {
    std::function<QString(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter)>
        saveFileName;
    std::function<QString(QWidget* parent, const QString& caption, const QString& filter)> openFileName;
    std::function<void(QWidget* parent, const QString& title, const QString& text)> alert;
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> confirm;
};
// Null members fall back to the application's modal dialogs; an empty struct restores them.
void setActionDialogs(ActionDialogs dialogs);

// The table as CSV (header row, visible rows, quoted and formula-safe cells) behind a UTF-8 byte
// order mark, written through QSaveFile: false with the reason when any byte or the commit
// failed, and the file at the path is then left as it was.
bool writeTableCsv(QAbstractItemView* view, const QString& path, QString* error);
// A whole document written the same guarded way.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error);

// The main chart of the window (the canvas of its chart dock), or null before it exists.
QWidget* mainChartOf(ShellHost& window);
// The depth ladder at or above the application's focus widget, or null.
QWidget* ladderInFocusChain();
// Says a trade on the focused ladder has no ladder to act on (none has the focus).
void toastNoFocusedLadder();

} // namespace quorvane
