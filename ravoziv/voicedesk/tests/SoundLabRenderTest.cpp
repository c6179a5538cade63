// The sound lab as pictures in both interface themes: tables take the theme's ground, the
// title keeps its amber, and category headers stand out in amber on either ground.
#include <QApplication>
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

QImage renderLab(Theme theme) {
    applyTheme(theme);
    qApp->setStyleSheet(globalStyleSheet());
    SoundLabWindow lab;
    retintInlineStyleSheets(&lab);
    lab.resize(1240, 780);
    lab.show();
    QApplication::processEvents();
    const QImage img = lab.grab().toImage();
    testkit::keepPicture(img, QStringLiteral("soundlab-%1.png")
                                  .arg(theme == Theme::Light ? QStringLiteral("light") : QStringLiteral("dark")));
    return img;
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
        retintInlineStyleSheets(&lab);
        lab.resize(1398, 827);
        lab.show();
        QApplication::processEvents();
        QTreeWidget* fabric = lab.fabricTreeForTest();
        QStringList shown;
        for (int h = 0; h < fabric->topLevelItemCount(); ++h)
            for (int r = 0; r < fabric->topLevelItem(h)->childCount(); ++r) {
                const QString text = fabric->topLevelItem(h)->child(r)->text(2);
                if (shown.contains(text))
                    continue;
                shown << text;
                QStyleOptionViewItem option;
                option.initFrom(fabric->viewport());
                option.font = fabric->font();
                option.fontMetrics = QFontMetrics(option.font);
                option.features = QStyleOptionViewItem::HasDisplay;
                option.text = text;
                option.rect = QRect(0, 0, fabric->header()->sectionSize(2), 20);
                const QRect room = fabric->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, fabric);
                const int margin = fabric->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, fabric) + 1;
                EXPECT_LE(option.fontMetrics.horizontalAdvance(text), room.width() - 2 * margin)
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
