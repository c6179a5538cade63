// The preferences dialog in each interface language, with the terminal's look, at the size it
// opens: every page fits the dialog's width and every caption of a label, button, check box or tab
// shows whole. The dialog was as wide as its pages in English, so a German, French or Italian
// page ran past its right edge (the chart theme's Import, the MIDI Rescan and Clear all cut off,
// a sideways scroll bar under the page).
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "KeptPictures.h"
#include "LocaleScope.h"
#include "PrefsTestKit.h"
#include "TraderLook.h"
#include "WidgetCaptionFit.h"
#include "core/Translation.h"
#include "preferences/SettingsDialog.h"

using namespace quorvane;
using namespace quorvane::prefstest;

namespace {

const char* const kPageNames[] = {"general", "risk", "audio", "voice", "appearance", "hotkeys", "hardware"};

// Shows each page of the open dialog in turn and hands it over with its name.
template <typename Visit>
void eachPage(SettingsDialog& dialog, Visit&& visit) {
    for (int tab = 0; tab < dialog.tabs()->count(); ++tab) {
        dialog.tabs()->setCurrentIndex(tab);
        QApplication::processEvents();
        auto* scroll = qobject_cast<QScrollArea*>(dialog.tabs()->currentWidget());
        ASSERT_NE(scroll, nullptr) << kPageNames[tab];
        visit(kPageNames[tab], *scroll);
    }
}

TEST(SettingsLanguages, EveryPageAndCaptionFitsInEveryLanguage) {
    const i18n_testing::EnglishAfterScope english;
    for (const LocaleInfo& locale : kLocales) {
        const QString code = QString::fromLatin1(locale.code);
        SCOPED_TRACE(code.toStdString());
        PrefsWorld world;
        world.sandbox.setEnv("QUORVANE_LOCALE", {});
        Commands commands;
        setCurrentLocale(code);
        const testkit::TraderLook look;
        SettingsDialog dialog;
        dialog.show();
        QApplication::processEvents();
        eachPage(dialog, [&](const char* name, QScrollArea& scroll) {
            EXPECT_EQ(scroll.horizontalScrollBar()->maximum(), 0)
                << name << ": the page needs " << scroll.widget()->minimumSizeHint().width() << " px of "
                << scroll.viewport()->width();
            testkit::keepPicture(dialog.grab().toImage(), QStringLiteral("prefs-%1-%2.png").arg(code, QLatin1String(name)));
            for (const QString& cut : testkit::captionsCutShort(*scroll.widget()))
                ADD_FAILURE() << name << ": " << cut.toStdString();
        });
        QTabBar* bar = dialog.tabs()->tabBar();
        for (int i = 0; i < bar->count(); ++i)
            EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i)))
                << "tab \"" << bar->tabText(i).toStdString() << "\"";
        // Each tab is told from the others by its title, and none is titled as the interface's
        // language is (Arabic titled Audio and Voice alike; German titled Voice as Language).
        for (int i = 0; i < bar->count(); ++i) {
            EXPECT_NE(bar->tabText(i), tr_("Language")) << "tab " << i;
            for (int j = i + 1; j < bar->count(); ++j)
                EXPECT_NE(bar->tabText(i), bar->tabText(j)) << "tabs " << i << " and " << j;
        }
        dialog.reject();
    }
}

// Each note of the Voice tab, which says how push-to-talk, hands-free, the co-pilot and the squawk
// behave (what the microphone hears, what can never trade), reads in the desk's language: every
// desk read the first three in English, and the squawk's until it was mended.
TEST(SettingsLanguages, TheVoiceTabsNotesReadInEveryDesksLanguage) {
    struct Note {
        const char* group;  // a check box of the note's group
        const char* english;  // words of the English note
        QString kept;  // what the note keeps in every language
    };
    const Note notes[] = {
        {"voiceEnabled", "Hold the key", QStringLiteral("file quit")},  // a command is spoken in English
        {"voiceWakeWord", "Off by default", QStringLiteral("<b>")},
        {"voiceAssistant", "direct command", QStringLiteral("is NQ in an uptrend?")},
        {"squawkEnabled", "callouts", QStringLiteral("\u266A")},  // the chip it names
    };
    const i18n_testing::EnglishAfterScope english;
    for (const LocaleInfo& locale : kLocales) {
        const QString code = QString::fromLatin1(locale.code);
        if (code == QLatin1String("en"))
            continue;
        SCOPED_TRACE(code.toStdString());
        PrefsWorld world;
        world.sandbox.setEnv("QUORVANE_LOCALE", {});
        Commands commands;
        setCurrentLocale(code);
        SettingsDialog dialog;
        for (const Note& expected : notes) {
            SCOPED_TRACE(expected.group);
            QWidget* group = child<QCheckBox>(dialog, expected.group)->parentWidget();
            QString note;
            for (const QLabel* label : group->findChildren<QLabel*>())
                if (label->text().startsWith(QLatin1String("<small")))
                    note = label->text();
            ASSERT_FALSE(note.isEmpty());
            EXPECT_FALSE(note.contains(QLatin1String(expected.english))) << note.toStdString();
            EXPECT_TRUE(note.contains(expected.kept)) << note.toStdString();
        }
    }
}

// On a laptop's screen the dialog opens as wide as its widest page in every language and at the
// largest text size: a window opens no wider than two thirds of its screen, so a Spanish, French or
// Italian page ran past the dialog's right edge on a 1280 or 1366 px screen (the MIDI Rescan and
// Clear all cut off, with no bar to reach them). A page wider than the whole screen scrolls
// sideways. Runs on the laptop screens its own CTest cases give it.
TEST(SettingsLanguages, OnALaptopScreenEveryPageShowsWholeOrScrollsInEveryLanguage) {
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    if (room.width() >= 1400)
        GTEST_SKIP() << "runs on the laptop screens its own CTest cases give it";
    const i18n_testing::EnglishAfterScope english;
    // At the text size a new trader has and at the largest one the Appearance tab offers.
    for (const double scale : {1.0, 1.5})
    for (const LocaleInfo& locale : kLocales) {
        const QString code = QString::fromLatin1(locale.code);
        SCOPED_TRACE(code.toStdString() + " at text scale " + std::to_string(scale));
        PrefsWorld world;
        world.sandbox.setEnv("QUORVANE_LOCALE", {});
        if (scale != 1.0)
            QSettings().setValue(QStringLiteral("ui/text_scale"), scale);
        Commands commands;
        setCurrentLocale(code);
        const testkit::TraderLook look;
        QWidget window;
        window.showMaximized();
        SettingsDialog dialog(&window);
        dialog.show();
        QApplication::processEvents();
        const QRect frame = dialog.frameGeometry();
        EXPECT_TRUE(room.contains(frame)) << "the whole dialog on the screen, not " << frame.x() << "," << frame.y()
                                          << " " << frame.width() << "x" << frame.height();
        eachPage(dialog, [&](const char* name, QScrollArea& scroll) {
            const int right = scroll.mapTo(&dialog, QPoint(scroll.width(), 0)).x();
            EXPECT_LE(right, dialog.width()) << name << ": the page ends " << right - dialog.width()
                                             << " px past the dialog's right edge";
            // A page wider than the screen scrolls sideways, in a dialog as wide as the screen.
            if (scroll.horizontalScrollBar()->maximum() > 0)
                EXPECT_EQ(frame.width(), room.width())
                    << name << ": the page needs " << scroll.widget()->minimumSizeHint().width() << " px of "
                    << scroll.viewport()->width() << " in a dialog narrower than the screen";
            testkit::keepPicture(dialog.grab().toImage(), QStringLiteral("prefs-%1-%2-%3x%4-%5.png")
                                                              .arg(code, QLatin1String(name))
                                                              .arg(room.width())
                                                              .arg(room.height())
                                                              .arg(int(scale * 100)));
        });
        dialog.reject();
    }
}

} // namespace
