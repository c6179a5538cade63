// espeak-ng speech under sox noise, cached; see SpeechKit.h.
#include "SpeechKit.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

#include "voice/VoiceCapture.h"

namespace quorvane::speechkit {

namespace {

constexpr int kRate = 16000;
constexpr int kQuiet = kRate / 4;

std::vector<short>* g_said = nullptr;

int collect(short* wav, int count, espeak_EVENT*) {
    if (wav && g_said)
        g_said->insert(g_said->end(), wav, wav + count);
    return 0;
}

// espeak-ng is loaded once here and never speaks in this process: each utterance is said by a
// child that starts from this state (see synthesise).
int espeakRate() {
    static const int rate = [] {
        const int r = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        espeak_SetSynthCallback(collect);
        return r;
    }();
    return rate;
}

bool writeAllTo(int fd, const char* p, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

std::vector<float> readFloats(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    std::vector<float> out(size_t(bytes.size()) / sizeof(float));
    std::memcpy(out.data(), bytes.constData(), out.size() * sizeof(float));
    return out;
}

bool writeFloats(const QString& path, const std::vector<float>& samples) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const qint64 size = qint64(samples.size() * sizeof(float));
    return f.write(reinterpret_cast<const char*>(samples.data()), size) == size && f.commit();
}

double rms(const std::vector<float>& s, float floor) {
    double sum = 0;
    size_t n = 0;
    for (float v : s)
        if (std::fabs(v) >= floor) {
            sum += double(v) * double(v);
            ++n;
        }
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

// Sentences the babble's talkers read: a newsroom's murmur, none of them a command.
constexpr const char* kBabbleTexts[] = {
    "the weather service expects heavy rain over the weekend with winds from the north and cooler nights",
    "our guests arrive at seven so please set the long table and bring the chairs in from the garden",
    "the museum opened a new wing last spring and the paintings there come from three centuries",
    "after the match the players thanked the crowd and the coach talked about next season",
    "she planted tomatoes beans and a row of sunflowers along the fence behind the shed",
};
constexpr const char* kBabbleVoices[] = {"en-us+m2", "en+f4", "en-us+f2", "en-gb-x-rp+m4", "en-us-nyc+f1"};

bool runSox(const QStringList& args, QString* error) {
    QProcess sox;
    sox.start(QStringLiteral("sox"), args);
    if (!sox.waitForFinished(120000) || sox.exitStatus() != QProcess::NormalExit || sox.exitCode() != 0) {
        *error = QStringLiteral("sox %1 failed: %2")
                     .arg(args.join(QLatin1Char(' ')), QString::fromLocal8Bit(sox.readAllStandardError()));
        return false;
    }
    return true;
}

const QStringList kRaw = {QStringLiteral("-t"),    QStringLiteral("raw"), QStringLiteral("-r"),
                          QStringLiteral("16000"), QStringLiteral("-e"),  QStringLiteral("floating-point"),
                          QStringLiteral("-b"),    QStringLiteral("32"),  QStringLiteral("-c"),
                          QStringLiteral("1")};

} // namespace

const char* noiseName(Noise noise) {
    switch (noise) {
    case Noise::Clean:
        return "clean";
    case Noise::Pink:
        return "pink";
    case Noise::Babble:
        return "babble";
    }
    return "?";
}

const QList<Voice>& tuningVoices() {
    static const QList<Voice> voices = {
        {"en-us", 175}, {"en-us+f3", 175}, {"en", 175}, {"en-us+m3", 175}, {"en+f2", 175}};
    return voices;
}

const QStringList& heldOutVoiceNames() {
    static const QStringList names = {"en-gb-scotland", "en-us-nyc",         "en-gb-x-rp+m7", "en-029+f4",
                                      "en-us+m5",       "en-gb-x-gbclan+m1", "en-us+f5",      "en-gb-x-gbcwmd+f1"};
    return names;
}

const QList<int>& heldOutSpeeds() {
    static const QList<int> speeds = {145, 160, 200};
    return speeds;
}

Speaker::Speaker(QString cacheDir) : m_cacheDir(std::move(cacheDir)) {
    if (!m_cacheDir.isEmpty())
        QDir().mkpath(m_cacheDir);
}

// espeak-ng carries state from one utterance to the next: its timing runs on, and a voice chosen
// after another keeps some of the other's settings (the Scottish voice after the American woman's
// speaks at 138 Hz instead of its own 117 Hz). What a test heard depended on which utterances the
// process had said before, on whether the cache was warm: a cold machine heard "hey core vane"
// in a higher Scottish voice, as the name. Each utterance is said by a forked child from the freshly loaded synthesiser, so the
// samples are the text's, the voice's and the speed's alone, on every machine and cache.
std::vector<float> Speaker::synthesise(const QString& text, const Voice& voice) {
    const int rate = espeakRate();
    if (rate <= 0) {
        m_error = QStringLiteral("espeak-ng did not start");
        return {};
    }
    const QByteArray v = voice.name.toUtf8();
    const QByteArray t = text.toUtf8();
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        m_error = QStringLiteral("no pipe for espeak-ng: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        m_error = QStringLiteral("cannot fork for espeak-ng: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        std::vector<short> said;
        g_said = &said;
        if (espeak_SetVoiceByName(v.constData()) != EE_OK)
            ::_exit(3);
        espeak_SetParameter(espeakRATE, voice.wpm, 0);
        if (voice.pitch >= 0)
            espeak_SetParameter(espeakPITCH, std::min(voice.pitch, 99), 0);
        // What the voice said before this take: lines of different lengths, so each take
        // starts its text from another point of the voice's running state.
        static const char* const kBefore[] = {"right", "one moment please", "the market opens in five minutes", "okay",
                                              "we will see how the close goes today and then decide"};
        for (int i = 0; i < voice.take; ++i) {
            const char* before = kBefore[i % std::size(kBefore)];
            espeak_Synth(before, std::strlen(before) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
            espeak_Synchronize();
        }
        said.clear();
        espeak_Synth(t.constData(), size_t(t.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
        espeak_Synchronize();
        const bool sent =
            writeAllTo(pipeFds[1], reinterpret_cast<const char*>(said.data()), said.size() * sizeof(short));
        ::_exit(sent ? 0 : 4);
    }
    ::close(pipeFds[1]);
    QByteArray bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(chunk, n);
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        m_error = WIFEXITED(status) && WEXITSTATUS(status) == 3
                      ? QStringLiteral("espeak-ng has no voice %1").arg(voice.name)
                      : QStringLiteral("espeak-ng failed saying \"%1\"").arg(text);
        return {};
    }
    std::vector<short> said(size_t(bytes.size()) / sizeof(short));
    std::memcpy(said.data(), bytes.constData(), said.size() * sizeof(short));
    if (said.size() < 2) {
        m_error = QStringLiteral("espeak-ng said nothing for \"%1\"").arg(text);
        return {};
    }
    std::vector<float> out(kQuiet, 0.0f);
    const double step = double(rate) / double(kRate);
    for (double p = 0; p + 1 < double(said.size()); p += step) {
        const size_t i = size_t(p);
        const double f = p - double(i);
        out.push_back(float((said[i] * (1 - f) + said[i + 1] * f) / 32768.0));
    }
    out.insert(out.end(), kQuiet, 0.0f);
    return out;
}

const std::vector<float>& Speaker::bed(Noise noise) {
    std::vector<float>& bed = noise == Noise::Pink ? m_pink : m_babble;
    if (!bed.empty() || noise == Noise::Clean)
        return bed;
    QTemporaryDir work;
    const QString cached =
        m_cacheDir.isEmpty()
            ? QString()
            : QDir(m_cacheDir).filePath(QLatin1String(noiseName(noise)) + QStringLiteral("-bed-v2.f32"));
    if (!cached.isEmpty() && QFile::exists(cached)) {
        bed = readFloats(cached);
        return bed;
    }
    const QString out = work.filePath(QStringLiteral("bed.f32"));
    if (noise == Noise::Pink) {
        // Thirty seconds of pink noise, the same on every run.
        if (!runSox(QStringList{"-R", "-n"} + kRaw + QStringList{out, "synth", "30", "pinknoise"}, &m_error))
            return bed;
    } else {
        // Five talkers at once, each reading its own sentence at its own pace, cut to the shortest.
        QStringList args{"-R", "-m"};
        size_t shortest = 0;
        for (size_t i = 0; i < std::size(kBabbleTexts); ++i) {
            std::vector<float> talker = synthesise(QString::fromLatin1(kBabbleTexts[i]),
                                                   Voice{QString::fromLatin1(kBabbleVoices[i]), 150 + 10 * int(i)});
            if (talker.empty())
                return bed;
            talker.erase(talker.begin(), talker.begin() + kQuiet);
            shortest = shortest == 0 ? talker.size() : std::min(shortest, talker.size());
            const QString path = work.filePath(QStringLiteral("talker%1.f32").arg(i));
            if (!writeFloats(path, talker)) {
                m_error = QStringLiteral("cannot write %1").arg(path);
                return bed;
            }
            args << kRaw << path;
        }
        args << kRaw << out << "trim"
             << "0" << QStringLiteral("%1s").arg(shortest);
        if (!runSox(args, &m_error))
            return bed;
    }
    bed = readFloats(out);
    if (bed.empty())
        m_error = QStringLiteral("sox wrote no %1 noise").arg(QLatin1String(noiseName(noise)));
    else if (!cached.isEmpty())
        writeFloats(cached, bed);
    return bed;
}

namespace {

// What an utterance is cached under, and where in the bed its noise starts.
QByteArray utteranceKey(const QString& text, const Voice& voice, Noise noise) {
    QString k = QStringLiteral("v2|%1|%2|%3|%4|%5")
                    .arg(text, voice.name)
                    .arg(voice.wpm)
                    .arg(QLatin1String(noiseName(noise)))
                    .arg(kNoiseSnrDb);
    if (voice.take > 0)
        k += QStringLiteral("|take %1").arg(voice.take);
    // Only a pitch of one's own is in the key, so every cached voice without one stays as it was.
    if (voice.pitch >= 0)
        k += QStringLiteral("|pitch %1").arg(voice.pitch);
    return k.toUtf8();
}

size_t noiseStartsAt(const QByteArray& key, size_t bedSize, size_t speechSize) {
    return size_t(uint(qHash(key)) % uint(bedSize - speechSize));
}

} // namespace

Speaker::Room Speaker::roomAround(const QString& text, const Voice& voice, Noise noise, const std::vector<float>& said,
                                  int ms) {
    const size_t length = size_t(ms) * kRate / 1000;
    Room room{std::vector<float>(length, 0.0f), std::vector<float>(length, 0.0f)};
    if (noise == Noise::Clean || said.size() < size_t(kQuiet))
        return room;
    const std::vector<float>& n = bed(noise);
    if (n.size() <= said.size())
        return room;
    const size_t from = noiseStartsAt(utteranceKey(text, voice, noise), n.size(), said.size());
    // The utterance's level of noise is read back from its quarter second of quiet, which holds
    // the bed alone: the cached samples keep no record of the gain they were mixed at.
    double both = 0, bedOnly = 0;
    for (size_t i = 0; i < size_t(kQuiet); ++i) {
        both += double(said[i]) * n[from + i];
        bedOnly += double(n[from + i]) * n[from + i];
    }
    const double gain = bedOnly > 0 ? both / bedOnly : 0;
    // The bed runs on either side of the utterance's stretch, wrapping at its ends.
    const qint64 size = qint64(n.size());
    const auto bedAt = [&](qint64 i) { return float(gain * n[size_t(((i % size) + size) % size)]); };
    for (size_t i = 0; i < length; ++i) {
        room.before[i] = bedAt(qint64(from) - qint64(length) + qint64(i));
        room.after[i] = bedAt(qint64(from + said.size() + i));
    }
    return room;
}

std::vector<float> Speaker::say(const QString& text, const Voice& voice, Noise noise) {
    const QByteArray key = utteranceKey(text, voice, noise);
    const QString name = QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex());
    const QString cached = m_cacheDir.isEmpty() ? QString() : QDir(m_cacheDir).filePath(name + QStringLiteral(".f32"));
    if (!cached.isEmpty() && QFile::exists(cached))
        if (std::vector<float> s = readFloats(cached); !s.empty())
            return s;
    std::vector<float> speech = synthesise(text, voice);
    if (speech.empty())
        return speech;
    if (noise != Noise::Clean) {
        const std::vector<float>& n = bed(noise);
        if (n.size() <= speech.size())
            return {};
        float peak = 0;
        for (float s : speech)
            peak = std::max(peak, std::fabs(s));
        const double gain = rms(speech, peak * 0.02f) / std::pow(10.0, kNoiseSnrDb / 20.0) / std::max(1e-9, rms(n, 0));
        // Each utterance hears its own stretch of the bed.
        const size_t from = noiseStartsAt(key, n.size(), speech.size());
        for (size_t i = 0; i < speech.size(); ++i)
            speech[i] = std::clamp(float(speech[i] + gain * n[from + i]), -1.0f, 1.0f);
    }
    if (!cached.isEmpty())
        writeFloats(cached, speech);
    return speech;
}

void feed(VoiceCapture& capture, const std::vector<float>& samples) {
    for (size_t at = 0; at < samples.size(); at += 480)
        capture.onCaptureFrames(samples.data() + at, quint32(std::min<size_t>(480, samples.size() - at)));
}

} // namespace quorvane::speechkit
