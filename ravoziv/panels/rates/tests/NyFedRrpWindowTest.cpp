// The reverse-repo panel: the history runs oldest first from a reply that lists the latest
// operation first (never sorted), the trend colour of one, falling and equal operations, the
// chart's scale when nothing is accepted, the trillion switch on the unrounded value, a panel
// too short for the chart, and the failures (an empty list among them) in the em-dash form.
#include <QJsonArray>

#include "RatesTestKit.h"
#include "panels/rates/NyFedRrpWindow.h"
#include "panels/tests/DataPanelTestKit.h"

using namespace quorvane;
using namespace quorvane::paneltest;
using namespace quorvane::ratestest;
using quorvane::testing_support::RecordedText;

namespace {

QJsonObject operation(double accepted, const QString& date = "2026-08-11", int counterparties = 12) {
    return QJsonObject{{"op_date", date},
                       {"accepted_usd_billions", accepted},
                       {"stop_out_rate_pct", 3.5},
                       {"counterparty_count", counterparties}};
}

QByteArray rrpDoc(const QJsonArray& operations) { return doc(QJsonObject{{"operations", operations}}); }

} // namespace

class NyFedRrp : public RatesPanel {};

TEST_F(NyFedRrp, TheLatestOperationLeadsTheReplyAndEndsTheHistory) {
    NyFedRrpWindow panel(nullptr);
    panel.resize(420, 360);
    // Element 0 is the latest whatever its date says.
    panel.onFetched(rrpDoc({operation(40, "2026-08-03", 9), operation(55, "2026-08-11"), operation(70, "2026-08-10")}));
    EXPECT_EQ(panel.acceptedHistory(), QList<double>({70, 55, 40}));
    EXPECT_EQ(panel.latestAcceptedB(), 40);
    EXPECT_EQ(panel.counterpartyCount(), 9);
    EXPECT_EQ(panel.opDate(), "2026-08-03");
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    EXPECT_TRUE(texts.contains("$40.0B"));
    EXPECT_TRUE(texts.contains("3.50%"));
    EXPECT_TRUE(texts.contains("9"));
    EXPECT_TRUE(texts.says(QStringLiteral("ACCEPTED \u00b7 LAST 3 OPS")));
    EXPECT_TRUE(texts.says(QStringLiteral("daily ON-RRP \u00b7 2026-08-03")));
    EXPECT_TRUE(texts.says(QStringLiteral("LIVE \u00b7 ")));
}

TEST_F(NyFedRrp, TheTrendColourFollowsTheLatestAgainstTheOldest) {
    struct Case {
        QJsonArray operations;
        QColor colour;
        bool chart;
    };
    const Case cases[] = {
        {{operation(120)}, kTextPrimary, false},
        {{operation(80), operation(120)}, kShort, true},
        {{operation(120), operation(120)}, kLong, true},
        {{operation(150), operation(120)}, kLong, true},
    };
    for (const Case& c : cases) {
        NyFedRrpWindow panel(nullptr);
        panel.resize(420, 360);
        panel.onFetched(rrpDoc(c.operations));
        SCOPED_TRACE(panel.acceptedHistory().size());
        EXPECT_TRUE(sameColour(panel.trendColour(), c.colour));
        const testing_support::RecordedTexts texts = recordedTexts(&panel);
        const RecordedText* tile = texts.find(QString::asprintf("$%.1fB", panel.latestAcceptedB()));
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE(sameColour(tile->colour, c.colour));
        EXPECT_EQ(texts.says(QStringLiteral("LAST ")), c.chart);
        EXPECT_TRUE(texts.says(QStringLiteral("daily ON-RRP"))) << "the footer is always there";
        if (c.chart) {
            // The line is drawn in the trend colour inside the plot (from d + 2 = 150 to H - 21).
            const QImage image = picture(&panel);
            int tinted = 0;
            for (int y = 150; y < image.height() - 21; ++y)
                for (int x = 12; x < image.width() - 12; ++x)
                    tinted += nearColour(image.pixel(x, y), c.colour, 60);
            EXPECT_GT(tinted, 0);
        }
    }
}

TEST_F(NyFedRrp, NothingAcceptedDrawsTheLineOnTheFloor) {
    NyFedRrpWindow panel(nullptr);
    panel.resize(420, 360);
    panel.onFetched(rrpDoc({operation(0), operation(-5), operation(0)}));
    const QImage image = picture(&panel);
    // The plot's bottom is H - 21; no line colour above the bottom few rows of the plot.
    const int B = image.height() - 21;
    int above = 0;
    for (int y = 120; y < B - 3; ++y)
        for (int x = 12; x < image.width() - 12; ++x)
            above += nearColour(image.pixel(x, y), kLong, 40);
    EXPECT_EQ(above, 0);
}

// An operation without an accepted figure (null, or a text) is unknown: the tile reads a dash, not
// "$0.0B" (a take-up of nothing the facility can really show), and the history breaks there
// instead of dropping to the floor. So is one without a counterparty count.
TEST_F(NyFedRrp, AnOperationWithoutAFigureIsAGapNotZero) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    QJsonObject latest = operation(0, "2026-08-11");
    latest.insert("accepted_usd_billions", QJsonValue::Null);
    latest.insert("counterparty_count", QJsonValue::Null);
    QJsonObject middle = operation(0, "2026-08-07");
    middle.insert("accepted_usd_billions", QStringLiteral("n/a"));
    backend.service.setReply(QString::fromLatin1(NyFedRrpWindow::kPath),
                             testkit::HttpReply::json(rrpDoc({latest, operation(480, "2026-08-10"), middle,
                                                              operation(460, "2026-08-06"), operation(450, "2026-08-05")})));
    NyFedRrpWindow panel(nullptr);
    panel.resize(420, 360);
    ASSERT_TRUE(answered(&panel));
    ASSERT_EQ(panel.acceptedHistory().size(), 5);
    EXPECT_TRUE(std::isnan(panel.acceptedHistory()[2]) && std::isnan(panel.acceptedHistory()[4]));
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    EXPECT_FALSE(texts.contains("$0.0B")) << texts.all().join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("\u2014")));
    EXPECT_TRUE(texts.contains("3.50%")) << "the rate the operation did give";
    // A count the record lacks is a dash, not 0 counterparties (a facility nobody used).
    EXPECT_EQ(panel.counterpartyCount(), -1);
    EXPECT_FALSE(texts.contains("0")) << texts.all().join('|').toStdString();
    EXPECT_GE(texts.all().count(QStringLiteral("\u2014")), 2) << "the accepted tile and the counterparties";
    // Rising over the operations held: the line is blue and stays off the plot's floor (H - 21).
    const QImage image = picture(&panel);
    const int B = image.height() - 21;
    int floor = 0, line = 0;
    for (int y = 120; y <= B; ++y)
        for (int x = 12; x < image.width() - 12; ++x) {
            const bool drawn = nearColour(image.pixel(x, y), kLong, 40);
            line += drawn;
            floor += drawn && y >= B - 6;
        }
    EXPECT_GT(line, 20);
    EXPECT_EQ(floor, 0) << "the history dropped to the floor at an operation without a figure";
}

TEST_F(NyFedRrp, TrillionsFromTheUnroundedValue) {
    for (const auto& [value, text] : {std::pair{2300.0, "$2.30T"}, std::pair{999.96, "$1000.0B"}}) {
        NyFedRrpWindow panel(nullptr);
        panel.resize(420, 360);
        panel.onFetched(rrpDoc({operation(value)}));
        EXPECT_TRUE(paints(&panel, QString::fromLatin1(text))) << text;
    }
}

TEST_F(NyFedRrp, APanelTooShortForTheChartKeepsTileCellsAndFooter) {
    NyFedRrpWindow panel(nullptr);
    panel.setMinimumSize(0, 0);
    panel.resize(320, 170); // c = 105: 105 + 28 >= 170 - 60
    panel.onFetched(rrpDoc({operation(50), operation(60)}));
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    EXPECT_TRUE(texts.contains("$50.0B"));
    EXPECT_TRUE(texts.says("stop-out rate"));
    EXPECT_TRUE(texts.says("counterparties"));
    EXPECT_TRUE(texts.says("daily ON-RRP"));
    EXPECT_FALSE(texts.says("LAST 2 OPS"));
}

TEST_F(NyFedRrp, FailuresAndAnEmptyListKeepTheFigures) {
    NyFedRrpWindow panel(nullptr);
    panel.resize(420, 360);
    EXPECT_TRUE(paints(&panel, "Awaiting overnight RRP data"));
    panel.onFetched(rrpDoc({}));
    EXPECT_EQ(panel.statusText(), QStringLiteral("OFFLINE \u2014 no operations"));
    EXPECT_TRUE(paints(&panel, "Couldn't reach the reverse-repo feed"));
    EXPECT_TRUE(paints(&panel, QStringLiteral("OFFLINE \u2014 no operations")));

    panel.onFetched(rrpDoc({operation(77)}));
    for (const QByteArray& body : {rrpDoc({}), QByteArray("[1]"), QByteArray("{}")}) {
        SCOPED_TRACE(body.toStdString());
        panel.onFetched(body);
        EXPECT_TRUE(panel.statusText().startsWith(QStringLiteral("STALE \u2014 ")));
        EXPECT_TRUE(paints(&panel, "$77.0B")) << "the figures stay";
        EXPECT_TRUE(paints(&panel, "STALE"));
    }
    EXPECT_EQ(panel.errorText(), "no operations");
    panel.onFetchFailed("timeout");
    EXPECT_EQ(panel.statusText(), QStringLiteral("STALE \u2014 timeout"));
}

// The tile's sparkline starts right of the value, so the figure is never struck through.
TEST_F(NyFedRrp, TheTileSparklineLeavesTheValueClear) {
    NyFedRrpWindow panel(nullptr);
    panel.resize(420, 360);
    panel.onFetched(rrpDoc({operation(34.6), operation(90), operation(120), operation(150)}));
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    const RecordedText* value = texts.find("$34.6B");
    ASSERT_NE(value, nullptr);
    const int valueRight = int(value->pos.x() + QFontMetricsF(value->font).horizontalAdvance(value->text));
    const QImage image = picture(&panel);
    const auto lineIn = [&](int x1, int x2) {
        int n = 0;
        for (int y = 22 + 45; y <= 22 + 56; ++y)
            for (int x = x1; x <= x2; ++x)
                n += nearColour(image.pixel(x, y), kShort, 60);
        return n;
    };
    EXPECT_EQ(lineIn(valueRight + 2, valueRight + 9), 0) << "nothing between the value and the sparkline";
    EXPECT_GT(lineIn(valueRight + 14, image.width() - 19), 0) << "the sparkline is drawn after it";
}
