// The main window's menu bar (see ShellMenuBar.h).
#include "shell/menus/ShellMenuBar.h"

#include <QEvent>

namespace quorvane::menus {
namespace {

// The events the bar's watch lets pass without looking: none of them opens, closes or steers
// the bar, whatever state its Alt key is in.
bool passesUnseen(QEvent::Type type) {
    switch (type) {
    case QEvent::UpdateRequest:
    case QEvent::MetaCall:
    case QEvent::Timer:
        return true;
    default:
        return false;
    }
}

} // namespace

bool ShellMenuBar::eventFilter(QObject* watched, QEvent* event) {
    if (passesUnseen(event->type()))
        return false;
    return QMenuBar::eventFilter(watched, event);
}

} // namespace quorvane::menus
