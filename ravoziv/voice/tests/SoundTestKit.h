// What the sound tests share: an offline engine on a hand-driven clock inside a sandbox,
// files under the test program's resource folder, and readings of rendered samples.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>

#include <cmath>
#include <memory>
#include <vector>

#include "Sandbox.h"
#include "core/UiPreferences.h"
#include "voice/SoundEngine.h"
#include "voice/WavFile.h"

namespace quorvane::soundtest {

// The engine under test: offline mix, sandboxed settings and data, a clock the test moves.
struct OfflineEngine {
    testkit::Sandbox sandbox;
    qint64 nowMs = 100000;
    std::unique_ptr<SoundEngine> engine = SoundEngine::createOfflineForTest();

    OfflineEngine() {
        engine->setClockForTest([this] { return nowMs; });
        SoundEngine::setResourceDirForTest(sandbox.path(QStringLiteral("Resources")));
    }
    ~OfflineEngine() { SoundEngine::setResourceDirForTest(QString()); }
    SoundEngine* operator->() { return engine.get(); }
    QString writeTone(const QString& relative, double hz, double amplitude, int ms, int rate = 48000) {
        return sandbox.writeFile(relative, sineToneWav(hz, amplitude, ms, rate));
    }
};

// Renders `frames` stereo frames and returns them interleaved.
inline std::vector<float> render(SoundEngine& engine, int frames) {
    std::vector<float> out(size_t(frames) * 2, 0.0f);
    engine.renderForTest(out.data(), quint64(frames));
    return out;
}

// RMS of the left channel over [from, to) frames.
inline double leftRms(const std::vector<float>& interleaved, size_t from = 0, size_t to = 0) {
    const size_t frames = interleaved.size() / 2;
    if (to == 0 || to > frames)
        to = frames;
    double sum = 0;
    size_t n = 0;
    for (size_t f = from; f < to; ++f, ++n)
        sum += double(interleaved[2 * f]) * double(interleaved[2 * f]);
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

inline double channelRms(const std::vector<float>& interleaved, int channel) {
    double sum = 0;
    const size_t frames = interleaved.size() / 2;
    for (size_t f = 0; f < frames; ++f)
        sum += double(interleaved[2 * f + channel]) * double(interleaved[2 * f + channel]);
    return frames ? std::sqrt(sum / double(frames)) : 0.0;
}

// Upward zero crossings of the left channel: a frequency reading that needs no FFT.
inline int upCrossings(const std::vector<float>& interleaved, size_t from = 0, size_t to = 0) {
    const size_t frames = interleaved.size() / 2;
    if (to == 0 || to > frames)
        to = frames;
    int n = 0;
    for (size_t f = from + 1; f < to; ++f)
        if (interleaved[2 * (f - 1)] < 0.0f && interleaved[2 * f] >= 0.0f)
            ++n;
    return n;
}

// A file of the sound content the engine reads ("<resource folder>/audio/..."), in the test's own
// resource folder (OfflineEngine points the engine there), removed again when the guard goes.
class ResourceFile {
public:
    ResourceFile(const OfflineEngine& t, const QString& relativeToAudio, const QByteArray& bytes)
        : m_path(t.sandbox.path(QStringLiteral("Resources/audio/")) + relativeToAudio) {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        QFile f(m_path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }
    ~ResourceFile() { QFile::remove(m_path); }
    ResourceFile(const ResourceFile&) = delete;
    ResourceFile& operator=(const ResourceFile&) = delete;
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

} // namespace quorvane::soundtest
