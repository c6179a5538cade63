// The window's members of the event filter and the small tools it opens; the work lives in
// WindowEventFilter, MessageMonitor and DayChange beside this file.
#include "shell/MainShellWindow.h"

#include "shell/filter/DayChange.h"
#include "shell/filter/MessageMonitor.h"
#include "shell/filter/WindowEventFilter.h"

namespace quorvane {

bool MainShellWindow::eventFilter(QObject* watched, QEvent* event) {
    if (filter::windowEventFilter(*this, watched, event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void MainShellWindow::showMessageMonitor() { filter::openMessageMonitor(this); }

bool MainShellWindow::dayChangePct(const QString& symbol, double* pctOut) const {
    return filter::dayChangePct(m_engine, symbol, pctOut);
}

} // namespace quorvane
