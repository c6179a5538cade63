// The capture label on sign-in reports; see CaptureLabelWiring.h.
#include "app/CaptureLabelWiring.h"

#include <QApplication>
#include <QSettings>

#include "account/AccountWiring.h"
#include "core/UiPreferences.h"
#include "desk/PnlStripWindow.h"
#include "orderflow/DomV2Window.h"
#include "services/AuthManager.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"

namespace quorvane {

bool roleIsAdmin(const QString& role) { return role.toLower() == QLatin1String("admin"); }

bool applyCaptureLabel(const QList<QWidget*>& windows, const QString& role) {
    const bool admin = roleIsAdmin(role);
    if (!admin && streamLiveLabelPref())
        QSettings().setValue(QStringLiteral("ui/stream_live_label"), false);
    const bool wanted = admin && streamLiveLabelPref();
    if (captureLabelActiveRef() == wanted)
        return false;
    captureLabelActiveRef() = wanted;
    for (QWidget* window : windows) {
        if (!window)
            continue;
        for (DomV2Window* ladder : window->findChildren<DomV2Window*>())
            ladder->update();
        // The strip paints from a cached picture: a bare repaint would show the old label.
        for (PnlStripWindow* strip : window->findChildren<PnlStripWindow*>())
            strip->markContentDirty();
    }
    return true;
}

void registerCaptureLabel(AppCore& core) {
    AuthManager* auth = authManagerOf(&core);
    if (!auth)
        return;
    // Floating docks are children of the dock manager's containers, which the window owns, so
    // the windows of the core reach every ladder and strip.
    const auto apply = [auth, owner = &core] {
        QList<QWidget*> windows;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* w = qobject_cast<MainShellWindow*>(top); w && w->core() == owner)
                windows.append(w);
        applyCaptureLabel(windows, auth->isSignedIn() ? auth->role() : QString());
    };
    QObject::connect(auth, &AuthManager::signedInChanged, auth, apply);
    // A role change on the stream brings a refreshed token that names the new role.
    QObject::connect(auth, &AuthManager::tokenChanged, auth, apply);
}

} // namespace quorvane
