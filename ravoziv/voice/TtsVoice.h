// The speech voice the squawk talks to. A voice speaks one line at a time: a tier-0 line cuts
// short whatever it is saying, and the squawk hands over other lines only while it is idle.
// Voices report the end of an utterance through speechFinished and their polled state only.
#pragma once

#include <QObject>
#include <QString>

namespace quorvane {

class SoundEngine;

class TtsVoice : public QObject {
    Q_OBJECT
public:
    explicit TtsVoice(QObject* parent = nullptr) : QObject(parent) {}

    virtual bool speak(const QString& text, int tier) = 0;
    virtual void stop() = 0;
    virtual bool available(QString* reason = nullptr) = 0;
    virtual bool speaking() const = 0;
    virtual void pollSpeechState() {}
    // True for a voice that says digits itself in the desk language (the recorded clips have
    // number clips per language); every other voice is handed the numbers in words.
    virtual bool readsDigits() const { return false; }
    virtual void setMastering(int rateStep, int volumePercent) {
        rate = rateStep;
        volume = volumePercent;
    }

    int rate = 0;
    int volume = 85;

    // The sound engine every voice and the squawk stream into: the process-wide one, or an
    // offline engine a test installs so utterances can be rendered and judged by samples.
    static SoundEngine& sound();
    static void setSoundEngineForTest(SoundEngine* engine);

signals:
    void speechFinished();
};

// Stream gain of a voice volume in percent: clamped to 0..100, then divided by 100.
float voiceStreamGain(int volumePercent);

} // namespace quorvane
