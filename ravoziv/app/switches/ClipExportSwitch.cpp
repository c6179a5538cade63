// QUORVANE_CLIPEXPORTTEST: film clips on real files in a scratch folder: voice-note WAVs read
// back (one whose sizes were never patched), notes placed into a 2x clip's sound track at their
// moments and at their own pace, the platform's MP4 writer with a tone, and the film room's
// whole export from its replay clock, with its refusal when too little tape is left.
#include "app/switches/FilmSwitches.h"

#include "app/switches/SelfTestSwitch.h"
#include "core/Theme.h"
#include "engine_bridge/EngineHandle.h"
#include "film/GameFilmWindow.h"
#include "film/clip/ClipEncoder.h"
#include "film/clip/ClipVoice.h"
#include "selftest/HarnessExit.h"
#include "selftest/HarnessSandbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <memory>

namespace quorvane::switches {

// Named, not anonymous: the switches share unity batches, and the names of this one
// must be found before any other's.
namespace clipsw {

// Collects results without stopping at the first failure, so one run reports every check it
// reaches. The count becomes the return value of the test.
struct ClipChecks {
    int failures = 0;
    void check(bool ok, const QString& label) {
        std::fprintf(stderr, "clipexport: %s %s\n", ok ? "PASS" : "FAIL", qPrintable(label));
        failures += ok ? 0 : 1;
    }
};

// Appends the low `bytes` bytes of `v`, least significant first, as WAV headers require. 16000 is
// 0x3E80, so four bytes of it come out as 80 3E 00 00.
void putLe(QByteArray& b, quint32 v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

// One second of a 440 Hz tone at 16 kHz behind a 44-byte header with the sizes given.
QByteArray noteWav(quint32 riffSize, quint32 dataSize) {
    // The two sizes are written as given, but the sound is always 32000 bytes. Matching values are
    // 32000 for the data and 32036 for the rest of the file after the first eight bytes; passing
    // zeros imitates a recorder that never went back to fill them in.
    QByteArray b("RIFF");
    putLe(b, riffSize, 4);
    b += "WAVEfmt ";
    // The format block is 16 bytes long: PCM, one channel, 16000 samples a second, 32000 bytes a
    // second (two per sample), two bytes per frame and 16 bits.
    putLe(b, 16, 4);
    putLe(b, 1, 2);
    putLe(b, 1, 2);
    putLe(b, 16000, 4);
    putLe(b, 32000, 4);
    putLe(b, 2, 2);
    putLe(b, 16, 2);
    b += "data";
    putLe(b, dataSize, 4);
    // The factor is 2 * pi * 440. Going through `int16_t` and then `quint16` keeps the bit pattern
    // of negative samples, so the low two bytes are their two's complement form.
    for (int i = 0; i < 16000; ++i)
        putLe(b, quint16(int16_t(8000 * std::sin(2764.601535159018 * i / 16000))), 2);
    return b;
}

// True only when the file opened and took every byte; previous content is cut off first.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// What the checks read of an MP4: its tracks and its duration from the movie header.
struct Mp4 {
    // Stays false until a duration above zero has been read, so an unreadable or unfinished file
    // never passes a check that asks for it.
    bool ok = false;
    int tracks = 0;
    double seconds = 0;
};

// Reads `n` bytes, most significant first, as MP4 stores its numbers. It does no bounds check of
// its own, and `n` may be at most 8 before high bits are lost.
quint64 be(const uchar* p, int n) {
    quint64 v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | p[i];
    return v;
}

// Walks the boxes of [from, to): each is handed to `box` (type, body start, body end). False
// when a size runs outside the range.
template <typename F>
bool walkBoxes(const QByteArray& f, qint64 from, qint64 to, F&& box) {
    // Positions are offsets into the whole file, even in a nested walk, so the body range given to
    // `box` can be passed straight back in to walk its children.
    const auto* d = reinterpret_cast<const uchar*>(f.constData());
    qint64 pos = from;
    while (pos + 8 <= to) {
        qint64 size = qint64(be(d + pos, 4));
        qint64 header = 8;
        // Two sizes are special: 1 means the real size follows as 64 bits, which makes the header
        // 16 bytes, and 0 means the box runs to the end of the range.
        if (size == 1) {
            if (pos + 16 > to)
                return false;
            size = qint64(be(d + pos + 8, 8));
            header = 16;
        } else if (size == 0) {
            size = to - pos;
        }
        // A size below the header would stall the walk or move it backwards, and a 64-bit size too
        // big for `qint64` turns negative and is caught here too. Comparing with `to - pos` avoids
        // the overflow that `pos + size` could cause.
        if (size < header || size > to - pos)
            return false;
        box(f.mid(pos + 4, 4), pos + header, pos + size);
        pos += size;
    }
    return true;
}

// Goes two levels deep: the top-level boxes for `moov`, and inside it one `trak` per track plus
// the `mvhd` header. The file has to start with an `ftyp` box; otherwise the empty result is
// returned.
Mp4 readMp4(const QString& path) {
    Mp4 out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const QByteArray f = file.readAll();
    if (f.size() < 8 || f.mid(4, 4) != "ftyp")
        return out;
    const auto* d = reinterpret_cast<const uchar*>(f.constData());
    walkBoxes(f, 0, f.size(), [&](const QByteArray& type, qint64 body, qint64 end) {
        if (type != "moov")
            return;
        walkBoxes(f, body, end, [&](const QByteArray& inner, qint64 b, qint64 e) {
            if (inner == "trak")
                ++out.tracks;
            // Version 1 widens the creation and modification times and the duration to 64 bits, so
            // its time scale sits at 20 instead of 12 and its duration at 24 instead of 16. The
            // longer form ends at byte 32, which the length test covers for both. A scale of 1000
            // with a duration of 2000 is 2 seconds.
            if (inner == "mvhd" && e - b >= 32) {
                const bool v1 = d[b] == 1;
                const quint64 scale = v1 ? be(d + b + 20, 4) : be(d + b + 12, 4);
                const quint64 duration = v1 ? be(d + b + 24, 8) : be(d + b + 16, 4);
                if (scale > 0)
                    out.seconds = double(duration) / double(scale);
            }
        });
    });
    out.ok = out.seconds > 0;
    return out;
}

// 2026-09-21 13:30:00 UTC: twelve seconds of ES swaying 1.6 points, a print every 20 ms.
constexpr qint64 kClipTapeMs = 1789997400000;

QByteArray clipTape() {
    // Print times are in microseconds while `from` and `to` are in milliseconds. The last print is
    // at 11980 ms and the range adds 50 ms before the start and after the twelve seconds. Prices
    // are rounded to quarter points: i = 100 gives about 7000.96, which becomes 7001.
    QJsonArray ticks;
    for (int i = 0; i < 600; ++i)
        ticks.append(QJsonObject{{"t", double((kClipTapeMs + 20 * i) * 1000)},
                                 {"p", std::round((7000 + 1.6 * std::sin(i / 40.0)) * 4) / 4},
                                 {"s", 3},
                                 {"side", i % 3 == 0 ? "s" : "b"}});
    return QJsonDocument(QJsonObject{{"symbol", "ES"},
                                     {"from", double(kClipTapeMs - 50)},
                                     {"to", double(kClipTapeMs + 12050)},
                                     {"ticks", ticks},
                                     {"count", 600},
                                     {"truncated", false},
                                     {"clamped", false}})
        .toJson(QJsonDocument::Compact);
}

QString shortest(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

// The end is clamped to the vector and a range wholly outside it gives 0, the same as silence, so
// the caller checks the length as well. Widening to `int` first lets -32768 be negated.
int peakOf(const std::vector<int16_t>& s, size_t from, size_t to) {
    int p = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i)
        p = std::max(p, std::abs(int(s[i])));
    return p;
}

int runClipExportTestBody(const SelfTestRun& run) {
    const auto settings = enterHarnessRun(run.app, QStringLiteral("clipexport"), HarnessIsolation::Sandbox);
    // A scratch folder of this run's own: a fixed one is shared with every other run on the
    // machine (another user's, or one started at the same time), which this run can neither
    // empty nor write into, or whose files it would read and remove as its own.
    const QString base = usableTemporaryPath();
    // `QTemporaryDir` replaces the X characters with a unique suffix and removes the folder with
    // its contents when `scratch` goes out of scope.
    QTemporaryDir scratch(base.isEmpty() ? QString() : base + QStringLiteral("/quorvane-clipexport-XXXXXX"));
    if (base.isEmpty() || !scratch.isValid()) {
        std::fprintf(stderr, "clipexport: no scratch folder under the temporary folder; refusing to run\n");
        return harness::kExitSandboxUnavailable;
    }
    ClipChecks c;
    const QString dir = scratch.path();
    const QString a = dir + QStringLiteral("/a.wav"), b = dir + QStringLiteral("/b.wav");
    // Both files hold the same second of sound; only the sizes in their headers differ.
    writeFile(a, noteWav(32036, 32000));
    writeFile(b, noteWav(0, 0));

    std::vector<int16_t> samples;
    int rate = 0;
    const bool readA = readWavMono16(a, &samples, &rate);
    c.check(readA && rate == 16000 && samples.size() == 16000,
            QStringLiteral("a 16 kHz mono WAV reads back (%1 samples)").arg(samples.size()));
    // `samples` still holds the first file's 16000 values when this call starts, so the returned
    // flag has to be checked along with the count.
    const bool readB = readWavMono16(b, &samples, &rate);
    c.check(readB && samples.size() == 16000,
            QStringLiteral("a recording whose sizes were never patched reads to the end"));
    int placed = 0;
    // The clip covers 3000 ms from tape time 1000000, so the mix is 144000 samples at 48 kHz. The
    // first note is 2000 ms into the tape, and at 2x that is 1000 ms, or sample 48000. The second
    // would land at 5000 ms, past the end.
    const std::vector<int16_t> mix = mixClipVoice({{1002000, a}, {1010000, b}}, 1000000, 2.0, 3000, 48000, &placed);
    // The one-second note fills exactly the second window if it keeps its own pace. The peak there
    // should be near the 8000 it was recorded at, and the limits leave room for resampling while
    // ruling out a note mixed in twice.
    const int before = peakOf(mix, 0, 48000), during = peakOf(mix, 48000, 96000);
    c.check(mix.size() == 144000 && placed == 1 && before == 0 && during >= 7001 && during <= 8001,
            QStringLiteral("spoken 2 s into the tape = 1 s into a 2x clip, at real speed; the note past the clip is "
                           "skipped (size %1, placed %2, before %3, during %4)")
                .arg(mix.size())
                .arg(placed)
                .arg(before)
                .arg(during));

    {
        ClipEncoder::Params p;
        p.path = dir + QStringLiteral("/direct.mp4");
        p.width = 320;
        p.height = 240;
        p.fps = 30;
        p.withAudio = true;
        p.sampleRate = 48000;
        p.videoKbps = 8000;
        // 60 frames at 30 a second make the 2 s that the tone below also lasts.
        p.totalFrames = 60;
        QString error;
        std::unique_ptr<ClipEncoder> encoder = ClipEncoder::open(p, &error);
        c.check(encoder != nullptr, QStringLiteral("the OS encoder opens (%1)").arg(error));
        if (encoder) {
            // 96000 samples are 2 s at 48 kHz, put in place before the first frame is added. The
            // factor is 2 * pi * 330.
            encoder->pcm.resize(96000);
            for (int i = 0; i < 96000; ++i)
                encoder->pcm[size_t(i)] = int16_t(6000 * std::sin(2073.4511513692632 * i / 48000));
            int taken = 0;
            for (int k = 0; k < 60; ++k) {
                QImage frame(320, 240, QImage::Format_RGB32);
                // Red climbs from 20 to 197, so each frame differs from the one before and stays
                // within the colour range.
                frame.fill(QColor(20 + 3 * k, 30, 60));
                if (!encoder->addFrame(frame))
                    break;
                ++taken;
            }
            // `finish` is called only if all 60 frames were accepted, and the file is read after
            // it, once the encoder has had the chance to complete it.
            const bool finished = taken == 60 && encoder->finish();
            const Mp4 mp4 = readMp4(p.path);
            c.check(finished && mp4.ok && std::abs(mp4.seconds - 2.0) <= 0.15 && mp4.tracks == 2,
                    QStringLiteral("60 frames + a tone make a 2 s MP4 with two tracks (%1 s, %2 tracks, '%3')")
                        .arg(shortest(mp4.seconds))
                        .arg(mp4.tracks)
                        .arg(encoder->lastError));
        }
    }

    applyDarkTheme(run.app);
    // The window gets a bare pointer to the engine, so the engine is made first and released last.
    auto engine = std::make_unique<EngineHandle>();
    auto w = std::make_unique<GameFilmWindow>(engine.get(), GameFilmWindow::Mode::Film);
    w->resize(1280, 760);
    w->startFromFixture(QStringLiteral("ES"), clipTape(), QByteArray(), QByteArray());
    w->show();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    c.check(w->clipButtonForTest(), QStringLiteral("CLIP is enabled once the tape loads"));

    GameFilmWindow::ClipSpec spec;
    // 2 s at 30 frames a second is 60 frames, and at 2x they cover 4 s of tape. With voice notes
    // off the file should have a video track only.
    spec.lengthSeconds = 2;
    spec.speed = 2.0;
    spec.voiceNotes = false;
    spec.fps = 30;
    spec.path = dir + QStringLiteral("/film.mp4");
    const qint64 clockBefore = w->feed()->cursorUs() / 1000;
    int calls = 0;
    QString error;
    // The callback counts its calls, and the check below expects one for each of the 60 frames. If
    // the export returns an empty path, `readMp4` cannot open it and its result stays not ok.
    const QString filmed = w->exportClip(spec, &error, [&calls](int, int) {
        ++calls;
        return true;
    });
    const Mp4 film = readMp4(filmed);
    c.check(!filmed.isEmpty() && film.ok && film.tracks == 1 && std::abs(film.seconds - 2.0) <= 0.15 && calls == 60,
            QStringLiteral("the film room filmed: 2 s, one track, 60 frames (%1 s, %2 tracks, %3 frames, '%4')")
                .arg(shortest(film.seconds))
                .arg(film.tracks)
                .arg(calls)
                .arg(error));
    // Each frame advances the tape by about 66.7 ms. The limits accept both 60 steps (4000 ms) and
    // the 59 steps between the first and last frame (about 3933 ms).
    const qint64 moved = w->feed()->cursorUs() / 1000 - clockBefore;
    c.check(moved >= 3900 && moved <= 4000, QStringLiteral("2 s at 2x stepped the tape 4 s (moved %1 ms)").arg(moved));
    // Only a value ending in .png asks for a picture of the window, and a picture that cannot be
    // saved counts as a failure.
    if (run.value.toLower().endsWith(QLatin1String(".png")) && !w->grab().toImage().save(run.value))
        c.check(false, QStringLiteral("could not write %1").arg(run.value));

    // Leaves 350 ms before the end of the tape range at 12050 ms, far less than the 4 s this clip
    // would use.
    w->feed()->seek(kClipTapeMs + 11700);
    // A new path is needed because film.mp4 already exists, and the check is that a refused export
    // leaves no file behind. The error text is cleared so that it can only come from this call.
    spec.path = dir + QStringLiteral("/tooshort.mp4");
    error.clear();
    const QString refused = w->exportClip(spec, &error);
    c.check(refused.isEmpty() && error.contains(QLatin1String("Less than a second")) && !QFile::exists(spec.path),
            QStringLiteral("under a second of tape left: refused, no file (got '%1')").arg(error));

    std::fprintf(stderr, "clipexport: %s (%d failure(s))\n", c.failures == 0 ? "PASSED" : "FAILED", c.failures);
    // The window goes before the engine it points to, and both go while the sandboxed settings
    // from the start of the run are still held.
    w.reset();
    engine.reset();
    return c.failures;
}

} // namespace clipsw

int runClipExportTest(const SelfTestRun& run) { return clipsw::runClipExportTestBody(run); }

} // namespace quorvane::switches
