// The Audio tab over the real sound engine mixing into no device: the table of mixers and cues,
// a preview that Cancel takes back key for key, the device chosen at once, the built-in sounds,
// and a file's loudness gain measured only when the file changed.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "PrefsTestKit.h"
#include "SettingsText.h"
#include "preferences/SettingsDialog.h"
#include "voice/WavFile.h"

using namespace quorvane;
using namespace quorvane::prefstest;

namespace {

QTableWidget* table(const SettingsDialog& d) { return child<QTableWidget>(d, "audioEvents"); }

// Finds a cue's row by the data on its column 0 item: Qt::UserRole + 1 holds a mixer's key and is
// empty on a cue row, while Qt::UserRole holds the event number. The check for an empty key
// matters because a missing number converts to 0, so a mixer row could otherwise pass for the
// event whose value is 0.
int eventRow(const SettingsDialog& d, SoundEngine::Event event) {
    QTableWidget* t = table(d);
    for (int r = 0; r < t->rowCount(); ++r)
        if (const QTableWidgetItem* on = t->item(r, 0);
            on && on->data(Qt::UserRole + 1).toString().isEmpty() && on->data(Qt::UserRole).toInt() == int(event))
            return r;
    // Callers that go on to use the row's items need a cue known to be in the table, since
    // QTableWidget::item gives null for row -1.
    return -1;
}

// Copies the stored keys under audio/ so two moments can be compared with one ==, which also
// notices keys added or removed. Values are taken as text because QSettings can return a typed
// value while it is in memory and a string once it has been read from a file.
QHash<QString, QVariant> audioKeys() {
    QSettings s;
    QHash<QString, QVariant> out;
    for (const QString& key : s.allKeys())
        if (key.startsWith(QLatin1String("audio/")))
            out.insert(key, s.value(key).toString());
    return out;
}

TEST(AudioTab, TheTableHoldsEveryMixerAndEveryRaisedCueInOrder) {
    // Declared before the dialog in each test, so the dialog is destroyed first and the world
    // outlives it.
    PrefsWorld world;
    SettingsDialog dialog;
    EXPECT_TRUE(child<QCheckBox>(dialog, "audioEnabled")->isChecked());
    EXPECT_EQ(child<QSlider>(dialog, "audioMasterVolume")->value(), 80);
    // The sound engine keeps the engine-room bed playing while nothing is stored, and so the box
    // shows it: an untouched OK must not store "off" and make the bed fade out.
    EXPECT_TRUE(child<QCheckBox>(dialog, "audioAmbientPersist")->isChecked());
    EXPECT_TRUE(child<QLineEdit>(dialog, "audioFolder")->text().isEmpty());
    QTableWidget* t = table(dialog);
    QStringList categories;
    QHash<QString, int> eventsUnder;
    QString current;
    int events = 0;
    // One pass from the top: a mixer row becomes the current section, and the cue rows below it
    // are counted under that mixer until the next one.
    for (int r = 0; r < t->rowCount(); ++r) {
        const QTableWidgetItem* on = t->item(r, 0);
        ASSERT_NE(on, nullptr);
        EXPECT_EQ(on->checkState(), Qt::Checked) << r;
        const QString category = on->data(Qt::UserRole + 1).toString();
        if (!category.isEmpty()) {
            categories << category;
            current = category;
            // Column 2 depends on the kind of row: a mixer has a volume slider as its cell widget,
            // a cue has a text item with its file path.
            auto* volume = qobject_cast<QSlider*>(t->cellWidget(r, 2));
            ASSERT_NE(volume, nullptr);
            EXPECT_EQ(volume->value(), 100);
            EXPECT_TRUE(t->item(r, 1)->font().bold());
            continue;
        }
        ++events;
        ++eventsUnder[current];
        EXPECT_TRUE(t->item(r, 2)->text().isEmpty());
        // The indent is part of the item's text, so a comparison of a cue's label has to include
        // the four spaces.
        EXPECT_TRUE(t->item(r, 1)->text().startsWith(QLatin1String("    ")));
        EXPECT_NE(qobject_cast<QPushButton*>(t->cellWidget(r, 3)), nullptr);
    }
    // List equality compares order as well as content, so the mixers must stand in the engine's
    // own order.
    EXPECT_EQ(categories, SoundEngine::categoryKeys());
    // The total and the count for "order" below are fixed numbers, so a cue row added or removed
    // has to be followed here.
    EXPECT_EQ(events, 44);
    // These mixers have a row but no cues. They were never put in the hash, and value() gives 0
    // for a missing key.
    for (const char* silent : {"squawk", "market", "ambient"})
        EXPECT_EQ(eventsUnder.value(QLatin1String(silent)), 0) << silent;
    EXPECT_EQ(eventsUnder.value(QStringLiteral("order")), 9);
    EXPECT_EQ(eventRow(dialog, SoundEngine::DomSizeLeaves), -1) << "an event never raised has no row";
    EXPECT_EQ(t->item(eventRow(dialog, SoundEngine::UiDockOpen), 1)->toolTip(),
              "No built-in cue \u2014 silent until you assign a file (here or in the Sound Lab).");
    EXPECT_TRUE(t->item(eventRow(dialog, SoundEngine::OrderFilled), 1)->toolTip().isEmpty());
    EXPECT_EQ(t->item(eventRow(dialog, SoundEngine::OrderFilled), 1)->text(), "    Order filled");
}

// The slider works in whole percents, so 0.53 shows as 53 and OK has to store 0.53 again without
// drifting.
TEST(AudioTab, AStoredVolumeShowsAsItsPercentAndOkKeepsIt) {
    PrefsWorld world;
    QSettings().setValue(QStringLiteral("audio/master_volume"), 0.53);
    SettingsDialog dialog;
    EXPECT_EQ(child<QSlider>(dialog, "audioMasterVolume")->value(), 53);
    dialog.onAccept();
    EXPECT_DOUBLE_EQ(QSettings().value(QStringLiteral("audio/master_volume")).toDouble(), 0.53);
    // At its default the volume reads as the default again: no dot after an untouched OK.
    QSettings().setValue(QStringLiteral("audio/master_volume"), 0.8);
    SettingsDialog again;
    again.onAccept();
    // Built after the save, so its tab icon comes from what the second dialog stored.
    SettingsDialog third;
    EXPECT_TRUE(third.tabs()->tabIcon(2).isNull());
}

// An [audio] section edited by hand shows as the sound engine reads it: a level that is no figure
// is the level's default, never 0, and a switch written in words reads as meant.
TEST(AudioTab, AHandWrittenSoundSectionShowsAsTheEngineReadsIt) {
    // Each row is the body of an [audio] section and what the tab must show for it. An unquoted
    // comma makes QSettings read 0,5 as a list of two strings, so the volume falls back to 80,
    // while spaces around 0.5 do no harm and give 50. The words off and no switch off; loud and
    // maybe mean neither, so the default, on, stays.
    const struct {
        const char* lines;
        int master;
        bool enabled, persist;
    } rows[] = {
        {"master_volume=0,5", 80, true, true},
        {"master_volume=50%", 80, true, true},
        {"master_volume= 0.5 ", 50, true, true},
        {"enabled=off\nambient_persist=no", 80, false, false},
        {"enabled=loud\nambient_persist=maybe", 80, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.lines);
        PrefsWorld world;
        // Written before the dialog is built, because the widgets are filled from the settings at
        // that point.
        testkit::writeSettingsText("[audio]\n" + QByteArray(row.lines) + "\n");
        SettingsDialog dialog;
        EXPECT_EQ(child<QSlider>(dialog, "audioMasterVolume")->value(), row.master);
        EXPECT_EQ(child<QCheckBox>(dialog, "audioEnabled")->isChecked(), row.enabled);
        EXPECT_EQ(child<QCheckBox>(dialog, "audioAmbientPersist")->isChecked(), row.persist);
    }
    // The mixer rows too: "0,5" is full volume, not a slider at 0.
    PrefsWorld world;
    // In the settings file a backslash separates nested groups, so the first line is the key
    // audio/category/order/volume.
    testkit::writeSettingsText("[audio]\ncategory\\order\\volume=0,5\ncategory\\ui\\enabled=off\n");
    SettingsDialog dialog;
    QTableWidget* t = table(dialog);
    QHash<QString, int> volumes;
    QHash<QString, bool> switches;
    for (int r = 0; r < t->rowCount(); ++r) {
        const QString category = t->item(r, 0)->data(Qt::UserRole + 1).toString();
        if (category.isEmpty())
            continue;
        volumes.insert(category, qobject_cast<QSlider*>(t->cellWidget(r, 2))->value());
        switches.insert(category, t->item(r, 0)->checkState() == Qt::Checked);
    }
    EXPECT_EQ(volumes.value(QStringLiteral("order")), 100);
    EXPECT_TRUE(switches.value(QStringLiteral("order")));
    // The fallback of true makes a missing "ui" row fail this check; for "order" the plain
    // fallbacks of 0 and false do the same.
    EXPECT_FALSE(switches.value(QStringLiteral("ui"), true));
}

TEST(AudioTab, APreviewThenCancelPutsEveryAudioKeyBack) {
    PrefsWorld world;
    QSettings().setValue(QStringLiteral("audio/master_volume"), 0.4);
    QSettings().setValue(QStringLiteral("audio/event/order_fill/enabled"), false);
    // The keys were written after the world set up its engine, so the engine has to be told to
    // read them.
    world.sound->reloadConfig();
    // Taken before the dialog exists, so that anything the dialog writes and leaves behind shows
    // as a difference.
    const QHash<QString, QVariant> before = audioKeys();
    SettingsDialog dialog;
    child<QSlider>(dialog, "audioMasterVolume")->setValue(90);
    // The cue is stored as off, so switching it on gives Cancel a second changed value to put back
    // besides the volume.
    table(dialog)->item(eventRow(dialog, SoundEngine::OrderFilled), 0)->setCheckState(Qt::Checked);
    dialog.findChild<QPushButton*>(QStringLiteral("audioPreview_order_fill"))->click();
    EXPECT_TRUE(dialog.audioSnapshot().taken());
    EXPECT_GE(world.sound->probeForTest().oneShots, 1) << "the preview sounded";
    EXPECT_NEAR(world.sound->probeForTest().masterVolume, 0.9, 1e-6);
    // Nobody touched this mixer, yet the preview stored its volume. Cancel therefore has to remove
    // keys that were not there before, not only restore old values.
    EXPECT_TRUE(QSettings().contains(QStringLiteral("audio/category/ui/volume")));
    // A second preview keeps the copy from before the first.
    child<QSlider>(dialog, "audioMasterVolume")->setValue(20);
    dialog.findChild<QPushButton*>(QStringLiteral("audioPreview_order_fill"))->click();
    dialog.reject();
    EXPECT_EQ(audioKeys(), before);
    EXPECT_FALSE(QSettings().contains(QStringLiteral("audio/category/ui/volume")));
    EXPECT_NEAR(world.sound->probeForTest().masterVolume, 0.4, 1e-6) << "the engine read the settings again";
}

TEST(AudioTab, APreviewThenOkKeepsTheTab) {
    PrefsWorld world;
    SettingsDialog dialog;
    child<QSlider>(dialog, "audioMasterVolume")->setValue(33);
    dialog.findChild<QPushButton*>(QStringLiteral("audioPreview_ui_click"))->click();
    dialog.onAccept();
    // OK drops the copy, so there is nothing left to put back over the values just saved.
    EXPECT_FALSE(dialog.audioSnapshot().taken());
    EXPECT_DOUBLE_EQ(QSettings().value(QStringLiteral("audio/master_volume")).toDouble(), 0.33);
}

TEST(AudioTab, TheDeviceAppliesAtOnceAndOnlyAPreviewBeforeItBringsTheOldNameBack) {
    {
        // The inner scope ends this world and its dialog before the second half sets up its own.
        PrefsWorld world;
        QSettings().setValue(QStringLiteral("audio/output_device"), QStringLiteral("Desk Speakers"));
        world.sound->reloadConfig();
        SettingsDialog dialog;
        auto* device = child<QComboBox>(dialog, "audioDevice");
        EXPECT_EQ(device->itemText(0), "System default");
        EXPECT_EQ(device->currentIndex(), 0) << "a device that is not connected shows the system default";
        // Showing the system default must not store it: opening the dialog leaves the name of the
        // absent device in place.
        EXPECT_EQ(QSettings().value(QStringLiteral("audio/output_device")).toString(), "Desk Speakers");
        // Emitted by hand because index 0 is already current, so setCurrentIndex(0) would change
        // nothing, and Qt sends activated only for a user's choice.
        emit device->activated(0);
        EXPECT_EQ(QSettings().value(QStringLiteral("audio/output_device")).toString(), "");
        EXPECT_TRUE(world.sound->outputDevice.isEmpty());
        dialog.reject();
        EXPECT_EQ(QSettings().value(QStringLiteral("audio/output_device")).toString(), "");
    }
    PrefsWorld world;
    QSettings().setValue(QStringLiteral("audio/output_device"), QStringLiteral("Desk Speakers"));
    world.sound->reloadConfig();
    SettingsDialog dialog;
    // The preview copies the audio keys while the old name is still stored. The device chosen next
    // is written at once, but Cancel restores the whole copy and the old name with it.
    dialog.findChild<QPushButton*>(QStringLiteral("audioPreview_ui_click"))->click();
    emit child<QComboBox>(dialog, "audioDevice")->activated(0);
    dialog.reject();
    EXPECT_EQ(QSettings().value(QStringLiteral("audio/output_device")).toString(), "Desk Speakers");
}

TEST(AudioTab, TheBuiltInSoundsClearEveryAssignmentAtOnce) {
    PrefsWorld world;
    // QSettings objects for the same settings in one process see each other's changes at once, so
    // this one can stay open and read what the dialog writes.
    QSettings s;
    s.setValue(QStringLiteral("audio/folder"), world.sandbox.path(QStringLiteral("sounds")));
    s.setValue(QStringLiteral("audio/event/order_fill/file"), QStringLiteral("/x/fill.wav"));
    s.setValue(QStringLiteral("audio/event/order_fill/gain"), 1.5);
    s.setValue(QStringLiteral("audio/event/alert/file"), QStringLiteral("/x/alert.wav"));
    s.setValue(QStringLiteral("audio/event/alert/enabled"), false);
    SettingsDialog dialog;
    EXPECT_EQ(table(dialog)->item(eventRow(dialog, SoundEngine::OrderFilled), 2)->text(), "/x/fill.wav");
    // The button acts without waiting for OK: folder, files and gains are removed from the
    // settings, and the widgets and the engine follow.
    dialog.findChild<QPushButton*>(QStringLiteral("audioBuiltIn"))->click();
    EXPECT_FALSE(s.contains(QStringLiteral("audio/folder")));
    EXPECT_FALSE(s.contains(QStringLiteral("audio/event/order_fill/file")));
    EXPECT_FALSE(s.contains(QStringLiteral("audio/event/order_fill/gain")));
    EXPECT_FALSE(s.contains(QStringLiteral("audio/event/alert/file")));
    EXPECT_FALSE(s.value(QStringLiteral("audio/event/alert/enabled")).toBool()) << "enables are kept";
    EXPECT_TRUE(child<QLineEdit>(dialog, "audioFolder")->text().isEmpty());
    EXPECT_TRUE(table(dialog)->item(eventRow(dialog, SoundEngine::OrderFilled), 2)->text().isEmpty());
    EXPECT_TRUE(world.sound->probeForTest().userFolder.isEmpty()) << "the engine read the settings again";
    dialog.reject();
    EXPECT_FALSE(s.contains(QStringLiteral("audio/event/order_fill/file"))) << "no preview: Cancel keeps it";
}

TEST(AudioTab, AFilesGainIsMeasuredOnlyWhenTheFileChanges) {
    PrefsWorld world;
    // The two tones differ only in level, 0.05 against 0.6, so any difference in gain comes from
    // loudness.
    const QString quiet = world.sandbox.writeFile(QStringLiteral("quiet.wav"), sineToneWav(440.0, 0.05, 300, 48000));
    const QString loud = world.sandbox.writeFile(QStringLiteral("loud.wav"), sineToneWav(440.0, 0.6, 300, 48000));
    const QString gainKey = QStringLiteral("audio/event/order_fill/gain");
    const QString fileKey = QStringLiteral("audio/event/order_fill/file");
    QSettings s;
    {
        SettingsDialog dialog;
        // The leading spaces must be trimmed before the path is stored and measured; the stored
        // path is compared with the bare one below.
        table(dialog)->item(eventRow(dialog, SoundEngine::OrderFilled), 2)->setText(QStringLiteral("  ") + quiet);
        dialog.onAccept();
    }
    EXPECT_EQ(s.value(fileKey).toString(), quiet);
    const double quietGain = s.value(gainKey).toDouble();
    EXPECT_NEAR(quietGain, SoundEngine::computeNormalizedGain(quiet), 1e-5);
    EXPECT_GT(quietGain, 1.0);
    // The same file again: the stored gain stays, whatever it is.
    s.setValue(gainKey, 2.5);
    {
        SettingsDialog dialog;
        dialog.onAccept();
    }
    EXPECT_DOUBLE_EQ(s.value(gainKey).toDouble(), 2.5);
    {
        SettingsDialog dialog;
        table(dialog)->item(eventRow(dialog, SoundEngine::OrderFilled), 2)->setText(loud);
        dialog.onAccept();
    }
    EXPECT_NEAR(s.value(gainKey).toDouble(), SoundEngine::computeNormalizedGain(loud), 1e-5);
    // The louder file needs less gain, which also shows that the 2.5 of the earlier file was not
    // carried over.
    EXPECT_LT(s.value(gainKey).toDouble(), quietGain);
    {
        SettingsDialog dialog;
        table(dialog)->item(eventRow(dialog, SoundEngine::OrderFilled), 2)->setText(QString());
        dialog.onAccept();
    }
    // An emptied cell keeps the file key with an empty value and drops only the gain, unlike the
    // built-in sounds button, which removes both. Both checks are needed, as a missing key would
    // read as empty too.
    EXPECT_TRUE(s.contains(fileKey));
    EXPECT_EQ(s.value(fileKey).toString(), "");
    EXPECT_FALSE(s.contains(gainKey));
}

} // namespace
