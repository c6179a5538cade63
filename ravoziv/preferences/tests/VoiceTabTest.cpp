// The Voice tab and its squawk group, with a squawk voice that records what it is handed: the
// defaults, choices that cannot run here falling back to what OK will store, the stored forms of
// the key, the threshold and the folder, and "Hear the ship" with its Cancel.
#include <QCheckBox>
#include <QComboBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSlider>

#include <gtest/gtest.h>

#include "PrefsTestKit.h"
#include "SettingsText.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "preferences/SettingsDialog.h"
#include "voice/AsrEngine.h"
#include "voice/NeuralTtsVoice.h"

using namespace quorvane;
using namespace quorvane::prefstest;

namespace {

// Takes a picture of the stored "squawk/" settings that a later one can be compared with. Values
// are held as text, so 40 stored as a number equals "40" read back from the file, and a key that
// is absent differs from a key holding a default.
QHash<QString, QString> squawkKeys() {
    QSettings s;
    QHash<QString, QString> out;
    for (const QString& key : s.allKeys())
        if (key.startsWith(QLatin1String("squawk/")))
            out.insert(key, s.value(key).toString());
    return out;
}

// The expected captions are the English ones, so this relies on the interface being in English
// when the dialog is built.
TEST(VoiceTab, AFirstOpeningShowsTheDialogsDefaults) {
    PrefsWorld world;
    // The test program has no recogniser beside it: the choice says why, in the machine's terms.
    QString asrWhy;
    // Asserted, not just expected, because the tooltip checked below is put together from this
    // reason.
    ASSERT_FALSE(AsrEngine::runtimeAvailable(&asrWhy)) << "no recogniser beside the test program";
    ASSERT_TRUE(asrWhy.startsWith("ASR helper not found at ")) << asrWhy.toStdString();
    SettingsDialog dialog;
    EXPECT_TRUE(child<QCheckBox>(dialog, "voiceEnabled")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(dialog, "voiceConfirm")->isChecked());
    auto* engine = child<QComboBox>(dialog, "voiceEngine");
    EXPECT_EQ(engine->currentData().toString(), "sapi");
    // Entry 1 is local transcription. It stays in the list when it cannot run, with the
    // recogniser's own reason after a fixed lead-in.
    EXPECT_EQ(engine->itemData(1, Qt::ToolTipRole).toString(), "Local transcription unavailable: " + asrWhy);
    EXPECT_EQ(child<QComboBox>(dialog, "voiceMic")->currentText(), "System default");
    EXPECT_EQ(child<QKeySequenceEdit>(dialog, "voicePushToTalk")->keySequence(), QKeySequence(QStringLiteral("Shift+9")));
    EXPECT_FALSE(child<QCheckBox>(dialog, "voiceTradeVerbs")->isChecked());
    // The slider counts in hundredths of the stored threshold: 35 here is 0.35 in the settings.
    EXPECT_EQ(child<QSlider>(dialog, "voiceConfidence")->value(), 35);
    EXPECT_FALSE(child<QCheckBox>(dialog, "voiceAssistant")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(dialog, "voiceWakeWord")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(dialog, "voiceWakeWord")->isEnabled());
    EXPECT_EQ(child<QCheckBox>(dialog, "voiceWakeWord")->text(), "Listen for \"Hey Quorvane\" without holding a key");

    EXPECT_TRUE(child<QCheckBox>(dialog, "squawkEnabled")->isChecked()) << "the squawk speaks without its key";
    for (const char* tier : {"squawkP0", "squawkP1", "squawkP2"})
        EXPECT_TRUE(child<QCheckBox>(dialog, tier)->isChecked()) << tier;
    EXPECT_EQ(child<QSlider>(dialog, "squawkSpacing")->value(), 2500);
    EXPECT_EQ(child<QSlider>(dialog, "squawkPace")->value(), 0);
    EXPECT_EQ(child<QSlider>(dialog, "squawkVolume")->value(), 85);
    EXPECT_EQ(child<QComboBox>(dialog, "squawkVoice")->currentText(), "Auto (neural when installed, else Windows SAPI)");
    EXPECT_TRUE(child<QLineEdit>(dialog, "squawkModelDir")->text().isEmpty());
    // The voice that PrefsWorld puts in place is none of the built-in ones, so the label gives it
    // this general name.
    EXPECT_EQ(child<QLabel>(dialog, "squawkActiveVoice")->text(), "Custom/test voice");
}

TEST(VoiceTab, WhyLocalRecognitionCannotRunReadsInTheDeskLanguage) {
    // The recogniser missing beside the test program: the choice and the hands-free box say so in
    // the desk's words, the path as it was looked at.
    const struct {
        // The words that come before the path in each language. The Japanese sentence goes on
        // after the path, so the words and the path are looked for separately.
        const char* code;
        const char* missing;
    } desks[] = {{"de", "ASR-Hilfsprogramm (Spracherkennung) nicht gefunden unter "},
                 {"ja", "音声認識 (ASR) ヘルパーが "},
                 {"ar", "لم يُعثر على برنامج التعرّف على الكلام (ASR) في "}};
    PrefsWorld world;
    const QString path = AsrEngine::helperPath();
    for (const auto& d : desks) {
        SCOPED_TRACE(d.code);
        // The language has to be set before the dialog is built, as the tooltips are read from it
        // without any later change of language.
        setCurrentLocale(QString::fromLatin1(d.code));
        SettingsDialog dialog;
        const QString engineTip = child<QComboBox>(dialog, "voiceEngine")->itemData(1, Qt::ToolTipRole).toString();
        const QString wakeTip = child<QCheckBox>(dialog, "voiceWakeWord")->toolTip();
        // Both tips are already copied, so English comes back before anything is checked and the
        // tests that follow, which compare English captions, do not inherit this desk's language.
        setCurrentLocale(QStringLiteral("en"));
        for (const QString& tip : {engineTip, wakeTip}) {
            EXPECT_TRUE(tip.contains(QString::fromUtf8(d.missing)) && tip.contains(path)) << tip.toStdString();
            EXPECT_FALSE(tip.contains(QLatin1String("not found"))) << tip.toStdString();
        }
    }
}

// Each row stores one value, opens the dialog and presses OK at once, so what is stored afterwards
// is the dialog's own reading of it. A choice that cannot run or is unknown becomes the fallback,
// a number out of range goes to the nearest end (100 to 1000, 60000 to 8000, -40 to -10), and a
// wake word switched on stays on even with no recogniser.
TEST(VoiceTab, StoredValuesComeBackInTheFormOkWrites) {
    const struct {
        const char* key;
        QVariant stored;
        // What the key holds after OK. The 0.29 row guards the rounding: 0.29 * 100 is
        // 28.999999999999996 in a double, so cutting it to a whole slider step would give 28 and
        // store 0.28.
        QVariant written;
    } rows[] = {
        {"voice/engine", QStringLiteral("local"), QStringLiteral("sapi")},
        {"voice/engine", QStringLiteral("whisper"), QStringLiteral("sapi")},
        {"voice/confidence_threshold", 0.29, 0.29},
        {"voice/input_device", QStringLiteral("USB Headset (unplugged)"), QString()},
        {"voice/wake_word_enabled", true, true},
        {"voice/push_to_talk_key", QStringLiteral("Ctrl+F9"), QStringLiteral("Ctrl+F9")},
        {"squawk/p1_rate_cap_ms", 100, 1000},
        {"squawk/p1_rate_cap_ms", 60000, 8000},
        {"squawk/voice", QStringLiteral("robot"), QStringLiteral("auto")},
        {"squawk/voice", QStringLiteral("sapi"), QStringLiteral("sapi")},
        {"squawk/voice_rate", -40, -10},
    };
    for (const auto& row : rows) {
        // A new world for each row, so a value stored by one row cannot affect the next.
        PrefsWorld world;
        QSettings().setValue(QLatin1String(row.key), row.stored);
        SettingsDialog dialog;
        dialog.onAccept();
        // Without this, a row whose written value equals its stored one, such as Ctrl+F9, would
        // pass even if OK had saved nothing.
        ASSERT_EQ(dialog.result(), QDialog::Accepted) << row.key;
        // Compared as text because the stored type may differ from the row's. The unplugged
        // microphone's empty text matches an empty value and a removed key alike.
        EXPECT_EQ(QSettings().value(QLatin1String(row.key)).toString(), row.written.toString()) << row.key;
    }
}

// A [voice] section edited by hand shows as the terminal reads it, and OK stores that: a threshold
// that is no figure is the default 35, never 0, and switches written in words read as meant.
TEST(VoiceTab, AHandWrittenVoiceSectionShowsAsTheTerminalReadsIt) {
    const struct {
        // Raw lines of the settings file, so that Qt's own parsing takes part: an unquoted comma
        // makes "0,5" a list of "0" and "5", which is no figure and gives 35.
        const char* lines;
        int confidence;
        bool enabled, tradeVerbs, assistant;
    } rows[] = {
        {"confidence_threshold=0,5", 35, true, false, false},
        {"confidence_threshold=50%", 35, true, false, false},
        {"confidence_threshold=0.5 ", 50, true, false, false},
        {"enabled=off\ntrade_verbs_enabled=no\nassistant_enabled=No", 35, false, false, false},
        {"enabled=perhaps\ntrade_verbs_enabled=yes\nassistant_enabled=on", 35, true, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.lines);
        PrefsWorld world;
        // Written before the dialog exists, since its controls take their values from the file as
        // it is built.
        testkit::writeSettingsText("[voice]\n" + QByteArray(row.lines) + "\n");
        SettingsDialog dialog;
        EXPECT_EQ(child<QSlider>(dialog, "voiceConfidence")->value(), row.confidence);
        EXPECT_EQ(child<QCheckBox>(dialog, "voiceEnabled")->isChecked(), row.enabled);
        EXPECT_EQ(child<QCheckBox>(dialog, "voiceTradeVerbs")->isChecked(), row.tradeVerbs);
        EXPECT_EQ(child<QCheckBox>(dialog, "voiceAssistant")->isChecked(), row.assistant);
        dialog.onAccept();
        // OK replaces the text with the fraction the slider shows: "50%" becomes 0.35, and "0.5 "
        // becomes 0.5.
        EXPECT_DOUBLE_EQ(QSettings().value(QStringLiteral("voice/confidence_threshold")).toDouble(),
                         row.confidence / 100.0);
        // Qt reads any text but "false", "0" and the empty one as true, so a "no" left in the file
        // would come back true here. The row passes only if OK wrote a real false over it.
        EXPECT_EQ(QSettings().value(QStringLiteral("voice/trade_verbs_enabled")).toBool(), row.tradeVerbs);
    }
}

TEST(VoiceTab, AClearedKeyStoresTheDefaultKeyAndAFolderIsTrimmed) {
    PrefsWorld world;
    SettingsDialog dialog;
    // Clearing leaves an empty sequence in the editor. OK stores the default key in its place, so
    // push-to-talk is not left without a key.
    child<QKeySequenceEdit>(dialog, "voicePushToTalk")->clear();
    child<QLineEdit>(dialog, "squawkModelDir")->setText(QStringLiteral("  /opt/voices/piper  "));
    dialog.onAccept();
    EXPECT_EQ(QSettings().value(QStringLiteral("voice/push_to_talk_key")).toString(), "Shift+9");
    EXPECT_EQ(QSettings().value(QStringLiteral("squawk/model_dir")).toString(), "/opt/voices/piper");
}

TEST(VoiceTab, HearTheShipSpeaksThenCancelPutsTheSquawkBack) {
    PrefsWorld world;
    QSettings().setValue(QStringLiteral("squawk/voice_volume"), 40);
    // The engine keeps the settings it last read, so it is told to read the volume just stored
    // before the copy is taken.
    SquawkEngine::instance()->reloadConfig();
    const QHash<QString, QString> before = squawkKeys();
    // The key must be absent at the start: the engine is on without it, and Cancel then has to
    // take the key away again, not store true in it.
    ASSERT_FALSE(before.contains(QStringLiteral("squawk/enabled")));
    EXPECT_TRUE(SquawkEngine::instance()->enabled());
    SettingsDialog dialog;
    child<QCheckBox>(dialog, "squawkEnabled")->setChecked(false);
    child<QSlider>(dialog, "squawkVolume")->setValue(70);
    auto* test = child<QPushButton>(dialog, "squawkTest");
    test->click();
    EXPECT_EQ(world.voice->said, (QStringList{"All systems nominal."})) << "spoken although squawk is off";
    // The test button stores the picks straight away, before any OK, which is why Cancel has
    // something to undo.
    EXPECT_EQ(QSettings().value(QStringLiteral("squawk/voice_volume")).toInt(), 70);
    EXPECT_FALSE(SquawkEngine::instance()->enabled()) << "the engine follows the unsaved pick";
    auto* label = child<QLabel>(dialog, "squawkActiveVoice");
    EXPECT_EQ(label->text(), "Custom/test voice");
    EXPECT_EQ(label->styleSheet(), QStringLiteral("color:%1").arg(kTextMuted.name()));
    // A second test keeps the copy from before the first.
    child<QSlider>(dialog, "squawkVolume")->setValue(10);
    // The settings now hold the first test's picks, volume 70 and squawk off. A copy taken again
    // at this click would make Cancel bring those back instead of volume 40 and no
    // "squawk/enabled" key.
    test->click();
    EXPECT_EQ(world.voice->said.size(), 2);
    dialog.reject();
    EXPECT_EQ(squawkKeys(), before);
    EXPECT_TRUE(SquawkEngine::instance()->enabled()) << "the engine read its settings again";
}

TEST(VoiceTab, HearTheShipSaysWhyNoVoiceCouldSpeak) {
    PrefsWorld world;
    {
        // The Windows voice on this platform.
        SquawkEngine::instance()->setVoice(nullptr);
        SettingsDialog dialog;
        auto* engine = child<QComboBox>(dialog, "squawkVoice");
        // Picked by its stored value, not its caption or position, so the test does not depend on
        // wording or order.
        engine->setCurrentIndex(engine->findData(QStringLiteral("sapi")));
        child<QPushButton>(dialog, "squawkTest")->click();
        auto* label = child<QLabel>(dialog, "squawkActiveVoice");
        // The Windows voice's own reason: it is Windows-only (a headless run says it is headless).
        QString why;
        // The reason differs with the machine, so it is asked of a fresh Windows voice here and
        // the label must repeat it word for word.
        SapiTtsVoice().available(&why);
        // An empty reason would let the label pass with nothing after its dash.
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(label->text(), QStringLiteral("Voice unavailable \u2014 %1").arg(why));
        EXPECT_EQ(label->styleSheet(), QStringLiteral("color:%1").arg(kError.name()));
        dialog.reject();
    }
    // Sound switched off mutes the test line too.
    PrefsWorld muted;
    QSettings().setValue(QStringLiteral("audio/enabled"), false);
    // The sound object has to read the switch again before the click, or it would go on with the
    // setting it had when the world was built.
    muted.sound->reloadConfig();
    SettingsDialog dialog;
    child<QPushButton>(dialog, "squawkTest")->click();
    EXPECT_EQ(child<QLabel>(dialog, "squawkActiveVoice")->text(), "Voice unavailable \u2014 sound is muted");
    // The voice that records is in place and could have spoken, so an empty list shows the mute
    // stopped the line before it reached the voice.
    EXPECT_TRUE(muted.voice->said.isEmpty());
}

// The trader restores the Voice tab's defaults and presses OK: the squawk that spoke before (on,
// as every terminal starts) still speaks, and the box shows it on. The box read a missing key as
// off while the squawk reads it as on, so the OK after a restore switched the callouts off.
TEST(VoiceTab, RestoringTheDefaultsAndOkKeepsTheSquawkSpeaking) {
    PrefsWorld world;
    QSettings().setValue(QStringLiteral("squawk/enabled"), true);
    SquawkEngine::instance()->reloadConfig();
    SettingsDialog dialog;
    ASSERT_TRUE(child<QCheckBox>(dialog, "squawkEnabled")->isChecked());
    // Tab 3 is Voice, counted from 0 after general, risk and audio.
    dialog.restoreTabDefaults(3);
    // The engine reads the settings again with the key gone, so the next check is of its own
    // default and not of the true stored at the start.
    SquawkEngine::instance()->reloadConfig();
    ASSERT_TRUE(SquawkEngine::instance()->enabled()) << "a squawk without its key speaks";
    EXPECT_TRUE(child<QCheckBox>(dialog, "squawkEnabled")->isChecked()) << "the box shows what the squawk does";
    dialog.onAccept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // Read once more, now from what OK wrote: a box shown off would have stored false and silenced
    // the squawk here.
    SquawkEngine::instance()->reloadConfig();
    EXPECT_TRUE(SquawkEngine::instance()->enabled());
}

// Restoring the defaults removes the stored keys at once, and Cancel alone does not undo that, as
// the first half shows. In the second half a test was heard before the restore, so Cancel puts
// back the squawk keys copied at that click.
TEST(VoiceTab, RestoreDefaultsRemovesTheSquawkKeysAndOnlyATestsCopyBringsThemBack) {
    {
        PrefsWorld world;
        QSettings().setValue(QStringLiteral("squawk/voice_rate"), 4);
        QSettings().setValue(QStringLiteral("voice/trade_verbs_enabled"), true);
        SettingsDialog dialog;
        dialog.restoreTabDefaults(3);
        dialog.reject();
        EXPECT_FALSE(QSettings().contains(QStringLiteral("squawk/voice_rate")));
        EXPECT_FALSE(QSettings().contains(QStringLiteral("voice/trade_verbs_enabled")));
    }
    PrefsWorld world;
    QSettings().setValue(QStringLiteral("squawk/voice_rate"), 4);
    QSettings().setValue(QStringLiteral("voice/trade_verbs_enabled"), true);
    SettingsDialog dialog;
    // Must come before the restore: the copy is taken at this click, while the pace is still 4.
    child<QPushButton>(dialog, "squawkTest")->click();
    dialog.restoreTabDefaults(3);
    EXPECT_EQ(child<QSlider>(dialog, "squawkPace")->value(), 0);
    dialog.reject();
    EXPECT_EQ(QSettings().value(QStringLiteral("squawk/voice_rate")).toInt(), 4);
    // The copy covers the squawk keys only, so the voice key removed by the restore stays removed
    // while the pace returns to 4.
    EXPECT_FALSE(QSettings().contains(QStringLiteral("voice/trade_verbs_enabled")));
}

} // namespace
