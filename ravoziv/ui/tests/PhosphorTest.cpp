// The glow: halo strength and cache, the harness switch, the rectangle glow and the afterglow.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include "Sandbox.h"
#include "ui/PhosphorEffect.h"
#include "ui/PhosphorTrail.h"

using namespace quorvane;

namespace {

// Returns the highest alpha found in the image. A null or wholly clear image gives 0, so a caller
// that must tell these apart has to test isNull first.
int peakAlpha(const QImage& img) {
    int peak = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            peak = std::max(peak, qAlpha(img.pixel(x, y)));
    return peak;
}

// The family and size are fixed, so two calls give equal fonts and a repeated halo request with
// the same text can find its cached copy.
QFont haloFont() {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSize(12);
    return f;
}

} // namespace

// Strength is rounded to sixteenths before it scales the alpha: 0.25 is 4 sixteenths, and 0.6 x
// 4/16 x 255 = 38.25 gives 38. At 0.01 the product 0.16 rounds to 0 sixteenths.
TEST(Phosphor, HaloPeakAlphaFollowsStrengthInSixteenths) {
    struct Case {
        double strength;
        int peak;
    };
    // 0.55 x 16 = 8.8 rounds to 9 sixteenths: round(0.6 x 9/16 x 255) = 86.
    const Case cases[] = {{0.55, 86}, {1.0, 153}, {0.25, 38}, {0.01, 0}};
    for (const Case& c : cases) {
        const PhosphorEffect::Halo halo = PhosphorEffect::haloFor(QStringLiteral("LIVE"), haloFont(),
                                                                  QColor(255, 107, 53), 4, c.strength, Qt::AlignLeft);
        // Without this check a null image would pass the 0.01 case, because its peak is 0 as well.
        ASSERT_FALSE(halo.image.isNull());
        EXPECT_EQ(peakAlpha(halo.image), c.peak) << c.strength;
        // The margin follows the radius alone: with radius 4 it is 14 in each case, even where
        // nothing is visible.
        EXPECT_EQ(halo.margin, 3 * 4 + 2);
    }
}

TEST(Phosphor, HaloCacheEvictsItsOldestThird) {
    PhosphorEffect::setIntensity(0.55); // clears the cache
    testkit::Sandbox sandbox;
    // The number is part of the text, so these are 96 different halos and they fill the cache
    // exactly.
    for (int i = 0; i < 96; ++i)
        PhosphorEffect::haloFor(QString::number(i), haloFont(), Qt::white, 2, 0.5, 0);
    EXPECT_EQ(PhosphorEffect::cachedHaloCount(), 96);
    PhosphorEffect::haloFor(QString::number(0), haloFont(), Qt::white, 2, 0.5, 0); // a hit
    EXPECT_EQ(PhosphorEffect::cachedHaloCount(), 96);
    // A 97th halo finds the cache full: 32 entries, a third of 96, go first and then the new one
    // is added, leaving 65.
    PhosphorEffect::haloFor(QStringLiteral("new"), haloFont(), Qt::white, 2, 0.5, 0);
    EXPECT_EQ(PhosphorEffect::cachedHaloCount(), 96 - 32 + 1);
    PhosphorEffect::setEnabled(true);
    EXPECT_EQ(PhosphorEffect::cachedHaloCount(), 0);
}

TEST(Phosphor, HarnessSwitch) {
    struct Case {
        const char* phosphor;
        const char* silent;
        const char* platform;
        const char* shot;
        bool suppressed;
    };
    // A set QUORVANE_PHOSPHOR wins over both the silent switch and a shot. Without it, either of
    // those suppresses the glow on its own, while the offscreen platform does not, in either
    // spelling.
    const Case cases[] = {
        {nullptr, nullptr, "xcb", nullptr, false},       {nullptr, "1", "xcb", nullptr, true},
        {"1", "1", "offscreen", "x.png", false},         {nullptr, nullptr, "OffScreen", nullptr, false},
        {nullptr, nullptr, "offscreen", nullptr, false}, {nullptr, nullptr, "xcb", "x.png", true},
    };
    for (const Case& c : cases) {
        testkit::Sandbox sandbox;
        // All four variables are passed in each round, null ones included, so no row leans on the
        // value of the row before.
        sandbox.setEnv("QUORVANE_PHOSPHOR", c.phosphor);
        sandbox.setEnv("QUORVANE_SILENT", c.silent);
        sandbox.setEnv("QT_QPA_PLATFORM", c.platform);
        sandbox.setEnv("QUORVANE_TEST_SHOT", c.shot);
        EXPECT_EQ(PhosphorEffect::harnessSuppressionFromEnvironment(), c.suppressed)
            << (c.phosphor ? "phosphor " : "") << (c.silent ? "silent " : "") << c.platform;
    }
}

TEST(Phosphor, GlowPaintsOnlyWhenTheEnvironmentAllows) {
    // The harness decision is made once per process, so each environment gets its own.
    struct Case {
        const char* phosphor;
        const char* silent;
        bool glows;
    };
    // Without a screen the glow paints as on one; only a silent run's switch dims it.
    const Case cases[] = {{nullptr, "1", false}, {nullptr, nullptr, true}, {"1", "1", true}};
    for (const Case& c : cases) {
        testkit::Sandbox sandbox;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Home and configuration point into the sandbox, so the settings of whoever runs the test
        // cannot change the result.
        env.insert(QStringLiteral("HOME"), sandbox.root());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), sandbox.path(QStringLiteral("config")));
        // Both switches are removed first, since a value inherited from the test run would
        // otherwise reach the rows that leave them null.
        env.remove(QStringLiteral("QUORVANE_PHOSPHOR"));
        env.remove(QStringLiteral("QUORVANE_SILENT"));
        if (c.phosphor)
            env.insert(QStringLiteral("QUORVANE_PHOSPHOR"), QLatin1String(c.phosphor));
        if (c.silent)
            env.insert(QStringLiteral("QUORVANE_SILENT"), QLatin1String(c.silent));
        QProcess proc;
        proc.setProcessEnvironment(env);
        proc.start(QStringLiteral(QUORVANE_CORE_HELPER), {QStringLiteral("glow")});
        ASSERT_TRUE(proc.waitForFinished(30000));
        // The whole trimmed output is read as one number; empty or non-numeric text becomes 0,
        // which counts as no glow.
        const int peak = proc.readAllStandardOutput().trimmed().toInt();
        EXPECT_EQ(peak > 0, c.glows) << "peak " << peak;
    }
}

TEST(Phosphor, RectangleGlowRadius) {
    EXPECT_EQ(PhosphorEffect::autoRadius(QRectF(0, 0, 600, 2)), 3);
    EXPECT_EQ(PhosphorEffect::autoRadius(QRectF(0, 0, 40, 5)), 8);
    EXPECT_EQ(PhosphorEffect::autoRadius(QRectF(0, 0, 40, 40)), 10);
}

TEST(Phosphor, TrailDecaysAndNeverDropsOnAWeakStrike) {
    PhosphorTrail trail(500);
    EXPECT_EQ(trail.ageMs(), -1);
    // A strike of strength 0 must leave the trail as if never struck, with age -1 rather than 0.
    trail.strikeAt(0.0, 0);
    EXPECT_EQ(trail.ageMs(), -1);
    EXPECT_EQ(trail.levelAt(0), 0.0);
    trail.strikeAt(1.0, 0);
    struct Case {
        qint64 t;
        double level;
    };
    // With a half-life of 500 ms the level is 2^(-t/500). At 2800 that is about 0.0206 and still
    // counts; at 2830 it would be about 0.0198, and the trail reports 0 instead. A time before the
    // strike also gives 0.
    const Case cases[] = {{-1, 0.0}, {0, 1.0}, {500, 0.5}, {1000, 0.25}, {2800, std::pow(2.0, -5.6)}, {2830, 0.0}};
    for (const Case& c : cases)
        EXPECT_NEAR(trail.levelAt(c.t), c.level, 1e-12) << c.t;
    // At 500 ms the first strike has decayed to 0.5, so a strike of 0.3 is weaker than what is
    // left and must not pull the level down.
    trail.strikeAt(0.3, 500);
    EXPECT_NEAR(trail.levelAt(500), 0.5, 1e-12);
    PhosphorTrail tiny(0);
    tiny.strikeAt(1.0, 0);
    EXPECT_NEAR(tiny.levelAt(1), 0.5, 1e-12); // half-life 1 ms
}
