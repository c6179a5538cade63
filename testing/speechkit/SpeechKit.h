// Speech for the recogniser's tests, bench and measurement: espeak-ng's English voices saying a
// text at a speed, in room quiet or under pink noise or the babble of other talkers (both made with
// sox), as the 16 kHz float samples a microphone hands the capture. Each utterance is synthesised
// once and kept in a cache folder of the build, so a run after the first reads it back.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace quorvane {
class VoiceCapture;
}

namespace quorvane::speechkit {

struct Voice {
    QString name;  // an espeak-ng voice, with its variant ("en-gb-scotland", "en-us+m5")
    int wpm = 175; // words a minute; 175 is espeak-ng's own speed
    // The same voice saying it again: espeak-ng's pitch and timing run on from what it said
    // before, so take n (n words said first) differs from take 0 by a speaker's own small
    // variation. A verdict that holds in every take is no accident of one take's samples.
    int take = 0;
    // espeak-ng's pitch, 0-99 about the variant's own base (50 keeps it); below 0 the voice's own.
    // A speaker whose voice sits higher or lower than any variant's, at the variant's timbre.
    int pitch = -1;
};

enum class Noise { Clean, Pink, Babble };
const char* noiseName(Noise noise);
// The speech's level over the noise's, in dB, that the noisy conditions are mixed at.
inline constexpr double kNoiseSnrDb = 12.0;

// The voices the recogniser's rules were tuned on (espeak-ng's American man and woman, its British
// voice and two variants, at its own speed), and the voices and speeds it never heard there.
const QList<Voice>& tuningVoices();
const QStringList& heldOutVoiceNames();
const QList<int>& heldOutSpeeds();

class Speaker {
public:
    // `cacheDir` empty: nothing is kept, every utterance is synthesised again.
    explicit Speaker(QString cacheDir);

    // The text in the voice, with a quarter second of room quiet before and after, under the
    // noise (which runs through the quiet too). Empty, with error() saying why, when espeak-ng or
    // sox failed.
    std::vector<float> say(const QString& text, const Voice& voice, Noise noise = Noise::Clean);
    // The room `said` (what say() gave for the text, voice and noise) was spoken in, going on for
    // `ms` before it and after it: the same stretch of the same bed at the same level, so that a
    // listener that hears the room all the time, as a gate on an open microphone does, hears one
    // room and no edge where the utterance begins or ends. Clean speech's room is quiet.
    struct Room {
        std::vector<float> before, after;
    };
    Room roomAround(const QString& text, const Voice& voice, Noise noise, const std::vector<float>& said, int ms);
    QString error() const { return m_error; }

private:
    std::vector<float> synthesise(const QString& text, const Voice& voice);
    const std::vector<float>& bed(Noise noise);

    QString m_cacheDir;
    QString m_error;
    std::vector<float> m_pink, m_babble;
};

// The samples in the blocks a sound card hands the capture (480 frames, 30 ms).
void feed(VoiceCapture& capture, const std::vector<float>& samples);

} // namespace quorvane::speechkit
