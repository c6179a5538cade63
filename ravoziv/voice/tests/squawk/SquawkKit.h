// What the squawk tests share: a recording voice, and an engine on an offline sound mix with a
// clock the test moves; the pump is run by hand when the armed time has come.
#pragma once

#include <QSettings>
#include <QString>

#include <ostream>
#include <utility>
#include <vector>

#include "../SoundTestKit.h"
#include "voice/SquawkEngine.h"
#include "voice/TtsVoice.h"

// Readable failures for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace quorvane::squawktest {

class RecordingVoice : public TtsVoice {
public:
    struct Said {
        QString text;
        int tier;
    };
    bool speak(const QString& text, int tier) override {
        if (!accept)
            return false;
        said.push_back({text, tier});
        busy = true;
        return true;
    }
    void stop() override {
        ++stops;
        busy = false;
    }
    bool available(QString* reason = nullptr) override {
        if (!isAvailable && reason)
            *reason = why;
        return isAvailable;
    }
    bool speaking() const override { return busy; }
    void pollSpeechState() override { ++polls; }
    // The utterance has sounded to its end.
    void finish() {
        busy = false;
        emit speechFinished();
    }

    std::vector<Said> said;
    bool accept = true;
    bool isAvailable = true;
    QString why;
    bool busy = false;
    int stops = 0;
    int polls = 0;
};

struct SquawkRig {
    soundtest::OfflineEngine sound;
    std::unique_ptr<SquawkEngine> squawk;
    RecordingVoice* voice = nullptr;
    qint64 now = 1000;

    explicit SquawkRig(bool withVoice = true) {
        TtsVoice::setSoundEngineForTest(sound.engine.get());
        squawk = std::make_unique<SquawkEngine>();
        squawk->setClockForTest([this] { return now; });
        if (withVoice) {
            voice = new RecordingVoice;
            squawk->setVoice(voice);
        }
    }
    ~SquawkRig() {
        squawk.reset();
        TtsVoice::setSoundEngineForTest(nullptr);
    }
    // Moves the clock to the armed pump and runs it; false when nothing is armed.
    bool runPump() {
        const qint64 in = squawk->pumpArmedInForTest();
        if (in < 0)
            return false;
        now += in;
        squawk->pumpForTest();
        return true;
    }
    // Runs the pump until it is no longer armed or a line has been said; at most `limit` runs.
    bool pumpUntilSaid(size_t count, int limit = 20) {
        for (int i = 0; i < limit && voice->said.size() < count; ++i)
            if (!runPump())
                break;
        return voice->said.size() >= count;
    }
    QString lastSaid() const { return voice->said.empty() ? QString() : voice->said.back().text; }
    // Says one announcement through the rig and returns what the voice was given, the voice done
    // speaking and the clock 20 s on; empty when nothing was said.
    template <typename F>
    QString say(F announce) {
        const size_t before = voice->said.size();
        announce(*squawk);
        pumpUntilSaid(before + 1);
        if (voice->said.size() == before)
            return QString();
        voice->finish();
        now += 20000;
        return lastSaid();
    }
};

} // namespace quorvane::squawktest
