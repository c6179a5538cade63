// Voice notes for clips: WAV files from sox and built byte by byte read back as 16-bit mono (or
// refused), and the mixer's placement, pace, resampling and clipping on a 48 kHz track.
#include "film/clip/ClipVoice.h"
#include "film/clip/tests/ClipTestKit.h"

#include "Sandbox.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::cliptest;

namespace {

// sox makes a fixture; the test fails (not skips) without it, as the bootstrap installs it.
QString soxFixture(const testkit::Sandbox& box, const QString& name, const QStringList& format,
                   const QStringList& synth) {
    // The format options stand before the output path because sox applies options to the file that
    // follows them. The synth effect comes after it, and -n means there is no input file.
    const QString path = box.path(name);
    bool missing = false;
    runTool(QStringLiteral("sox"), QStringList{QStringLiteral("-n")} + format + QStringList{path} + synth, &missing);
    // These are EXPECT and not ASSERT because gtest's fatal checks can't be used in a function
    // that returns a value. A sox run that fails without writing its file shows up in the exists
    // check, as runTool's result is dropped here.
    EXPECT_FALSE(missing) << "sox is not installed (scripts/bootstrap installs it)";
    EXPECT_TRUE(QFile::exists(path)) << name.toStdString();
    return path;
}

QStringList pcm16(int rate, int channels) {
    return {QStringLiteral("-r"), QString::number(rate), QStringLiteral("-c"), QString::number(channels),
            QStringLiteral("-b"), QStringLiteral("16"),  QStringLiteral("-e"), QStringLiteral("signed-integer")};
}

// The offset of a chunk's header in a RIFF file, -1 when absent.
qsizetype chunkAt(const QByteArray& wav, const char* id) {
    // The first chunk follows the 12 bytes of "RIFF", the RIFF size and "WAVE".
    qsizetype pos = 12;
    while (pos + 8 <= wav.size()) {
        if (wav.mid(pos, 4) == id)
            return pos;
        // The casts to uchar matter where char is signed: a size byte of 0x80 or more would
        // otherwise sign-extend and spoil the higher bytes.
        const quint32 size = quint32(uchar(wav[pos + 4])) | quint32(uchar(wav[pos + 5])) << 8 |
                             quint32(uchar(wav[pos + 6])) << 16 | quint32(uchar(wav[pos + 7])) << 24;
        // Chunks start on even offsets, so an odd size has a pad byte that the size doesn't count:
        // size 3 advances 8 + 3 + 1 = 12.
        pos += 8 + qsizetype(size) + (size & 1);
    }
    return -1;
}

// Overwrites four bytes in place, low byte first, so 0x7FFFFFF0 is stored as F0 FF FF 7F. The
// array isn't grown: at + 4 must lie within it.
void patch32(QByteArray& b, qsizetype at, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}

// Reads through locals so that callers may leave out either result. A caller that doesn't ask for
// `ok` can't tell a refused file from one without samples, as both give an empty vector.
std::vector<int16_t> readBack(const QString& path, int* rate = nullptr, bool* ok = nullptr) {
    std::vector<int16_t> s;
    int r = 0;
    const bool good = readWavMono16(path, &s, &r);
    if (rate)
        *rate = r;
    if (ok)
        *ok = good;
    return s;
}

} // namespace

TEST(ClipVoice, SoxRecordingsReadBackAsMono16) {
    testkit::Sandbox box;
    const QString mono = soxFixture(box, "mono.wav", pcm16(16000, 1), {"synth", "1", "sine", "440"});
    int rate = 0;
    bool ok = false;
    const std::vector<int16_t> m = readBack(mono, &rate, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(rate, 16000);
    EXPECT_EQ(m.size(), 16000u);
    EXPECT_GT(*std::max_element(m.begin(), m.end()), 20000) << "a full-scale sine";

    // Stereo comes back as the average of its channels, truncated toward zero.
    const QString stereo =
        soxFixture(box, "stereo.wav", pcm16(22050, 2), {"synth", "0.5", "sine", "440", "sine", "660"});
    // remix writes one channel of the stereo file to a mono file, which gives the expected average
    // its two inputs independently of the reader's own stereo handling.
    const QString left = box.path("left.wav"), right = box.path("right.wav");
    runTool("sox", {stereo, left, "remix", "1"});
    runTool("sox", {stereo, right, "remix", "2"});
    const std::vector<int16_t> s = readBack(stereo, &rate, &ok), l = readBack(left), r = readBack(right);
    ASSERT_TRUE(ok);
    EXPECT_EQ(rate, 22050);
    ASSERT_EQ(s.size(), l.size());
    ASSERT_EQ(s.size(), r.size());
    // Without this an empty read would pass, since the loop below would find nothing that differs.
    ASSERT_FALSE(s.empty());
    size_t differing = 0;
    // The sum is taken in int because two 16-bit samples can reach 65534. Division truncates, so
    // -1 and -2 average to -1. Counting the differences gives one failure in place of thousands.
    for (size_t i = 0; i < s.size(); ++i)
        differing += s[i] != int16_t((int(l[i]) + int(r[i])) / 2) ? 1 : 0;
    EXPECT_EQ(differing, 0u);

    // Formats a note is never recorded in are refused: 8-bit, float, A-law.
    for (const auto& [name, format] : std::vector<std::pair<QString, QStringList>>{
             {"u8.wav", {"-r", "16000", "-c", "1", "-b", "8", "-e", "unsigned-integer"}},
             {"f32.wav", {"-r", "16000", "-c", "1", "-b", "32", "-e", "floating-point"}},
             {"alaw.wav", {"-r", "8000", "-c", "1", "-e", "a-law"}},
             {"s24.wav", {"-r", "16000", "-c", "1", "-b", "24"}}}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = soxFixture(box, name, format, {"synth", "0.1", "sine", "440"});
        // Filled beforehand so that the emptiness check proves the reader cleared it; a vector
        // that began empty would pass untouched.
        std::vector<int16_t> out{1, 2, 3};
        EXPECT_FALSE(readWavMono16(path, &out, &rate));
        EXPECT_TRUE(out.empty()) << "the samples are cleared";
    }
}

TEST(ClipVoice, SizesThatWereNeverPatchedOrLieReadToTheEnd) {
    testkit::Sandbox box;
    const QString mono = soxFixture(box, "mono.wav", pcm16(16000, 1), {"synth", "0.25", "sine", "300"});
    const QByteArray good = testkit::Sandbox::readFile(mono);
    const std::vector<int16_t> reference = readBack(mono);
    // 0.25 s at 16,000 samples a second.
    ASSERT_EQ(reference.size(), 4000u);
    const qsizetype data = chunkAt(good, "data");
    ASSERT_GT(data, 0);
    struct Case {
        const char* name;
        quint32 riff, data;
    };
    // The first number goes into the RIFF size and the second into the data size. A true RIFF size
    // leaves out its own eight-byte header, hence good.size() - 8. In each case the reader must
    // fall back to the bytes that are there.
    const Case cases[] = {{"both sizes 0", 0, 0},
                          {"both sizes all ones", 0xFFFFFFFF, 0xFFFFFFFF},
                          {"a data size past the end", 0x7FFFFFFF, 0x7FFFFFF0},
                          {"a data size 0 under a true RIFF size", quint32(good.size() - 8), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case patches a fresh copy, so no damaged size carries over to the next.
        QByteArray bytes = good;
        // The RIFF size sits at offset 4, after the id; the data size likewise sits four bytes
        // into its chunk header.
        patch32(bytes, 4, c.riff);
        patch32(bytes, data + 4, c.data);
        const QString path = box.path(QStringLiteral("patched.wav"));
        ASSERT_TRUE(writeBytes(path, bytes));
        bool ok = false;
        EXPECT_EQ(readBack(path, nullptr, &ok), reference);
        EXPECT_TRUE(ok);
    }
    // A trailing odd byte of a torn last frame is left out.
    QByteArray torn = good;
    // With the size at 0 the reader goes by the file's end and meets 8001 bytes: 4000 whole
    // samples and one byte over.
    patch32(torn, data + 4, 0);
    torn.append('\x7f');
    ASSERT_TRUE(writeBytes(box.path("torn.wav"), torn));
    EXPECT_EQ(readBack(box.path("torn.wav")), reference);
}

TEST(ClipVoice, ChunksAreWalkedWithTheirPadBytesAndEveryOffsetChecked) {
    testkit::Sandbox box;
    WavSpec w;
    // The values climb from -5000 to 4900 without repeating, so a read that starts a byte or a
    // sample off can't match them.
    for (int i = 0; i < 100; ++i)
        w.samples.push_back(int16_t(i * 100 - 5000));
    // An odd-sized chunk before the data is followed by one pad byte.
    w.extraChunkBeforeData = QByteArray("LIST", 4) + QByteArray("\x03\x00\x00\x00", 4) + "abc" + QByteArray(1, '\0');
    struct Case {
        const char* name;
        QByteArray bytes;
        bool ok;
        size_t samples;
    };
    WavSpec noPad = w;
    // Without the pad, a walker that skips it lands one byte late. It takes "ata\xC8" for an id
    // and 00 00 00 78 for a size, the last byte being the low half of the first sample, -5000.
    // That is 0x78000000, far past the end, so no data chunk is found.
    noPad.extraChunkBeforeData.chop(1);
    WavSpec huge = w;
    // The size reads as 0xFFFFFFF0. This chunk begins at 36, and in 32-bit arithmetic the next
    // offset, 36 + 8 + 0xFFFFFFF0, would wrap back to 28, inside the file.
    huge.extraChunkBeforeData = QByteArray("junk", 4) + QByteArray("\xf0\xff\xff\xff", 4);
    WavSpec shortFmt = w; // a "fmt " too short for its body is skipped: the real one follows
    WavSpec stereo8 = w;
    // Only the header fields change in these variants; wavBytes still writes every sample as two
    // bytes.
    stereo8.bits = 8;
    WavSpec three = w;
    three.channels = 3;
    WavSpec zeroRate = w;
    zeroRate.rate = 0;
    WavSpec extensible = w;
    extensible.format = 0xFFFE;
    WavSpec empty = w;
    // An empty recording is accepted with no samples, while a file that lacks the data chunk
    // altogether is refused.
    empty.samples.clear();
    QByteArray dataFirst = wavBytes(w);
    {
        // The data chunk moved before the format: refused.
        const qsizetype d = chunkAt(dataFirst, "data");
        // wavBytes writes the data chunk last, so everything from its header on belongs to it.
        const QByteArray dataChunk = dataFirst.mid(d);
        dataFirst = dataFirst.left(12) + dataChunk + dataFirst.mid(12, d - 12);
    }
    QByteArray withShortFmt = wavBytes(shortFmt);
    // Goes in right after "WAVE": a chunk of four body bytes, 12 in all. The RIFF size isn't
    // raised to match and is now 12 short, yet all 100 samples must still come back.
    withShortFmt.insert(12, QByteArray("fmt \x04\x00\x00\x00\x09\x09\x09\x09", 12));
    const QByteArray whole = wavBytes(w);
    // The cut lengths sit at the edges of the checks: 11 bytes is one short of "WAVE", 19 is one
    // short of the first chunk header, and 30 leaves 10 of the 16 "fmt " body bytes that start at
    // 20.
    const std::vector<Case> cases = {
        {"an odd chunk and its pad byte", whole, true, 100},
        {"a missing pad byte misreads the next header", wavBytes(noPad), false, 0},
        {"a chunk size running past the file", wavBytes(huge), false, 0},
        {"a short fmt chunk skipped", withShortFmt, true, 100},
        {"8-bit", wavBytes(stereo8), false, 0},
        {"three channels", wavBytes(three), false, 0},
        {"rate 0", wavBytes(zeroRate), false, 0},
        {"not plain PCM", wavBytes(extensible), false, 0},
        {"no samples", wavBytes(empty), true, 0},
        {"data before fmt", dataFirst, false, 0},
        {"not RIFF", QByteArray("RIFX") + whole.mid(4), false, 0},
        {"not WAVE", whole.left(8) + "AVI " + whole.mid(12), false, 0},
        {"11 bytes", whole.left(11), false, 0},
        {"19 bytes", whole.left(19), false, 0},
        {"a header cut inside fmt", whole.left(30), false, 0},
        {"no data chunk", whole.left(chunkAt(whole, "data")), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int16_t> out;
        int rate = 0;
        EXPECT_EQ(readWavMono16(QByteArrayView(c.bytes), &out, &rate), c.ok);
        EXPECT_EQ(out.size(), c.samples);
        if (c.ok && c.samples == 100) {
            EXPECT_EQ(out, w.samples);
            EXPECT_EQ(rate, 16000);
        }
    }
    // The file reader and the bytes reader agree; a missing file is refused.
    ASSERT_TRUE(writeBytes(box.path("odd.wav"), whole));
    EXPECT_EQ(readBack(box.path("odd.wav")), w.samples);
    // Starts as true so that the false below must come from the call.
    bool ok = true;
    EXPECT_TRUE(readBack(box.path("nothing-here.wav"), nullptr, &ok).empty());
    EXPECT_FALSE(ok);
}

namespace {

// A one-second 16 kHz note of a constant level, as a file.
QString levelNote(const testkit::Sandbox& box, const QString& name, int16_t level, int samples = 16000) {
    WavSpec w;
    // Interpolating between equal samples gives the same level, so the mixed track shows where a
    // note lies without any waveform in the way. The level must not be 0 where nonZero is to find
    // it.
    w.samples.assign(size_t(samples), level);
    const QString path = box.path(name);
    EXPECT_TRUE(writeBytes(path, wavBytes(w)));
    return path;
}

// Both ends are inclusive, and both stay -1 for a silent track.
struct Span {
    int64_t first = -1, last = -1; // first and last non-zero samples
};
Span nonZero(const std::vector<int16_t>& t) {
    Span s;
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] != 0) {
            if (s.first < 0)
                s.first = int64_t(i);
            s.last = int64_t(i);
        }
    return s;
}

// Tape time in milliseconds. It is far from 0 so that a note time not taken relative to the clip's
// start would fall well outside these short tracks.
constexpr int64_t kStart = 1'000'000;

} // namespace

TEST(ClipVoice, NotesLandWhereTheFilmReachesThemAndKeepTheirPace) {
    testkit::Sandbox box;
    const QString note = levelNote(box, "note.wav", 1000);
    int mixed = -1;
    // Ten seconds at 48 kHz, no notes: exactly 480,000 samples of silence.
    const std::vector<int16_t> silent = mixClipVoice({}, kStart, 1.0, 10000, 48000, &mixed);
    EXPECT_EQ(silent.size(), 480000u);
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(nonZero(silent).first, -1);

    // At 2x, a note spoken 10 s into the tape begins 5 s into the film and lasts its own second.
    const std::vector<int16_t> t = mixClipVoice({{kStart + 10000, note}}, kStart, 2.0, 10000, 48000, &mixed);
    ASSERT_EQ(t.size(), 480000u);
    EXPECT_EQ(mixed, 1);
    const Span s = nonZero(t);
    // 10,000 ms of tape at 2x is 5000 ms of film, and 5000 × 48 samples is 240,000.
    EXPECT_EQ(s.first, 240000);
    // Source sample 15,999 lands at 3 × 15,999 = 47,997 past the start. It has no successor to
    // interpolate toward, so the track is zero after it.
    EXPECT_EQ(s.last, 240000 + 47997) << "16,000 samples at 16 kHz are 48,000 at 48 kHz, the last repeated twice";
    EXPECT_EQ(t[240000], 1000);
    EXPECT_EQ(t[260000], 1000);

    // At 1x the same note 2.5 s in sits at 2.5 s; at 4x at 0.625 s.
    EXPECT_EQ(nonZero(mixClipVoice({{kStart + 2500, note}}, kStart, 1.0, 10000, 48000)).first, 120000);
    EXPECT_EQ(nonZero(mixClipVoice({{kStart + 2500, note}}, kStart, 4.0, 10000, 48000)).first, 30000);
    // A note near the end is cut with the track.
    const std::vector<int16_t> late = mixClipVoice({{kStart + 19600, note}}, kStart, 2.0, 10000, 48000, &mixed);
    EXPECT_EQ(mixed, 1);
    // 19,600 / 2 = 9800 ms, or sample 470,400, which leaves room for 9600 of the note's samples. A
    // note that is cut still counts as mixed.
    EXPECT_EQ(nonZero(late).first, 470400);
    EXPECT_EQ(nonZero(late).last, 479999);
}

TEST(ClipVoice, SixteenKilohertzIsInterpolatedToThreeSamplesEach) {
    testkit::Sandbox box;
    WavSpec ramp;
    for (int i = 0; i < 50; ++i)
        ramp.samples.push_back(int16_t(i * 300));
    ASSERT_TRUE(writeBytes(box.path("ramp.wav"), wavBytes(ramp)));
    const std::vector<int16_t> t = mixClipVoice({{kStart, box.path("ramp.wav")}}, kStart, 1.0, 1000, 48000);
    ASSERT_EQ(t.size(), 48000u);
    // Steps of 300 split into exact thirds, so no rounding enters here. The loop stops at 48
    // because sample 49 has no following one.
    for (int i = 0; i < 49; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t[size_t(3 * i)], i * 300);
        EXPECT_EQ(t[size_t(3 * i + 1)], i * 300 + 100);
        EXPECT_EQ(t[size_t(3 * i + 2)], i * 300 + 200);
    }
    EXPECT_EQ(t[147], 49 * 300) << "the last sample";
    EXPECT_EQ(t[148], 0) << "past the note's end";

    // Rounding is half away from zero: halfway between -1 and -2 is -2.
    WavSpec halves;
    halves.rate = 24000;
    // At 24 kHz every odd output sample is a midpoint: -1.5, then -0.5 between -2 and 1, then 1.5.
    // Truncation would give -1, 0 and 1, and rounding halves upward would give -1 and 0 for the
    // negative ones.
    halves.samples = {-1, -2, 1, 2};
    ASSERT_TRUE(writeBytes(box.path("halves.wav"), wavBytes(halves)));
    const std::vector<int16_t> h = mixClipVoice({{kStart, box.path("halves.wav")}}, kStart, 1.0, 1000, 48000);
    EXPECT_EQ(h[0], -1);
    EXPECT_EQ(h[1], -2) << "-1.5";
    EXPECT_EQ(h[3], -1) << "-0.5";
    EXPECT_EQ(h[5], 2) << "1.5";
}

TEST(ClipVoice, OverlapsClipAtTheLimitsAndNeverWrap) {
    testkit::Sandbox box;
    const QString loud = levelNote(box, "loud.wav", 30000), low = levelNote(box, "low.wav", -30000);
    int mixed = 0;
    const std::vector<int16_t> up =
        mixClipVoice({{kStart, loud}, {kStart, loud}, {kStart + 500, loud}}, kStart, 1.0, 2000, 48000, &mixed);
    EXPECT_EQ(mixed, 3);
    // Two notes sum to 60,000 here, which 16 bits would wrap to -5536. The third starts at sample
    // 24,000, so sample 30,000 has 90,000 to clip.
    EXPECT_EQ(up[100], 32767);
    EXPECT_EQ(up[30000], 32767);
    const std::vector<int16_t> down = mixClipVoice({{kStart, low}, {kStart, low}}, kStart, 1.0, 2000, 48000);
    EXPECT_EQ(down[100], -32768);
    // Many notes at once stay pinned, however many.
    QList<ClipNote> crowd;
    for (int i = 0; i < 300; ++i)
        crowd.append({kStart, loud});
    // The sum is 9,000,000, which would wrap to 21,568 in 16 bits.
    EXPECT_EQ(mixClipVoice(crowd, kStart, 1.0, 1000, 48000)[10], 32767);
    const std::vector<int16_t> both = mixClipVoice({{kStart, loud}, {kStart, low}}, kStart, 1.0, 1000, 48000);
    EXPECT_EQ(both[10], 0);
}

TEST(ClipVoice, OnlyReadableNotesInsideTheTapeSpanAreMixed) {
    testkit::Sandbox box;
    const QString note = levelNote(box, "note.wav", 500);
    ASSERT_TRUE(writeBytes(box.path("junk.wav"), "not a wav at all"));
    int mixed = -1;
    // 3 s of film at 2x cover tape [start, start + 6 s).
    const std::vector<int16_t> t = mixClipVoice({{kStart - 1, note},
                                                 {kStart + 6000, note},
                                                 {kStart + 1000, box.path("junk.wav")},
                                                 {kStart + 1000, box.path("missing.wav")},
                                                 {kStart + 5999, note}},
                                                kStart, 2.0, 3000, 48000, &mixed);
    EXPECT_EQ(t.size(), 144000u);
    EXPECT_EQ(mixed, 1) << "before the clip, at its tape end, unreadable and missing notes are left out";
    // 5999 / 2 = 2999.5 ms, and × 48 that is 143,976. The half millisecond has to survive: rounded
    // up to 3000 ms, the note would start at 144,000, past the track's last sample.
    EXPECT_EQ(nonZero(t).first, 143976) << "5.999 s of tape at 2x";
    // Nothing to mix into: under one sample, or no speed.
    EXPECT_TRUE(mixClipVoice({{kStart, note}}, kStart, 2.0, 0, 48000, &mixed).empty());
    // The count was 1 from the mix above, so an empty result must write it too.
    EXPECT_EQ(mixed, 0);
    EXPECT_TRUE(mixClipVoice({{kStart, note}}, kStart, 0.0, 1000, 48000).empty());
    EXPECT_TRUE(mixClipVoice({{kStart, note}}, kStart, -1.0, 1000, 48000).empty());
    EXPECT_EQ(mixClipVoice({}, kStart, 1.0, 1, 1000).size(), 1u) << "1 ms at 1 kHz is one sample";
    // 0.999 of a sample rounds down to none.
    EXPECT_TRUE(mixClipVoice({}, kStart, 1.0, 1, 999).empty());
}
