// The stand-in's sound answers: the hosted cue pack ("/sfx/manifest.json" and the files it
// lists under "/sfx/"), the voice-pack index with one "de" pack, and Veylor's call of yesterday
// ("/live/veylor/today" with its audio and chart), and the hosted voice model ("/models/squawk/").
#pragma once

namespace quorvane::testkit {
class HttpService;
}

namespace quorvane::standin {

void registerSoundAnswers(testkit::HttpService& http);

} // namespace quorvane::standin
