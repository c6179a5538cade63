// The trade gallery's registrations; see TradeGalleryWiring.h.
#include "journal/gallery/TradeGalleryWiring.h"

#include "journal/JournalWiring.h"
#include "journal/gallery/TradeGalleryWindow.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/ShellHost.h"
#include "shell/commands/ActionTargets.h"

#include <DockWidget.h>

namespace quorvane {

TradeGalleryWindow* openTradeGallery(ShellHost& w) {
    ads::CDockWidget* dock = w.openPanel(QStringLiteral("tradeGallery"));
    // A dock that could not be made and a dock holding another widget, or none, all come back as
    // null, so callers have one check to make.
    return dock ? qobject_cast<TradeGalleryWindow*>(dock->widget()) : nullptr;
}

void registerTradeGallery(AppCore& core) {
    // The id must match the one openTradeGallery asks for.
    core.dockBuilders().set(QStringLiteral("tradeGallery"), [](DockHost&, ads::CDockWidget* dock) -> QWidget* {
        auto* gallery = new TradeGalleryWindow(dock);
        dock->setWidget(gallery);
        return gallery;
    });
    setJournalMenuEntry(core, QStringLiteral("Trade &Gallery"), [](ShellHost& w) { openTradeGallery(w); });
    ActionTargets::of(core).windowActions.insert(QStringLiteral("journal.gallery.attach"), [](ShellHost& w) {
        // Opening comes first, so the attach flow has a gallery to run in; without one the action
        // does nothing.
        if (TradeGalleryWindow* gallery = openTradeGallery(w))
            gallery->attachCapture();
    });
}

} // namespace quorvane
