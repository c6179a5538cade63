// The MP4 clip writer on real files read back by ffprobe and ffmpeg: the H.264 High and AAC mono
// tracks and their lengths, the audio running half a second ahead of the video but never past
// the clip, frames stretched to the clip's size, and clips that never replace or leave files.
#include "film/clip/FfmpegClipEncoder.h"
#include "film/clip/tests/ClipTestKit.h"

#include "FileSizeLimit.h"
#include "Sandbox.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <cmath>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::cliptest;

namespace {

// Checks the clip writer by encoding small synthetic clips in a sandbox folder and reading the
// results back. The helpers supply one set of valid settings, frames whose red level tells their
// index, a sine tone, and a folder listing that includes hidden files. Most tests start an
// encoder, set `pcm` where they need sound, add frames and finish, then compare the counters, the
// folder and the decoded file. Others abandon the clip, give it bad settings or no frame, or limit
// the file size, and expect no leftover file.
ClipEncoder::Params params(const QString& path, bool audio, int frames) {
    ClipEncoder::Params p;
    p.path = path;
    p.width = 320;
    p.height = 240;
    p.fps = 30;
    p.withAudio = audio;
    p.sampleRate = 48000;
    p.videoKbps = 8000;
    p.totalFrames = frames;
    return p;
}

// The red level rises by 3 for each index, so a decoded frame shows which one it is: frame 0 has
// 20 and frame 59 has 197. Indexes up to 78 stay within 255.
QImage colourFrame(int k, QSize size = {320, 240}) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(20 + 3 * k, 30, 60));
    return img;
}

// A sine with a peak of 6000, well inside the 16-bit range. Times are worked out for 48000 Hz, the
// rate `params` sets.
std::vector<int16_t> tone(int samples) {
    std::vector<int16_t> out(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i)
        out[size_t(i)] = int16_t(6000 * std::sin(2073.4511513692632 * i / 48000.0));
    return out;
}

// Files of a folder, hidden ones too.
QStringList filesIn(const QString& dir) {
    // The part file's name begins with a dot, so without the Hidden filter a leftover would go
    // unnoticed.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(ClipEncoder, SixtyFramesAndTwoSecondsOfToneAreTwoSecondsOfH264HighAndAacMono) {
    testkit::Sandbox box;
    const QString path = box.path("direct.mp4");
    QString error;
    std::unique_ptr<FfmpegClipEncoder> enc = FfmpegClipEncoder::start(params(path, true, 60), &error);
    ASSERT_TRUE(enc) << error.toStdString();
    // 96000 samples at 48000 Hz are exactly the two seconds that 60 frames last at 30 fps.
    enc->pcm = tone(96000);
    for (int k = 0; k < 60; ++k) {
        ASSERT_TRUE(enc->addFrame(colourFrame(k))) << k << " " << enc->lastError.toStdString();
        // At k = 29 the target was computed with 29 frames written: (30 / 30 + 0.5) * 48000 =
        // 72000, still below the clip's end at 96000.
        if (k == 29) {
            EXPECT_EQ(enc->audioTarget(), 72000) << "the 30th frame: 30 / 30 + 0.5 seconds";
            EXPECT_EQ(enc->samplesWritten(), 72000);
        }
    }
    EXPECT_EQ(enc->audioTarget(), 96000) << "the 60th frame: the clip's end, not 120,000";
    // The end was already reached with the 45th frame, at 45 / 30 + 0.5 = 2 seconds, so the track
    // is complete before `finish` is called.
    EXPECT_TRUE(enc->audioDone());
    EXPECT_FALSE(QFile::exists(path)) << "the clip has no name before it is finished";
    ASSERT_TRUE(enc->finish()) << enc->lastError.toStdString();
    EXPECT_EQ(enc->writtenPath, path);
    EXPECT_EQ(enc->framesWritten(), 60);
    EXPECT_EQ(enc->samplesWritten(), 96000);
    // Listed before the frames are extracted below, since those PNG files land in the same folder.
    EXPECT_EQ(filesIn(box.root()), QStringList{"direct.mp4"}) << "no part file is left";

    bool missing = false;
    // Run once just to tell a missing tool from a bad clip, so that the failure message names the
    // real cause.
    runTool("ffprobe", {"-version"}, &missing);
    ASSERT_FALSE(missing) << "ffprobe is not installed (scripts/bootstrap installs ffmpeg)";
    const Probe pr = probe(path);
    ASSERT_TRUE(pr.ok);
    EXPECT_EQ(pr.streams, 2);
    EXPECT_NEAR(pr.duration, 2.0, 0.05);
    EXPECT_EQ(pr.video.value("codec_name").toString(), "h264");
    EXPECT_EQ(pr.video.value("profile").toString(), "High");
    EXPECT_EQ(pr.video.value("pix_fmt").toString(), "yuv420p");
    EXPECT_EQ(pr.video.value("width").toInt(), 320);
    EXPECT_EQ(pr.video.value("height").toInt(), 240);
    EXPECT_EQ(number(pr.video, "nb_read_frames"), 60);
    EXPECT_EQ(pr.video.value("avg_frame_rate").toString(), "30/1");
    // The video has one tick per frame, so its length is exact and the tolerance is tight. Sound
    // comes in frames of 1024 samples, about 21 ms each, hence the wider 0.03 further down.
    EXPECT_NEAR(number(pr.video, "duration"), 2.0, 0.001);
    EXPECT_EQ(pr.audio.value("codec_name").toString(), "aac");
    EXPECT_EQ(pr.audio.value("channels").toInt(), 1);
    EXPECT_EQ(pr.audio.value("sample_rate").toString(), "48000");
    EXPECT_NEAR(number(pr.audio, "duration"), 2.0, 0.03);

    // Frames come back in their colours (H.264 is lossy: within a few levels).
    const QImage first = frameOf(path, 0, box.path("direct-frame0.png"));
    const QImage last = frameOf(path, 59, box.path("direct-frame59.png"));
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(last.isNull());
    // Sampled in the middle of a flat picture, where compression changes the colour least.
    EXPECT_NEAR(qRed(first.pixel(160, 120)), 20, 6);
    EXPECT_NEAR(qRed(last.pixel(160, 120)), 20 + 3 * 59, 6);
    EXPECT_NEAR(qBlue(last.pixel(160, 120)), 60, 6);
}

TEST(ClipEncoder, TheAudioTargetRunsHalfASecondAheadButNeverPastTheEnd) {
    struct Row {
        int64_t framesWritten;
        int totalFrames, fps, rate;
        int64_t target;
    };
    // The last row covers rounding: 44100 * 7 / 24 is 12862.5 and is cut to 12862, below the 27562
    // that the half-second rule allows. The row with 0 fps expects 0 and not a division by zero.
    const Row rows[] = {
        {0, 60, 30, 48000, 25600},  // (1/30 + 0.5) s
        {29, 60, 30, 48000, 72000}, // the 30th frame
        {44, 60, 30, 48000, 96000}, // 1.5 + 0.5 s is the end
        {59, 60, 30, 48000, 96000}, // never 120,000
        {0, 0, 30, 48000, 1600},    // unknown length: the end of the frame being added
        {9, 0, 30, 48000, 16000},   {0, 60, 0, 48000, 0}, {2, 7, 24, 44100, 12862},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.framesWritten);
        EXPECT_EQ(FfmpegClipEncoder::audioTargetFor(r.framesWritten, r.totalFrames, r.fps, r.rate), r.target);
    }
}

// Passing 0 for `totalFrames` leaves the length open, so each frame's target is just its own end,
// 1600 samples further on.
TEST(ClipEncoder, WithoutAKnownLengthTheAudioEndsWithTheLastFrame) {
    testkit::Sandbox box;
    const QString path = box.path("open-ended.mp4");
    QString error;
    auto enc = FfmpegClipEncoder::start(params(path, true, 0), &error);
    ASSERT_TRUE(enc) << error.toStdString();
    // Of the 72000 samples the clip takes, 71000 lie past the end of this tone.
    enc->pcm = tone(1000); // shorter than the clip: the rest is silence
    for (int k = 0; k < 45; ++k)
        ASSERT_TRUE(enc->addFrame(colourFrame(k)));
    // An open-ended track has no end to reach while frames are added; `finish` is what ends it.
    EXPECT_FALSE(enc->audioDone());
    ASSERT_TRUE(enc->finish()) << enc->lastError.toStdString();
    // The target after the 45th frame was already 45 * 1600 = 72000, so `finish` adds no samples
    // and just flushes the encoder.
    EXPECT_EQ(enc->samplesWritten(), 72000) << "45 frames at 30 fps";
    const Probe pr = probe(path);
    ASSERT_TRUE(pr.ok);
    EXPECT_NEAR(number(pr.audio, "duration"), 1.5, 0.03);
    EXPECT_NEAR(number(pr.video, "duration"), 1.5, 0.001);
}

TEST(ClipEncoder, AFrameOfAnotherSizeIsStretchedAndAVideoOnlyClipHasOneTrack) {
    testkit::Sandbox box;
    const QString path = box.path("stretch.mp4");
    QString error;
    auto enc = FfmpegClipEncoder::start(params(path, false, 3), &error);
    ASSERT_TRUE(enc) << error.toStdString();
    // 100 x 300, left half red and right half blue, in a premultiplied format.
    QImage tall(100, 300, QImage::Format_ARGB32_Premultiplied);
    // The painter has to end before the image is used, so that the drawing is complete and the
    // image is no longer being painted on.
    QPainter p(&tall);
    p.fillRect(0, 0, 50, 300, QColor(220, 20, 20));
    p.fillRect(50, 0, 50, 300, QColor(20, 20, 220));
    p.end();
    // The premultiplied format matches neither layout that the writer passes straight on, so these
    // frames go through the stretch and the format conversion.
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(enc->addFrame(tall));
    ASSERT_TRUE(enc->finish());
    const Probe pr = probe(path);
    EXPECT_EQ(pr.streams, 1);
    EXPECT_TRUE(pr.audio.isEmpty());
    const QImage back = frameOf(path, 0, box.path("stretch-frame0.png"));
    ASSERT_EQ(back.size(), QSize(320, 240)) << "aspect ignored";
    // Column 40 of 320 maps back to about column 12 of 100, deep in the red half, and column 280
    // to about 87 in the blue half. Both stay clear of the blurred seam at 160.
    EXPECT_GT(qRed(back.pixel(40, 120)), 180);
    EXPECT_LT(qBlue(back.pixel(40, 120)), 70);
    EXPECT_GT(qBlue(back.pixel(280, 120)), 180);
    EXPECT_LT(qRed(back.pixel(280, 120)), 70);
    // After finish: nothing more is taken and the file is left as it is.
    const QByteArray bytes = testkit::Sandbox::readFile(path);
    // `finish` released the FFmpeg state, so both calls return false at their first check and do
    // not touch the file.
    EXPECT_FALSE(enc->addFrame(colourFrame(0)));
    EXPECT_FALSE(enc->finish());
    EXPECT_EQ(testkit::Sandbox::readFile(path), bytes);
}

TEST(ClipEncoder, AnAbandonedClipLeavesNoFileAndNeverTakesAnother) {
    testkit::Sandbox box;
    const QString path = box.path("clips/take.mp4");
    // The writer does not create folders; without this the part file could not be opened.
    QDir().mkpath(box.path("clips"));
    // A first take, finished.
    {
        // A null error pointer is allowed when the caller does not want the reason.
        auto enc = FfmpegClipEncoder::start(params(path, true, 10), nullptr);
        ASSERT_TRUE(enc);
        // Ten frames at 30 fps take 10 * 1600 = 16000 samples, so the tone fills the clip exactly.
        enc->pcm = tone(16000);
        for (int k = 0; k < 10; ++k)
            ASSERT_TRUE(enc->addFrame(colourFrame(k)));
        ASSERT_TRUE(enc->finish());
    }
    const QByteArray firstTake = testkit::Sandbox::readFile(path);
    ASSERT_FALSE(firstTake.isEmpty());
    // A retake stopped half way: the first take is untouched and nothing else is left.
    {
        // Leaving this block without calling `finish` runs the destructor, which is what has to
        // remove the part file.
        auto enc = FfmpegClipEncoder::start(params(path, true, 10), nullptr);
        ASSERT_TRUE(enc);
        for (int k = 0; k < 5; ++k)
            ASSERT_TRUE(enc->addFrame(colourFrame(k)));
        EXPECT_EQ(filesIn(box.path("clips")).size(), 2) << "the take and the retake's part file";
    }
    EXPECT_EQ(filesIn(box.path("clips")), QStringList{"take.mp4"});
    // Comparing bytes, and not just names, shows that the retake did not write into the first
    // clip.
    EXPECT_EQ(testkit::Sandbox::readFile(path), firstTake);
    // A retake finished: both clips stay, the second beside the first.
    for (const char* expected : {"take-2.mp4", "take-3.mp4"}) {
        // The same path is requested each time. The first round finds take.mp4 taken and becomes
        // take-2.mp4, the second also finds that one and becomes take-3.mp4.
        auto enc = FfmpegClipEncoder::start(params(path, false, 4), nullptr);
        ASSERT_TRUE(enc);
        for (int k = 0; k < 4; ++k)
            ASSERT_TRUE(enc->addFrame(colourFrame(40 + k)));
        ASSERT_TRUE(enc->finish());
        EXPECT_EQ(QFileInfo(enc->writtenPath).fileName(), QString::fromLatin1(expected));
    }
    EXPECT_EQ(testkit::Sandbox::readFile(path), firstTake);
    // In the name order the hyphen sorts before the dot, which puts take.mp4 last.
    EXPECT_EQ(filesIn(box.path("clips")), (QStringList{"take-2.mp4", "take-3.mp4", "take.mp4"}));
    EXPECT_EQ(probe(box.path("clips/take-2.mp4")).streams, 1);
    EXPECT_EQ(ClipEncoder::freePathFor(box.path("clips/new.mp4")), box.path("clips/new.mp4"));
    // The call just looks for a name. With take-2 and take-3 on disk the next free number is 4.
    EXPECT_EQ(ClipEncoder::freePathFor(path), box.path("clips/take-4.mp4"));
}

TEST(ClipEncoder, ASizeOrPlaceItCannotWriteIsRefusedWithItsSentence) {
    testkit::Sandbox box;
    // Most cases aim at this existing file, so the test also shows that a refused open leaves the
    // target's content alone.
    const QString kept = box.writeFile("keep.mp4", "an earlier clip");
    struct Case {
        const char* name;
        // Each edit breaks one field of otherwise valid settings, so a refusal can be put down to
        // that field.
        std::function<void(ClipEncoder::Params&)> edit;
        const char* starts;
    };
    const Case cases[] = {
        {"an odd width", [](ClipEncoder::Params& p) { p.width = 321; }, "Creating the MP4 writer: "},
        {"no height", [](ClipEncoder::Params& p) { p.height = 0; }, "Creating the MP4 writer: "},
        {"no frame rate", [](ClipEncoder::Params& p) { p.fps = 0; }, "Creating the MP4 writer: "},
        {"no file name", [](ClipEncoder::Params& p) { p.path.clear(); }, "Creating the MP4 writer: "},
        {"a folder that is not there", [&](ClipEncoder::Params& p) { p.path = box.path("no/such/dir/x.mp4"); },
         "Creating the MP4 writer: "},
        {"a sample rate no AAC takes", [](ClipEncoder::Params& p) { p.sampleRate = 7; }, "Creating the MP4 writer: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sound is switched on because the sample rate is checked just for clips that have it.
        ClipEncoder::Params p = params(kept, true, 10);
        c.edit(p);
        QString error;
        // Opened through the base class, which covers the `ClipEncoder::open` path as well.
        const std::unique_ptr<ClipEncoder> enc = ClipEncoder::open(p, &error);
        EXPECT_FALSE(enc);
        EXPECT_TRUE(error.startsWith(QLatin1String(c.starts))) << error.toStdString();
        EXPECT_EQ(testkit::Sandbox::readFile(kept), "an earlier clip") << "a failed open removes nothing";
    }
    // Bad values are refused before a part file is created, and in the missing folder none can be
    // created, so the earlier clip is all that remains.
    EXPECT_EQ(filesIn(box.root()), QStringList{"keep.mp4"});
}

TEST(ClipEncoder, TheFilesBoxesAgreeWithTheFramesAndSamplesItWasGiven) {
    testkit::Sandbox box;
    struct Row {
        int frames, fps;
        bool audio;
    };
    // The lengths include a single frame, 61 frames, which is one more than the 60-frame key
    // interval at 30 fps, and 7 frames at 60 fps, whose 5600 samples do not fill whole 1024-sample
    // AAC frames.
    const Row rows[] = {{1, 30, false}, {1, 30, true}, {2, 30, true}, {61, 30, true}, {48, 24, false}, {7, 60, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.frames << " frames at " << r.fps << (r.audio ? " with sound" : ""));
        // The sound flag is part of the name because two rows share 1 frame at 30 fps; without it
        // the second clip would be given a numbered name and the check would read the first.
        ClipEncoder::Params p = params(box.path(QStringLiteral("boxes-%1-%2-%3.mp4").arg(r.frames).arg(r.fps).arg(r.audio)),
                                       r.audio, r.frames);
        p.fps = r.fps;
        auto enc = FfmpegClipEncoder::start(p, nullptr);
        ASSERT_TRUE(enc);
        // One second of tone is longer than most of these clips and is cut at their end. The
        // 61-frame clip needs 97600 samples and gets silence after the first 48000.
        enc->pcm = tone(48000);
        for (int k = 0; k < r.frames; ++k)
            ASSERT_TRUE(enc->addFrame(colourFrame(k)));
        ASSERT_TRUE(enc->finish()) << enc->lastError.toStdString();
        const Mp4Layout mp4 = mp4Layout(p.path);
        EXPECT_TRUE(mp4.tiled) << "the top-level boxes cover the file exactly";
        ASSERT_GE(mp4.topLevel.size(), 3);
        EXPECT_EQ(mp4.topLevel.first(), "ftyp");
        EXPECT_LT(mp4.topLevel.indexOf("moov"), mp4.topLevel.indexOf("mdat")) << "the index before the media";
        EXPECT_EQ(mp4.tracks.size(), r.audio ? 2 : 1);
        const Mp4Track* video = mp4.track("vide");
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->timescale, quint32(r.fps)) << "one tick a frame";
        EXPECT_EQ(video->samples, quint32(r.frames));
        EXPECT_EQ(video->sttsSamples, quint64(r.frames));
        // With one tick per frame the durations add up to the frame count, so the sum equals the
        // number of samples.
        EXPECT_EQ(video->sttsDuration, quint64(r.frames));
        EXPECT_EQ(video->duration, quint64(r.frames));
        ASSERT_GT(mp4.movieTimescale, 0u);
        const double seconds = double(r.frames) / r.fps;
        // The movie header has its own, possibly coarser, timescale, so lengths stored in it can
        // be off by a rounding of up to one tick.
        const double tick = 1.0 / mp4.movieTimescale;
        EXPECT_NEAR(double(mp4.movieDuration) / mp4.movieTimescale, seconds, tick);
        EXPECT_NEAR(double(video->tkhdDuration) / mp4.movieTimescale, seconds, tick);
        if (r.audio) {
            const Mp4Track* audio = mp4.track("soun");
            ASSERT_NE(audio, nullptr);
            EXPECT_EQ(audio->timescale, 48000u);
            EXPECT_EQ(audio->sttsSamples, audio->samples);
            EXPECT_NEAR(double(audio->tkhdDuration) / mp4.movieTimescale, seconds, tick) << "the sound ends with the film";
            // AAC frames of 1024 samples, the encoder's priming frame among them: all of the
            // film's samples are in the track.
            EXPECT_GE(audio->sttsDuration, quint64(48000) * r.frames / r.fps);
        }
    }
}

TEST(ClipEncoder, AClipGivenNoFrameIsRefusedAndLeavesNoFile) {
    testkit::Sandbox box;
    for (bool audio : {false, true}) {
        SCOPED_TRACE(audio);
        const QString path = box.path("empty.mp4");
        auto enc = FfmpegClipEncoder::start(params(path, audio, 0), nullptr);
        ASSERT_TRUE(enc);
        // Samples alone do not make a clip: the sound is set here, yet `finish` still refuses
        // because no frame was added.
        enc->pcm = tone(4800);
        EXPECT_FALSE(enc->finish());
        EXPECT_TRUE(enc->lastError.startsWith("Finishing the MP4: ")) << enc->lastError.toStdString();
        EXPECT_TRUE(enc->writtenPath.isEmpty());
        // The encoder is still alive at this point, so it is `finish`, and not the destructor,
        // that removed the part file.
        EXPECT_TRUE(filesIn(box.root()).isEmpty()) << filesIn(box.root()).join(' ').toStdString();
    }
}

// A disk that fills part way through a clip of busy frames: the writer stops at the frame that
// could not be written, with its reason, rather than taking every frame to fail at the end.
TEST(ClipEncoder, AFullDiskStopsTheClipAtTheFrameItRefused) {
    testkit::Sandbox box;
    const QString path = box.path("full.mp4");
    auto enc = FfmpegClipEncoder::start(params(path, false, 120), nullptr);
    ASSERT_TRUE(enc);
    // The fixed seed gives the same noise on each run.
    QRandomGenerator noise(7); // frames no encoder can squeeze: a third of a megabyte each
    int added = 0;
    {
        // The limit object lives in this inner block, so the checks and the removal of the part
        // file come after its scope has ended.
        const testkit::FileSizeLimit full(256 * 1024);
        ASSERT_TRUE(full.set());
        for (; added < 120; ++added) {
            QImage frame(320, 240, QImage::Format_RGB32);
            for (int y = 0; y < frame.height(); ++y)
                noise.fillRange(reinterpret_cast<quint32*>(frame.scanLine(y)), frame.width());
            // Leaving the loop here keeps `added` at the number of frames accepted before the
            // refused one.
            if (!enc->addFrame(frame))
                break;
        }
    }
    // At 8000 kbit/s and 30 fps the target averages about 33 KB a frame, so 256 KiB corresponds to
    // roughly eight frames. The bound of 60 leaves room for frames the encoder holds back before
    // it writes them.
    EXPECT_LT(added, 60) << "stopped within a few frames of the full disk";
    EXPECT_TRUE(enc->lastError.startsWith("Writing a frame: ")) << enc->lastError.toStdString();
    // The clip is abandoned without `finish`, so the destructor has to close and delete the part
    // file.
    enc.reset();
    EXPECT_TRUE(filesIn(box.root()).isEmpty()) << filesIn(box.root()).join(' ').toStdString();
}
