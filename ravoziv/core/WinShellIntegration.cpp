// Shell integration with fixed answers: never away (so no badge or notification is raised)
// and notifications "delivered" (so nobody falls back to a tray message).
#include "WinShellIntegration.h"

#include <QString>

namespace quorvane {

WinShellIntegration& WinShellIntegration::instance() {
    static WinShellIntegration* shell = new WinShellIntegration;
    return *shell;
}

void WinShellIntegration::installAppId() {}

void WinShellIntegration::init(void* nativeWindow) { m_window = nativeWindow; }

bool WinShellIntegration::awayFromTerminal() const { return false; }

bool WinShellIntegration::notify(const QString&, const QString&, Urgency) { return true; }

void WinShellIntegration::setProgress(double) {}

void WinShellIntegration::setBadge(int) {}

} // namespace quorvane
