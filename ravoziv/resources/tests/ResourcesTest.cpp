// The compiled-in resources reach the executable's side of the static library: the brand
// images decode, and the bundled faces register and answer to their family names.
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "core/CompiledInFace.h"
#include "ui/SplashCard.h"

TEST(Resources, BrandImagesDecode) {
    const std::pair<const char*, QSize> images[] = {{":/pro/logo.png", {256, 256}}, {":/skyline.jpg", {1200, 720}}};
    for (const auto& [path, size] : images) {
        const QImage img{QString::fromLatin1(path)};
        ASSERT_FALSE(img.isNull()) << path;
        EXPECT_EQ(img.size(), size) << path;
    }
    // The logo is round: its corners are transparent, its centre is not.
    const QImage logo(QStringLiteral(":/pro/logo.png"));
    EXPECT_EQ(qAlpha(logo.pixel(2, 2)), 0);
    EXPECT_EQ(qAlpha(logo.pixel(128, 128)), 255);
}

TEST(Resources, BundledFacesRegister) {
    for (const char* path : {":/fonts/B612Mono-Regular.ttf", ":/fonts/B612Mono-Bold.ttf", ":/fonts/Cinzel.ttf"}) {
        if (!QFile::exists(QLatin1String(path))) {
            ADD_FAILURE() << path << " missing (font package not installed at build time?)";
            continue;
        }
        const int id = QFontDatabase::addApplicationFont(QLatin1String(path));
        EXPECT_GE(id, 0) << path;
        EXPECT_FALSE(QFontDatabase::applicationFontFamilies(id).isEmpty()) << path;
    }
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("B612 Mono")));

    // "Cinzel" resolves to the bundled display face, not to a default sans.
    quorvane::ensureSplashDisplayFont();
    const QFontInfo info{QFont(QStringLiteral("Cinzel"))};
    const QStringList bundled =
        QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Cinzel.ttf")));
    ASSERT_FALSE(bundled.isEmpty());
    EXPECT_TRUE(info.family() == QLatin1String("Cinzel") || bundled.contains(info.family()))
        << info.family().toStdString();
}

// The start registers the bundled faces where they lie in the program rather than as heap
// copies: each still answers to its family, and the terminal's face draws as the monospaced face
// it is.
TEST(Resources, BundledFacesRegisteredInPlaceAnswerAndDraw) {
    const struct {
        const char* path;
        const char* family;
    } faces[] = {{":/fonts/B612Mono-Regular.ttf", "B612 Mono"}, {":/fonts/B612Mono-Bold.ttf", "B612 Mono"}};
    for (const auto& face : faces) {
        SCOPED_TRACE(face.path);
        if (!QFile::exists(QLatin1String(face.path))) {
            ADD_FAILURE() << "missing (font package not installed at build time?)";
            continue;
        }
        const int id = quorvane::addCompiledInFace(QLatin1String(face.path));
        ASSERT_GE(id, 0);
        EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).contains(QLatin1String(face.family)));
    }
    EXPECT_EQ(quorvane::addCompiledInFace(QStringLiteral(":/fonts/no-such-face.ttf")), -1);

    QFont font(QStringLiteral("B612 Mono"), 14);
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("B612 Mono"));
    const QFontMetrics metrics(font);
    EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('W')), metrics.horizontalAdvance(QLatin1Char('i')));
    QImage picture(120, 40, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    {
        QPainter p(&picture);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("B612"));
    }
    int ink = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ink += qGray(picture.pixel(x, y)) < 128;
    EXPECT_GT(ink, 40) << "the face's glyphs are drawn";
}
