// The voice command front end without a microphone, a window or a network: the phrase table, the
// transcript router with the tool schema, and the spoken panel-name resolver.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_VOICETEST: "voicetest: PASS|FAIL <check>[ — detail]", "voicetest: ALL PASS|FAILED (<n> failure(s),
// <m> phrases)"; a value other than "1" names a file that receives every line. Exit = failures.
int runVoiceTest(const SelfTestRun& run);
// QUORVANE_VOICEROUTERTEST: "voiceroutertest: PASS|FAIL <check>[ — detail]", "voiceroutertest: ALL
// PASS|FAILED (<n> failure(s))"; the same file rule. Exit = failures.
int runVoiceRouterTest(const SelfTestRun& run);
// QUORVANE_PANELRESOLVE: "panelresolvetest: PASS|FAIL <check>", "panelresolvetest: ALL PASS|FAILED (<n>
// failure(s))". Exit = failures.
int runPanelResolveTest(const SelfTestRun& run);

} // namespace quorvane::switches
