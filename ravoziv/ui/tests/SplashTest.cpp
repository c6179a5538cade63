// The painted splash card, the in-process splash, and the splash child as a real process:
// its render switch, its sentinel and its parent's exit.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <gtest/gtest.h>

#include "Deadlines.h"
#include "Sandbox.h"
#include "ui/ISplash.h"
#include "ui/SplashCard.h"
#include "ui/SplashScreen.h"
#include "ui/SplashVideoWindow.h"

using namespace quorvane;

namespace {

// Going through fromRgb drops the pixel's alpha, so comparisons see colour only. The point must
// lie inside the image.
QColor at(const QImage& img, int x, int y) { return QColor::fromRgb(img.pixel(x, y)); }

// The card's colour, give or take the phosphor's dither over near-black (up to 2 a channel).
bool dithered(const QColor& c, const char* name) {
    // The tolerance runs upwards only: for #282830 red may be 40 to 42 and blue 48 to 50, but 39
    // or 47 fails.
    const QColor want = QColor::fromString(QLatin1String(name));
    const auto within = [](int got, int base) { return got >= base && got <= base + 2; };
    return within(c.red(), want.red()) && within(c.green(), want.green()) && within(c.blue(), want.blue());
}

// The ranges are wide enough for shading but still exclude white, which fails on green and blue,
// and the dark track, which fails on red.
bool amberish(const QColor& c) { return c.red() > 200 && c.green() > 60 && c.green() < 150 && c.blue() < 90; }

// Counts pixels with a grey value above 180. Amber such as (255, 107, 53) has a grey of about 149
// and is not counted, so the accent colour cannot pass for a title. The loops include right() and
// bottom(), which for a QRect are the last pixels inside it.
int brightPixels(const QImage& img, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGray(img.pixel(x, y)) > 180 ? 1 : 0;
    return n;
}

// The picture switch is removed so that a child runs as an ordinary splash unless a test puts the
// switch back itself.
QProcessEnvironment helperEnv(const testkit::Sandbox& sandbox) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), sandbox.root());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), sandbox.path(QStringLiteral("config")));
    env.remove(QStringLiteral("QUORVANE_SPLASH_SHOT"));
    return env;
}

} // namespace

TEST(SplashCard, EveryStyleDrawsTitleFrameAndBar) {
    // The 9 lies outside the run 0 to 4 and must still give a complete card, in the layout that
    // styles other than 2 and 3 share below.
    const int styles[] = {0, 1, 2, 3, 4, 9};
    for (int s : styles) {
        const QImage img =
            buildSplashPixmap(QStringLiteral("1.2.3"), static_cast<SplashStyle>(s), QStringLiteral("Loading"), 0.5)
                .toImage();
        // The size is asserted first because the fixed coordinates below are only valid on a 600 x
        // 360 card.
        ASSERT_EQ(img.size(), QSize(600, 360));
        EXPECT_EQ(qAlpha(img.pixel(300, 100)), 255) << s;
        EXPECT_TRUE(dithered(at(img, 0, 200), "#282830"))
            << "frame, style " << s << ": " << at(img, 0, 200).name().toStdString();
        // The title in near-white somewhere in its band.
        const QRect title = s == 2   ? QRect(296, 116, 300, 42)
                            : s == 3 ? QRect(0, 240, 600, 22)
                                     : QRect(0, 172, 600, 48);
        EXPECT_GT(brightPixels(img, title), 100) << "title, style " << s;
        // Progress 0.5: the bar's left half is filled, the right half is the track.
        const QRect bar = s == 3 ? QRect(200, 342, 200, 3) : QRect(180, 332, 240, 4);
        // On the 240 px bar this samples x = 240, well inside the filled part that ends near 300.
        // Row top() + 1 keeps clear of the bar's upper edge.
        EXPECT_TRUE(amberish(at(img, bar.left() + bar.width() / 4, bar.top() + 1))) << "fill, style " << s;
        // QRect::right() is left + width - 1, here 419, so the sample is at x = 414, far into the
        // unfilled half.
        EXPECT_TRUE(dithered(at(img, bar.right() - 5, bar.top() + 1), "#202028"))
            << "track, style " << s << ": " << at(img, bar.right() - 5, bar.top() + 1).name().toStdString();
        // Style 3 is left out, as the amber line along the top edge is expected of the other
        // styles only.
        if (s != 3) {
            EXPECT_TRUE(amberish(at(img, 300, 1))) << "accent line, style " << s;
        }
    }
}

TEST(SplashCard, ProgressBarBounds) {
    // Progress -1 means no bar at all, not an empty one: x = 400 must not show the track, nor x =
    // 200 the fill, though both lie within the bar's usual span of 180 to 419.
    const QImage none = buildSplashPixmap(QStringLiteral("1"), SplashStyle::Refined, QString(), -1).toImage();
    EXPECT_FALSE(dithered(at(none, 400, 333), "#202028"));
    EXPECT_FALSE(amberish(at(none, 200, 333)));

    SplashScreen splash(QStringLiteral("1"), SplashStyle::Refined);
    // Out-of-range progress is clamped on the way in: 1.7 is stored as 1.0, and -3 further down as
    // 0.0.
    splash.setProgress(1.7);
    EXPECT_EQ(splash.progress(), 1.0);
    // grab() renders the widget without showing it. At full progress the fill must reach x = 418,
    // one pixel short of the bar's end.
    const QImage full = splash.grab().toImage();
    EXPECT_TRUE(amberish(at(full, 418, 333)));
    splash.step(QStringLiteral("Opening panels"));
    EXPECT_EQ(splash.status(), QStringLiteral("Opening panels"));
    splash.setProgress(-3);
    EXPECT_EQ(splash.progress(), 0.0);
}

TEST(SplashCard, MakeSplashHandsOverAndDeletesItself) {
    ISplash* splash = makeSplash(QStringLiteral("2.0"));
    // A QPointer becomes null when its widget is destroyed, which lets the test see the deletion
    // without touching the raw pointer again.
    QPointer<QWidget> widget = splash->asWidget();
    ASSERT_FALSE(widget.isNull());
    splash->step(QStringLiteral("Starting\u2026"));
    splash->finishInto(nullptr);
    // No event loop runs here, so a deletion queued by deleteLater would stay pending; this
    // delivers it. The splash pointer is dangling from here on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(widget.isNull());
}

TEST(SplashChild, ExistingSentinelStartsTheFadeAtTheFirstPoll) {
    testkit::Sandbox sandbox;
    const QString sentinel = sandbox.writeFile(QStringLiteral("ready"), "1");
    // The last argument is the parent's process id. The waiting window below also gets 0 and stays
    // open, so 0 must not be taken for a parent that has died.
    SplashVideoWindow window(QStringLiteral("1"), sentinel, 0);
    EXPECT_EQ(window.size(), QSize(720, 405));
    EXPECT_FALSE(window.isClosing());
    window.poll();
    EXPECT_TRUE(window.isClosing());

    SplashVideoWindow waiting(QStringLiteral("1"), sandbox.path(QStringLiteral("absent")), 0);
    waiting.poll();
    EXPECT_FALSE(waiting.isClosing());
    EXPECT_TRUE(SplashVideoWindow::processAlive(QCoreApplication::applicationPid()));
}

TEST(SplashChild, RenderSwitchWritesThePicture) {
    testkit::Sandbox sandbox;
    const QString shot = sandbox.path(QStringLiteral("splash.png"));
    QProcessEnvironment env = helperEnv(sandbox);
    env.insert(QStringLiteral("QUORVANE_SPLASH_SHOT"), shot);
    QProcess proc;
    proc.setProcessEnvironment(env);
    // The arguments after the mode are the version, the sentinel path and the parent id. An empty
    // path and 0 leave the child neither to wait for.
    proc.start(QStringLiteral(QUORVANE_CORE_HELPER),
               {QStringLiteral("splash"), QStringLiteral("9.9"), QString(), QStringLiteral("0")});
    ASSERT_TRUE(proc.waitForFinished(30000));
    EXPECT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().constData();
    // Loading gives a null image if the file is missing or cannot be decoded, so the next check
    // covers both.
    const QImage img(shot);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(720, 405));
    // The moving segment of the loading track is amber, the track itself a faint white.
    const int x0 = (720 - 1 - 279) / 2;
    // x0 is (720 - 1 - 279) / 2 = 220, so the scan covers columns 220 to 499 on row 373. The faint
    // track stays under the red limit of 200, and the 70 asked for leaves 2 px of the segment for
    // soft ends.
    int segment = 0;
    for (int x = x0; x <= x0 + 279; ++x)
        segment += at(img, x, 404 - 31).red() > 200 ? 1 : 0;
    EXPECT_GE(segment, 70); // 72 px wide, wherever the clock had moved it
    // Three pixels left of the track the background must be dark, which shows that the count above
    // measured the track and not a bright row.
    EXPECT_LT(at(img, x0 - 3, 404 - 31).red(), 60);
    EXPECT_GT(brightPixels(img, QRect(0, 190, 720, 48)), 100); // the title

    // The folder does not exist, so the picture cannot be saved, and the exit code has to report
    // that.
    env.insert(QStringLiteral("QUORVANE_SPLASH_SHOT"), sandbox.path(QStringLiteral("no/such/dir/x.png")));
    proc.setProcessEnvironment(env);
    proc.start(QStringLiteral(QUORVANE_CORE_HELPER),
               {QStringLiteral("splash"), QStringLiteral("9.9"), QString(), QStringLiteral("0")});
    ASSERT_TRUE(proc.waitForFinished(30000));
    EXPECT_NE(proc.exitCode(), 0) << "an unwritten picture is a failure";
}

TEST(SplashChild, EndsOnItsSentinelAndWhenItsParentIsGone) {
    testkit::Sandbox sandbox;
    const QString sentinel = sandbox.path(QStringLiteral("splash.ready"));

    // Sentinel: the child fades out and exits 0 soon after the file appears.
    {
        // This child gets parent id 0, so only the sentinel should end it within the test's time.
        QProcess child;
        child.setProcessEnvironment(helperEnv(sandbox));
        child.start(QStringLiteral(QUORVANE_CORE_HELPER),
                    {QStringLiteral("splash"), QStringLiteral("1"), sentinel, QStringLiteral("0")});
        ASSERT_TRUE(child.waitForStarted(10000));
        // waitForFinished returns false when the time runs out, which here means that the child is
        // still running, as wanted.
        EXPECT_FALSE(child.waitForFinished(600)) << "the child ended before its sentinel";
        sandbox.writeFile(QStringLiteral("splash.ready"), "1");
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(child.waitForFinished(testkit::kMustHappenMs));
        // Well before the 30 s after which a forgotten splash goes by itself; how soon is the
        // machine's business.
        EXPECT_LT(t.elapsed(), 20000);
        EXPECT_EQ(child.exitCode(), 0);
    }

    // Parent: a stand-in parent process is killed; the child must not linger for 30 s.
    {
        // The sentinel left by the first half must go, or the second child would fade at its first
        // poll and prove nothing about its parent.
        QFile::remove(sentinel);
        QProcess parent;
        parent.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        ASSERT_TRUE(parent.waitForStarted(10000));
        QProcess child;
        child.setProcessEnvironment(helperEnv(sandbox));
        child.start(QStringLiteral(QUORVANE_CORE_HELPER),
                    {QStringLiteral("splash"), QStringLiteral("1"), sentinel, QString::number(parent.processId())});
        ASSERT_TRUE(child.waitForStarted(10000));
        EXPECT_FALSE(child.waitForFinished(600)) << "the child ended while its parent lived";
        parent.kill();
        // Waiting also reaps the killed process. Until then its id stays in use on Unix, and a
        // check by id could still find it. The timer starts only after this.
        parent.waitForFinished(5000);
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(child.waitForFinished(testkit::kMustHappenMs));
        // Well before the 30 s after which a forgotten splash goes by itself; how soon is the
        // machine's business.
        EXPECT_LT(t.elapsed(), 20000);
        EXPECT_EQ(child.exitCode(), 0);
    }
}
