// The spread chart: a z-score worked by hand, millisecond bar times joined by their day, the
// colour of z, and the panel over a real engine's bars.
#include "desk/SpreadChartWindow.h"

#include "DeskTestKit.h"
#include "PaintedCaptionFit.h"
#include "desk/DeskBars.h"
#include "engine_bridge/EngineHandle.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

using namespace quorvane;
using namespace quorvane::desktest;

namespace {

constexpr std::int64_t kFirstDay = 1786406400; // 2026-08-11 00:00 UTC

std::vector<QuorvaneBar> daily(const std::vector<double>& closes, std::int64_t hourOfDay, bool inMs = false) {
    std::vector<QuorvaneBar> out;
    for (std::size_t i = 0; i < closes.size(); ++i) {
        QuorvaneBar b{};
        b.time = kFirstDay + std::int64_t(i) * 86400 + hourOfDay * 3600;
        if (inMs)
            b.time *= 1000;
        b.open = b.high = b.low = b.close = closes[i];
        b.volume = 1;
        out.push_back(b);
    }
    return out;
}

} // namespace

TEST(SpreadMath, HandWorkedZScore) {
    // A − 1 × B = 1, 2, 3, 4, 10: mean 4, variance (9 + 4 + 1 + 0 + 36) / 5 = 10.
    const auto a = daily({11, 12, 13, 14, 20}, 14);
    const auto b = daily({10, 10, 10, 10, 10}, 20);
    const auto s = spreadOf(a, b, 1.0);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->values, (std::vector<double>{1, 2, 3, 4, 10}));
    EXPECT_DOUBLE_EQ(s->mean, 4);
    EXPECT_DOUBLE_EQ(s->stdDev, std::sqrt(10.0));
    EXPECT_NEAR(s->z, 6 / std::sqrt(10.0), 1e-12);
    // Ratio 2: 11 − 20 ... 20 − 20.
    EXPECT_DOUBLE_EQ(spreadOf(a, b, 2.0)->values.back(), 0);
    // Three common days are not enough.
    EXPECT_FALSE(spreadOf(daily({1, 2, 3}, 14), daily({1, 2, 3}, 15), 1.0));
    // The window keeps the last pairs.
    EXPECT_EQ(spreadOf(a, b, 1.0, 4)->values.size(), 4u);
}

TEST(SpreadMath, MillisecondBarsJoinByTheirDay) {
    // A prints at 14:00 and B at 20:00 UTC: the same days, whatever unit the times are stored in.
    const auto s = spreadOf(daily({11, 12, 13, 14, 20}, 14, true), daily({10, 10, 10, 10, 10}, 20, true), 1.0);
    ASSERT_TRUE(s) << "ms times taken as seconds would make 86.4 s days and no pairs";
    EXPECT_EQ(s->values.size(), 5u);
    const auto mixed = spreadOf(daily({11, 12, 13, 14, 20}, 14, true), daily({10, 10, 10, 10, 10}, 20, false), 1.0);
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->values.size(), 5u);
}

TEST(SpreadMath, ZColourBlendsLongToShort) {
    applyTheme(Theme::Dark);
    EXPECT_EQ(spreadZColour(0).rgb(), kLong.rgb());
    EXPECT_EQ(spreadZColour(-3).rgb(), kShort.rgb());
    const QColor half = spreadZColour(1.0);
    EXPECT_EQ(half.red(), int(kLong.red() + 0.5 * (kShort.red() - kLong.red())));
    EXPECT_EQ(half.blue(), int(kLong.blue() + 0.5 * (kShort.blue() - kLong.blue())));
}

namespace {

class SpreadPanel : public DeskTest {};

} // namespace

TEST_F(SpreadPanel, OverTheEnginesBarsWithHover) {
    EngineHandle engine;
    std::vector<double> a;
    std::vector<double> b;
    for (int i = 0; i < 120; ++i) {
        a.push_back(100 + std::sin(i / 5.0) * 3 + i * 0.05);
        b.push_back(50 + i * 0.05);
    }
    ingestBars(QStringLiteral("SPA"), daily(a, 15));
    ingestBars(QStringLiteral("SPB"), daily(b, 21));
    SpreadChartWindow w(&engine);
    w.resize(760, 520);
    w.show();
    QApplication::processEvents();
    const QImage waiting = shot(*w.curve());
    EXPECT_EQ(w.statValue(0)->text(), QStringLiteral("\u2014"));

    w.symbolA()->setText(QStringLiteral(" spa "));
    w.symbolB()->setText(QStringLiteral("spb"));
    const auto s = spreadOf(daily(a, 15), daily(b, 21), 1.0);
    ASSERT_TRUE(s);
    EXPECT_EQ(w.curve()->values.size(), 100u);
    EXPECT_EQ(w.statValue(3)->text(), QString::asprintf("%+.2f\u03C3", s->z));
    EXPECT_EQ(w.statValue(2)->text(), QString::asprintf("%.3f", s->stdDev));
    const QImage drawn = shot(*w.curve());
    EXPECT_NE(waiting, drawn);
    EXPECT_GT(countNear(drawn, drawn.rect(), spreadZColour(s->z), 12), 100) << "the curve in the colour of z";

    // Hover: 4 px left of the plot still picks the first point, 5 px does not.
    const QRectF plot = w.curve()->plotRect;
    const auto hover = [&w](double x) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 100), w.curve()->mapToGlobal(QPointF(x, 100)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w.curve(), &move);
        return w.curve()->hoverIndex;
    };
    EXPECT_EQ(hover(plot.left() - 4), 0);
    EXPECT_EQ(hover(plot.left() - 5), -1);
    EXPECT_EQ(hover(plot.right()), 99);

    // The same symbol twice: a flat spread of zeros has no z, never "+0.00σ" as if measured at
    // its mean, neither in the readout nor in the hover's note.
    w.symbolB()->setText(QStringLiteral("SPA"));
    EXPECT_EQ(w.statValue(0)->text(), QStringLiteral("+0.00"));
    EXPECT_EQ(w.statValue(2)->text(), QStringLiteral("0.000"));
    EXPECT_EQ(w.statValue(3)->text(), QStringLiteral("\u2014"));
    EXPECT_TRUE(w.statValue(3)->styleSheet().contains(QStringLiteral("font-weight:600")));
    EXPECT_EQ(hover(plot.right()), 99);
    QStringList note;
    for (const testkit::PaintedRun& r : testkit::paintedPage(w.curve()).runs)
        note << r.text.trimmed();
    EXPECT_TRUE(note.contains(QStringLiteral("Z \u2014"))) << note.join(QLatin1Char('|')).toStdString();
    // No deviation bands either: their captions would stack on the mean's.
    EXPECT_FALSE(note.join(QLatin1Char('|')).contains(QStringLiteral("\u03C3")))
        << note.join(QLatin1Char('|')).toStdString();
}
