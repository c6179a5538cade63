// The co-pilot's places in the window, filled from this folder: the positions of the voice
// road (the assistant's hooks and signals, the co-pilot dock log, journal dictation, the chart
// and board intents, the hand-over of an unplaced sentence, the dock a command names), the chat
// window behind the Add Panel entry and the status bar's co-pilot tile, and the narrator's
// background prompts through the window's one assistant.
#pragma once

namespace quorvane {

class AppCore;

void registerCopilot(AppCore& core);

} // namespace quorvane
