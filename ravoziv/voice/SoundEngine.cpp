// Sound engine without an audio device; see SoundEngine.h.
#include "voice/SoundEngine.h"

namespace quorvane {

SoundEngine::SoundEngine(QObject* parent) : QObject(parent) {}

SoundEngine& SoundEngine::instance() {
    static SoundEngine engine;
    return engine;
}

bool SoundEngine::play(Event event) {
    m_requests[int(event)] += 1;
    return false;
}

int SoundEngine::requestCount(Event event) const { return m_requests.value(int(event)); }

void SoundEngine::playClip(const QString& path, double gain) {
    if (gain <= 0.0 || path.isEmpty())
        return;
    m_clipRequests[path] += 1;
}

int SoundEngine::clipRequestCount(const QString& path) const { return m_clipRequests.value(path); }

} // namespace quorvane
