// Every tab of the dialog painted in the dark and the light interface theme, saved (for a person
// to look at in QUORVANE_TEST_PNG_DIR when it is set) and checked by pixels: the theme's ground under the rows, text drawn on it, and the
// change dot in the accent colour on a tab that differs from its defaults.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include "KeptPictures.h"
#include "PrefsTestKit.h"
#include "core/InlineStyleSheets.h"
#include "core/Theme.h"
#include "preferences/SettingsDialog.h"

using namespace quorvane;
using namespace quorvane::prefstest;

namespace {

double luminance(QRgb c) { return (0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c)) / 255.0; }

// Pixels of the rectangle that stand out from its median-ish ground (text, frames, swatches).
int inkPixels(const QImage& img, const QRect& r, QRgb ground) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += std::abs(luminance(img.pixel(x, y)) - luminance(ground)) > 0.25 ? 1 : 0;
    return n;
}

struct LookScope {
    QPalette palette = QApplication::palette();
    QString sheet = qApp->styleSheet();
    explicit LookScope(Theme theme) {
        applyTheme(theme);
        seedAppPalette(qApp);
        qApp->setStyleSheet(globalStyleSheet());
    }
    ~LookScope() {
        applyTheme(Theme::Dark);
        qApp->setStyleSheet(sheet);
        QApplication::setPalette(palette);
    }
};

TEST(PreferencesShots, EveryTabPaintsItsThemeInBothInterfaceThemes) {
    const testkit::PictureFolder shots;
    const QString dir = shots.path();
    const char* names[] = {"general", "risk", "audio", "voice", "appearance", "hotkeys", "hardware"};
    for (const Theme theme : {Theme::Dark, Theme::Light}) {
        PrefsWorld world;
        Commands commands;
        MidiDeck::instance().bindDeadMan(MidiSignal{MidiMsgKind::Note, 0, 44});
        MidiDeck::instance().bind(MidiSignal{MidiMsgKind::Note, 0, 36}, QStringLiteral("trade.buyMarket"));
        MidiDeck::instance().bind(MidiSignal{MidiMsgKind::ControlChange, -1, 7}, QStringLiteral("chart.reset"));
        QSettings().setValue(QStringLiteral("risk/daily_loss_limit"), 750.0);
        QSettings().setValue(QStringLiteral("hotkeys/chart.snap"), QStringLiteral("Ctrl+Shift+S"));
        const LookScope look(theme);
        SettingsDialog dialog;
        retintInlineStyleSheets(&dialog);
        dialog.resize(900, 760);
        dialog.show();
        const bool light = theme == Theme::Light;
        for (int tab = 0; tab < dialog.tabs()->count(); ++tab) {
            dialog.tabs()->setCurrentIndex(tab);
            QApplication::processEvents();
            const QImage shot = dialog.grab().toImage();
            const QString file =
                QStringLiteral("%1/prefs-%2-%3.png").arg(dir, QLatin1String(names[tab]), light ? "light" : "dark");
            ASSERT_TRUE(shot.save(file)) << file.toStdString();
            // The page's ground, taken from the page's own bottom-right corner.
            QWidget* page = dialog.tabs()->currentWidget();  // the scroll area the page fills
            const QPoint corner = page->mapTo(&dialog, QPoint(page->width() - 4, page->height() - 4));
            const QRgb ground = shot.pixel(corner);
            if (light)
                EXPECT_GT(luminance(ground), 0.6) << names[tab];
            else
                EXPECT_LT(luminance(ground), 0.25) << names[tab];
            const QRect rows(page->mapTo(&dialog, QPoint(0, 0)), QSize(page->width(), 120));
            EXPECT_GT(inkPixels(shot, rows, ground), 200) << names[tab] << (light ? " light" : " dark");
            // The chart theme editor with its advanced colours open.
            if (tab == SettingsDialog::Appearance) {
                dialog.findChild<QToolButton*>(QStringLiteral("chartThemeAdvanced"))->setChecked(true);
                QApplication::processEvents();
                ASSERT_TRUE(dialog.grab().toImage().save(
                    QStringLiteral("%1/prefs-appearance-%2-advanced.png").arg(dir, light ? "light" : "dark")));
            }
            // A page taller than the dialog: its end too.
            if (auto* scroll = qobject_cast<QScrollArea*>(page); scroll && scroll->verticalScrollBar()->maximum() > 0) {
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                QApplication::processEvents();
                const QString end = QStringLiteral("%1/prefs-%2-%3-end.png")
                                        .arg(dir, QLatin1String(names[tab]), light ? "light" : "dark");
                ASSERT_TRUE(dialog.grab().toImage().save(end));
            }
        }
        // The Risk tab carries the dot (drawn once per process, so in the accent it was drawn in).
        const QColor dot = SettingsDialog::changedDotIcon().pixmap(10, 10).toImage().pixelColor(5, 5);
        const QImage shot = dialog.grab().toImage();
        const QRect riskTab = dialog.tabs()->tabBar()->tabRect(1).translated(
            dialog.tabs()->tabBar()->mapTo(&dialog, QPoint(0, 0)));
        int accent = 0;
        for (int y = riskTab.top(); y <= riskTab.bottom(); ++y)
            for (int x = riskTab.left(); x <= riskTab.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                accent += std::abs(c.red() - dot.red()) < 40 && std::abs(c.green() - dot.green()) < 40 &&
                                  std::abs(c.blue() - dot.blue()) < 40
                              ? 1
                              : 0;
            }
        EXPECT_GT(accent, 6) << (light ? "light" : "dark");
        dialog.reject();
    }
}

// At the size the dialog opens at, each page fits the width it is given: a page wider than its
// tab scrolls sideways, and whatever sits at its right (the master volume, the file column's head,
// the device list's arrow) is cut off until the trader finds the bar. Taller pages scroll.
TEST(PreferencesShots, EveryPageFitsTheDialogsWidthAtItsOpeningSize) {
    PrefsWorld world;
    Commands commands;
    const testkit::PictureFolder shots;
    const LookScope look(Theme::Dark);
    SettingsDialog dialog;
    retintInlineStyleSheets(&dialog);
    dialog.show();
    const char* names[] = {"general", "risk", "audio", "voice", "appearance", "hotkeys", "hardware"};
    for (int tab = 0; tab < dialog.tabs()->count(); ++tab) {
        dialog.tabs()->setCurrentIndex(tab);
        QApplication::processEvents();
        auto* scroll = qobject_cast<QScrollArea*>(dialog.tabs()->currentWidget());
        ASSERT_NE(scroll, nullptr) << names[tab];
        const int room = scroll->viewport()->width();
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0)
            << names[tab] << ": the page needs " << scroll->widget()->minimumSizeHint().width() << " px of " << room;
        QWidget* page = scroll->widget();
        for (QWidget* w : page->findChildren<QWidget*>()) {
            // Cells of a table or list scroll inside their own view.
            if (!w->isVisible() || w->parentWidget() != page)
                continue;
            const int right = w->mapTo(scroll->viewport(), QPoint(w->width(), 0)).x();
            EXPECT_LE(right, room) << names[tab] << ": " << w->metaObject()->className() << " "
                                   << w->objectName().toStdString() << " ends at " << right;
        }
        // The audio page fits whole, its table scrolling its own rows, so its last button shows.
        if (tab == SettingsDialog::Audio)
            EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0)
                << "the audio page runs " << scroll->verticalScrollBar()->maximum() << " px past the dialog";
        if (tab == SettingsDialog::Audio)
            ASSERT_TRUE(dialog.grab().toImage().save(shots.filePath(QStringLiteral("prefs-audio-opening-size.png"))));
    }
    dialog.reject();
}

} // namespace

