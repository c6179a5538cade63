// The preferences dialog in each interface language, with the terminal's look, at the size it
// opens: every page fits the dialog's width and every caption of a label, button, check box or tab
// shows whole. The dialog was as wide as its pages in English, so a German, French or Italian
// page ran past its right edge (the chart theme's Import, the MIDI Rescan and Clear all cut off,
// a sideways scroll bar under the page).
#include <QApplication>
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
        const char* names[] = {"general", "risk", "audio", "voice", "appearance", "hotkeys", "hardware"};
        for (int tab = 0; tab < dialog.tabs()->count(); ++tab) {
            dialog.tabs()->setCurrentIndex(tab);
            QApplication::processEvents();
            auto* scroll = qobject_cast<QScrollArea*>(dialog.tabs()->currentWidget());
            ASSERT_NE(scroll, nullptr);
            EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0)
                << names[tab] << ": the page needs " << scroll->widget()->minimumSizeHint().width() << " px of "
                << scroll->viewport()->width();
            testkit::keepPicture(dialog.grab().toImage(),
                                 QStringLiteral("prefs-%1-%2.png").arg(code, QLatin1String(names[tab])));
            for (const QString& cut : testkit::captionsCutShort(*scroll->widget()))
                ADD_FAILURE() << names[tab] << ": " << cut.toStdString();
        }
        QTabBar* bar = dialog.tabs()->tabBar();
        for (int i = 0; i < bar->count(); ++i)
            EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i)))
                << "tab \"" << bar->tabText(i).toStdString() << "\"";
        dialog.reject();
    }
}

} // namespace
