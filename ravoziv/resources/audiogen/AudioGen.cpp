// Build-time writer of the sound content the terminal reads from its resource folder's
// "audio" directory: the palette of cue files, the engine-room hum and the boot voice. Each
// file is synthesised from a tone recipe below, so the repository carries no recorded audio;
// the MP3 files are encoded from the same samples by Debian's `lame`.
//
//   quorvane_audiogen <audio folder> <lame program or "">
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "voice/WavFile.h"

namespace {

constexpr int kRate = 44100;

// One note of a recipe: a sine swept from hz1 to hz2 with a quiet octave above it, an attack
// of a few milliseconds and an exponential decay.
struct Note {
    // Counted from the start of the file. Notes may overlap, and their samples are then added
    // together.
    int startMs;
    int lengthMs;
    double hz1;
    double hz2;
    double amplitude;
};

// The suffix of file decides the format: writeSound encodes ".mp3" and writes the rest as WAV.
// lengthMs fixes the length of the sound, whatever the notes add up to.
struct Recipe {
    const char* file; // below the audio folder
    int lengthMs;
    std::vector<Note> notes;
    // The default leaves e^-4, about 2%, at the end of a note; 6.0 makes the short clicks drier,
    // and 2.0 leaves about 14%.
    double decay = 4.0; // e-folds over a note
};

// clang-format off
const std::vector<Recipe>& recipes() {
    // Each note reads start, length, first pitch, last pitch, amplitude, and a number after the
    // notes replaces the default decay. So {0, 520, 392, 196, 0.55} with 3.0 falls one octave over
    // 520 ms.
    static const std::vector<Recipe> all = {
        {"sfx/quorvane-psycho.wav", 620, {{0, 220, 660, 990, 0.5}, {160, 440, 990, 1320, 0.45}}},
        {"sfx/quorvane-psycho2.wav", 900, {{0, 300, 880, 660, 0.55}, {260, 300, 660, 440, 0.55}, {520, 380, 440, 330, 0.5}}},
        {"sfx/quorvane-psycho3.wav", 420, {{0, 180, 1175, 1175, 0.35}, {150, 270, 1568, 1568, 0.3}}},
        {"sfx/trade-fill-anime.wav", 360, {{0, 140, 880, 880, 0.45}, {110, 250, 1320, 1320, 0.4}}},
        {"sfx/trade-partial-anime.wav", 260, {{0, 110, 880, 880, 0.35}, {90, 170, 1100, 1100, 0.3}}},
        {"sfx/trade-cancel-anime.wav", 240, {{0, 240, 950, 620, 0.35}}},
        {"sfx/trade-stop-anime.wav", 640, {{0, 300, 660, 600, 0.5}, {240, 400, 440, 380, 0.5}}},
        {"sfx/trade-target-chime.wav", 720, {{0, 240, 1046, 1046, 0.4}, {150, 300, 1318, 1318, 0.35}, {300, 420, 1568, 1568, 0.35}}},
        {"sfx/trade-flatten-anime.wav", 520, {{0, 520, 392, 196, 0.55}}, 3.0},
        {"sfx/pro-order-rejected.wav", 360, {{0, 160, 300, 280, 0.5}, {180, 180, 240, 220, 0.5}}},
        {"sfx/pro-order-working.wav", 140, {{0, 140, 1400, 1500, 0.25}}},
        {"sfx/pro-conn-up.wav", 300, {{0, 140, 520, 520, 0.35}, {120, 180, 780, 780, 0.35}}},
        {"sfx/pro-conn-down.wav", 300, {{0, 140, 780, 780, 0.35}, {120, 180, 520, 520, 0.35}}},
        {"sfx/pro-reconnect.wav", 360, {{0, 120, 520, 520, 0.3}, {100, 120, 780, 780, 0.3}, {200, 160, 1040, 1040, 0.3}}},
        {"sfx/pro-error.wav", 320, {{0, 320, 220, 180, 0.5}}, 2.5},
        {"sfx/pro-session-open.wav", 1200, {{0, 1200, 1046, 1046, 0.4}, {0, 1200, 1318, 1318, 0.25}}, 3.5},
        {"sfx/pro-ui-click.wav", 30, {{0, 30, 1500, 1500, 0.3}}, 6.0},
        {"sfx/pro-ui-tab.wav", 28, {{0, 28, 1450, 1350, 0.25}}, 6.0},
        {"sfx/ui-menu.wav", 32, {{0, 32, 1600, 1500, 0.2}}, 6.0},
        {"sfx/pro-dock-open.wav", 180, {{0, 180, 600, 900, 0.25}}},
        {"sfx/pro-dock-close.wav", 180, {{0, 180, 900, 600, 0.25}}},
        {"sfx/pro-panel-float.wav", 220, {{0, 220, 700, 1100, 0.2}}},
        {"sfx/session-pre-open.wav", 700, {{0, 700, 784, 784, 0.35}}, 3.0},
        {"sfx/session-cash-open.wav", 1000, {{0, 500, 1046, 1046, 0.4}, {250, 750, 1568, 1568, 0.35}}, 3.0},
        {"sfx/session-lunch.wav", 700, {{0, 350, 880, 880, 0.3}, {250, 450, 660, 660, 0.3}}},
        {"sfx/session-last-hour.wav", 800, {{0, 300, 660, 660, 0.35}, {250, 300, 660, 660, 0.35}, {500, 300, 880, 880, 0.35}}},
        {"sfx/session-close-v2.wav", 1200, {{0, 1200, 1046, 523, 0.4}}, 3.0},
        {"sfx/session-settle.wav", 900, {{0, 900, 523, 392, 0.35}}, 3.0},
        {"sfx/pro-preset.wav", 260, {{0, 120, 700, 700, 0.3}, {100, 160, 1050, 1050, 0.3}}},
        {"sfx/pro-wall-layout.wav", 360, {{0, 120, 600, 600, 0.3}, {110, 120, 900, 900, 0.3}, {220, 140, 1200, 1200, 0.3}}},
        {"sfx/pro-drill-start.wav", 400, {{0, 400, 440, 880, 0.35}}},
        {"sfx/pro-drill-complete.wav", 520, {{0, 200, 880, 880, 0.35}, {160, 360, 1320, 1320, 0.35}}},
        {"sfx/pro-voice-on.wav", 140, {{0, 140, 900, 1400, 0.3}}},
        {"sfx/pro-voice-off.wav", 140, {{0, 140, 1400, 900, 0.3}}},
        {"sfx/pro-boot2.wav", 500, {{0, 500, 220, 440, 0.4}}},
        {"sfx/pro-boot3.wav", 500, {{0, 500, 330, 660, 0.4}}},
        {"sfx/pro-boot4.wav", 800, {{0, 300, 440, 440, 0.4}, {200, 600, 660, 660, 0.4}}},
        {"sfx/quorvane-arm.wav", 220, {{0, 100, 660, 660, 0.35}, {90, 130, 990, 990, 0.35}}},
        {"sfx/quorvane-disarm.wav", 220, {{0, 100, 990, 990, 0.35}, {90, 130, 660, 660, 0.35}}},
        {"sfx/1-wall-builds.mp3", 700, {{0, 700, 180, 260, 0.45}}, 2.0},
        {"sfx/4-sweep.mp3", 500, {{0, 500, 400, 1600, 0.4}}, 2.0},
        {"sfx/alert-bigprint.mp3", 450, {{0, 450, 140, 110, 0.6}}, 3.0},
        {"voice/01-online.mp3", 900, {{0, 250, 523, 523, 0.35}, {220, 250, 659, 659, 0.35}, {440, 460, 784, 784, 0.35}}},
    };
    return all;
}
// clang-format on

std::vector<double> synthesise(const Recipe& r) {
    // Milliseconds become whole samples, rounded down: 360 ms is 15876 samples, 28 ms is 1234.
    std::vector<double> out(size_t(r.lengthMs) * kRate / 1000, 0.0);
    for (const Note& n : r.notes) {
        const size_t start = size_t(n.startMs) * kRate / 1000;
        const size_t length = size_t(n.lengthMs) * kRate / 1000;
        double phase = 0.0;
        // The second condition cuts a note that would run past the recipe's length, which would
        // otherwise write beyond the buffer.
        for (size_t j = 0; j < length && start + j < out.size(); ++j) {
            const double p = double(j) / double(length);
            // The phase is summed step by step because the pitch moves. Taking the sine of the
            // current pitch times the elapsed time would overshoot: a sweep from 220 to 440 Hz
            // would sound like 660 Hz at its end.
            phase += 2.0 * M_PI * (n.hz1 + (n.hz2 - n.hz1) * p) / kRate;
            // The rise over 4 ms, about 176 samples, starts from zero so that the note does not
            // begin with a click.
            const double attack = std::min(double(j) / (0.004 * kRate), 1.0);
            // The last 3 ms fade out, because the decay alone never reaches zero and the cut would
            // click.
            const double release = std::min(double(length - j) / (0.003 * kRate), 1.0);
            // The decay follows the share of the note played, not the time, so a long note fades
            // more slowly than a short one with the same recipe value.
            const double envelope = attack * release * std::exp(-r.decay * p);
            // Overlapping notes can add up beyond 1.0 here; wav does the limiting.
            out[start + j] += n.amplitude * envelope * (std::sin(phase) + 0.18 * std::sin(2.0 * phase));
        }
    }
    return out;
}

// The engine-room bed: four seconds of low hum whose every partial completes whole cycles,
// so the loop has no seam.
std::vector<double> engineRoomHum() {
    // In 4 seconds the slow 0.5 Hz swell completes 2 cycles, and the partials 220, 440, 660 and
    // 1320. A new length or frequency must keep these counts whole.
    const int seconds = 4;
    std::vector<double> out(size_t(seconds) * kRate);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kRate;
        // The loudness swells between 0.5 and 1.0 every two seconds. The partials' amplitudes sum
        // to 0.57, so the hum stays clear of the limit in wav.
        const double breathe = 0.75 + 0.25 * std::sin(2.0 * M_PI * 0.5 * t);
        out[i] = breathe * (0.30 * std::sin(2.0 * M_PI * 55.0 * t) + 0.18 * std::sin(2.0 * M_PI * 110.0 * t) +
                            0.06 * std::sin(2.0 * M_PI * 165.0 * t) + 0.03 * std::sin(2.0 * M_PI * 330.0 * t));
    }
    return out;
}

QByteArray wav(const std::vector<double>& samples) {
    QByteArray data(qsizetype(samples.size()) * 2, '\0');
    for (size_t i = 0; i < samples.size(); ++i) {
        // The clamp must precede the 16-bit conversion: a sample of 1.2 would become 39320 and
        // wrap round to -26216, a loud crack. Scaling by 32767 keeps a full 1.0 in range.
        const int v = int(std::clamp(samples[i], -1.0, 1.0) * 32767.0);
        // WAV stores its samples in little-endian order, whatever the machine uses.
        qToLittleEndian(qint16(v), data.data() + 2 * qsizetype(i));
    }
    return quorvane::pcm16MonoWav(data, kRate);
}

// Replaces an existing file. A folder that cannot be created makes the open fail, and a short
// write also counts as failure.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

bool writeSound(const QString& path, const std::vector<double>& samples, const QString& lame) {
    if (!path.endsWith(QLatin1String(".mp3")))
        return writeFile(path, wav(samples));
    // Having no encoder is not an error: the MP3 is skipped with a message and counted as success,
    // so the tool still exits with 0.
    if (lame.isEmpty()) {
        std::fprintf(stderr, "audiogen: no lame program, %s left out\n", qPrintable(path));
        return true;
    }
    // The encoder reads from a file, so the samples go into a temporary WAV beside the target,
    // such as 4-sweep.mp3.source.wav.
    const QString source = path + QStringLiteral(".source.wav");
    if (!writeFile(source, wav(samples)))
        return false;
    // Blocks until the encoder ends. The arguments go as a list with no shell between, so paths
    // with spaces need no quoting. A program that cannot start or crashes returns a negative code,
    // which fails the check below.
    const int code = QProcess::execute(lame, {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("128"),
                                              source, path});
    // Removed before the result is judged, so a failed encoding leaves no temporary file among the
    // sounds.
    QFile::remove(source);
    // Both checks count: an MP3 from an earlier run may still exist after a failed encoding, and a
    // zero code alone does not show that the file is there.
    return code == 0 && QFileInfo::exists(path);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: quorvane_audiogen <audio folder> [lame]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // Leaving out the second argument has the same effect as passing "": the MP3 files are
    // skipped.
    const QString lame = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    int failures = 0;
    // A failure is counted and the loop goes on, so one run attempts every sound before the exit
    // code reports 1.
    for (const Recipe& r : recipes())
        failures += writeSound(folder + QLatin1Char('/') + QLatin1String(r.file), synthesise(r), lame) ? 0 : 1;
    failures += writeSound(folder + QStringLiteral("/ambient/engineroom.mp3"), engineRoomHum(), lame) ? 0 : 1;
    if (failures)
        std::fprintf(stderr, "audiogen: %d file(s) could not be written\n", failures);
    return failures ? 1 : 0;
}
