// The net liquidity panel: the amount and change texts, which component changes add and which
// drain, the partial note, the case-sensitive data state, failures in the bare word, the trend
// section's threshold, and the hover read-out: at a chart 55 pixels tall and at full height the
// value read out is the point drawn under the cursor.
#include <QJsonArray>
#include <QMouseEvent>

#include <cmath>

#include "RatesTestKit.h"
#include "panels/rates/NetLiquidityWindow.h"
#include "panels/tests/DataPanelTestKit.h"

using namespace quorvane;
using namespace quorvane::paneltest;
using namespace quorvane::ratestest;
using quorvane::testing_support::RecordedText;

namespace {

QJsonObject comp(double value, double wow) { return QJsonObject{{"value", value}, {"wow", wow}}; }

QJsonObject liquidity(const QJsonArray& spark = {}, const QString& state = "live") {
    return QJsonObject{
        {"balance_sheet", comp(6620, -12)}, {"tga", comp(850, 25)}, {"rrp", comp(40, -40)},  {"net_liquidity_b", 5730},
        {"net_liquidity_wow_b", 0},         {"spark", spark},       {"as_of", "2026-08-05"}, {"data_state", state}};
}

void moveTo(QWidget* panel, const QPoint& at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), panel->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &move);
}

} // namespace

class NetLiquidity : public RatesPanel {};

TEST_F(NetLiquidity, FiguresAndTheColoursOfTheirWeeklyChanges) {
    EXPECT_EQ(NetLiquidityWindow::amountText(5800), "$5.80T");
    EXPECT_EQ(NetLiquidityWindow::amountText(-950), "-$950B");
    EXPECT_EQ(NetLiquidityWindow::amountText(-1500), "-$1.50T");
    using C = NetLiquidityWindow::Component;
    struct Case {
        C component;
        double wow;
        QColor colour;
    };
    for (const Case& c :
         {Case{C::BalanceSheet, 0, kTextMuted}, Case{C::TreasuryAccount, 5e-10, kTextMuted},
          Case{C::TreasuryAccount, 25, kShort}, Case{C::ReverseRepo, -40, kLong}, Case{C::BalanceSheet, -12, kShort},
          Case{C::BalanceSheet, 3, kLong}, Case{C::ReverseRepo, 2, kShort}})
        EXPECT_TRUE(sameColour(NetLiquidityWindow::componentChangeColour(c.component, c.wow), c.colour))
            << int(c.component) << " " << c.wow;

    NetLiquidityWindow panel(nullptr);
    panel.resize(420, 420);
    panel.onFetched(doc(liquidity()));
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    EXPECT_TRUE(texts.contains("$5.73T"));
    const RecordedText* week = texts.find("+0.0B / wk");
    ASSERT_NE(week, nullptr);
    EXPECT_TRUE(sameColour(week->colour, kLong)) << "no change counts as adding";
    for (const auto& [text, colour] :
         {std::pair{"+25.0B", kShort}, std::pair{"-40.0B", kLong}, std::pair{"-12.0B", kShort}}) {
        const RecordedText* t = texts.find(text);
        ASSERT_NE(t, nullptr) << text;
        EXPECT_TRUE(sameColour(t->colour, colour)) << text;
    }
    EXPECT_TRUE(texts.says("weekly \u00b7 as of 2026-08-05"));
    EXPECT_FALSE(texts.says("TREND")) << "no history, no trend";
}

TEST_F(NetLiquidity, OnlyALiveReplyWithANetFigureShowsIt) {
    struct Case {
        QJsonObject reply;
        QString status;
        QString note;
    };
    QJsonObject noNet = liquidity();
    noNet["net_liquidity_b"] = "5730";
    QJsonObject partial = liquidity({}, "partial");
    partial["balance_sheet"] = comp(7123.4, 0);
    const Case cases[] = {
        {liquidity({}, "LIVE"), "NO DATA", "Awaiting Fed balance-sheet / TGA / RRP data\u2026"},
        {noNet, "NO DATA", "Awaiting Fed balance-sheet / TGA / RRP data\u2026"},
        {partial, "PARTIAL", "Fed balance sheet $7.12T loaded"},
        {liquidity({}, "stale"), "NO DATA", "Awaiting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        NetLiquidityWindow panel(nullptr);
        panel.resize(420, 420);
        panel.onFetched(doc(c.reply));
        EXPECT_FALSE(panel.isLive());
        EXPECT_EQ(panel.statusText(), c.status);
        EXPECT_TRUE(paints(&panel, c.note)) << paintedTexts(&panel).join('|').toStdString();
        EXPECT_FALSE(paints(&panel, "$5.73T"));
    }
}

TEST_F(NetLiquidity, FailuresSayTheBareWord) {
    NetLiquidityWindow panel(nullptr);
    panel.resize(420, 420);
    EXPECT_EQ(panel.statusText(), QStringLiteral("Loading\u2026"));
    panel.onFetchFailed("HTTP 502");
    EXPECT_EQ(panel.statusText(), "OFFLINE");
    EXPECT_TRUE(paints(&panel, "Couldn't reach the net-liquidity feed"));
    EXPECT_FALSE(paints(&panel, "HTTP 502")) << "the failure text is not in the status";

    panel.onFetched(doc(liquidity()));
    for (const QByteArray& body : {QByteArray("{}"), QByteArray("nope")}) {
        panel.onFetched(body);
        EXPECT_EQ(panel.statusText(), "STALE");
        EXPECT_EQ(panel.errorText(), "bad json");
        EXPECT_TRUE(paints(&panel, "$5.73T")) << "the figures stay";
        EXPECT_TRUE(paints(&panel, "STALE"));
    }
    // A partial panel keeps its note through a failure.
    NetLiquidityWindow partial(nullptr);
    partial.resize(420, 420);
    partial.onFetched(doc(liquidity({}, "partial")));
    partial.onFetchFailed("timeout");
    EXPECT_EQ(partial.statusText(), "OFFLINE");
    EXPECT_TRUE(paints(&partial, "loaded"));
}

// The pointer maps to an observation through the plot the chart drew: at each point's own x
// the read-out names that point's value and the hover dot sits in that column, whether the
// chart is 55 pixels tall or the panel's full height.
TEST_F(NetLiquidity, TheHoverReadsThePointUnderTheCursor) {
    QJsonArray spark;
    QList<double> values;
    for (int i = 0; i < 12; ++i) {
        values << 5600 + 25 * i + (i % 3) * 40;
        spark.append(values.last());
    }
    for (const int chartHeight : {55, 0}) {
        SCOPED_TRACE(chartHeight);
        NetLiquidityWindow panel(nullptr);
        panel.setMinimumSize(0, 0);
        panel.resize(560, 700);
        panel.onFetched(doc(liquidity(spark)));
        picture(&panel);
        ASSERT_TRUE(panel.chartRect().isValid());
        if (chartHeight > 0) {
            panel.resize(560, 700 - (panel.chartRect().height() - chartHeight));
            picture(&panel);
            ASSERT_EQ(panel.chartRect().height(), chartHeight);
        }
        const QRectF plot = panel.plotRect();
        ASSERT_FALSE(plot.isEmpty());
        for (const int i : {0, 3, 7, 11}) {
            SCOPED_TRACE(i);
            const double x = plot.left() + double(i) / 11.0 * plot.width();
            moveTo(&panel, QPoint(int(std::lround(x)), panel.chartRect().center().y()));
            EXPECT_EQ(panel.hoverIndex(), i);
            EXPECT_TRUE(paints(&panel, NetLiquidityWindow::amountText(values.at(i))))
                << paintedTexts(&panel).join('|').toStdString();
            const QImage image = picture(&panel);
            int dot = 0;
            for (int y = int(plot.top()); y <= int(plot.bottom()); ++y)
                for (int dx = -1; dx <= 1; ++dx)
                    dot += nearColour(image.pixel(int(std::lround(x)) + dx, y), kAccent, 30);
            EXPECT_GT(dot, 0) << "the hover dot is in the cursor's column";
        }
        // 1 pixel above the chart still hovers; far above does not; leaving clears.
        moveTo(&panel, QPoint(int(plot.left()) + 2, panel.chartRect().top() - 1));
        EXPECT_EQ(panel.hoverIndex(), 0);
        moveTo(&panel, QPoint(int(plot.left()) + 2, panel.chartRect().top() - 10));
        EXPECT_EQ(panel.hoverIndex(), -1);
        moveTo(&panel, QPoint(int(plot.right()), panel.chartRect().center().y()));
        EXPECT_EQ(panel.hoverIndex(), 11);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&panel, &leave);
        EXPECT_EQ(panel.hoverIndex(), -1);
    }
}

// A week the service has no figure for is a gap in the trend: the hover over it reads a dash, not
// "$0B", the scale keeps to the weeks held, and a latest week still to come colours the line as
// the weeks before it.
TEST_F(NetLiquidity, AWeekWithoutAFigureIsAGapNotAZero) {
    QJsonArray spark;
    for (int i = 0; i < 12; ++i)
        spark.append(i == 5 ? QJsonValue(QJsonValue::Null) : QJsonValue(5600.0 + 20 * i));
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    const QString path = QString::fromLatin1(NetLiquidityWindow::kPath);
    backend.service.setReply(path, testkit::HttpReply::json(doc(liquidity(spark))));
    NetLiquidityWindow panel(nullptr);
    panel.resize(560, 700);
    ASSERT_TRUE(answered(&panel));
    ASSERT_EQ(backend.service.requestsFor(path).size(), 1);
    picture(&panel);
    const QRectF plot = panel.plotRect();
    ASSERT_FALSE(plot.isEmpty());
    const QStringList plain = paintedTexts(&panel);
    for (const QString& t : plain)
        EXPECT_FALSE(t == NetLiquidityWindow::amountText(0) || t == QStringLiteral("$0") ||
                     t.startsWith(QStringLiteral("$1")) || t.startsWith(QStringLiteral("$2")))
            << "a scale pulled down to the zero week: " << t.toStdString();
    moveTo(&panel, QPoint(int(std::lround(plot.left() + 5.0 / 11.0 * plot.width())), panel.chartRect().center().y()));
    ASSERT_EQ(panel.hoverIndex(), 5);
    QStringList readout = paintedTexts(&panel);
    for (const QString& t : plain)
        readout.removeOne(t);
    EXPECT_TRUE(readout.contains(QStringLiteral("\u2014"))) << readout.join('|').toStdString();
    EXPECT_FALSE(readout.contains(NetLiquidityWindow::amountText(0)));

    // Rising weeks and the latest still to come: blue as the weeks held, not red against a 0.
    spark.replace(5, 5700.0);
    spark.replace(11, QJsonValue(QJsonValue::Null));
    backend.service.setReply(path, testkit::HttpReply::json(doc(liquidity(spark))));
    ASSERT_TRUE(answerAfter(&panel, [&] { panel.refresh(); }));
    const QImage image = picture(&panel);
    int blue = 0, red = 0;
    for (int y = int(plot.top()); y <= int(plot.bottom()); ++y)
        for (int x = int(plot.left()); x <= int(plot.right()); ++x) {
            blue += nearColour(image.pixel(x, y), kLong, 30);
            red += nearColour(image.pixel(x, y), kShort, 30);
        }
    EXPECT_GT(blue, 50);
    EXPECT_EQ(red, 0);
}

// A week's change the reply sends as null, as text or not at all is a muted dash: read as 0 it
// painted "+0.0B / wk" in blue (liquidity added) and "+0.0B" beside each component, a flat week
// the source never reported. The known changes beside them keep their figures and colours.
TEST_F(NetLiquidity, AWeeklyChangeTheReplyLacksIsADashNotAFlatWeek) {
    QJsonArray spark;
    for (int i = 0; i < 8; ++i)
        spark.append(5600.0 + 20 * i);
    QJsonObject reply = liquidity(spark);
    reply["net_liquidity_wow_b"] = QJsonValue(QJsonValue::Null);
    reply["balance_sheet"] = QJsonObject{{"value", 6620}, {"wow", "n/a"}};
    reply["tga"] = QJsonObject{{"value", 850}};
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    const QString path = QString::fromLatin1(NetLiquidityWindow::kPath);
    backend.service.setReply(path, testkit::HttpReply::json(doc(reply)));
    NetLiquidityWindow panel(nullptr);
    panel.resize(560, 700);
    ASSERT_TRUE(answered(&panel));
    ASSERT_EQ(panel.statusText(), QStringLiteral("LIVE"));
    const auto painted = [&](const QString& text) {
        QList<RecordedText> out;
        for (const RecordedText& t : recordedTexts(&panel).texts())
            if (t.text == text)
                out << t;
        return out;
    };
    for (const QString& t : paintedTexts(&panel))
        EXPECT_FALSE(t.contains(QStringLiteral("+0.0B"))) << t.toStdString();
    const auto weekly = painted(QStringLiteral("\u2014 / wk"));
    ASSERT_EQ(weekly.size(), 1) << paintedTexts(&panel).join('|').toStdString();
    EXPECT_TRUE(sameColour(weekly.first().colour, kTextMuted));
    const auto dashes = painted(QStringLiteral("\u2014"));
    ASSERT_EQ(dashes.size(), 2) << "the balance sheet's and the Treasury account's changes";
    for (const RecordedText& t : dashes)
        EXPECT_TRUE(sameColour(t.colour, kTextMuted));
    EXPECT_TRUE(paints(&panel, QStringLiteral("$6.62T")));
    EXPECT_TRUE(paints(&panel, QStringLiteral("$850B")));
    const auto rrp = painted(QStringLiteral("-40.0B"));
    ASSERT_EQ(rrp.size(), 1) << "the reverse repo's known change";
    EXPECT_TRUE(sameColour(rrp.first().colour, kLong)) << "a smaller reverse repo adds liquidity";
}

TEST_F(NetLiquidity, OneWeekOfHistoryHasNoTrendButAFooter) {
    NetLiquidityWindow panel(nullptr);
    panel.resize(420, 420);
    panel.onFetched(doc(liquidity({5700})));
    EXPECT_FALSE(paints(&panel, "TREND"));
    EXPECT_TRUE(paints(&panel, "blue = adds liquidity"));
    panel.onFetched(doc(liquidity({5700, 5730})));
    EXPECT_TRUE(paints(&panel, QStringLiteral("TREND \u00b7 LAST 2 WEEKS")));
}
