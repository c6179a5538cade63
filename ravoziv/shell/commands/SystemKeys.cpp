// The platform's own keys; see SystemKeys.h.
#include "shell/commands/SystemKeys.h"

#include <QKeySequence>

#include <iterator>

namespace quorvane {
namespace {

// In portable text: on macOS Qt writes the Command key as Ctrl and the Control key as Meta.
const char* const kSystemKeys[] = {
    // The focus moves through a window's fields on these before a command could see them.
    "Tab",
    "Shift+Tab",
    "Shift+Backtab",
#if defined(Q_OS_MACOS)
    "Ctrl+Tab",       // Command-Tab: the application switcher
    "Ctrl+Shift+Tab", //
    "Ctrl+Space",     // Spotlight
    "Ctrl+H",         // hide the application
    "Ctrl+M",         // minimise the window
    "Ctrl+Alt+Esc",   // Force Quit
    "Ctrl+Shift+3",   // screenshots
    "Ctrl+Shift+4",
    "Ctrl+Shift+5",
    "Meta+Up",        // Mission Control and the spaces
    "Meta+Down",
    "Meta+Left",
    "Meta+Right",
#elif defined(Q_OS_WIN)
    "Alt+Tab",        // the window switcher
    "Alt+Shift+Tab",
    "Alt+Shift+Backtab",
    "Alt+F4",         // close the window
    "Ctrl+Alt+Del",   // the security screen
    "Print",          // screenshots
#else
    "Alt+Tab",        // the window switcher
    "Alt+Shift+Tab",
    "Alt+Shift+Backtab",
    "Alt+F4",         // close the window
    "Alt+F2",         // the run prompt
    "Ctrl+Alt+Del",   // the session menu
    "Ctrl+Alt+T",     // a terminal
    "Ctrl+Alt+L",     // lock the screen
    "Ctrl+Alt+Left",  // the workspaces
    "Ctrl+Alt+Right",
    "Print",          // screenshots
#endif
};

} // namespace

bool systemTakesKey(const QString& portableKeys) {
    const QKeySequence typed = QKeySequence::fromString(portableKeys, QKeySequence::PortableText);
    // A chord is taken when its first key is: the desktop acts on that one press.
    if (typed.isEmpty())
        return false;
    const QString first = QKeySequence(typed[0]).toString(QKeySequence::PortableText);
    for (const char* key : kSystemKeys)
        if (QKeySequence::fromString(QLatin1String(key), QKeySequence::PortableText).toString(
                QKeySequence::PortableText) == first)
            return true;
    return false;
}

} // namespace quorvane
