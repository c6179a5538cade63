// The sound side's self-checks: the palette behind the cues, the voice-pack unpacker and a
// real pack download, the engine's damping and retry rules, and its headless wiring.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_SFXBUNDLE: "sfxbundle: PASS|FAIL <check>", "sfxbundle: ALL PASS|FAILED (<n> failure(s))";
// a value other than "" and "1" names a report file. Exit = failures.
int runSfxBundle(const SelfTestRun& run);
// QUORVANE_VOICEPACKTEST (value: report file): "PASS|FAIL <case>", "VOICEPACKTEST fails=<n>".
int runVoicePackTest(const SelfTestRun& run);
// QUORVANE_VOICEPACKLIVETEST (value: a language): installs that pack from the service;
// 0 ready with clips, 1 failed or without clips, 2 no answer within 300 s.
int runVoicePackLiveTest(const SelfTestRun& run);
// QUORVANE_AUDIORETRYTEST: "audioretry: PASS|FAIL <check>", "audioretry: ALL PASS|FAILED (<n> failure(s))".
int runAudioRetryTest(const SelfTestRun& run);
// QUORVANE_SOUNDLABSHOT (value: picture path): "soundlabshot: PASS|FAIL <check>", summary with both
// picture paths (the second gets "_import" before ".png").
int runSoundLabShot(const SelfTestRun& run);
// QUORVANE_AUDIOWIRE: "audiowire: PASS|FAIL <check>", "audiowire: ALL PASS|FAILED (<n> failure(s))".
int runAudioWire(const SelfTestRun& run);

} // namespace quorvane::switches
