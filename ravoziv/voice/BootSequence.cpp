// See BootSequence.h.
#include "voice/BootSequence.h"

#include <QSettings>

#include "core/LiveSettings.h"
#include "core/Logging.h"
#include "core/UiPreferences.h"
#include "voice/SoundEngine.h"

namespace quorvane {

bool BootSequence::theaterEnabled() {
    return !minimalMode() && livesettings::flag(QStringLiteral("audio/boot_theater"), true);
}

bool BootSequence::theaterFullEnabled() {
    return !minimalMode() && livesettings::flag(QStringLiteral("audio/boot_theater_full"), false);
}

// Stage 1 needs only the first switch; stages 2 to 4 need both. Other numbers are ignored.
void BootSequence::stage(int n) {
    if (n < 1 || n > 4 || !theaterEnabled())
        return;
    if (n >= 2 && !theaterFullEnabled())
        return;
    // Stages 1 to 4 become events 36 to 39, so those cues must stay consecutive and in stage order
    // in SoundEngine::Event.
    if (SoundEngine::instance().play(SoundEngine::Event(35 + n)))
        logFormatted(LogLevel::Info, "BootSequence: stage {} cue played", n);
}

} // namespace quorvane
