// The voice co-pilot's self-test switches: the assistant's model-free turn handling, the
// deterministic pieces around it (databank, rails, tools, intents), the chat body's picture and
// the chat's streamed line on a real window.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_VOICEASSISTANTTEST: "voiceassistanttest: PASS|FAIL <check>[ — detail]" per check,
// then "voiceassistanttest: ALL PASS|FAILED (<n> failure(s))". Exit = failures.
int runVoiceAssistantTest(const SelfTestRun& run);
// QUORVANE_CHATTEST[=<report path>]: "chattest: PASS|FAIL <label>" per check; writes
// "generated_grammar.txt" in the working folder. Exit = failures.
int runChatTest(const SelfTestRun& run);
// QUORVANE_CHATSHOT=<png>: the chat body with a scripted exchange (QUORVANE_THEME=light for the
// light palette). Exit 0 on a pass.
int runChatShot(const SelfTestRun& run);
// QUORVANE_CHATSTREAM: the pending ship line's checks on a real window; "chatstream_diag.txt"
// in the working folder. Exit 0 on a pass.
int runChatStream(const SelfTestRun& run);

} // namespace quorvane::switches
