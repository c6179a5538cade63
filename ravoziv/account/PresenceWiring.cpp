// The presence's positions in the window's tables; see PresenceWiring.h.
#include "account/PresenceWiring.h"

#include <DockWidget.h>

#include "services/DiscordPresence.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/SymbolBus.h"

namespace quorvane {

// Registers callbacks in the core's tables that drive the one shared DiscordPresence. The skeleton
// step connects it to the symbol bus and then applies the preferences; later dock focus and
// accepted preferences update it, and the close step shuts it down.
void registerPresence(AppCore& core) {
    ShellTables& t = core.tables();
    t.skeleton.fill(SkeletonStep::PresenceFollowsSymbol, [](ShellHost& w) {
        DiscordPresence* presence = DiscordPresence::instance();
        // The presence outlives a window, so a repeated step on the same bus must not connect
        // twice.
        if (SymbolBus* bus = w.symbolBus())
            QObject::connect(bus, &SymbolBus::symbolChanged, presence, &DiscordPresence::setActiveSymbol,
                             Qt::UniqueConnection);
        presence->applyPreferences();
    });
    t.dockFocus.fill(DockFocusReceiver::Presence, [](ShellHost&, ads::CDockWidget* now) {
        // Losing focus altogether passes null, which clears the panel name.
        DiscordPresence::instance()->setActivePanel(now ? now->windowTitle() : QString());
    });
    t.close.fill(CloseStep::PresenceShutdown, [](ShellHost&) { DiscordPresence::instance()->shutdown(); });
    // Accepted preferences may switch sharing or its context on or off.
    t.preferencesApplied.fill(PreferencesAppliedStep::Presence,
                              [](ShellHost&) { DiscordPresence::instance()->applyPreferences(); });
}

} // namespace quorvane
