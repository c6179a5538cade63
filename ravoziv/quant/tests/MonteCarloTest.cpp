// Monte Carlo paths: the polar normals, the percentile picks (10 paths give P10 = the second
// lowest and P90 = the highest), the barrier rules (a barrier at the spot is a lower one, the
// spot itself never touches), the cone against the lognormal at 5000 paths within three
// standard errors of a sample quantile, and the window's fan, hover and pixels.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTest>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QDoubleSpinBox>

#include <algorithm>
#include <cmath>

#include "DockAreaWidget.h"
#include "DockManager.h"
#include "DockWidget.h"
#include "QuantFixture.h"
#include "core/Theme.h"
#include "core/numtext.h"
#include "data/WorkspaceBuildService.h"
#include "quant/MonteCarloWindow.h"
#include "quant/gbm.h"

using namespace quorvane;
using namespace quanttest;

TEST(GbmPaths, PolarNormalsAreStandardAndPaired) {
    std::mt19937_64 rng(5);
    gbm::PolarNormal normal(rng);
    double sum = 0, sq = 0;
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
        const double z = normal.next();
        sum += z;
        sq += z * z;
    }
    EXPECT_NEAR(sum / n, 0.0, 4.0 / std::sqrt(n));
    EXPECT_NEAR(sq / n, 1.0, 4.0 * std::sqrt(2.0 / n));
    // The first pair by hand: two outputs give u and v; the u deviate comes first.
    std::mt19937_64 a(9), b(9);
    gbm::PolarNormal pn(a);
    for (;;) {
        const double u = 2.0 * (double(b()) * 0x1p-64) - 1.0;
        const double v = 2.0 * (double(b()) * 0x1p-64) - 1.0;
        const double s = u * u + v * v;
        if (s > 1.0 || s == 0.0)
            continue;
        const double f = std::sqrt(-2.0 * std::log(s) / s);
        EXPECT_EQ(pn.next(), u * f);
        EXPECT_EQ(pn.next(), v * f);
        break;
    }
}

TEST(GbmPaths, TenPathsPickTheSecondLowestAndTheHighest) {
    EXPECT_EQ(gbm::percentileIndex(10, 0.10), 1u);
    EXPECT_EQ(gbm::percentileIndex(10, 0.90), 9u);
    EXPECT_EQ(gbm::percentileIndex(10, 0.16), 1u);
    EXPECT_EQ(gbm::percentileIndex(10, 0.50), 5u);
    EXPECT_EQ(gbm::percentileIndex(1, 0.90), 0u);
    gbm::Params prm;
    prm.paths = 10;
    std::mt19937_64 rng(1);
    const gbm::Fan fan = gbm::simulate(prm, rng);
    for (std::size_t d = 0; d < fan.p10.size(); ++d) {
        std::vector<double> day;
        for (const auto& path : fan.paths)
            day.push_back(path[d]);
        std::sort(day.begin(), day.end());
        EXPECT_EQ(fan.p10[d], day[1]);
        EXPECT_EQ(fan.p90[d], day[9]);
    }
    EXPECT_EQ(fan.p50.front(), prm.spot) << "day 0 is the spot";
}

TEST(GbmPaths, BarrierRules) {
    gbm::Params prm;
    prm.paths = 400;
    prm.barrier = prm.spot; // a lower barrier: any daily close at or below the spot touches
    std::mt19937_64 rng(2);
    const gbm::Fan fan = gbm::simulate(prm, rng);
    int touching = 0;
    for (const auto& path : fan.paths)
        touching += std::any_of(path.begin() + 1, path.end(), [&](double v) { return v <= prm.barrier; }) ? 1 : 0;
    EXPECT_DOUBLE_EQ(fan.touch, touching / 400.0);
    EXPECT_GT(fan.touch, 0.5);
    // A barrier far above is never touched, and the spot itself never counts.
    prm.barrier = 1e6;
    std::mt19937_64 rng2(2);
    EXPECT_EQ(gbm::simulate(prm, rng2).touch, 0.0);
}

TEST(GbmPaths, TheConeMeetsTheLognormal) {
    gbm::Params prm;
    prm.paths = 5000;
    prm.days = 60;
    std::mt19937_64 rng(104);
    const gbm::Fan fan = gbm::simulate(prm, rng);
    const double m = (prm.mu - prm.sigma * prm.sigma / 2) / 252.0 * prm.days;
    const double s = prm.sigma / std::sqrt(252.0) * std::sqrt(double(prm.days));
    // z of 0.16, 0.5 and 0.84 (the 0.16 quantile of the standard normal is -0.994457883...).
    const struct {
        double q, z;
        double got;
    } cones[] = {{0.16, -0.9944578832097535, fan.p16.back()},
                 {0.50, 0.0, fan.p50.back()},
                 {0.84, 0.9944578832097535, fan.p84.back()}};
    for (const auto& c : cones) {
        const double x = prm.spot * std::exp(m + s * c.z);
        const double pdf = std::exp(-c.z * c.z / 2) / (x * s * std::sqrt(2 * M_PI));
        const double se = std::sqrt(c.q * (1 - c.q) / prm.paths) / pdf;
        EXPECT_LE(std::abs(c.got - x), 3 * se) << "q " << c.q << ": " << c.got << " vs " << x;
    }
}

namespace {

// RE-SIM, and the wait for its fan, which is simulated on the build pool.
void resimulate(MonteCarloWindow& w) {
    QSignalSpy shown(&w, &MonteCarloWindow::simulated);
    w.onResimulate();
    ASSERT_TRUE(shown.wait(30000)) << "the fan arrives";
}

} // namespace

TEST(MonteCarloWindowTest, OpensWithAFanAndEachResimDrawsANewOne) {
    MonteCarloWindow w;
    ASSERT_EQ(w.fan().paths.size(), 200u);
    EXPECT_EQ(w.fan().paths.front().size(), 31u);
    const double first = w.fan().paths.front().back();
    resimulate(w);
    EXPECT_NE(w.fan().paths.front().back(), first) << "the stream goes on; the fan is new";
    // Editing a control alone does not simulate.
    w.daysBox()->setValue(60);
    EXPECT_EQ(w.fan().paths.front().size(), 31u);
    resimulate(w);
    EXPECT_EQ(w.fan().paths.front().size(), 61u);
}

TEST(MonteCarloWindowTest, HoverAndPixels) {
    MonteCarloWindow w;
    w.reseedForTest(7);
    resimulate(w);
    w.resize(960, 640);
    EXPECT_EQ(w.hoverDayAt(20), -1);
    EXPECT_EQ(w.hoverDayAt(39), 0);
    const int W = 959, L = std::min(int((W - 45) * 0.3), 80), R = W - L - 10;
    EXPECT_EQ(w.hoverDayAt(R), 30);
    EXPECT_EQ(w.hoverDayAt(R + 5), -1);
    QMouseEvent move(QEvent::MouseMove, QPointF(R, 300), QPointF(R, 300), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &move);
    EXPECT_EQ(w.hoverDay(), 30);

    const QImage img = painted(w, "quant-monte-carlo.png");
    EXPECT_GT(pixelsLike(img, QRect(QPoint(40, 100), QPoint(850, 600)), kAccentMag, kBgChart), 100) << "the median";
    EXPECT_GT(pixelsLike(img, QRect(QPoint(40, 100), QPoint(850, 600)), kShort, kBgChart), 30) << "the barrier";
}

// The paths are kept between paints while the fan and the plot stay: a window that painted an
// older fan at another size, was resized and simulated the same stream again shows what a fresh
// window shows, and a new fan is never drawn with the last one's paths, even on a scale that
// stays (five days, the barrier's 110 over the top of each fan: 95 to 110 for every seed).
TEST(MonteCarloWindowTest, TheKeptPathsAreTheFanShown) {
    const auto paintedNow = [](MonteCarloWindow& w) {
        QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        QPainter p(&img);
        w.paintContentOnto(p);
        return img;
    };
    const auto hover = [](MonteCarloWindow& w, int x) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 300), QPointF(x, 300), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &move);
    };
    MonteCarloWindow fresh;
    fresh.daysBox()->setValue(5);
    fresh.reseedForTest(7);
    resimulate(fresh);
    fresh.resize(960, 640);
    hover(fresh, 500);
    const QImage expected = paintedNow(fresh);

    MonteCarloWindow kept;
    kept.daysBox()->setValue(5);
    kept.reseedForTest(3);
    resimulate(kept);
    kept.resize(700, 500);
    hover(kept, 300);
    paintedNow(kept);
    kept.resize(960, 640);
    hover(kept, 200);
    paintedNow(kept);
    kept.reseedForTest(7);
    resimulate(kept);
    hover(kept, 300);
    paintedNow(kept);
    hover(kept, 500);
    EXPECT_EQ(paintedNow(kept), expected);

    kept.reseedForTest(8);
    resimulate(kept);
    const QImage next = paintedNow(kept);
    int differ = 0;
    for (int y = 100; y < 600; ++y)
        for (int x = 40; x < 850; ++x)
            differ += next.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
    EXPECT_GT(differ, 5000) << "the new fan's paths, not the last one's";
}

namespace {

// The trader's way into a field: select what it shows, type, and press Enter.
void typeInto(QDoubleSpinBox* box, const QString& typed) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Return);
}

QPushButton* resimButton(MonteCarloWindow& w) {
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("RE-SIM"))
            return b;
    return nullptr;
}

} // namespace

// A coin trading far under a cent is simulated at its own price: the SPOT and BARRIER fields take
// 0.0000000015 (they stopped at 0.01), and the fan's prices, its scale and the fields are written
// in the coin's digits, not as "$0.00" all alike.
TEST(MonteCarloWindowTest, ACoinUnderACentIsSimulatedInItsOwnDigits) {
    MonteCarloWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    typeInto(w.spotBox(), QStringLiteral("0.0000000015"));
    typeInto(w.barrierBox(), QStringLiteral("0.0000000016"));
    EXPECT_EQ(w.spotBox()->value(), 1.5e-9);
    EXPECT_EQ(w.barrierBox()->value(), 1.6e-9);
    EXPECT_EQ(w.spotBox()->text(), QStringLiteral("0.000000001500"));
    w.reseedForTest(11);
    QPushButton* resim = resimButton(w);
    ASSERT_NE(resim, nullptr);
    QSignalSpy shown(&w, &MonteCarloWindow::simulated);
    QTest::mouseClick(resim, Qt::LeftButton);
    ASSERT_TRUE(shown.wait(30000));
    const gbm::Fan& fan = w.fan();
    ASSERT_FALSE(fan.paths.empty());
    EXPECT_EQ(fan.paths.front().front(), 1.5e-9);
    // The same stream at a share's spot, 2^31 times higher, is the same fan in the share's units.
    MonteCarloWindow share;
    share.spotBox()->setValue(1.5e-9 * std::ldexp(1.0, 31));
    share.barrierBox()->setValue(1.6e-9 * std::ldexp(1.0, 31));
    share.reseedForTest(11);
    resimulate(share);
    EXPECT_EQ(fan.touch, share.fan().touch);
    EXPECT_GT(fan.touch, 0.05) << "a barrier 7 % away is touched";
    EXPECT_TRUE(near(fan.p90.back(), share.fan().p90.back() * std::ldexp(1.0, -31), 1e-12));

    const auto words = paintedWords(w);
    const QString p90 = numtext::dollars(numtext::fixed(fan.p90.back(), 12));
    const QString p10 = numtext::dollars(numtext::fixed(fan.p10.back(), 12));
    EXPECT_NE(p90, p10);
    EXPECT_TRUE(words.contains(p90)) << p90.toStdString() << " in " << words.all().join(u'|').toStdString();
    EXPECT_TRUE(words.contains(p10)) << p10.toStdString();
    EXPECT_TRUE(words.says(QStringLiteral("barrier 0.000000001600")));
    // The scale's labels are the grid's own values, several and no two alike.
    QStringList scale;
    for (const QString& t : words.all())
        if (t.startsWith(QStringLiteral("0.00000000")))
            scale << t;
    EXPECT_GE(scale.size(), 3) << words.all().join(u'|').toStdString();
    EXPECT_EQ(QStringList(scale).removeDuplicates(), 0) << scale.join(u'|').toStdString();
    painted(w, "quant-monte-carlo-coin.png");
    testkit::keepPicture(w.grab().toImage(), QStringLiteral("quant-monte-carlo-coin-strip.png"));
    w.resize(w.minimumSize());
    testkit::keepPicture(w.grab().toImage(), QStringLiteral("quant-monte-carlo-coin-strip-640.png"));
}

// A share keeps its cents: the fields, the fan's prices and the scale read as they always did.
TEST(MonteCarloWindowTest, AShareKeepsItsCents) {
    MonteCarloWindow w;
    EXPECT_EQ(w.spotBox()->text(), QStringLiteral("100.00"));
    EXPECT_EQ(w.barrierBox()->text(), QStringLiteral("110.00"));
    w.reseedForTest(7);
    resimulate(w);
    const auto words = paintedWords(w);
    EXPECT_TRUE(words.contains(numtext::dollars(numtext::number(w.fan().p50.back(), 'f', 2))));
    EXPECT_TRUE(words.says(QStringLiteral("barrier 110.00")));
    QTest::keyClick(w.spotBox(), Qt::Key_Up);
    EXPECT_EQ(w.spotBox()->value(), 101.0) << "a whole point a step, as before";
}

// RE-SIM at the largest fan hands the simulation to the build pool: the click returns with the
// last fan still shown (5000 paths of 365 days held the desk still for an eighth of a second),
// and a second click before the first fan arrives is the one shown; the first never lands.
TEST(MonteCarloWindowTest, ResimSimulatesOffTheDeskAndShowsOnlyTheLatestClick) {
    MonteCarloWindow w;
    w.resize(960, 640);
    ASSERT_EQ(w.fan().paths.front().size(), 31u);
    QSignalSpy shown(&w, &MonteCarloWindow::simulated);
    w.daysBox()->setValue(365);
    w.pathsBox()->setValue(5000);
    QPushButton* resim = resimButton(w);
    ASSERT_NE(resim, nullptr);
    QTest::mouseClick(resim, Qt::LeftButton);
    EXPECT_EQ(w.fan().paths.front().size(), 31u) << "the click does not wait for the simulation";
    EXPECT_TRUE(w.simulating());
    w.daysBox()->setValue(5);
    w.pathsBox()->setValue(300);
    QTest::mouseClick(resim, Qt::LeftButton);
    ASSERT_TRUE(shown.wait(30000));
    EXPECT_EQ(w.fan().paths.size(), 300u);
    EXPECT_EQ(w.fan().paths.front().size(), 6u);
    // Whatever became of the first job, its fan is not shown after the second.
    WorkspaceBuildService::instance().waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(w.fan().paths.front().size(), 6u);
    EXPECT_FALSE(w.simulating());
    // The stream goes on from the fan shown: the next click draws another fan.
    const double last = w.fan().paths.front().back();
    QTest::mouseClick(resim, Qt::LeftButton);
    ASSERT_TRUE(shown.wait(30000));
    EXPECT_NE(w.fan().paths.front().back(), last);
}

// Docked in a side column of 300 px, the window keeps its own 640 in the dock's scroll area. Its
// fields and RE-SIM need about 800 px in one row: they wrap into rows there, each label, field
// and the button whole (one row squeezed the figures and cut the button in half), and the
// painting starts under the rows.
TEST(MonteCarloWindowTest, InASideColumnEveryFieldAndTheButtonShowWhole) {
    QMainWindow main;
    auto* manager = new ads::CDockManager(&main);
    auto* centre = new ads::CDockWidget(QStringLiteral("Chart"));
    centre->setWidget(new QLabel(QStringLiteral("chart")));
    manager->addDockWidget(ads::CenterDockWidgetArea, centre);
    auto* dock = new ads::CDockWidget(QStringLiteral("Monte Carlo"));
    auto* w = new MonteCarloWindow(dock);
    dock->setWidget(w, ads::CDockWidget::AutoScrollArea);
    ads::CDockAreaWidget* area = manager->addDockWidget(ads::RightDockWidgetArea, dock);
    main.resize(1400, 800);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    manager->setSplitterSizes(area, {1100, 300});
    ASSERT_TRUE(QTest::qWaitFor([&] { return dock->width() <= 320; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->width() == w->minimumWidth(); })) << w->width() << " against " << w->minimumWidth();
    int strip = 0;
    for (QWidget* c : w->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QLabel*>(c) || qobject_cast<QAbstractSpinBox*>(c) || qobject_cast<QPushButton*>(c);
        if (!control || !c->isVisible())
            continue;
        const QRect at(c->mapTo(w, QPoint(0, 0)), c->size());
        EXPECT_GE(c->width(), c->sizeHint().width()) << c->metaObject()->className() << " squeezed";
        EXPECT_LE(at.right(), w->width() - 1) << c->metaObject()->className() << " past the window's edge";
        strip = std::max(strip, at.bottom());
    }
    EXPECT_GT(strip, 28) << "the fields take a second row";
    // The header's orange title lies under the rows, none of it behind them.
    QImage img(w->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        w->paintContentOnto(p);
    }
    EXPECT_EQ(pixelsLike(img, QRect(0, 0, 200, strip + 1), kAccent, kBgCard), 0);
    EXPECT_GT(pixelsLike(img, QRect(0, strip + 1, 200, 24), kAccent, kBgCard), 20);
    w->clearFocus();
    main.hide();
}
