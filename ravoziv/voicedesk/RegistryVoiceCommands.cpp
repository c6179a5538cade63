// The registry as the voice command source; see RegistryVoiceCommands.h.
#include "voicedesk/RegistryVoiceCommands.h"

#include "shell/commands/CommandRegistry.h"
#include "voice/VoiceCommands.h"

namespace quorvane {

// Gives the voice layer a lambda that builds its command list from the registry anew at each call,
// so commands registered after the install are included the next time it asks.
void installRegistryVoiceCommands() {
    static const bool installed = [] {
        voicecommands::setSource([] {
            QList<VoiceCommand> out;
            for (const Command& c : CommandRegistry::instance().all())
                out.append(VoiceCommand{c.id, c.title, c.category, c.shortcut});
            return out;
        });
        return true;
    }();
    (void)installed;
}

} // namespace quorvane
