// The sound lab as pictures in both interface themes: tables take the theme's ground, the
// title keeps its amber, and category headers stand out in amber on either ground.
#include <QApplication>
#include <QDialog>
#include <QScrollBar>
#include <QTimer>
#include <QHeaderView>
#include <QSettings>
#include <QStyleOptionViewItem>
#include <QImage>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "Sandbox.h"
#include "core/InlineStyleSheets.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "voice/SoundEngine.h"
#include "voice/WavFile.h"
#include "voicedesk/SoundLabWindow.h"
#include "KeptPictures.h"
#include "WidgetCaptionFit.h"

using namespace quorvane;

namespace {

double luminance(QRgb c) { return (0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c)) / 255.0; }

// How many pixels of a rectangle are close to amber #ff6b35.
int amberPixels(const QImage& img, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = img.pixel(x, y);
            n += qRed(c) > 200 && qGreen(c) > 70 && qGreen(c) < 150 && qBlue(c) < 110 ? 1 : 0;
        }
    return n;
}

// The lab on screen in the current theme and language, at a size it really opens at.
void showLab(SoundLabWindow& lab, QSize size) {
    retintInlineStyleSheets(&lab);
    lab.resize(size);
    lab.show();
    QApplication::processEvents();
}

QImage renderLab(Theme theme) {
    applyTheme(theme);
    qApp->setStyleSheet(globalStyleSheet());
    SoundLabWindow lab;
    showLab(lab, {1240, 780});
    const QImage img = lab.grab().toImage();
    testkit::keepPicture(img, QStringLiteral("soundlab-%1.png")
                                  .arg(theme == Theme::Light ? QStringLiteral("light") : QStringLiteral("dark")));
    return img;
}

// Whether a cell's text shows whole in its column: the room is what the style gives an item's
// text, less the margins the item view keeps on either side.
bool cellShowsWhole(const QTreeWidget& tree, int column, const QString& text) {
    QStyleOptionViewItem option;
    option.initFrom(tree.viewport());
    option.font = tree.font();
    option.fontMetrics = QFontMetrics(option.font);
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = text;
    option.rect = QRect(0, 0, tree.header()->sectionSize(column), 20);
    const QRect room = tree.style()->subElementRect(QStyle::SE_ItemViewItemText, &option, &tree);
    const int margin = tree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tree) + 1;
    return option.fontMetrics.horizontalAdvance(text) <= room.width() - 2 * margin;
}

} // namespace

TEST(SoundLabRender, BothThemesPaintTheirGroundAndTheAmberAccents) {
    testkit::Sandbox sandbox;
    const QImage dark = renderLab(Theme::Dark);
    const QImage light = renderLab(Theme::Light);
    applyTheme(Theme::Dark);
    qApp->setStyleSheet(QString());
    ASSERT_EQ(dark.size(), QSize(1240, 780));
    ASSERT_EQ(light.size(), dark.size());
    // The fabric table's ground, right half below the headers.
    const QPoint ground(200, 400); // the empty library list
    EXPECT_LT(luminance(dark.pixel(ground)), 0.25);
    EXPECT_GT(luminance(light.pixel(ground)), 0.6);
    // Category headers in amber on both grounds; the title too.
    const QRect fabricText(440, 40, 240, 120);
    EXPECT_GT(amberPixels(dark, fabricText), 40);
    EXPECT_GT(amberPixels(light, fabricText), 40);
    EXPECT_GT(amberPixels(dark, QRect(0, 0, 120, 24)), 20);
}

// Each source the fabric names, and the Source and Gain headers, show whole in the trader's
// language at the size the lab has in the window's dock: Italian's "cartella suoni" no longer
// loses its end to a 90 px column, nor "Guadagno" to a 52 px one. The room a text has is what the style gives an item's text, less the margins the
// item view keeps on either side.
TEST(SoundLabRender, EachSourceShowsWholeInTheTradersLanguage) {
    testkit::Sandbox sandbox;
    const QByteArray tone = sineToneWav(1000, 0.1, 200, 48000);
    QSettings().setValue(QStringLiteral("audio/folder"),
                         QFileInfo(sandbox.writeFile(QStringLiteral("sounds/order_fill.wav"), tone)).path());
    QSettings().setValue(QStringLiteral("audio/event/order_stop_hit/file"),
                         sandbox.writeFile(QStringLiteral("picks/stop.wav"), tone));
    SoundEngine::instance().reloadConfig();
    applyTheme(Theme::Dark);
    qApp->setStyleSheet(globalStyleSheet());
    for (const char* language : {"en", "it", "es", "de", "fr"}) {
        setCurrentLocale(QString::fromLatin1(language));
        SoundLabWindow lab;
        showLab(lab, {1398, 827});
        QTreeWidget* fabric = lab.fabricTreeForTest();
        QStringList shown;
        for (int h = 0; h < fabric->topLevelItemCount(); ++h)
            for (int r = 0; r < fabric->topLevelItem(h)->childCount(); ++r) {
                const QString text = fabric->topLevelItem(h)->child(r)->text(2);
                if (shown.contains(text))
                    continue;
                shown << text;
                EXPECT_TRUE(cellShowsWhole(*fabric, 2, text))
                    << language << ": \"" << text.toStdString() << "\" in " << fabric->header()->sectionSize(2) << " px";
            }
        EXPECT_GE(shown.size(), 3) << language << ": " << shown.join(", ").toStdString();
        for (int column : {2, 3})
            EXPECT_LE(fabric->header()->sectionSizeHint(column), fabric->header()->sectionSize(column))
                << language << ": the header \"" << fabric->headerItem()->text(column).toStdString() << "\"";
    }
    setCurrentLocale(QStringLiteral("en"));
    qApp->setStyleSheet(QString());
    QSettings().remove(QStringLiteral("audio"));
    SoundEngine::instance().reloadConfig();
}

// The import dialog as it opens over the lab, in each desk language: every target and status
// of a pack's rows reads whole (a rejected row's reason is what the trader decides by), and the
// list does not scroll sideways at the dialog's opening size.
TEST(SoundLabRender, TheImportDialogShowsEachRowWholeInTheTradersLanguage) {
    testkit::Sandbox sandbox;
    const QByteArray tone = sineToneWav(440, 0.3, 200, 22050);
    sandbox.writeFile(QStringLiteral("pack/fill.wav"), tone);
    sandbox.writeFile(QStringLiteral("pack/alt.wav"), tone);
    sandbox.writeFile(QStringLiteral("pack/broken.wav"), QByteArray(2048, '\x5a'));
    sandbox.writeFile(QStringLiteral("pack/bell.ogg"), "OggS");
    sandbox.writeFile(QStringLiteral("elsewhere.wav"), tone);
    const QString manifest = sandbox.writeFile(QStringLiteral("pack/pack.json"), R"({
        "events": [
            {"key": "order_stop_hit", "file": "fill.wav", "alternates": ["alt.wav"]},
            {"key": "session_pre_open", "file": "broken.wav"},
            {"key": "flatten", "file": "../elsewhere.wav"},
            {"key": "alert_critical", "file": "bell.ogg"},
            {"key": "disconnect", "file": "gone.wav"},
            {"key": "order_fil", "file": "fill.wav"}],
        "ambient": ["fill.wav", "alt.wav"],
        "boot": [{"stage": 5, "file": "fill.wav"}, {"stage": 9, "file": "fill.wav"}]})");
    sandbox.setEnv("QUORVANE_DIVARUV_MANIFEST", manifest.toUtf8());
    applyTheme(Theme::Dark);
    qApp->setStyleSheet(globalStyleSheet());
    for (const char* language : {"en", "de", "fr", "es", "it", "pt", "ja", "ko", "zh", "ar"}) {
        setCurrentLocale(QString::fromLatin1(language));
        SoundLabWindow lab;
        showLab(lab, {1240, 780});
        bool seen = false;
        QTimer::singleShot(0, &lab, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QApplication::processEvents();
            seen = true;
            auto* list = dialog->findChild<QTreeWidget*>();
            ASSERT_NE(list, nullptr);
            testkit::keepPicture(dialog->grab().toImage(), QStringLiteral("soundlab-import-%1.png").arg(QLatin1String(language)));
            ASSERT_EQ(list->topLevelItemCount(), 11);
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                for (int column : {0, 2})
                    EXPECT_TRUE(cellShowsWhole(*list, column, list->topLevelItem(i)->text(column)))
                        << language << ": \"" << list->topLevelItem(i)->text(column).toStdString() << "\" in "
                        << list->header()->sectionSize(column) << " px";
            EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << language;
            EXPECT_TRUE(testkit::captionsCutShort(*dialog).isEmpty())
                << language << ": " << testkit::captionsCutShort(*dialog).join("; ").toStdString();
            dialog->reject();
        });
        lab.onImportManifestClicked();
        EXPECT_TRUE(seen) << language;
    }
    setCurrentLocale(QStringLiteral("en"));
    qApp->setStyleSheet(QString());
}
