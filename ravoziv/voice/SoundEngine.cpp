// Sound engine without an audio device; see SoundEngine.h.
#include "voice/SoundEngine.h"

namespace quorvane {

namespace {

struct SeCueKey {
    SoundEngine::Event event;
    const char* key;
};

constexpr SeCueKey kSeCueKeys[] = {
    {SoundEngine::Error, "error"},
    {SoundEngine::UiClick, "ui_click"},
    {SoundEngine::UiTab, "ui_tab"},
    {SoundEngine::UiMenu, "ui_menu"},
    {SoundEngine::SessionPreOpen, "session_pre_open"},
    {SoundEngine::SessionCashOpen, "session_cash_open"},
    {SoundEngine::SessionLunch, "session_lunch"},
    {SoundEngine::SessionLastHour, "session_last_hour"},
    {SoundEngine::SessionClose, "session_close"},
    {SoundEngine::SessionSettle, "session_settle"},
};

} // namespace

const char* SoundEngine::keyOf(Event event) {
    for (const SeCueKey& row : kSeCueKeys)
        if (row.event == event)
            return row.key;
    return "";
}

bool SoundEngine::eventForKey(const QString& key, Event* out) {
    for (const SeCueKey& row : kSeCueKeys)
        if (key == QLatin1String(row.key)) {
            if (out)
                *out = row.event;
            return true;
        }
    return false;
}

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
