// See SoundManager.h.
#include "voice/SoundManager.h"

#include "core/LiveSettings.h"

#include <QSettings>

namespace quorvane {

SoundManager::SoundManager(QObject* parent) : QObject(parent) {}

SoundManager& SoundManager::instance() {
    // A function-local static: C++ makes its first construction safe against concurrent calls.
    static SoundManager manager;
    return manager;
}

void SoundManager::setEnabled(bool on) { livesettings::write(QStringLiteral("audio/enabled"), on); }

bool SoundManager::play(Cue cue) {
    if (int(cue) >= 0 && int(cue) < 3)
        m_requests[int(cue)] += 1;
    return false;
}

int SoundManager::playRequests(Cue cue) const { return int(cue) >= 0 && int(cue) < 3 ? m_requests[int(cue)] : 0; }

} // namespace quorvane
