// The compiled-in resources reach the executable's side of the static library: the brand
// images decode, and the bundled faces register and answer to their family names.
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <gtest/gtest.h>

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
