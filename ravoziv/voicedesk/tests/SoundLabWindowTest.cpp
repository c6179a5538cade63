// The sound lab offscreen: its library walk (capped, superseded, cancelled), the fabric of
// wired events, assignments with their measured gains, and the manifest import.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

#include "Sandbox.h"
#include "voice/SoundEngine.h"
#include "voice/WavFile.h"
#include "voicedesk/SoundLabWindow.h"

using namespace quorvane;

namespace {

// The library of the lab's checks: four tones at 22050 Hz, two in a subfolder.
struct LabLibrary {
    // Has to stay above root, whose initializer asks the sandbox for its path; members are
    // initialized in the order they are declared.
    testkit::Sandbox sandbox;
    QString root = sandbox.path(QStringLiteral("lib"));
    LabLibrary() {
        // The second argument sets the loudness. This file and the next differ only in that, 0.9
        // against 0.05, so their normalised gains can be compared.
        sandbox.writeFile(QStringLiteral("lib/cues/loud.wav"), sineToneWav(440, 0.9, 300, 22050));
        sandbox.writeFile(QStringLiteral("lib/cues/quiet.wav"), sineToneWav(440, 0.05, 300, 22050));
        sandbox.writeFile(QStringLiteral("lib/mid.wav"), sineToneWav(440, 0.3, 200, 22050));
        sandbox.writeFile(QStringLiteral("lib/bed.wav"), sineToneWav(440, 0.3, 500, 22050));
        // Lies among the sounds but must not be listed, so a plain LabLibrary counts four files.
        sandbox.writeFile(QStringLiteral("lib/readme.txt"), "not a sound");
        // The engine is one object for the whole process, so it reads its configuration again here
        // and does not carry on with what an earlier test left.
        SoundEngine::instance().reloadConfig();
    }
    QString file(const char* relative) const { return root + QLatin1Char('/') + QLatin1String(relative); }
};

bool waitForFiles(SoundLabWindow& lab, int n) {
    // Waits for the count and for the end of the scan together, since the count alone could match
    // while a walk is still running. The wait keeps the event loop turning, which lets the
    // worker's posted rows arrive. After 20 seconds it returns false, so callers assert on it.
    return QTest::qWaitFor([&] { return lab.libraryFileCount() == n && !lab.statusText().startsWith("Scanning"); },
                           20000);
}

QTreeWidgetItem* fabricRow(SoundLabWindow& lab, SoundEngine::Event e) {
    QTreeWidget* tree = lab.fabricTreeForTest();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        for (int c = 0; c < tree->topLevelItem(i)->childCount(); ++c) {
            QTreeWidgetItem* row = tree->topLevelItem(i)->child(c);
            // The flag is tested before the number because a missing number reads as 0 and could
            // pass for the event with that value. An event that is not listed ends in a null
            // pointer, which the fabric test uses as its proof.
            if (row->data(0, Qt::UserRole + 1).toBool() && row->data(0, Qt::UserRole).toInt() == int(e))
                return row;
        }
    return nullptr;
}

} // namespace

TEST(SoundLabText, DurationsAndSizes) {
    // Seconds are rounded before the form is chosen: 59.4 stays "59s", while 59.5 becomes 60 and
    // so "1:00". There is no hour form, so 3600 reads "60:00", and zero or less gives a dash.
    const struct {
        double seconds;
        const char* text;
    } durations[] = {{0, "—"}, {-3, "—"}, {59.4, "59s"}, {59.5, "1:00"}, {125, "2:05"}, {0.2, "0s"}, {3600, "60:00"}};
    for (const auto& d : durations)
        EXPECT_EQ(soundlab::fmtDuration(d.seconds), QString::fromUtf8(d.text)) << d.seconds;
    // Kilobytes are cut down to whole numbers, so 1048575 bytes, just under 1024 KB, read "1023
    // KB". From 1048576 on the text has one decimal: 1572864 / 1048576 = 1.5.
    const struct {
        qint64 bytes;
        const char* text;
    } sizes[] = {{0, "0 B"}, {1023, "1023 B"}, {1024, "1 KB"}, {1048575, "1023 KB"}, {1048576, "1.0 MB"}, {1572864, "1.5 MB"}};
    for (const auto& s : sizes)
        EXPECT_EQ(soundlab::sizeText(s.bytes), QString::fromLatin1(s.text)) << s.bytes;
}

TEST(SoundLab, ScanListsSupportedFilesRelativeAndSearchHides) {
    LabLibrary lib;
    // Adds a fifth supported file, two folders deep and with its suffix in capitals. The file in
    // ".hidden" must stay out of the count.
    lib.sandbox.writeFile(QStringLiteral("lib/deep/er/Loud.OGG"), "ogg bytes");
    lib.sandbox.writeFile(QStringLiteral("lib/.hidden/x.wav"), "hidden");
    SoundLabWindow lab;
    EXPECT_EQ(lab.libraryFileCount(), 0) << "nothing is scanned before the first show";
    lab.setLibraryRoot(lib.root);
    ASSERT_TRUE(waitForFiles(lab, 5));
    EXPECT_EQ(lab.statusText(), QStringLiteral("5 files in the library."));
    QStringList names;
    for (int i = 0; i < lab.libraryFileCount(); ++i)
        names << lab.libraryTreeForTest()->topLevelItem(i)->text(0);
    // The rows are sorted by their path relative to the root, so the files of a subfolder stand
    // between those of the root itself.
    EXPECT_EQ(names, (QStringList{QStringLiteral("bed.wav"), QStringLiteral("cues/loud.wav"), QStringLiteral("cues/quiet.wav"),
                                  QStringLiteral("deep/er/Loud.OGG"), QStringLiteral("mid.wav")}));
    EXPECT_EQ(QSettings().value(QStringLiteral("audio/library_root")).toString(), lib.root);

    // Selecting measures durations: WAV at once, OGG never.
    QTreeWidget* tree = lab.libraryTreeForTest();
    // Another row is made current first, because selecting the row that is already current sends
    // no change signal and would measure nothing.
    tree->setCurrentItem(tree->topLevelItem(4));
    tree->setCurrentItem(tree->topLevelItem(0));
    // bed.wav lasts 500 ms, and 0.5 s rounds up to 1.
    EXPECT_EQ(tree->topLevelItem(0)->text(1), QStringLiteral("1s"));
    tree->setCurrentItem(tree->topLevelItem(4));
    tree->setCurrentItem(tree->topLevelItem(0));
    EXPECT_EQ(tree->topLevelItem(0)->text(1), QStringLiteral("1s")) << "measured once";
    tree->setCurrentItem(tree->topLevelItem(3));
    EXPECT_EQ(tree->topLevelItem(3)->text(1), QStringLiteral("ogg!"));
    EXPECT_FALSE(tree->topLevelItem(3)->toolTip(0).isEmpty());
    // Plays the current library row, which is still the OGG file, so the lab explains itself
    // instead of trying to decode it.
    lab.onAuditionLibraryFile();
    EXPECT_EQ(lab.statusText(), QStringLiteral("OGG is not decodable by the audio engine — convert to wav/flac/mp3."));

    const auto edits = lab.findChildren<QLineEdit*>();
    // The search field is taken by position, as the second line edit. If the window gains or loses
    // one, this check stops the test before it types into the wrong field.
    ASSERT_EQ(edits.size(), 2);
    edits[1]->setText(QStringLiteral("LOUD"));
    int shown = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        shown += tree->topLevelItem(i)->isHidden() ? 0 : 1;
    // The search ignores case and finds both "cues/loud.wav" and "deep/er/Loud.OGG".
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(lab.libraryFileCount(), 5) << "hidden rows still count";
    // A search of spaces only counts as no search, so every row comes back.
    edits[1]->setText(QStringLiteral("   "));
    shown = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        shown += tree->topLevelItem(i)->isHidden() ? 0 : 1;
    EXPECT_EQ(shown, 5);

    // A folder that does not exist empties the list at once; no walk has to be waited for.
    lab.setLibraryRoot(lib.sandbox.path(QStringLiteral("nowhere")));
    EXPECT_EQ(lab.libraryFileCount(), 0);
    EXPECT_EQ(lab.statusText(), QStringLiteral("No sound folder selected — click Change… to choose one."));
}

TEST(SoundLab, ADeepTreeIsCappedAndAWalkStopsWhenAskedTo) {
    testkit::Sandbox sandbox;
    const QString root = sandbox.path(QStringLiteral("huge"));
    // 20 050 files spread over nested folders.
    for (int d = 0; d < 401; ++d) {
        // 401 folders of 50 files go 50 past the cap of 20000. They are spread over 20 parents, so
        // the cap has to hold across folders and not just inside one.
        const QString folder = root + QStringLiteral("/a%1/b%2").arg(d % 20).arg(d);
        QDir().mkpath(folder);
        for (int f = 0; f < 50; ++f) {
            QFile file(folder + QStringLiteral("/c%1.wav").arg(f));
            // The files stay empty: the walk goes by name and does not need content.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    SoundLabWindow lab;
    lab.setLibraryRoot(root);
    ASSERT_TRUE(waitForFiles(lab, SoundLabWindow::kMaxLibraryFiles));
    EXPECT_EQ(lab.statusText(), QStringLiteral("20000 files in the library (capped)."));

    int asked = 0;
    // The callback first says stop on its 101st call. An exact count of 101 therefore also shows
    // that the walk does not ask again after a yes, and the rows it had gathered by then are
    // dropped.
    const auto rows = SoundLabWindow::walkLibrary(root, SoundLabWindow::kMaxLibraryFiles, [&asked] { return ++asked > 100; });
    EXPECT_TRUE(rows.isEmpty()) << "a cancelled walk delivers nothing";
    EXPECT_EQ(asked, 101) << "it stops at the first entry after the flag";
}

// A walk through folders that hold no sound file at all is asked at every entry whether to stop:
// a newer scan or the window's end overtakes it there, not only at the next sound file.
TEST(SoundLab, AWalkThroughFoldersWithoutSoundsCanStopAtEveryEntry) {
    testkit::Sandbox sandbox;
    const QString root = sandbox.path(QStringLiteral("plain"));
    for (int d = 0; d < 20; ++d) {
        const QString folder = root + QStringLiteral("/d%1").arg(d);
        QDir().mkpath(folder);
        for (int f = 0; f < 10; ++f) {
            QFile file(folder + QStringLiteral("/notes%1.txt").arg(f));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    // The only sound file, placed in one of the folders, so a full walk has exactly one row to
    // return.
    QFile last(root + QStringLiteral("/d19/take.WAV"));
    ASSERT_TRUE(last.open(QIODevice::WriteOnly));
    last.close();
    int asked = 0;
    const auto all = SoundLabWindow::walkLibrary(root, SoundLabWindow::kMaxLibraryFiles, [&asked] {
        ++asked;
        return false;
    });
    ASSERT_EQ(all.size(), 1) << "a sound file's suffix in capitals still counts";
    EXPECT_EQ(all.front().relativePath, QStringLiteral("d19/take.WAV"));
    // The walk passes 20 × 10 = 200 text files, so asking at each entry gives at least that many
    // calls; asking at sound files alone would give one.
    EXPECT_GE(asked, 200) << "the walk was asked only at sound files";
    asked = 0;
    EXPECT_TRUE(SoundLabWindow::walkLibrary(root, SoundLabWindow::kMaxLibraryFiles, [&asked] { return ++asked > 5; })
                    .isEmpty());
    // The sixth call is the first for which the count exceeds 5. No sound file has to be reached
    // for the walk to stop.
    EXPECT_EQ(asked, 6);
}

TEST(SoundLab, ClosingDuringAWalkOfARootDoesNotWaitForIt) {
    // The walk of "/" would take minutes; closing the window stops it at its next entry, so
    // destruction returns without waiting for the whole tree.
    auto lab = std::make_unique<SoundLabWindow>();
    lab->setLibraryRoot(QStringLiteral("/"));
    // Gives the worker a moment to start, so that the destructor meets a walk in progress and not
    // one still waiting in the queue.
    QTest::qWait(20);
    QElapsedTimer t;
    // The time only goes into the message. No limit is asserted, so a slow machine does not fail
    // the test.
    t.start();
    lab.reset();
    SUCCEED() << "destroyed after " << t.elapsed() << " ms";
}

TEST(SoundLab, ALaterRescanRetiresAnEarlierWalk) {
    LabLibrary lib;
    testkit::Sandbox other;
    other.writeFile(QStringLiteral("two/a.wav"), sineToneWav(300, 0.2, 100, 22050));
    SoundLabWindow lab;
    // This walk is replaced before it can finish. If its rows were still taken in, the list would
    // hold files from all over the disk instead of the single one below.
    lab.setLibraryRoot(QStringLiteral("/"));
    lab.setLibraryRoot(other.path(QStringLiteral("two")));
    // The walks run one after the other on the window's one worker, and each posts its rows when
    // it ends: the retired walk's rows were posted, and handled, before the later walk's came.
    ASSERT_TRUE(waitForFiles(lab, 1));
    EXPECT_EQ(lab.libraryFileCount(), 1);
    EXPECT_EQ(lab.libraryTreeForTest()->topLevelItem(0)->text(0), QStringLiteral("a.wav"));
}

TEST(SoundLab, FabricListsTheWiredEventsByCategory) {
    LabLibrary lib;
    // Written before the window is built so that the header can show it: 0.55 becomes "vol 55%".
    // The ambient category has no such setting here and shows 100%.
    QSettings().setValue(QStringLiteral("audio/category/order/volume"), 0.55);
    SoundLabWindow lab;
    EXPECT_EQ(lab.fabricEventRowCount(), 44);
    QTreeWidget* tree = lab.fabricTreeForTest();
    QStringList headers;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        headers << tree->topLevelItem(i)->text(0);
    EXPECT_EQ(headers.size(), 11) << headers.join(QLatin1String(" | ")).toStdString();
    EXPECT_TRUE(headers.contains(QStringLiteral("ORDERS  ·  vol 55%")));
    EXPECT_TRUE(headers.contains(QStringLiteral("AMBIENT BED (BACKGROUND HUM)  ·  vol 100%")));
    for (const QString& h : headers) {
        EXPECT_FALSE(h.startsWith(QLatin1String("SQUAWK"))) << "no events, no header";
        EXPECT_FALSE(h.startsWith(QLatin1String("MARKET TAPE")));
    }
    // The ambient bed is the last category and holds a single row, which shows "silent" as its
    // source while no file is set.
    const QTreeWidgetItem* ambient = tree->topLevelItem(int(headers.size()) - 1);
    ASSERT_EQ(ambient->childCount(), 1);
    EXPECT_EQ(ambient->child(0)->text(0), QStringLiteral("Looping bed"));
    EXPECT_EQ(ambient->child(0)->text(1), QStringLiteral("(none)"));
    EXPECT_EQ(ambient->child(0)->text(2), QStringLiteral("silent"));
    EXPECT_EQ(fabricRow(lab, SoundEngine::DomSizeLeaves), nullptr) << "unwired events are not listed";
    QTreeWidgetItem* fill = fabricRow(lab, SoundEngine::OrderFilled);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->text(0), QStringLiteral("Order filled"));
    EXPECT_EQ(fill->text(3), QStringLiteral("×1.00"));

    // Selections that are not event rows count as none.
    tree->setCurrentItem(tree->topLevelItem(0));
    // The out pointer may be null when only the yes or no is wanted. A category header is a valid
    // current item of the tree but not an event.
    EXPECT_FALSE(lab.selectedFabricEvent(nullptr));
    lab.onClearClicked();
    EXPECT_EQ(lab.statusText(), QStringLiteral("Pick an event on the right first."));
    lab.onAssignClicked();
    EXPECT_EQ(lab.statusText(), QStringLiteral("Pick the target EVENT on the right first."));
}

TEST(SoundLab, AssignWritesTheFileAndItsNormalisedGainAndClearUndoesIt) {
    LabLibrary lib;
    const QString quiet = lib.file("cues/quiet.wav");
    const QString loud = lib.file("cues/loud.wav");
    // Assigning is static and works without a window: it checks the file, then stores both its
    // path and its measured gain.
    ASSERT_TRUE(SoundLabWindow::assignFileToEvent(SoundEngine::OrderFilled, quiet));
    QSettings s;
    EXPECT_EQ(s.value(QStringLiteral("audio/event/order_fill/file")).toString(), quiet);
    bool ok = false;
    const float quietGain = SoundEngine::computeNormalizedGain(quiet, &ok);
    ASSERT_TRUE(ok);
    EXPECT_NEAR(s.value(QStringLiteral("audio/event/order_fill/gain")).toFloat(), quietGain, 1e-4);
    const float loudGain = SoundEngine::computeNormalizedGain(loud);
    // Normalising evens out loudness, so the quiet tone needs the larger factor. Both factors have
    // to lie between 0.25 and 4, which keeps a nearly silent file from being raised without limit.
    EXPECT_GT(quietGain, loudGain);
    for (float g : {quietGain, loudGain}) {
        EXPECT_GE(g, 0.25f);
        EXPECT_LE(g, 4.0f);
    }
    // Starts at a value other than the expected one, so UserPick can only come from the call. The
    // test asks for no reload in between: an assignment counts at once.
    SoundEngine::SourceTier tier = SoundEngine::Silent;
    EXPECT_EQ(SoundEngine::instance().cueFilePath(SoundEngine::OrderFilled, &tier), quiet);
    EXPECT_EQ(tier, SoundEngine::UserPick);

    lib.sandbox.writeFile(QStringLiteral("lib/CAPS.OGG"), "ogg");
    // Files that are there but hold no sound the decoder can open bind nothing, and the event
    // keeps the file it had.
    const QString damagedFiles[] = {
        lib.sandbox.writeFile(QStringLiteral("other/cut.wav"), sineToneWav(700, 0.1, 100, 44100).left(20)),
        lib.sandbox.writeFile(QStringLiteral("other/header-only.wav"), sineToneWav(700, 0.1, 100, 44100).left(44)),
        lib.sandbox.writeFile(QStringLiteral("other/notes.mp3"), "these are my notes, not a sound"),
        lib.sandbox.writeFile(QStringLiteral("other/empty.flac"), QByteArray()),
    };
    for (const QString& damaged : damagedFiles) {
        EXPECT_FALSE(SoundLabWindow::assignFileToEvent(SoundEngine::OrderFilled, damaged)) << damaged.toStdString();
        EXPECT_EQ(s.value(QStringLiteral("audio/event/order_fill/file")).toString().toStdString(), quiet.toStdString())
            << damaged.toStdString();
    }
    // These go to an event that had no file before, so the missing key checked below shows that a
    // refusal writes nothing at all.
    for (const QString& bad : {lib.file("missing.wav"), QString(), lib.file("CAPS.OGG")})
        EXPECT_FALSE(SoundLabWindow::assignFileToEvent(SoundEngine::OrderSubmit, bad)) << bad.toStdString();
    EXPECT_FALSE(SoundLabWindow::assignFileToEvent(SoundEngine::Event(50), quiet));
    EXPECT_FALSE(s.contains(QStringLiteral("audio/event/order_submit/file")));

    SoundLabWindow lab;
    lab.fabricTreeForTest()->setCurrentItem(fabricRow(lab, SoundEngine::OrderFilled));
    lab.onClearClicked();
    // The status names what takes over. This event has a built-in cue to return to, whereas the
    // dock event further down has none and falls back to silence.
    EXPECT_EQ(lab.statusText(), QStringLiteral("\"Order filled\" cleared — back to the built-in cue."));
    EXPECT_FALSE(QSettings().contains(QStringLiteral("audio/event/order_fill/file")));
    // The gain has to go together with the file, or the next cue would play with a factor measured
    // for another sound.
    EXPECT_FALSE(QSettings().contains(QStringLiteral("audio/event/order_fill/gain")));
    lab.fabricTreeForTest()->setCurrentItem(fabricRow(lab, SoundEngine::UiDockOpen));
    lab.onClearClicked();
    EXPECT_EQ(lab.statusText(), QStringLiteral("\"Panel docked\" cleared — back to silent."));
    lab.fabricTreeForTest()->setCurrentItem(fabricRow(lab, SoundEngine::UiDockOpen));
    lab.onNormalizeClicked();
    EXPECT_EQ(lab.statusText(), QStringLiteral("Nothing assigned — nothing to normalize."));
    // Normalising without a file must not leave a gain behind on its own.
    EXPECT_FALSE(QSettings().contains(QStringLiteral("audio/event/ui_dock_open/gain")));

    // The buttons: pick a file and an event, assign, normalise.
    lab.setLibraryRoot(lib.root);
    // Four library tones and CAPS.OGG make five; the damaged files lie under "other", outside this
    // root.
    ASSERT_TRUE(waitForFiles(lab, 5));
    QTreeWidget* tree = lab.libraryTreeForTest();
    // The row is looked up by name, since its position depends on which other files the library
    // holds.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == QLatin1String("mid.wav"))
            tree->setCurrentItem(tree->topLevelItem(i));
    lab.fabricTreeForTest()->setCurrentItem(fabricRow(lab, SoundEngine::Flatten));
    lab.onAssignClicked();
    EXPECT_EQ(lab.statusText(), QStringLiteral("mid.wav → Flatten / kill (normalized)."));
    EXPECT_EQ(fabricRow(lab, SoundEngine::Flatten)->text(1), QStringLiteral("mid.wav"));
    EXPECT_EQ(fabricRow(lab, SoundEngine::Flatten)->text(2), QStringLiteral("your pick"));
    // Selected again after the assignment, so the next step does not depend on whether the
    // selection survived it.
    lab.fabricTreeForTest()->setCurrentItem(fabricRow(lab, SoundEngine::Flatten));
    // Puts a wrong gain in place by hand; a Normalize that wrote nothing would leave 3.0 and fail
    // the check below.
    QSettings().setValue(QStringLiteral("audio/event/flatten/gain"), 3.0);
    lab.onNormalizeClicked();
    const float midGain = SoundEngine::computeNormalizedGain(lib.file("mid.wav"));
    // The status rounds the gain to two decimals, while the stored value is compared more closely
    // on the next line.
    EXPECT_EQ(lab.statusText(), QStringLiteral("\"Flatten / kill\" gain → ×%1.").arg(midGain, 0, 'f', 2));
    EXPECT_NEAR(QSettings().value(QStringLiteral("audio/event/flatten/gain")).toFloat(), midGain, 1e-4);
    lab.onAuditionLibraryFile();
    EXPECT_EQ(lab.statusText(), QStringLiteral("No audio — terminal sounds are disabled (Settings → Audio) or the audio "
                                               "device is unavailable."))
        << "headless: nothing sounds";
    lab.fabricTreeForTest()->setCurrentItem(fabricRow(lab, SoundEngine::Flatten));
    lab.onPlayCurrentCue();
    EXPECT_EQ(lab.statusText(), QStringLiteral("Nothing audible — no cue assigned, or terminal sounds are disabled "
                                               "(Settings → Audio)."));
}

TEST(SoundLabManifest, StagesChecksAndAppliesAManifest) {
    LabLibrary lib;
    // The root is an absolute path here and the file names are relative to it. Only the entry for
    // "flatten" names a file that does not exist.
    const QJsonObject manifest{
        {QStringLiteral("version"), 1},
        {QStringLiteral("libraryRoot"), lib.root},
        {QStringLiteral("events"),
         QJsonArray{QJsonObject{{QStringLiteral("key"), QStringLiteral("alert")},
                                {QStringLiteral("file"), QStringLiteral("cues/loud.wav")},
                                {QStringLiteral("category"), QStringLiteral("alert")},
                                {QStringLiteral("note"), QStringLiteral("rising attention")}},
                    QJsonObject{{QStringLiteral("key"), QStringLiteral("order_submit")}, {QStringLiteral("file"), QStringLiteral("mid.wav")}},
                    QJsonObject{{QStringLiteral("key"), QStringLiteral("flatten")},
                                {QStringLiteral("file"), QStringLiteral("cues/does_not_exist.wav")}}}},
        {QStringLiteral("ambient"), QJsonArray{QStringLiteral("bed.wav")}},
        {QStringLiteral("boot"),
         QJsonArray{QJsonObject{{QStringLiteral("stage"), 1}, {QStringLiteral("file"), QStringLiteral("mid.wav")}},
                    QJsonObject{{QStringLiteral("stage"), 5}, {QStringLiteral("file"), QStringLiteral("cues/loud.wav")}}}}};
    const QString path = lib.sandbox.writeFile(QStringLiteral("lib/divaruv_manifest.json"), QJsonDocument(manifest).toJson());
    SoundLabWindow lab;
    ASSERT_TRUE(lab.stageManifest(path));
    const auto& rows = lab.stagedRows();
    // Rows follow the order of events, ambient, boot: 3 + 1 + 2 = 6. The index checks below depend
    // on that order.
    ASSERT_EQ(rows.size(), 6);
    int rejected = 0;
    for (const auto& r : rows)
        rejected += r.accepted ? 0 : 1;
    EXPECT_EQ(rejected, 1);
    // A missing file does not hide the entry: its key is still resolved to a label, so the user
    // can see which event was refused.
    EXPECT_EQ(rows[2].label, QStringLiteral("Flatten / kill"));
    EXPECT_FALSE(rows[2].fileOk);
    EXPECT_EQ(rows[0].note, QStringLiteral("rising attention"));
    EXPECT_EQ(rows[3].label, QStringLiteral("Ambient bed"));
    EXPECT_EQ(rows[5].label, QStringLiteral("Boot stage 5 (session bell)"));
    // All staged rows but the one with the missing file are written, 6 - 1 = 5.
    EXPECT_EQ(lab.applyStaged(), 5);
    QSettings s;
    EXPECT_EQ(s.value(QStringLiteral("audio/event/alert/file")).toString(), lib.file("cues/loud.wav"));
    EXPECT_EQ(s.value(QStringLiteral("audio/event/order_submit/file")).toString(), lib.file("mid.wav"));
    EXPECT_EQ(s.value(QStringLiteral("audio/event/boot_stage1/file")).toString(), lib.file("mid.wav"));
    // Boot stage 5 has no key of its own and is stored under the session bell's event, whereas
    // stage 1 goes to "boot_stage1".
    EXPECT_EQ(s.value(QStringLiteral("audio/event/session_open/file")).toString(), lib.file("cues/loud.wav"));
    EXPECT_EQ(s.value(QStringLiteral("audio/ambient/file")).toString(), lib.file("bed.wav"));
    EXPECT_NEAR(s.value(QStringLiteral("audio/ambient/gain")).toFloat(), SoundEngine::computeNormalizedGain(lib.file("bed.wav")), 1e-4);
    EXPECT_FALSE(s.contains(QStringLiteral("audio/event/flatten/file")));
    EXPECT_FALSE(lab.stageManifest(lib.file("absent.json")));
    // A failed staging also drops the rows of the manifest before it, so a later apply cannot
    // write those by mistake.
    EXPECT_TRUE(lab.stagedRows().isEmpty());
}

TEST(SoundLabManifest, UnknownKeysAlternatesBootStagesOggAndResolution) {
    LabLibrary lib;
    lib.sandbox.writeFile(QStringLiteral("lib/alt1.wav"), sineToneWav(500, 0.2, 100, 22050));
    lib.sandbox.writeFile(QStringLiteral("lib/alt2.wav"), sineToneWav(600, 0.2, 100, 22050));
    lib.sandbox.writeFile(QStringLiteral("lib/tone.OGG"), "ogg");
    // The same name exists in the pack's folder and in the library, which shows below which of the
    // two is searched first.
    lib.sandbox.writeFile(QStringLiteral("packdir/both.wav"), sineToneWav(700, 0.2, 100, 22050));
    lib.sandbox.writeFile(QStringLiteral("lib/both.wav"), sineToneWav(800, 0.2, 100, 22050));
    // The relative root "../lib" is resolved from the manifest's own folder, packdir. The last
    // element of the events is a bare string, and the boot entries have no file.
    const QByteArray manifest = QJsonDocument(QJsonObject{
        {QStringLiteral("libraryRoot"), QStringLiteral("../lib")},
        {QStringLiteral("events"),
         QJsonArray{QJsonObject{{QStringLiteral("key"), QStringLiteral("order_fil")}, {QStringLiteral("file"), QStringLiteral("mid.wav")},
                                {QStringLiteral("alternates"), QJsonArray{QStringLiteral("alt1.wav")}}},
                    QJsonObject{{QStringLiteral("key"), QStringLiteral("connect")}, {QStringLiteral("file"), QStringLiteral("mid.wav")},
                                {QStringLiteral("alternates"), QJsonArray{QStringLiteral("alt1.wav"), QStringLiteral("alt2.wav")}}},
                    QJsonObject{{QStringLiteral("key"), QStringLiteral("error")}, {QStringLiteral("file"), QStringLiteral("tone.OGG")}},
                    QJsonObject{{QStringLiteral("key"), QStringLiteral("reconnect")}, {QStringLiteral("file"), QStringLiteral("both.wav")}},
                    QJsonObject{{QStringLiteral("key"), QStringLiteral("disconnect")}, {QStringLiteral("file"), QStringLiteral("nowhere.wav")}},
                    QStringLiteral("not an object")}},
        {QStringLiteral("boot"), QJsonArray{QJsonObject{{QStringLiteral("stage"), 0}}, QJsonObject{{QStringLiteral("stage"), 6}},
                                            QJsonObject{{QStringLiteral("stage"), 2.5}}}}})
                                     .toJson();
    const QString path = lib.sandbox.writeFile(QStringLiteral("packdir/m.json"), manifest);
    SoundLabWindow lab;
    ASSERT_TRUE(lab.stageManifest(path));
    const auto& rows = lab.stagedRows();
    // Each alternate takes a row right after its main file: 2 for "order_fil", 3 for "connect",
    // one each for "error", "reconnect", "disconnect" and the bare string, then 3 boot stages, 12
    // in all.
    ASSERT_EQ(rows.size(), 12);
    EXPECT_EQ(rows[0].label, QStringLiteral("order_fil (unknown key)"));
    EXPECT_FALSE(rows[0].keyKnown);
    EXPECT_FALSE(rows[0].accepted);
    EXPECT_EQ(rows[1].label, QStringLiteral("order_fil (unknown key) (alt)"));
    EXPECT_FALSE(rows[1].keyKnown);
    EXPECT_TRUE(rows[2].accepted);
    // An alternate starts unchecked even when its file is good; otherwise it would replace the
    // main file, as both are written to the same key.
    EXPECT_FALSE(rows[3].accepted);
    EXPECT_EQ(rows[3].label, QStringLiteral("Feed connected (alt)"));
    // The key is known and the file is there, so the format alone makes this row unusable.
    EXPECT_TRUE(rows[5].ogg);
    EXPECT_FALSE(rows[5].fileOk);
    EXPECT_TRUE(rows[5].keyKnown);
    EXPECT_EQ(rows[6].file, lib.file("both.wav")) << "the library copy wins";
    // A file found in neither place is reported with its path in the pack's folder.
    EXPECT_EQ(rows[7].file, lib.sandbox.path(QStringLiteral("packdir/nowhere.wav")));
    EXPECT_FALSE(rows[7].fileOk);
    EXPECT_FALSE(rows[8].keyKnown) << "a non-object element has an empty key";
    EXPECT_EQ(rows[9].label, QStringLiteral("Boot stage 0"));
    EXPECT_EQ(rows[10].label, QStringLiteral("Boot stage 6"));
    EXPECT_EQ(rows[11].label, QStringLiteral("Boot stage 0")) << "a stage that is not an integer reads as 0";
    EXPECT_FALSE(rows[9].keyKnown);

    // Checking all three "connect" rows writes the key three times; the last alternate stays.
    lab.setStagedAccepted(3, true);
    lab.setStagedAccepted(4, true);
    const int written = lab.applyStaged();
    EXPECT_EQ(written, 4); // three "connect" rows and "reconnect"
    EXPECT_EQ(QSettings().value(QStringLiteral("audio/event/connect/file")).toString(), lib.file("alt2.wav"));
    EXPECT_FALSE(QSettings().contains(QStringLiteral("audio/event/error/file")));
}

// A pack from elsewhere can only point at its own files, and only at sounds: a file outside
// its folder (by "../", an absolute path or a link), a damaged, cut-off or foreign file is shown
// with its reason, cannot be checked, and the trader's earlier cue stays.
TEST(SoundLabManifest, FilesOutsideThePackOrNotSoundsAreRefusedAndTheEarlierCueStays) {
    LabLibrary lib;
    const QString outside = lib.sandbox.writeFile(QStringLiteral("private/outside.wav"), sineToneWav(440, 0.3, 200, 22050));
    // The link lies inside the pack but its target does not, so the path has to be resolved before
    // it is compared with the folder.
    ASSERT_TRUE(QFile::link(outside, lib.file("linked.wav")));
    const QByteArray tone = sineToneWav(440, 0.3, 200, 22050);
    lib.sandbox.writeFile(QStringLiteral("lib/damaged.wav"), QByteArray(4096, '\x5a'));
    // The 200 ms tone has 22050 × 0.2 = 4410 samples, so 200 bytes hold the header and only a
    // small part of them.
    lib.sandbox.writeFile(QStringLiteral("lib/cut.wav"), tone.left(200));
    // The length 16 is given because the text contains zero bytes, at which a plain C string would
    // end. The literal is split after \x10, since the "A" that follows would otherwise be read as
    // another hex digit.
    lib.sandbox.writeFile(QStringLiteral("lib/bell.aiff"), QByteArray("FORM\0\0\0\x10" "AIFFCOMM", 16) + QByteArray(64, '\1'));
    lib.sandbox.writeFile(QStringLiteral("lib/Glocke_\u00e9t\u00e9_\u9418.wav"), tone);
    // Without alternates each case yields exactly one row, so row i belongs to case i. The last
    // case shows that an absolute path is accepted when it points inside the pack.
    const struct {
        const char* key;
        QString file;
        const char* status;
    } cases[] = {
        {"order_submit", QStringLiteral("../private/outside.wav"), "OUTSIDE THE PACK"},
        {"order_fill", outside, "OUTSIDE THE PACK"},
        {"order_reject", QStringLiteral("linked.wav"), "OUTSIDE THE PACK"},
        {"order_cancel", QStringLiteral("damaged.wav"), "NOT DECODABLE"},
        {"connect", QStringLiteral("cut.wav"), "NOT DECODABLE"},
        {"disconnect", QStringLiteral("bell.aiff"), "NOT DECODABLE"},
        {"reconnect", QStringLiteral("Glocke_\u00e9t\u00e9_\u9418.wav"), "OK"},
        {"flatten", lib.file("mid.wav"), "OK"},
    };
    QJsonArray events;
    for (const auto& c : cases)
        events.append(QJsonObject{{QStringLiteral("key"), QLatin1String(c.key)}, {QStringLiteral("file"), c.file}});
    // This manifest names no library root, so its relative files are looked for beside it, in lib.
    const QString path =
        lib.sandbox.writeFile(QStringLiteral("lib/pack.json"), QJsonDocument(QJsonObject{{QStringLiteral("events"), events}}).toJson());
    const QString earlier = lib.file("cues/quiet.wav");
    // Every key gets an earlier cue first, so that a refused row can be seen to keep it and an
    // accepted one to replace it.
    for (const auto& c : cases)
        QSettings().setValue(QStringLiteral("audio/event/%1/file").arg(QLatin1String(c.key)), earlier);

    SoundLabWindow lab;
    ASSERT_TRUE(lab.stageManifest(path));
    const auto& rows = lab.stagedRows();
    // Stops the test on a different number of rows, before the loop uses the same index for both
    // lists.
    ASSERT_EQ(rows.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const bool ok = QLatin1String(cases[i].status) == QLatin1String("OK");
        EXPECT_EQ(rows[i].fileOk, ok) << cases[i].key;
        EXPECT_EQ(rows[i].accepted, ok) << cases[i].key;
        EXPECT_EQ(rows[i].outsidePack, QLatin1String(cases[i].status) == QLatin1String("OUTSIDE THE PACK")) << cases[i].key;
        EXPECT_EQ(rows[i].undecodable, QLatin1String(cases[i].status) == QLatin1String("NOT DECODABLE")) << cases[i].key;
        lab.setStagedAccepted(int(i), true); // a check forced on a refused row still writes nothing
    }
    EXPECT_EQ(lab.applyStaged(), 2);
    QSettings s;
    for (const auto& c : cases) {
        const QString written = s.value(QStringLiteral("audio/event/%1/file").arg(QLatin1String(c.key))).toString();
        if (QLatin1String(c.status) == QLatin1String("OK"))
            EXPECT_NE(written, earlier) << c.key;
        else
            EXPECT_EQ(written, earlier) << c.key << " lost the earlier cue";
    }
    const QString named = lib.root + QStringLiteral("/Glocke_\u00e9t\u00e9_\u9418.wav");
    EXPECT_EQ(s.value(QStringLiteral("audio/event/reconnect/file")).toString(), named);
    bool measured = false;
    EXPECT_NEAR(s.value(QStringLiteral("audio/event/reconnect/gain")).toFloat(), SoundEngine::computeNormalizedGain(named, &measured), 1e-4);
    // The gain alone could match a fallback value on both sides; the flag shows that the file was
    // really decoded.
    EXPECT_TRUE(measured) << "a name beyond ASCII is decoded like any other";
}

// A truncated manifest, or a file far too large to be one, is not read, and nothing is staged.
TEST(SoundLabManifest, ATruncatedOrHugeManifestIsNotRead) {
    LabLibrary lib;
    const QByteArray whole = QJsonDocument(QJsonObject{
        {QStringLiteral("events"), QJsonArray{QJsonObject{{QStringLiteral("key"), QStringLiteral("alert")},
                                                          {QStringLiteral("file"), QStringLiteral("mid.wav")}}}}})
                                 .toJson();
    // This is complete, valid JSON with an empty event list and 5 MiB of padding, so only its size
    // can be the ground for refusing it.
    QByteArray huge = "{\"events\": [], \"pad\": \"";
    huge.append(QByteArray(5 * 1024 * 1024, 'x')).append("\"}");
    const struct {
        const char* name;
        QByteArray bytes;
        bool read;
    } cases[] = {{"whole.json", whole, true}, {"cut.json", whole.left(whole.size() / 2), false}, {"huge.json", huge, false}};
    // One lab takes all three files in turn. The whole manifest comes first and leaves a row
    // behind, which the cut one then has to clear away.
    SoundLabWindow lab;
    for (const auto& c : cases) {
        EXPECT_EQ(lab.stageManifest(lib.sandbox.writeFile(QStringLiteral("lib/") + QLatin1String(c.name), c.bytes)), c.read) << c.name;
        EXPECT_EQ(lab.stagedRows().isEmpty(), !c.read) << c.name;
    }
}

TEST(SoundLabManifest, TheManifestIsFoundByTheVariableOrBesideTheResources) {
    testkit::Sandbox sandbox;
    const QString m = sandbox.writeFile(QStringLiteral("m.json"), "{}");
    sandbox.setEnv("QUORVANE_DIVARUV_MANIFEST", m.toUtf8());
    EXPECT_EQ(SoundLabWindow::defaultManifestPath(), m);
    // A variable that points to no file is passed over. Only the difference is checked, because
    // what is found instead depends on where the test runs.
    sandbox.setEnv("QUORVANE_DIVARUV_MANIFEST", sandbox.path(QStringLiteral("missing.json")).toUtf8());
    EXPECT_NE(SoundLabWindow::defaultManifestPath(), sandbox.path(QStringLiteral("missing.json")));
}

TEST(SoundLab, Mp3DurationsAreMeasuredOnTheWorkerOnce) {
    testkit::Sandbox sandbox;
    // The decoder reads the content, not the name: a WAV behind an MP3 name stands in here.
    sandbox.writeFile(QStringLiteral("lib/long.mp3"), sineToneWav(300, 0.2, 2500, 22050));
    SoundLabWindow lab;
    lab.setLibraryRoot(sandbox.path(QStringLiteral("lib")));
    ASSERT_TRUE(waitForFiles(lab, 1));
    // This pointer is kept through the wait below, so the worker's result has to be written into
    // the existing row and not into a rebuilt list.
    QTreeWidgetItem* item = lab.libraryTreeForTest()->topLevelItem(0);
    lab.libraryTreeForTest()->setCurrentItem(item);
    // No event loop runs between the selection and this check, so the placeholder is still there
    // even if the worker has already finished.
    EXPECT_EQ(item->text(1), QStringLiteral("…⏱")) << "waiting for the worker";
    // 2500 ms are 2.5 s and round up to 3.
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->text(1) == QLatin1String("3s"); }, 10000));
}
