/*
 * Picks the sound engine voices stream into, an installed test engine before the process-wide one,
 * and turns percent volume into gain.
 */
#include "voice/TtsVoice.h"

#include <algorithm>

#include "voice/SoundEngine.h"

namespace quorvane {

namespace {
SoundEngine* g_testSound = nullptr;
}

SoundEngine& TtsVoice::sound() { return g_testSound ? *g_testSound : SoundEngine::instance(); }

void TtsVoice::setSoundEngineForTest(SoundEngine* engine) { g_testSound = engine; }

float voiceStreamGain(int volumePercent) { return float(std::clamp(volumePercent, 0, 100)) / 100.0f; }

} // namespace quorvane
