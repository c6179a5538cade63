// The panel help's spotlight; see PanelSpotlightWiring.h.
#include "app/PanelSpotlightWiring.h"

#include <QRect>
#include <QString>

#include "shell/ShellHost.h"
#include "tools/SpotlightOverlay.h"
#include "voicedesk/PanelHelp.h"

namespace quorvane {

namespace {
constexpr char kOverlayName[] = "panelSpotlight";
} // namespace

void registerPanelSpotlight(AppCore&) {
    setPanelSpotlight([](ShellHost& window, const QRect& rect, int durationMs) {
        // The name set on the new overlay below is the sole way a later request finds it; without
        // it each request would add another overlay. The window is the parent and deletes it, so
        // no pointer is kept here.
        auto* overlay = window.findChild<SpotlightOverlay*>(QLatin1String(kOverlayName), Qt::FindDirectChildrenOnly);
        if (!overlay) {
            overlay = new SpotlightOverlay(&window);
            overlay->setObjectName(QLatin1String(kOverlayName));
        }
        overlay->spotlight(rect, durationMs);
    });
}

} // namespace quorvane
