// Clips of the film room on real files read back by ffprobe and ffmpeg: 2 s at 2x step the tape
// 4 s into a 60-frame film with the watermark, the trader's voice notes become its sound track
// where they were spoken, a wide window films at 1920 wide, too little tape and tapeless or
// blind windows are refused with their sentences, Stop and a window that goes mid-film leave no
// file, a retake keeps both clips, the window holds while it films, and C opens the clip dialog.
#include "film/tests/FilmTestKit.h"

#include "chart/ChartParts.h"
#include "core/SessionEventLog.h"
#include "film/GameFilmWindow.h"
#include "film/clip/tests/ClipTestKit.h"
#include "FileSizeLimit.h"
#include "voice/SoundEngine.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <cmath>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::filmtest;
using namespace quorvane::cliptest;

namespace {

// 2026-09-21 13:30:00 UTC: twelve seconds of ES swaying 1.6 points, a print every 20 ms.
constexpr int64_t kT = 1789997400000;

QByteArray swayTape() {
    std::vector<Print> prints;
    for (int i = 0; i < 600; ++i)
        prints.push_back({kT + 20 * i, std::round((7000 + 1.6 * std::sin(i / 40.0)) * 4) / 4, 3, i % 3 != 0});
    return tapeJson(kT - 50, kT + 12050, prints);
}

std::unique_ptr<GameFilmWindow> filmRoom(FilmWorld& world, QSize size = {1280, 760},
                                         GameFilmWindow::Mode mode = GameFilmWindow::Mode::Film) {
    auto w = std::make_unique<GameFilmWindow>(&world.engine, mode, *world.store);
    w->resize(size);
    EXPECT_TRUE(w->startFromFixture("ES", swayTape(), QByteArray(), QByteArray()));
    w->show();
    passes(10);
    return w;
}

GameFilmWindow::ClipSpec spec(const QString& path, int seconds = 2, double speed = 2.0, bool notes = false) {
    GameFilmWindow::ClipSpec s;
    s.lengthSeconds = seconds;
    s.speed = speed;
    s.voiceNotes = notes;
    s.fps = 30;
    s.path = path;
    return s;
}

int64_t clockOf(const GameFilmWindow& w) { return w.feed()->cursorUs() / 1000; }

QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A 16 kHz mono note of a 440 Hz tone, `ms` long.
QByteArray toneNote(int ms) {
    WavSpec w;
    for (int i = 0; i < 16 * ms; ++i)
        w.samples.push_back(int16_t(8000 * std::sin(2764.601535159018 * i / 16000.0)));
    return wavBytes(w);
}

// The clip's sound decoded back to 48 kHz mono samples.
std::vector<int16_t> soundOf(const QString& clip) {
    const QByteArray raw =
        runTool("ffmpeg", {"-v", "error", "-i", clip, "-f", "s16le", "-ac", "1", "-ar", "48000", "-"});
    std::vector<int16_t> out(size_t(raw.size() / 2));
    std::memcpy(out.data(), raw.constData(), out.size() * 2);
    return out;
}

// The session whose event log the notes are spoken into; its folder.
constexpr int64_t kSessionId = kT - 3600000;
QString noteSession(FilmWorld& world) {
    const QString folder = world.box.path("sessions");
    SessionEventLog::instance().beginSession(kSessionId, folder);
    return folder;
}

int peak(const std::vector<int16_t>& s, size_t from, size_t to) {
    int p = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i)
        p = std::max(p, std::abs(int(s[i])));
    return p;
}

} // namespace

TEST(GameFilmClip, TwoSecondsAtTwiceTheSpeedFilmTheRoomForFourSecondsOfTape) {
    FilmWorld world;
    auto w = filmRoom(world);
    EXPECT_TRUE(w->clipButtonForTest()) << "CLIP is enabled once the tape loads";
    const QString path = world.box.path("clips/film.mp4");
    QDir().mkpath(world.box.path("clips"));
    const int64_t before = clockOf(*w);
    int calls = 0, lastTotal = 0;
    QString error;
    const QString written = w->exportClip(spec(path), &error, [&](int done, int total) {
        ++calls;
        EXPECT_EQ(done, calls);
        lastTotal = total;
        return true;
    });
    ASSERT_EQ(written, path) << error.toStdString();
    EXPECT_EQ(calls, 60);
    EXPECT_EQ(lastTotal, 60);
    const int64_t moved = clockOf(*w) - before;
    EXPECT_GE(moved, 3900);
    EXPECT_LE(moved, 4000);
    EXPECT_NE(w->feed()->state(), ReplayFeed::Playing) << "the film leaves the tape where the clip ended";
    EXPECT_FALSE(w->filming());
    const Probe pr = probe(path);
    ASSERT_TRUE(pr.ok);
    EXPECT_EQ(pr.streams, 1) << "no voice notes: no sound track";
    EXPECT_NEAR(pr.duration, 2.0, 0.05);
    EXPECT_EQ(number(pr.video, "nb_read_frames"), 60);
    EXPECT_EQ(pr.video.value("width").toInt(), 1280);
    EXPECT_EQ(pr.video.value("height").toInt(), 760);
    EXPECT_EQ(pr.video.value("profile").toString(), "High");
    EXPECT_EQ(filesIn(world.box.path("clips")), QStringList{"film.mp4"});

    // The watermark sits in the bottom-right corner: orange letters on a dark box.
    const QImage last = frameOf(path, 59, world.box.path("clips/frame59.png"));
    ASSERT_EQ(last.size(), QSize(1280, 760));
    keepPicture(last, "clip-frame59.png");
    keepPicture(frameOf(path, 0, world.box.path("clips/frame0.png")), "clip-frame0.png");
    const int s = 760 / 42;
    int orange = 0;
    for (int y = 760 - s - 2 * s; y < 760 - s; ++y)
        for (int x = 900; x < 1280 - s; ++x) {
            const QRgb p = last.pixel(x, y);
            orange += qRed(p) > 200 && qGreen(p) > 70 && qGreen(p) < 150 && qBlue(p) < 90 ? 1 : 0;
        }
    EXPECT_GT(orange, 40) << "the product word";
}

TEST(GameFilmClip, VoiceNotesSpokenInTheSpanBecomeTheSoundTrackAtTheirMoments) {
    FilmWorld world;
    const QString folder = noteSession(world);
    SessionEventLog& log = SessionEventLog::instance();
    auto w = filmRoom(world);
    const int64_t clock = clockOf(*w);
    // A one-second note spoken a second of tape after the clock, one for another symbol, one
    // whose name reaches outside the log's folder, one whose file is gone.
    const QString name = QStringLiteral("session-%1-note-%2.wav").arg(kSessionId).arg(clock + 1000);
    ASSERT_TRUE(writeBytes(folder + "/" + name, toneNote(1000)));
    ASSERT_TRUE(writeBytes(world.box.path("outside.wav"), toneNote(1000)));
    log.record(SessionEvent{clock + 1000, SessionEventKind::Note, "ES", name, {}});
    log.record(SessionEvent{clock + 1500, SessionEventKind::Note, "NQ", name, {}});
    log.record(SessionEvent{clock + 2000, SessionEventKind::Note, "ES", "../outside.wav", {}});
    log.record(SessionEvent{clock + 2500, SessionEventKind::Note, "ES", "session-9-note-9.wav", {}});
    log.record(SessionEvent{clock + 3000, SessionEventKind::Fill, "ES", name, {}});
    const QList<ClipNote> notes = w->voiceNotesIn(clock, clock + 4000);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes.first().tMs, clock + 1000);
    EXPECT_EQ(notes.first().path, folder + "/" + name);
    EXPECT_TRUE(w->voiceNotesIn(clock + 1001, clock + 4000).isEmpty());
    EXPECT_TRUE(w->voiceNotesIn(clock + 4000, clock).isEmpty());

    const QString path = world.box.path("voiced.mp4");
    QString error;
    ASSERT_EQ(w->exportClip(spec(path, 2, 2.0, true), &error), path) << error.toStdString();
    const Probe pr = probe(path);
    EXPECT_EQ(pr.streams, 2);
    EXPECT_EQ(pr.audio.value("channels").toInt(), 1);
    EXPECT_NEAR(number(pr.audio, "duration"), 2.0, 0.05);
    // Spoken a second into the tape at 2x: half a second into the film, for its own second.
    const std::vector<int16_t> sound = soundOf(path);
    ASSERT_GE(sound.size(), 90000u);
    EXPECT_LT(peak(sound, 0, 22000), 300) << "silence before the note";
    EXPECT_GT(peak(sound, 26000, 70000), 6000) << "the note";
    EXPECT_LT(peak(sound, 76000, 96000), 300) << "silence after it";

    // Without notes asked for, the same span has no sound track.
    w->feed()->seek(clock);
    const QString quiet = w->exportClip(spec(world.box.path("quiet.mp4")), &error);
    EXPECT_EQ(probe(quiet).streams, 1);
}

TEST(GameFilmClip, AWindowWiderThan1920FilmsAt1920WideWithAnEvenHeight) {
    FilmWorld world;
    auto w = filmRoom(world, {3000, 901});
    ASSERT_EQ(w->grab().size(), QSize(3000, 901));
    const QString path = world.box.path("wide.mp4");
    QString error;
    ASSERT_EQ(w->exportClip(spec(path, 1, 8.0), &error), path) << error.toStdString();
    const Probe pr = probe(path);
    EXPECT_EQ(pr.video.value("width").toInt(), 1920);
    EXPECT_EQ(pr.video.value("height").toInt(), 576) << "901 x 0.64 = 576.64, down to even";
    EXPECT_EQ(number(pr.video, "nb_read_frames"), 30);
}

TEST(GameFilmClip, WindowsThatCannotBeFilmedSaySoAndWriteNothing) {
    FilmWorld world;
    const QString dir = world.box.path("refused");
    QDir().mkpath(dir);
    QString error;
    {
        auto w = filmRoom(world);
        w->feed()->seek(kT + 11700);
        EXPECT_TRUE(w->exportClip(spec(dir + "/tooshort.mp4"), &error).isEmpty());
        EXPECT_EQ(error, "Less than a second of tape is left after the clock. Scrub back, then CLIP.");
        // Three seconds left at 4x are 750 ms of film.
        w->feed()->seek(kT + 9050);
        EXPECT_TRUE(w->exportClip(spec(dir + "/fourx.mp4", 30, 4.0), &error).isEmpty());
        EXPECT_TRUE(error.startsWith("Less than a second"));
    }
    {
        GameFilmWindow empty(&world.engine, GameFilmWindow::Mode::Film, *world.store);
        empty.resize(1000, 700);
        ASSERT_TRUE(empty.startFromFixture("ES", tapeJson(kT, kT + 60000, {}), QByteArray(), QByteArray()));
        EXPECT_FALSE(empty.clipButtonForTest());
        EXPECT_TRUE(empty.exportClip(spec(dir + "/empty.mp4"), &error).isEmpty());
        EXPECT_EQ(error, "A clip is filmed from recorded tape, and this window has none.");
        // Bars standing in for the missing tape are no tape either.
        GameFilmWindow bars(&world.engine, GameFilmWindow::Mode::Film, *world.store);
        ASSERT_TRUE(bars.startFromFixture("ES", tapeJson(kT, kT + 600000, {}), barsJson(kT, 10), QByteArray()));
        EXPECT_TRUE(bars.barReplayActive());
        EXPECT_TRUE(bars.exportClip(spec(dir + "/bars.mp4"), &error).isEmpty());
        EXPECT_EQ(error, "A clip is filmed from recorded tape, and this window has none.");
    }
    {
        GameFilmWindow blind(&world.engine, GameFilmWindow::Mode::Drill, *world.store);
        blind.setBlindMode(true);
        blind.resize(1000, 700);
        ASSERT_TRUE(blind.startFromFixture("ES", swayTape(), QByteArray(), QByteArray()));
        EXPECT_FALSE(blind.clipButtonForTest()) << "a blind drill has tape but no CLIP";
        EXPECT_TRUE(blind.exportClip(spec(dir + "/blind.mp4"), &error).isEmpty());
        EXPECT_EQ(error, "A blind drill is never filmed ahead of its clock.");
        // Blind set after the tape is in takes CLIP away as well.
        GameFilmWindow late(&world.engine, GameFilmWindow::Mode::Drill, *world.store);
        ASSERT_TRUE(late.startFromFixture("ES", swayTape(), QByteArray(), QByteArray()));
        EXPECT_TRUE(late.clipButtonForTest());
        late.setBlindMode(true);
        EXPECT_FALSE(late.clipButtonForTest());
    }
    EXPECT_TRUE(filesIn(dir).isEmpty());
}

// A disk that fills while the clip is filmed, and a folder the clip cannot be written in: the
// export says why, reports no clip and leaves no file, whole or part, behind.
TEST(GameFilmClip, AFullDiskOrAFolderThatTakesNoFileIsSaidAndLeavesNoFile) {
    FilmWorld world;
    auto w = filmRoom(world);
    const QString dir = world.box.path("nowhere");
    QDir().mkpath(dir);
    const int64_t clock = clockOf(*w);
    QString error;
    {
        // Room for the header and a few frames, not for two seconds of film.
        const testkit::FileSizeLimit full(48 * 1024);
        ASSERT_TRUE(full.set());
        EXPECT_TRUE(w->exportClip(spec(dir + "/full.mp4"), &error).isEmpty());
    }
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(filesIn(dir).isEmpty()) << filesIn(dir).join(',').toStdString();
    // A file stands where the clip's folder should be.
    QFile blocker(dir + "/Quorvane");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    w->feed()->seek(clock);
    error.clear();
    EXPECT_TRUE(w->exportClip(spec(dir + "/Quorvane/clip.mp4"), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(filesIn(dir), QStringList{"Quorvane"});
    EXPECT_FALSE(w->filming());
}

TEST(GameFilmClip, StopLeavesNoFileAndARetakeKeepsBothClips) {
    FilmWorld world;
    auto w = filmRoom(world);
    const QString dir = world.box.path("takes");
    QDir().mkpath(dir);
    const QString path = dir + "/" + GameFilmWindow::clipFileName("ES", clockOf(*w));
    const int64_t clock = clockOf(*w);
    QString error;
    ASSERT_EQ(w->exportClip(spec(path, 1, 4.0), &error), path) << error.toStdString();
    const QByteArray first = testkit::Sandbox::readFile(path);
    // The same second of tape again, stopped after five frames: "Stopped.", and the first clip stays.
    w->feed()->seek(clock);
    EXPECT_TRUE(w->exportClip(spec(path, 1, 4.0), &error, [](int done, int) { return done < 5; }).isEmpty());
    EXPECT_EQ(error, "Stopped.");
    EXPECT_EQ(filesIn(dir), QStringList{QFileInfo(path).fileName()});
    EXPECT_EQ(testkit::Sandbox::readFile(path), first);
    // Filmed through: both clips are kept, the retake beside the first.
    w->feed()->seek(clock);
    const QString retake = w->exportClip(spec(path, 1, 4.0), &error);
    EXPECT_EQ(retake, path.chopped(4) + "-2.mp4") << error.toStdString();
    EXPECT_EQ(testkit::Sandbox::readFile(path), first);
    EXPECT_EQ(filesIn(dir).size(), 2);
    EXPECT_EQ(number(probe(retake).video, "nb_read_frames"), 30);
    EXPECT_TRUE(GameFilmWindow::clipFileName("ES", clock).startsWith("film-ES-"));
    EXPECT_TRUE(GameFilmWindow::clipFileName("", clock).startsWith("film-tape-"));
    EXPECT_TRUE(GameFilmWindow::clipFileName("/ES Z6", clock).startsWith("film--ES-Z6-"));
}

// The film silences the terminal while it films without touching the trader's sound switch:
// a crash or a kill mid-film must not start the next session muted, nor unmute a trader who
// had muted, and a settings load meanwhile does not break the silence.
TEST(GameFilmClip, TheFilmsSilenceLeavesTheTradersSoundSwitchAsStored) {
    FilmWorld world;
    const QString dir = world.box.path("switch");
    QDir().mkpath(dir);
    SoundEngine& sound = SoundEngine::instance();
    for (const bool mutedBefore : {false, true}) {
        sound.setMuted(mutedBefore);
        auto w = filmRoom(world);
        bool mutedMeanwhile = false, mutedAfterALoad = false;
        QVariant storedMeanwhile;
        QString error;
        const QString path = w->exportClip(spec(dir + QStringLiteral("/m%1.mp4").arg(mutedBefore), 1, 4.0), &error,
                                           [&](int done, int) {
                                               if (done == 3) {
                                                   mutedMeanwhile = sound.muted();
                                                   storedMeanwhile = QSettings().value(QStringLiteral("audio/enabled"));
                                                   sound.reloadConfig();
                                                   mutedAfterALoad = sound.muted();
                                               }
                                               return true;
                                           });
        ASSERT_FALSE(path.isEmpty()) << error.toStdString();
        EXPECT_TRUE(mutedMeanwhile) << mutedBefore;
        EXPECT_TRUE(mutedAfterALoad) << mutedBefore;
        EXPECT_EQ(storedMeanwhile.toBool(), !mutedBefore) << "what a start after a crash mid-film reads";
        EXPECT_EQ(sound.muted(), mutedBefore);
        EXPECT_EQ(QSettings().value(QStringLiteral("audio/enabled")).toBool(), !mutedBefore);
    }
    sound.setMuted(false);
}

TEST(GameFilmClip, TheWindowHoldsWhileItFilmsAndTheFilmStopsCleanlyIfTheWindowGoes) {
    FilmWorld world;
    const QString dir = world.box.path("held");
    QDir().mkpath(dir);
    SoundEngine& sound = SoundEngine::instance();
    sound.setMuted(false);
    {
        auto w = filmRoom(world);
        QSignalSpy filming(w.get(), &GameFilmWindow::filmingChanged);
        bool closed = true, mutedMeanwhile = false;
        QString error;
        const QString path = w->exportClip(spec(dir + "/held.mp4", 1, 4.0), &error, [&](int done, int) {
            if (done == 3) {
                closed = w->close();
                mutedMeanwhile = sound.muted();
            }
            return true;
        });
        EXPECT_FALSE(closed) << "a close while filming is refused";
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(mutedMeanwhile);
        EXPECT_FALSE(sound.muted()) << "the sound comes back";
        EXPECT_EQ(path, dir + "/held.mp4") << error.toStdString();
        ASSERT_EQ(filming.size(), 2);
        EXPECT_TRUE(filming.at(0).at(0).toBool());
        EXPECT_FALSE(filming.at(1).at(0).toBool());
        EXPECT_TRUE(w->close()) << "and allowed once the clip is done";
    }
    // A window destroyed while it films: the film stops, says so, and leaves no file.
    GameFilmWindow* doomed = filmRoom(world).release();
    QString error = "unset";
    const QString path = doomed->exportClip(spec(dir + "/gone.mp4", 1, 4.0), &error, [&](int done, int) {
        if (done == 3)
            delete doomed;
        return true;
    });
    EXPECT_TRUE(path.isEmpty());
    EXPECT_EQ(error, "The window closed while the clip was filmed.");
    EXPECT_EQ(filesIn(dir), QStringList{"held.mp4"});
    EXPECT_FALSE(sound.muted());
}

// The dialog counts the notes the clip will hold: the tape's end cuts the film short of the
// length times the speed, and a note spoken after the tape ends is in no frame of it.
TEST(GameFilmClip, TheClipDialogCountsOnlyTheNotesItsFilmWillHold) {
    FilmWorld world;
    const QString folder = noteSession(world);
    auto w = filmRoom(world);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->chart()->widget()->setFocus();
    const int64_t clock = clockOf(*w);
    const int64_t tapeLeft = w->feed()->toMs() - clock;
    // One note inside the twelve seconds of tape, one spoken after the tape ended.
    for (const int64_t at : {clock + 1000, w->feed()->toMs() + 8000}) {
        const QString name = QStringLiteral("session-%1-note-%2.wav").arg(kSessionId).arg(at);
        ASSERT_TRUE(writeBytes(folder + "/" + name, toneNote(400)));
        SessionEventLog::instance().record(SessionEvent{at, SessionEventKind::Note, "ES", name, {}});
    }
    ASSERT_LT(tapeLeft + 8000, 30 * 2 * 1000) << "the late note lies inside 30 s at 2x";
    QStringList said;
    QString saved;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* top = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(top)) {
            saved = box->text();
            box->button(QMessageBox::Close)->click();
            return;
        }
        auto* dialog = qobject_cast<QDialog*>(top);
        if (!dialog || dialog->windowTitle() != "Film a Clip" || !said.isEmpty())
            return;
        const QList<QComboBox*> combos = dialog->findChildren<QComboBox*>();
        QCheckBox* check = dialog->findChild<QCheckBox*>();
        said << check->text(); // 30 seconds at 2x, as it opens
        combos[1]->setCurrentIndex(3); // 8x: the tape makes 1.5 s of film
        said << check->text();
        dialog->accept();
    });
    driver.start(30);
    QTest::keyClick(w->chart()->widget(), Qt::Key_C);
    ASSERT_TRUE(pumpUntil([&] { return !saved.isEmpty(); }, 30000)) << "the dialog, the film and its message";
    driver.stop();
    EXPECT_EQ(said.join(" | ").toStdString(), "My voice note (1 in this span) | My voice note (1 in this span)");
    const QString clip = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) + "/Quorvane/" +
                         GameFilmWindow::clipFileName("ES", clock);
    EXPECT_EQ(saved, "Saved " + QDir::toNativeSeparators(clip));
    EXPECT_EQ(probe(clip).streams, 2) << "the one note counted is in the sound track";
}

TEST(GameFilmClip, COpensTheClipDialogWhichFilmsIntoTheMoviesFolder) {
    FilmWorld world;
    auto w = filmRoom(world);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->chart()->widget()->setFocus();
    const int64_t clock = clockOf(*w);
    QStringList lengths, speeds;
    QString checkText, note, okText, saved;
    bool checkEnabled = true, checkChecked = true, sawDialog = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* top = QApplication::activeModalWidget();
        if (qobject_cast<QProgressDialog*>(top))
            return;
        if (auto* box = qobject_cast<QMessageBox*>(top)) {
            saved = box->text();
            box->button(QMessageBox::Close)->click();
            return;
        }
        auto* dialog = qobject_cast<QDialog*>(top);
        if (!dialog || dialog->windowTitle() != "Film a Clip" || sawDialog)
            return;
        sawDialog = true;
        const QList<QComboBox*> combos = dialog->findChildren<QComboBox*>();
        ASSERT_EQ(combos.size(), 2);
        for (int i = 0; i < combos[0]->count(); ++i)
            lengths << combos[0]->itemText(i);
        for (int i = 0; i < combos[1]->count(); ++i)
            speeds << combos[1]->itemText(i);
        lengths << combos[0]->currentText();
        speeds << combos[1]->currentText();
        QCheckBox* check = dialog->findChild<QCheckBox*>();
        checkText = check->text();
        checkEnabled = check->isEnabled();
        checkChecked = check->isChecked();
        for (QLabel* l : dialog->findChildren<QLabel*>())
            if (l->text().startsWith("From the clock"))
                note = l->text();
        okText = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->text();
        combos[0]->setCurrentIndex(0); // 15 seconds
        combos[1]->setCurrentIndex(3); // 8x: the twelve seconds of tape make 1.5 s of film
        dialog->accept();
    });
    driver.start(30);
    QTest::keyClick(w->chart()->widget(), Qt::Key_C);
    ASSERT_TRUE(pumpUntil([&] { return !saved.isEmpty(); }, 30000)) << "the dialog, the film and its message";
    driver.stop();
    EXPECT_EQ(lengths, (QStringList{"15 seconds", "30 seconds", "1 min", "2 min", "30 seconds"}));
    EXPECT_EQ(speeds, (QStringList{"1x", "2x", "4x", "8x", "2x"}));
    EXPECT_EQ(checkText, "My voice notes (none in this span)");
    EXPECT_FALSE(checkEnabled);
    EXPECT_FALSE(checkChecked);
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) + "/Quorvane";
    EXPECT_EQ(note,
              "From the clock forward, watermarked, saved to " + QDir::toNativeSeparators(movies) + " as an MP4.");
    EXPECT_EQ(okText, "Film it");
    const QString clip = movies + "/" + GameFilmWindow::clipFileName("ES", clock);
    EXPECT_EQ(saved, "Saved " + QDir::toNativeSeparators(clip));
    EXPECT_TRUE(clip.startsWith(world.box.root()));
    const Probe pr = probe(clip);
    EXPECT_NEAR(pr.duration, 1.5, 0.06);
    EXPECT_EQ(number(pr.video, "nb_read_frames"), 45);

    // Without tape, C does nothing.
    GameFilmWindow empty(&world.engine, GameFilmWindow::Mode::Film, *world.store);
    empty.resize(900, 600);
    ASSERT_TRUE(empty.startFromFixture("ES", tapeJson(kT, kT + 60000, {}), QByteArray(), QByteArray()));
    empty.show();
    empty.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&empty));
    bool opened = false;
    QTimer::singleShot(150, [&] {
        if (QWidget* top = QApplication::activeModalWidget()) {
            opened = true;
            top->close();
        }
    });
    QTest::keyClick(&empty, Qt::Key_C);
    passes(15);
    EXPECT_FALSE(opened);
}
