// The sound lab as pictures in both interface themes: tables take the theme's ground, the
// title keeps its amber, and category headers stand out in amber on either ground.
#include <QApplication>
#include <QImage>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "Sandbox.h"
#include "core/InlineStyleSheets.h"
#include "core/Theme.h"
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
