// The keyboard side of the commands for one main window: the map from key sequence to
// command id (defaults and the user's "hotkeys/" overrides), the demotion of menu shortcuts
// that collide with it, and the one-time tip that names a shortcut after the third menu use.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

#include "market/SteadyClock.h"

class QAction;
class QMainWindow;

namespace quorvane {

// One row of the bindings, in display order: the command and its key in portable text.
struct HotkeyBinding {
    QString id;
    QString keys;
    bool chosen = false; // the trader's own key (an override), not the command's default
};
// Rows (indices into the bindings) bound to one key with the same reach: the first runs on the
// key and the others never do.
struct HotkeyClash {
    QString keys;
    QList<int> rows;
};
// Commands that act on a focused panel (a ladder's, a TPO's keys) share keys with the commands
// of other panels and with window-wide ones by design: the focused panel decides. Two commands
// of the same reach on one key clash, and a clash is the trader's to know of when one of its
// keys is theirs: defaults that share a key do the same thing (a panel's command and the Add
// Panel entry harvested beside it open the same panel).
QList<HotkeyClash> hotkeyClashes(const QList<HotkeyBinding>& inDisplayOrder);

class KeyboardBindings : public QObject {
    Q_OBJECT
public:
    explicit KeyboardBindings(QMainWindow* window);

    // Rebuilds the map from every registered command in display order (the first command
    // keeps a sequence claimed by several), demotes colliding action shortcuts to widget
    // context, and installs the window as application event filter once (`filterInstalled`
    // is the window's flag, shared with whoever else installs the same filter).
    void applyHotkeyOverrides(bool* filterInstalled);
    // Connects each top-level menu of the window's menu bar once.
    void wireKeyboardTeachHints();
    // Counts one menu use of the action; the third one shows the tip, once per action name.
    void noteMouseMenuUse(QAction* action);

    const QHash<QString, QString>& hotkeyMap() const { return m_hotkeyMap; }
    QString commandForKey(const QString& portableText) const { return m_hotkeyMap.value(portableText); }
    // Every command bound to the sequence, in display order: panels share plain letters (G is
    // the ladder's, the TPO's and the footprint's gamma), and the focused one decides.
    QStringList commandsForKey(const QString& portableText) const { return m_keyCommands.value(portableText); }
    // On the steady clock: the half second after a menu closes is a wait, which a machine clock
    // set back an hour would otherwise stretch to an hour of shortcut presses counted as menu uses.
    int64_t menuTeachDeadlineMs() const { return m_menuTeachDeadlineMs; }
    void setClock(std::function<int64_t()> clock) { m_clock.set(std::move(clock)); }

private:
    int64_t nowMs() const;

    QMainWindow* m_window;
    QHash<QString, QString> m_hotkeyMap;
    QHash<QString, QStringList> m_keyCommands;
    int64_t m_menuTeachDeadlineMs = 0;
    SteadyClockSeam m_clock;
};

} // namespace quorvane
