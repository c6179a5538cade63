// Hotkey map and keyboard teaching; see KeyboardBindings.h.
#include "shell/commands/KeyboardBindings.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSettings>
#include <QStatusBar>

#include <algorithm>
#include <limits>

#include "core/LiveSettings.h"
#include "core/Logging.h"
#include "core/Translation.h"
#include "shell/ShownText.h"
#include "shell/commands/ActionTargets.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/commands/WindowCommands.h"

namespace quorvane {

namespace {

// Turns registered commands and stored key overrides into two maps from portable key text to
// command ids, which key dispatch reads later. Building them also logs clashes and narrows the
// menu shortcuts that would compete for the same keys. A separate path watches the top-level
// menus: opening and closing one moves a deadline, and an action triggered before that deadline
// counts as a menu use. Those counts live in the settings, so they carry over between sessions
// until the tip for that action has been shown.
const char* const kWiredProperty = "kbdteach_wired";
constexpr int64_t kMenuGraceMs = 500;
constexpr int kTipMs = 7000;

// The child search is recursive, so an action inside a submenu is found too; null means the action
// sits in no menu under this bar.
QMenu* menuHolding(QMenuBar* bar, QAction* action) {
    for (QMenu* menu : bar->findChildren<QMenu*>())
        if (menu->actions().contains(action))
            return menu;
    return nullptr;
}

// The parser keeps words it cannot read as an unknown key rather than failing; such a
// sequence can never be pressed and would only claim a meaningless map entry.
bool bindable(const QKeySequence& seq) {
    if (seq.isEmpty())
        return false;
    for (int i = 0; i < seq.count(); ++i)
        if (seq[i].key() == Qt::Key_unknown)
            return false;
    return true;
}

// Where a command's key acts: the window, or only while a panel of one kind has the focus.
QString reachOf(const QString& id) {
    // An empty result means window-wide. Ladder commands get a word of their own, because dispatch
    // recognises them by this prefix and not by a panel class.
    if (id.startsWith(QLatin1String("trade.dom.")))
        return QStringLiteral("ladder");
    return QString::fromLatin1(ActionTargets::panelClassFor(id));
}

} // namespace

QList<HotkeyClash> hotkeyClashes(const QList<HotkeyBinding>& inDisplayOrder) {
    QList<HotkeyClash> clashes;
    // Holds positions in clashes, not pointers, since appending can move the list's elements.
    QHash<QString, int> byKeyAndReach;
    for (int row = 0; row < inDisplayOrder.size(); ++row) {
        const HotkeyBinding& b = inDisplayOrder[row];
        if (b.keys.isEmpty())
            continue;
        // The key alone is not enough: with rows 0 and 2 putting G on the ladder and row 1 putting
        // G on another panel, rows 0 and 2 share a slot and row 1 gets its own.
        const QString slot = b.keys + QLatin1Char('\n') + reachOf(b.id);
        const auto it = byKeyAndReach.constFind(slot);
        if (it == byKeyAndReach.cend()) {
            byKeyAndReach.insert(slot, int(clashes.size()));
            clashes.append({b.keys, {row}});
        } else {
            clashes[*it].rows.append(row);
        }
    }
    // Each used slot has an entry so far, even with a single row. Only those with two or more
    // rows, at least one of them chosen by the user, are real clashes.
    clashes.removeIf([&](const HotkeyClash& c) {
        return c.rows.size() < 2 ||
               std::none_of(c.rows.cbegin(), c.rows.cend(), [&](int row) { return inDisplayOrder[row].chosen; });
    });
    return clashes;
}

KeyboardBindings::KeyboardBindings(QMainWindow* window) : QObject(window), m_window(window) {}

int64_t KeyboardBindings::nowMs() const { return m_clock(); }

void KeyboardBindings::applyHotkeyOverrides(bool* filterInstalled) {
    const QList<Command> commands = CommandRegistry::instance().all();
    const QSettings& settings = livesettings::store();
    // Both maps are rebuilt from nothing, so a changed or removed override leaves no old entry
    // behind.
    m_hotkeyMap.clear();
    m_keyCommands.clear();
    QSet<QString> bound;
    QList<HotkeyBinding> bindings;
    for (const Command& c : commands) {
        const QString key = QStringLiteral("hotkeys/") + c.id;
        QString text = c.shortcut.trimmed();
        bool own = false;
        if (settings.contains(key)) {
            // A stored key that names nothing this terminal reads must not take the default away.
            if (const std::optional<QString> stored = CommandRegistry::readableOverride(settings.value(key))) {
                // A readable override replaces the default even when it is empty, which leaves the
                // command with no key.
                text = *stored;
                own = true;
            } else {
                logFormatted(LogLevel::Warn, "hotkeys: the stored key \"{}\" of {} is not a key - it keeps {}",
                             settings.value(key).toString().toStdString(), c.id.toStdString(),
                             text.isEmpty() ? std::string("no key") : text.toStdString());
            }
        }
        // Overrides are stored as portable text, while a command's default is written in the
        // platform's native form, so each has to be parsed in its own format.
        const QKeySequence seq =
            QKeySequence::fromString(text, own ? QKeySequence::PortableText : QKeySequence::NativeText);
        if (text.isEmpty() || !bindable(seq))
            continue;
        // Both sources end up in one spelling, the one dispatch builds from a key press; otherwise
        // the lookup would miss.
        const QString portable = seq.toString(QKeySequence::PortableText);
        // First come, first kept here, while the list below collects every command on the key so
        // that the focused panel can decide.
        if (!m_hotkeyMap.contains(portable))
            m_hotkeyMap.insert(portable, c.id);
        m_keyCommands[portable].append(c.id);
        bound.insert(portable);
        bindings.append({c.id, portable, own});
    }
    for (const HotkeyClash& clash : hotkeyClashes(bindings)) {
        QStringList ids;
        for (const int row : clash.rows)
            ids << bindings[row].id;
        logFormatted(LogLevel::Warn, "hotkeys: {} is bound to {} - only {} runs on it", clash.keys.toStdString(),
                     ids.join(QStringLiteral(", ")).toStdString(), ids.first().toStdString());
    }
    if (m_window) {
        for (QAction* action : m_window->findChildren<QAction*>()) {
            if (action->shortcut().isEmpty())
                continue;
            // A window-wide shortcut would take the key before the map is consulted. Widget
            // context stops that, and the action keeps its shortcut, which the menu tip still
            // reads.
            if (bound.contains(action->shortcut().toString(QKeySequence::PortableText)))
                action->setShortcutContext(Qt::WidgetShortcut);
        }
    }
    if (filterInstalled && !*filterInstalled && qApp && m_window) {
        qApp->installEventFilter(m_window);
        *filterInstalled = true;
    }
}

void KeyboardBindings::wireKeyboardTeachHints() {
    QMenuBar* bar = m_window ? m_window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!bar)
        return;
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        // The mark on the menu makes repeated calls harmless: without it a second connection would
        // count each use twice.
        if (!menu || menu->property(kWiredProperty).toBool())
            continue;
        menu->setProperty(kWiredProperty, true);
        connect(menu, &QMenu::triggered, this, &KeyboardBindings::noteMouseMenuUse);
        // While a menu is open there is no time limit, however long the user reads it.
        connect(menu, &QMenu::aboutToShow, this,
                [this] { m_menuTeachDeadlineMs = std::numeric_limits<int64_t>::max(); });
        // The menu can close before its action fires, hence the grace. Closed at 10000, it sets
        // 10500: a trigger at 10020 counts as a menu use, a shortcut pressed at 12000 does not.
        connect(menu, &QMenu::aboutToHide, this, [this] { m_menuTeachDeadlineMs = nowMs() + kMenuGraceMs; });
    }
}

void KeyboardBindings::noteMouseMenuUse(QAction* action) {
    if (!action || m_menuTeachDeadlineMs < nowMs())
        return;
    QMenuBar* bar = m_window ? m_window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!bar || !menuHolding(bar, action))
        return;
    if (action->shortcut().isEmpty())
        return;
    // The cleaned name is also the settings key, so a changed mnemonic or trailing dots does not
    // restart the count.
    QString name = resolveMnemonics(action->text());
    name.remove(QStringLiteral("..."));
    name = name.trimmed();
    if (name.isEmpty())
        return;
    QSettings settings;
    QStringList hinted = settings.value(QStringLiteral("kbdteach/hinted")).toStringList();
    if (hinted.contains(name))
        return;
    const QString counterKey = QStringLiteral("kbdteach/n/") + name;
    const int n = settings.value(counterKey, 0).toInt();
    // n is the count before this use: the first two uses find 0 and 1 and store 1 and 2, and the
    // third finds 2 and shows the tip.
    if (n > 1) {
        hinted.append(name);
        // Recorded before the tip is shown, and the counter goes because the hinted list now ends
        // the counting.
        settings.setValue(QStringLiteral("kbdteach/hinted"), hinted);
        settings.remove(counterKey);
        if (QStatusBar* status = m_window->findChild<QStatusBar*>())
            status->showMessage(tr_("Keyboard tip — \"%1\" is %2")
                                    .arg(shellShownText(name), action->shortcut().toString(QKeySequence::NativeText)),
                                kTipMs);
        return;
    }
    settings.setValue(counterKey, n + 1);
}

} // namespace quorvane
