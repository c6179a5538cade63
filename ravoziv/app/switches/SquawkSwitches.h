// The squawk's self-test switches.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_SQUAWKTEST: "squawktest: PASS|FAIL <check>[ — detail]", then "squawktest: ALL PASS|FAILED
// (<n> failure(s), <m> utterances)"; a value other than "1" names a report file. Exit = failures.
int runSquawkTest(const SelfTestRun& run);
// QUORVANE_CALLOUTLOGTEST (value: report file): "PASS|FAIL <check>", "CALLOUTLOGTEST fails=<n>".
int runCalloutLogTest(const SelfTestRun& run);
// QUORVANE_VOICEMODELSYNCTEST: "voicemodelsynctest: PASS|FAIL <check>[ — detail]", "VOICEMODELSYNCTEST: <passed>/<run>".
int runVoiceModelSyncTest(const SelfTestRun& run);
// QUORVANE_ASRMODELSYNCTEST: "asrmodelsynctest: PASS|FAIL <check>[ — detail]", "ASRMODELSYNCTEST: <passed>/<run>".
int runAsrModelSyncTest(const SelfTestRun& run);
// QUORVANE_VOICECONCAT: "voiceconcat: PASS|FAIL <check>[ — detail]", "voiceconcat: ALL PASS|FAILED (<n> failure(s))".
int runVoiceConcat(const SelfTestRun& run);

} // namespace quorvane::switches
