// The dialog's frame: opening at a tab, the change dots, the filter over every tab's rows,
// Restore Defaults (asked first, never undone by Cancel) and OK, which either writes everything
// and says so to the window or writes nothing and keeps the dialog open with the reason.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QAbstractSpinBox>
#include <QDialogButtonBox>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "LocaleScope.h"
#include "PrefsTestKit.h"
#include "core/QtOwnTexts.h"
#include "core/Translation.h"
#include "preferences/SettingsDialog.h"

using namespace quorvane;
using namespace quorvane::prefstest;

namespace {

// The dot is nothing but the tab's icon, so a null icon means the tab counts as unchanged.
bool hasDot(const SettingsDialog& d, int tab) { return !d.tabs()->tabIcon(tab).isNull(); }

TEST(SettingsFrame, OpensAtATabNamedInAnyCase) {
    PrefsWorld world;
    SettingsDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Preferences");
    ASSERT_EQ(dialog.tabs()->count(), 7);
    EXPECT_EQ(dialog.tabs()->currentIndex(), 0);
    dialog.showTab(QStringLiteral("risk"));
    EXPECT_EQ(dialog.tabs()->currentIndex(), 1);
    dialog.showTab(QStringLiteral("HARDWARE"));
    EXPECT_EQ(dialog.tabs()->currentIndex(), 6);
    // An unknown name has to leave the tab alone. The dialog stands at 6 by now, so a fall back to
    // the first tab would show here as 0.
    dialog.showTab(QStringLiteral("Nowhere"));
    EXPECT_EQ(dialog.tabs()->currentIndex(), 6);
    // The same unknown name in a dialog nobody has moved yet: it stays at 0, where it opened.
    SettingsDialog fresh;
    fresh.showTab(QStringLiteral("Nowhere"));
    EXPECT_EQ(fresh.tabs()->currentIndex(), 0);
}

TEST(SettingsFrame, DotsMarkStoredDifferencesFromRegisteredDefaultsOnly) {
    PrefsWorld world;
    {
        SettingsDialog dialog;
        // Nothing is stored yet, so values that come from defaults must not count as changes.
        for (int tab = 0; tab < 7; ++tab)
            EXPECT_FALSE(hasDot(dialog, tab)) << tab;
        // Hotkeys and Hardware have no keys, so no Restore Defaults button.
        EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("restoreDefaults5")), nullptr);
        EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("restoreDefaults6")), nullptr);
        for (int tab = 0; tab < 5; ++tab)
            EXPECT_NE(dialog.findChild<QPushButton*>(QStringLiteral("restoreDefaults%1").arg(tab)), nullptr) << tab;

        // Written straight to the store, past the dialog's check box, so the dots have to be
        // worked out again by the call that follows.
        QSettings().setValue(QStringLiteral("prefs/alert_audio"), false);
        dialog.refreshTabChangeDots();
        EXPECT_TRUE(hasDot(dialog, 0));
        // An icon can be non-null and still paint nothing; asking for a 10 by 10 pixmap shows that
        // there is something to draw.
        EXPECT_FALSE(SettingsDialog::changedDotIcon().pixmap(10, 10).isNull());
        // Called directly, the restore puts up no question. Only the button's click asks first, so
        // no answer has to be queued here.
        dialog.restoreTabDefaults(0);
        EXPECT_FALSE(hasDot(dialog, 0));
        // Restoring removes the key instead of writing the default value over it, which is why the
        // test asks for contains() and reads the default from the check box.
        EXPECT_FALSE(QSettings().contains(QStringLiteral("prefs/alert_audio")));
        EXPECT_TRUE(child<QCheckBox>(dialog, "prefAlertAudio")->isChecked());
    }
    // The feed's keys have no registered default: never a dot, yet Restore Defaults removes them.
    QSettings().setValue(QStringLiteral("localfeed/port"), 50000);
    // A second dialog, built after the port was stored, so that the missing dot comes from the
    // missing default and not from a state worked out earlier.
    SettingsDialog dialog;
    EXPECT_FALSE(hasDot(dialog, 0));
    dialog.restoreTabDefaults(0);
    EXPECT_FALSE(QSettings().contains(QStringLiteral("localfeed/port")));
}

TEST(SettingsFrame, FilterShowsMatchingRowsAndTitlesTheTabsThatHaveThem) {
    PrefsWorld world;
    SettingsDialog dialog;
    // Start on Risk, which has no row for the first needle, so that the jump to Appearance can be
    // seen.
    dialog.tabs()->setCurrentIndex(1);
    auto* filter = child<QLineEdit>(dialog, "prefsFilter");
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->placeholderText(), QStringLiteral("Filter settings\u2026  (name, shortcut, sound)"));

    // "Text size:" is a label on Appearance only.
    filter->setText(QStringLiteral("text size"));
    // A tab is enabled exactly when it holds a match; the number its title gains is the count of
    // matching rows.
    for (int tab = 0; tab < 7; ++tab)
        EXPECT_EQ(dialog.tabs()->isTabEnabled(tab), tab == 4) << tab;
    EXPECT_EQ(dialog.tabs()->tabText(4), "Appearance (1)");
    EXPECT_EQ(dialog.tabs()->currentIndex(), 4) << "the current tab had no match: the first that has one shows";

    // Two tabs have a row about a device: the sound output and the MIDI input.
    dialog.tabs()->setCurrentIndex(1);
    // Upper case on purpose: the match ignores case. With Risk current and matches on 2 and 6, the
    // dialog must go to 2, the first of them.
    filter->setText(QStringLiteral("DEVICE"));
    for (int tab = 0; tab < 7; ++tab)
        EXPECT_EQ(dialog.tabs()->isTabEnabled(tab), tab == 2 || tab == 6) << tab;
    EXPECT_EQ(dialog.tabs()->tabText(2), "Audio (1)");
    EXPECT_EQ(dialog.tabs()->tabText(6), "Hardware (1)");
    // A tab without a match keeps its plain title; it does not read "Risk (0)".
    EXPECT_EQ(dialog.tabs()->tabText(1), "Risk");
    EXPECT_EQ(dialog.tabs()->currentIndex(), 2);

    filter->setText(QStringLiteral("Voice volume"));
    // Collected into a list so that a failure prints which tabs were enabled.
    QList<int> enabled;
    for (int tab = 0; tab < 7; ++tab)
        if (dialog.tabs()->isTabEnabled(tab))
            enabled << tab;
    EXPECT_EQ(enabled, (QList<int>{3}));
    // Only the start of the title is checked, so the Voice tab may gain or lose matching rows
    // without breaking this test.
    EXPECT_TRUE(dialog.tabs()->tabText(3).startsWith("Voice ("));

    filter->setText(QStringLiteral("master volume"));
    EXPECT_TRUE(dialog.tabs()->isTabEnabled(2));
    EXPECT_EQ(dialog.tabs()->tabText(2), "Audio (1)");

    // Parked on the last tab, because a dialog that fell back to the first one when nothing
    // matches would go unnoticed from 0.
    dialog.tabs()->setCurrentIndex(6);
    filter->setText(QStringLiteral("zzzz-no-such-setting"));
    const QStringList titles{"General", "Risk", "Audio", "Voice", "Appearance", "Hotkeys", "Hardware"};
    for (int tab = 0; tab < 7; ++tab) {
        EXPECT_FALSE(dialog.tabs()->isTabEnabled(tab)) << tab;
        EXPECT_EQ(dialog.tabs()->tabText(tab), titles.at(tab));
    }
    EXPECT_EQ(dialog.tabs()->currentIndex(), 6) << "nothing matches: the current tab stays";

    // Blanks alone count as no filter: every tab is enabled again and the counts leave the titles.
    filter->setText(QStringLiteral("   "));
    for (int tab = 0; tab < 7; ++tab)
        EXPECT_TRUE(dialog.tabs()->isTabEnabled(tab)) << tab;
    EXPECT_EQ(dialog.tabs()->tabText(0), "General");
    EXPECT_EQ(dialog.tabs()->tabText(4), "Appearance");
    // The tabs being back is not enough, the rows hidden by the earlier needles must return too.
    // The layout is asked for them, since a widget's isVisible() is false throughout in a dialog
    // that is never shown.
    auto* form = qobject_cast<QFormLayout*>(dialog.page(1)->layout());
    ASSERT_NE(form, nullptr);
    for (int row = 0; row < form->rowCount(); ++row)
        EXPECT_TRUE(form->isRowVisible(row)) << row;
}

TEST(SettingsFrame, ACheckBoxIsFoundByItsCaption) {
    PrefsWorld world;
    SettingsDialog dialog;
    auto* filter = child<QLineEdit>(dialog, "prefsFilter");
    auto* form = qobject_cast<QFormLayout*>(dialog.page(0)->layout());
    ASSERT_NE(form, nullptr);
    // Finds the row through the box that sits in it, so the General rows can be reordered freely.
    // A box that is not in the form gives -1, which the ASSERT_GE in the loop catches before the
    // row is used.
    const auto rowOf = [&](const char* box) {
        int row = -1;
        QFormLayout::ItemRole role{};
        form->getWidgetPosition(child<QCheckBox>(dialog, box), &row, &role);
        return row;
    };
    struct Case {
        const char* needle;
        const char* box; // the General box whose row the needle must show
        // Printed by SCOPED_TRACE, so a failure says which way of finding the box broke.
        const char* why;
    };
    const Case cases[] = {
        {"sound", "prefAlertAudio", "a word of the caption of a box without a tool tip"},
        {"Bring Alerts panel to front on fire", "prefAlertPopFront", "the whole caption"},
        {"never your log file", "prefCrashUpload", "the tool tip, as before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        filter->setText(QString::fromLatin1(c.needle));
        ASSERT_GE(rowOf(c.box), 0);
        EXPECT_TRUE(form->isRowVisible(rowOf(c.box)));
        EXPECT_TRUE(dialog.tabs()->isTabEnabled(0));
        EXPECT_TRUE(dialog.tabs()->tabText(0).startsWith(QLatin1String("General ("))) << dialog.tabs()->tabText(0).toStdString();
    }
    // A caption that names one box hides the other boxes' rows.
    filter->setText(QStringLiteral("Bring Alerts panel to front on fire"));
    // The needle is set again above because the loop ended on the tool tip case. The row checked
    // here is one that the loop's first case had to show.
    EXPECT_FALSE(form->isRowVisible(rowOf("prefAlertAudio")));
}

TEST(SettingsFrame, RestoreDefaultsAsksAndADeclineChangesNothing) {
    PrefsWorld world;
    // Stored before the dialog is built, so the box loads 4242 and the Risk tab starts with its
    // dot.
    QSettings().setValue(QStringLiteral("risk/daily_loss_limit"), 4242.0);
    SettingsDialog dialog;
    auto* loss = child<QDoubleSpinBox>(dialog, "riskDailyLoss");
    EXPECT_DOUBLE_EQ(loss->value(), 4242.0);
    EXPECT_TRUE(hasDot(dialog, 1));
    QString asked;
    // The answer must be queued before the click: the click opens a modal question and does not
    // return until that is closed, so an answer queued afterwards would never be reached.
    declineNext(&asked);
    dialog.findChild<QPushButton*>(QStringLiteral("restoreDefaults1"))->click();
    EXPECT_TRUE(asked.contains("Reset every setting on the Risk tab to its factory value? Other tabs are untouched."));
    // After the decline the store, the box and the dot are each checked, since a restore would
    // touch all three.
    EXPECT_DOUBLE_EQ(QSettings().value(QStringLiteral("risk/daily_loss_limit")).toDouble(), 4242.0);
    EXPECT_DOUBLE_EQ(loss->value(), 4242.0);
    EXPECT_TRUE(hasDot(dialog, 1));

    // Accepted, the tab's keys go at once and a Cancel does not bring them back.
    acceptNext(QStringLiteral("RESTORE"));
    // The helper looks for a button whose caption is exactly "RESTORE". If the caption changed it
    // would reject the question instead, and the next check would find 4242 where it wants 500.
    dialog.findChild<QPushButton*>(QStringLiteral("restoreDefaults1"))->click();
    EXPECT_DOUBLE_EQ(loss->value(), 500.0);
    EXPECT_FALSE(hasDot(dialog, 1));
    dialog.reject();
    // The key must still be gone after the Cancel: the removal went to the store at once and was
    // not staged for OK.
    EXPECT_FALSE(QSettings().contains(QStringLiteral("risk/daily_loss_limit")));
}

TEST(SettingsFrame, RestoringOneTabLeavesAnotherTabsStagedEditAlone) {
    PrefsWorld world;
    SettingsDialog dialog;
    auto* master = dialog.findChild<QSlider*>(QStringLiteral("audioMasterVolume"));
    // Picks a value that differs from the one shown: 5, or 6 if the slider already stands at 5.
    // Setting the same value would stage nothing, and the test would pass without proving
    // anything.
    master->setValue(master->value() == 5 ? 6 : 5);
    const int staged = master->value();
    dialog.restoreTabDefaults(1);
    // The staged value exists only in the slider, so a restore that reloaded every tab from the
    // store would lose it.
    EXPECT_EQ(master->value(), staged);
}

TEST(SettingsFrame, RestoringTheVoiceTabAppliesItAtOnce) {
    PrefsWorld world;
    QSettings().setValue(QStringLiteral("voice/trade_verbs_enabled"), true);
    SettingsDialog dialog;
    QSignalSpy applied(&dialog, &SettingsDialog::preferencesApplied);
    dialog.restoreTabDefaults(3);
    // The signal comes without any OK. The spy keeps counting, so the 1 after the Risk restore
    // below means that this one sent no signal.
    EXPECT_EQ(applied.count(), 1);
    EXPECT_FALSE(QSettings().contains(QStringLiteral("voice/trade_verbs_enabled")));
    dialog.restoreTabDefaults(1);
    EXPECT_EQ(applied.count(), 1);
}

TEST(SettingsFrame, AnUnknownZoneStopsOkBeforeAnythingIsWritten) {
    PrefsWorld world;
    SettingsDialog dialog;
    QSignalSpy applied(&dialog, &SettingsDialog::preferencesApplied);
    QSignalSpy themed(&dialog, &SettingsDialog::chartThemeChanged);
    // Edits on two tabs, one of them the tab with the bad zone, so that the checks at the end
    // would notice a save that stopped halfway.
    child<QCheckBox>(dialog, "riskVitals")->setChecked(false);
    child<QCheckBox>(dialog, "prefAlertAudio")->setChecked(false);
    auto* mode = child<QComboBox>(dialog, "prefTzMode");
    // Looked up by the item's data and not by its position or caption, which may change or be
    // translated.
    mode->setCurrentIndex(mode->findData(QStringLiteral("custom")));
    // The blanks around the name are part of the case: the message below must quote it without
    // them.
    child<QLineEdit>(dialog, "prefTzIana")->setText(QStringLiteral("  Mars/Olympus_Mons "));
    // Moved away to Appearance so that the return to General, where the bad field is, can be seen.
    dialog.tabs()->setCurrentIndex(4);
    dialog.onAccept();
    EXPECT_EQ(dialog.tabs()->currentIndex(), 0);
    auto* error = child<QLabel>(dialog, "prefTzError");
    // isHidden() tells whether the label itself was hidden. isVisible() would be false either way
    // here, as the dialog is never shown.
    EXPECT_FALSE(error->isHidden());
    EXPECT_EQ(error->text(), "Invalid timezone \"Mars/Olympus_Mons\" - use an IANA name like Europe/Brussels");
    EXPECT_EQ(applied.count(), 0);
    EXPECT_EQ(themed.count(), 0);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    QSettings s;
    EXPECT_FALSE(s.contains(QStringLiteral("risk/vitals_enabled")));
    EXPECT_FALSE(s.contains(QStringLiteral("prefs/alert_audio")));
    // A successful OK stores the theme even when nobody touched it, so this key's absence is a
    // good sign that no writing began.
    EXPECT_FALSE(s.contains(QStringLiteral("chartV3/theme")));
    // Choosing another zone item takes the message away.
    mode->setCurrentIndex(0);
    EXPECT_TRUE(error->isHidden());
}

TEST(SettingsFrame, OkWritesEverythingThenTellsTheWindowThemeFirst) {
    PrefsWorld world;
    SettingsDialog dialog;
    QStringList order;
    // Both handlers append to one list, because two separate spies would give the counts but not
    // which signal came first.
    QObject::connect(&dialog, &SettingsDialog::chartThemeChanged, [&order] { order << "theme"; });
    QObject::connect(&dialog, &SettingsDialog::preferencesApplied, [&order] { order << "applied"; });
    child<QCheckBox>(dialog, "riskVitals")->setChecked(false);
    dialog.onAccept();
    EXPECT_EQ(order, (QStringList{"theme", "applied"}));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The name shown and the value stored differ: "Dark" in the dialog is "quorvane" in the
    // settings.
    EXPECT_EQ(dialog.chosenThemeName(), "Dark");
    QSettings s;
    EXPECT_FALSE(s.value(QStringLiteral("risk/vitals_enabled")).toBool());
    EXPECT_EQ(s.value(QStringLiteral("chartV3/theme")).toString(), "quorvane");
    // Nobody edited the symbols, yet they are stored: OK writes the values of untouched controls
    // too.
    EXPECT_EQ(s.value(QStringLiteral("prefs/marquee_symbols")).toString(), "ES,NQ,RTY,YM,BTC,VIX");
}

// The settings file made impossible to write: a folder where the file should be.
struct UnwritableStore {
    // Taken when the object is built, so a PrefsWorld must already exist; otherwise the file
    // replaced would not be the sandbox's.
    QString path = QSettings().fileName();
    QByteArray saved;
    UnwritableStore() {
        // Pending values go to disk first, so that the copy taken next holds them.
        QSettings().sync();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            saved = file.readAll();
        // Closed before it is removed, since Windows does not delete a file that is open.
        file.close();
        QFile::remove(path);
        // Only possible once the file is gone: a folder cannot be made where a file of the same
        // name stands.
        QDir().mkpath(path);
    }
    ~UnwritableStore() {
        // The folder has to go first, because a file cannot be opened for writing at a path that
        // is a directory. If there was no file to save, an empty one is left.
        QDir(path).removeRecursively();
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(saved);
    }
};

TEST(SettingsFrame, AStoreThatCannotBeWrittenIsReportedAndNothingIsApplied) {
    PrefsWorld world;
    SettingsDialog dialog;
    QSignalSpy applied(&dialog, &SettingsDialog::preferencesApplied);
    QSignalSpy themed(&dialog, &SettingsDialog::chartThemeChanged);
    child<QCheckBox>(dialog, "riskVitals")->setChecked(false);
    {
        // Lives only to the end of this block, and its destructor gives the file back. That is
        // what lets the second OK succeed.
        UnwritableStore blocked;
        dialog.onAccept();
        auto* error = child<QLabel>(dialog, "prefsSaveError");
        EXPECT_FALSE(error->isHidden());
        EXPECT_TRUE(error->text().contains("NOT saved")) << error->text().toStdString();
        // The message has to name the file, so the trader can find what is in the way.
        EXPECT_TRUE(error->text().contains(blocked.path));
        EXPECT_EQ(applied.count(), 0);
        EXPECT_EQ(themed.count(), 0);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    // Once the file can be written again, the same OK goes through.
    dialog.onAccept();
    EXPECT_TRUE(child<QLabel>(dialog, "prefsSaveError")->isHidden());
    // One signal in all: the refused OK sent none, and the retry in the same dialog sent one.
    EXPECT_EQ(applied.count(), 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(SettingsFrame, ARefusedOkThenCancelLeavesTheStoreAsItWas) {
    PrefsWorld world;
    QSettings().setValue(QStringLiteral("prefs/alert_audio"), true);
    // bytesOf reads the file and not what QSettings holds in memory, so the value must be on disk
    // before the first reading.
    QSettings().sync();
    const QString path = QSettings().fileName();
    const auto bytesOf = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytesOf();
    // An unreadable file gives empty bytes, and two empty readings would compare equal at the end;
    // this keeps the comparison meaningful.
    ASSERT_FALSE(before.isEmpty());
    {
        SettingsDialog dialog;
        child<QCheckBox>(dialog, "prefAlertAudio")->setChecked(false);
        child<QCheckBox>(dialog, "riskVitals")->setChecked(false);
        {
            UnwritableStore blocked;
            dialog.onAccept();
            ASSERT_FALSE(child<QLabel>(dialog, "prefsSaveError")->isHidden());
            // Readers of the shared store do not see the refused value (while the file is
            // blocked the store may read as empty, so an absent key counts as the default).
            EXPECT_TRUE(QSettings().value(QStringLiteral("prefs/alert_audio"), true).toBool());
            // The static reader that works without the dialog must not see the refused value
            // either.
            EXPECT_TRUE(SettingsDialog::alertAudioEnabled());
        }
        dialog.reject();
    }
    // The next write anyone makes flushes the store: the cancelled change is not in it.
    QSettings().sync();
    EXPECT_TRUE(QSettings().value(QStringLiteral("prefs/alert_audio")).toBool());
    // Comparing the bytes also catches keys the test does not name, such as the vitals box changed
    // above.
    EXPECT_EQ(bytesOf(), before);
}

} // namespace

// The captions and tips the tabs build through their helpers read in the trader's language, as
// the dialog's other rows do: a check box of each tab, a squawk tier, a limit's tip, a theme
// button and the tab heads.
TEST(SettingsFrame, EveryTabsBuiltCaptionsReadInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope english;
    struct Said {
        const char* locale;
        const char* alertAudio;
        const char* autoFlatten;
        const char* maxOrderTip;
        const char* voiceEnabled;
        const char* tradeTier;
        const char* saveDefault;
        const char* hardwareTab;
        // Only German tells the two sources apart, "Tastenkürzel drücken" against "Geben Sie ein
        // Tastenkürzel ein"; the Japanese and Arabic pairs are the same.
        const char* pressShortcut; // the terminal's words for Qt's own hint in the push-to-talk key box
        const char* generalTab;
        const char* qtPressShortcut; // Qt's words for it, where Qt's translation is installed
    };
    const Said cases[] = {
        {"de", "Ton abspielen, wenn ein Alarm auslöst", "Bei Überschreitung automatisch alles glattstellen",
         "Größte einzelne Order, die das Terminal weiterleitet (heute Papier). 0 = aus.",
         "Sprachbefehle aktivieren (Push-to-Talk)",
         "Trade-Ansagen — Ausführungen, Stops, Ziele, flat (P0, unterbricht alles)", "Als Standard speichern",
         "Hardware", "Tastenkürzel drücken", "Allgemein", "Geben Sie ein Tastenkürzel ein"},
        {"ja", "アラート発動時に音を鳴らす", "超過したら自動ですべて決済",
         "ターミナルが発注する 1 件の注文の上限（現在はペーパー）。0 = オフ。",
         "音声コマンドを有効にする（プッシュ・トゥ・トーク）",
         "取引の読み上げ — 約定、逆指値、目標、ノーポジ（P0、すべてに割り込む）", "既定として保存", "ハードウェア",
         "ショートカットを押してください", "一般", "ショートカットを押してください"},
        {"ar", "تشغيل صوت عند انطلاق تنبيه", "تصفية كل شيء تلقائيًا عند التجاوز",
         "أكبر أمر منفرد ستوجّهه المنصة (تداول ورقي حاليًا). 0 = متوقف.", "تفعيل الأوامر الصوتية (اضغط للتحدث)",
         "إعلانات التداول — التنفيذات، أوامر الوقف، الأهداف، بلا مراكز (P0، تقاطع كل شيء)", "حفظ كافتراضي", "العتاد",
         "اضغط اختصارًا", "عام", "اضغط اختصارًا"},
    };
    PrefsWorld world;
    for (const Said& c : cases) {
        SCOPED_TRACE(c.locale);
        // The locale is set before the dialog is built, as the captions are read right after its
        // construction.
        setCurrentLocale(QString::fromLatin1(c.locale));
        SettingsDialog dialog;
        EXPECT_EQ(child<QCheckBox>(dialog, "prefAlertAudio")->text(), QString::fromUtf8(c.alertAudio));
        EXPECT_EQ(child<QCheckBox>(dialog, "riskAutoFlatten")->text(), QString::fromUtf8(c.autoFlatten));
        EXPECT_EQ(child<QWidget>(dialog, "riskMaxOrder")->toolTip(), QString::fromUtf8(c.maxOrderTip));
        EXPECT_EQ(child<QCheckBox>(dialog, "voiceEnabled")->text(), QString::fromUtf8(c.voiceEnabled));
        EXPECT_EQ(child<QCheckBox>(dialog, "squawkP0")->text(), QString::fromUtf8(c.tradeTier));
        EXPECT_EQ(child<QPushButton>(dialog, "themeSaveDefault")->text(), QString::fromUtf8(c.saveDefault));
        auto* tabs = child<QTabWidget>(dialog, "prefsTabs");
        EXPECT_EQ(tabs->tabText(tabs->count() - 1), QString::fromUtf8(c.hardwareTab));
        EXPECT_EQ(tabs->tabText(0), QString::fromUtf8(c.generalTab));
        // The line edit inside the key box is found by its type, because only the outer widget is
        // looked up by name.
        auto* keyBox = child<QWidget>(dialog, "voicePushToTalk")->findChild<QLineEdit*>();
        ASSERT_NE(keyBox, nullptr);
        // An empty file name means Qt's own translation was not found for this language, and then
        // the terminal's words are expected.
        const bool qtWords = !qtTextsFile(QString::fromLatin1(c.locale)).isEmpty();
        EXPECT_EQ(keyBox->placeholderText(), QString::fromUtf8(qtWords ? c.qtPressShortcut : c.pressShortcut));
        setCurrentLocale(QStringLiteral("en"));
    }
}

// A number typed halfway ("1" on the way to "120") or as no count ("2.5" contracts) when OK is
// pressed, by the mouse or by Enter: the box would put its last value back as focus left it and
// OK would keep a value the trader never chose. OK refuses it by name and writes nothing; the
// finished figure is then taken as typed.
TEST(SettingsFrame, AFieldLeftUnfinishedAtOkIsNamedAndNothingIsWritten) {
    const struct {
        const char* name;
        int tab;
        const char* field;
        const char* typed;
        bool byEnter;
        // The field is quoted as it looks, with prefix and suffix: "1" becomes "1 sec", and the
        // emptied loss limit leaves just "$ ".
        const char* message;
        const char* key;
        const char* finished;
        QVariant stored;
    } cases[] = {
        {"interval half typed", 0, "prefNewsInterval", "1", false,
         "Nothing was saved: News refresh interval \"1 sec\" is not a value the field takes (15 to 600). Finish it, "
         "or press Cancel.",
         "prefs/news_refresh_secs", "120", 120},
        {"order cap with a decimal, Enter", 1, "riskMaxOrder", "2.5", true,
         "Nothing was saved: Max order size \"2.5\" is not a value the field takes (0 to 10000). Finish it, or press "
         "Cancel.",
         "risk/max_order_qty", "25", 25},
        {"loss limit emptied", 1, "riskDailyLoss", "", false,
         "Nothing was saved: Daily loss limit \"$ \" is not a value the field takes (0.00 to 1,000,000.00). Finish "
         "it, or press Cancel.",
         "risk/daily_loss_limit", "750", 750.0},
    };
    for (const auto& k : cases) {
        // A fresh world for each case: the finished figure of the one before is stored, and would
        // upset the checks that no key was written.
        PrefsWorld world;
        SettingsDialog dialog;
        QSignalSpy applied(&dialog, &SettingsDialog::preferencesApplied);
        dialog.show();
        // Keyboard focus needs an active window, so the test waits for one before it types.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog)) << k.name;
        // The tab must be in front first, since a field on a hidden page cannot take the focus.
        dialog.tabs()->setCurrentIndex(k.tab);
        // The common base class serves both the whole-number boxes and the money box.
        auto* box = child<QAbstractSpinBox>(dialog, k.field);
        ASSERT_TRUE(box) << k.name;
        box->setFocus();
        box->selectAll();
        // selectAll leaves out prefix and suffix, so Delete clears just the number. For the loss
        // limit this is the whole edit, as nothing is typed after it.
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, QString::fromUtf8(k.typed));
        auto* ok = child<QDialogButtonBox>(dialog, "prefsButtons")->button(QDialogButtonBox::Ok);
        // Enter goes to the box, which still has the focus; the click goes to the OK button. Both
        // tries of a case take the same route.
        const auto pressOk = [&] {
            if (k.byEnter)
                QTest::keyClick(box, Qt::Key_Return);
            else
                QTest::mouseClick(ok, Qt::LeftButton);
        };
        dialog.tabs()->setCurrentIndex(k.tab);
        pressOk();
        auto* error = child<QLabel>(dialog, "prefsSaveError");
        EXPECT_FALSE(error->isHidden()) << k.name;
        EXPECT_EQ(error->text(), QString::fromUtf8(k.message)) << k.name;
        EXPECT_NE(dialog.result(), QDialog::Accepted) << k.name;
        EXPECT_TRUE(dialog.isVisible()) << k.name;
        EXPECT_EQ(applied.count(), 0) << k.name;
        // Besides the field's own key, one key each from General, Risk and Appearance, so a
        // partial save of another tab is noticed as well.
        for (const char* key : {k.key, "prefs/alert_audio", "risk/vitals_enabled", "chartV3/theme"})
            EXPECT_FALSE(QSettings().contains(QString::fromLatin1(key))) << k.name << ": " << key << " written";
        EXPECT_EQ(dialog.tabs()->currentIndex(), k.tab) << k.name;
        // Asked with contains() because the box puts its prefix or suffix around what was typed.
        EXPECT_TRUE(box->text().contains(QString::fromUtf8(k.typed))) << k.name << ": the typed text is shown back";

        // The same dialog goes on: the refusal must leave the field ready for correction, without
        // reopening anything.
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, QString::fromUtf8(k.finished));
        pressOk();
        // The label can still be read after an accepted OK, since accepting hides the dialog but
        // does not destroy it; its text explains a failure here.
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << k.name << ": " << error->text().toStdString();
        EXPECT_EQ(QSettings().value(QString::fromLatin1(k.key)), k.stored) << k.name;
    }
}
