// The credit conditions and ETF flow tables at their edges: the change columns' titles and
// keys, the ±0.05 muting, bars scaled by at least 1, the five-year percentile cell, the last
// row that fits; the flow texts, the zero flow among the outflows and the compact assets.
#include <gtest/gtest.h>

#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/Theme.h"
#include "panels/tests/DataPanelTestKit.h"
#include "panels/xasset/CreditSpreadsWindow.h"
#include "panels/xasset/EtfFlowsWindow.h"
#include "selftest/FixedClock.h"

using namespace quorvane;
using namespace quorvane::paneltest;

namespace {

QByteArray creditDocument(const QList<QJsonObject>& rows) {
    QJsonArray array;
    for (const QJsonObject& r : rows)
        array.append(r);
    return QJsonDocument(QJsonObject{{"rows", array}}).toJson(QJsonDocument::Compact);
}

QJsonObject creditRow(const QString& series, double d1, double w1, double m1, QJsonValue pct) {
    QJsonObject o{
        {"series", series}, {"level_bps", 0.5}, {"change_1d_bps", d1}, {"change_1w_bps", w1}, {"change_1m_bps", m1}};
    if (!pct.isUndefined())
        o.insert("pct_5y", pct);
    return o;
}

bool nearColour(QRgb px, const QColor& c, int tol = 18) {
    return std::abs(qRed(px) - c.red()) + std::abs(qGreen(px) - c.green()) + std::abs(qBlue(px) - c.blue()) <= tol;
}

// The missing marks on the line of the row that begins with `label`, each checked muted.
int mutedGapsInRow(const testing_support::RecordedTexts& texts, const QString& label) {
    const testing_support::RecordedText* head = texts.find(label);
    if (!head)
        return -1;
    int gaps = 0;
    for (const testing_support::RecordedText& t : texts.texts())
        if (t.text == QStringLiteral("\u2014") && std::abs(t.pos.y() - head->pos.y()) < 2) {
            ++gaps;
            EXPECT_EQ(t.colour, kTextMuted) << label.toStdString();
        }
    return gaps;
}

class CreditAndFlows : public ::testing::Test {
protected:
    void SetUp() override {
        applyTheme(Theme::Dark);
        fixedNowMsRef() = 1786492800000;
    }
    void TearDown() override { fixedNowMsRef() = 0; }
    // Panels that are shown ask the service: a loopback one, never an outside host.
    BackendOnLoopback backend;
};

TEST_F(CreditAndFlows, TheChangeColumnsSayWhatTheyHold) {
    CreditSpreadsWindow panel(nullptr);
    panel.resize(800, 300);
    panel.onFetched(creditDocument({creditRow("IG OAS", 0.11, 0.22, 0.33, 40)}));
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    // The Greek letter is a run of its own: the titles are read as the painted sequence.
    for (const char* title : {"\u03941D", "\u03941W", "\u03941M"})
        EXPECT_TRUE(texts.says(QString::fromUtf8(title))) << title;
    EXPECT_FALSE(texts.says(QStringLiteral("\u03943M"))) << "no three-month key is read";
    // Each value ends where its title ends (both right-aligned in one column).
    const auto rightEdge = [&](const char* t) {
        const testing_support::RecordedText* r = texts.find(QString::fromUtf8(t));
        return r ? r->pos.x() + r->width : -1000.0;
    };
    EXPECT_LT(std::abs(rightEdge("+0.11") - rightEdge("D")), 6);
    EXPECT_LT(std::abs(rightEdge("+0.22") - rightEdge("W")), 6);
    EXPECT_LT(std::abs(rightEdge("+0.33") - rightEdge("M")), 6);
}

TEST_F(CreditAndFlows, CreditEdgesAsATable) {
    // Colours of the change numbers: a rise is tightening (red); within ±0.05 muted.
    struct Muting {
        double value;
        const char* text;
        QColor colour;
    };
    const Muting muting[] = {{0.05, "+0.05", kTextMuted},
                             {-0.05, "-0.05", kTextMuted},
                             {0.06, "+0.06", kShort},
                             {-0.06, "-0.06", kLong},
                             {0.0, "+0.00", kTextMuted}};
    for (const Muting& m : muting) {
        CreditSpreadsWindow panel(nullptr);
        panel.resize(800, 300);
        panel.onFetched(creditDocument({creditRow("X", m.value, 0.9, 0.9, 40)}));
        const testing_support::RecordedText* t = recordedTexts(&panel).find(QString::fromLatin1(m.text));
        ASSERT_NE(t, nullptr) << m.text;
        EXPECT_EQ(t->colour, m.colour) << m.text;
    }

    // Bar scale at least 1: with every change inside ±1 a −0.5 fills half a half-width to the
    // left of the centre; once a change of 2 is in the table, the same −0.5 fills a quarter.
    struct Scale {
        double other;
        bool reachesTen;
    };
    for (const Scale s : {Scale{0.9, true}, Scale{2.0, false}}) {
        CreditSpreadsWindow panel(nullptr);
        panel.resize(800, 300);
        panel.onFetched(creditDocument({creditRow("X", -0.5, s.other, 0.0, 40)}));
        const QImage img = picture(&panel);
        const int x = 800 - 328;             // the first change cell
        const int centre = x + 38;           // of the bar's box (x+2 .. x+75)
        const int y = 22 + 4 + 15 + 26 + 10; // the first row's middle
        const QColor bar = dense::mixc(img.pixel(centre - 30, y), kShort, 70.0 / 255.0);
        EXPECT_EQ(nearColour(img.pixel(centre - 10, y), bar, 12), s.reachesTen) << s.other;
        EXPECT_FALSE(nearColour(img.pixel(centre - 25, y), bar, 6)) << s.other;
    }

    // The five-year percentile: none at 0, below 0 or missing; 50 neutral; 100 the red end.
    struct Pct {
        QJsonValue pct;
        const char* text;
        QColor heat; // invalid: no heat cell
    };
    const Pct pcts[] = {{QJsonValue(0), "\u2014", QColor()},
                        {QJsonValue(-1), "\u2014", QColor()},
                        {QJsonValue(QJsonValue::Undefined), "\u2014", QColor()},
                        {QJsonValue(50), "50%", QColor(0x12, 0x12, 0x16)},
                        {QJsonValue(100), "100%", QColor(0x5a, 0x18, 0x1a)}};
    for (const Pct& p : pcts) {
        CreditSpreadsWindow panel(nullptr);
        panel.resize(800, 300);
        panel.onFetched(creditDocument({creditRow("X", 0.1, 0.1, 0.1, p.pct)}));
        EXPECT_TRUE(recordedTexts(&panel).contains(QString::fromUtf8(p.text))) << p.text;
        const QImage img = picture(&panel);
        const QRgb cell = img.pixel(800 - 94 + 6, 22 + 4 + 15 + 26 + 4);
        if (p.heat.isValid())
            EXPECT_TRUE(nearColour(cell, p.heat, 6)) << p.text << " " << QColor(cell).name().toStdString();
        else
            EXPECT_FALSE(nearColour(cell, QColor(0x12, 0x12, 0x16), 3)) << "no heat cell for " << p.text;
    }

    // The last row painted is the last whose bottom leaves 17 px: at 240 px tall, seven rows.
    QList<QJsonObject> rows;
    for (int i = 0; i < 10; ++i)
        rows << creditRow(QStringLiteral("Series %1").arg(i), 0.1, 0.1, 0.1, 40);
    CreditSpreadsWindow panel(nullptr);
    panel.resize(700, 240);
    panel.onFetched(creditDocument(rows));
    EXPECT_TRUE(paints(&panel, QStringLiteral("Series 6")));
    EXPECT_FALSE(paints(&panel, QStringLiteral("Series 7")));
    EXPECT_EQ(panel.rows().size(), 10);

    // Elements without a series are dropped; missing numbers are gaps, not 0.
    panel.onFetched(R"({"rows":[{"level_bps":1},{"series":"Only"},7]})");
    ASSERT_EQ(panel.rows().size(), 1);
    EXPECT_TRUE(std::isnan(panel.rows().at(0).levelBps));
    panel.onFetchFailed(QStringLiteral("timeout"));
    EXPECT_EQ(panel.statusText(), QStringLiteral("STALE \u2014 timeout"));
    panel.onFetched(R"({"rows":[]})");
    panel.onFetchFailed(QStringLiteral("timeout"));
    EXPECT_TRUE(paints(&panel, QStringLiteral("Data unavailable: timeout")));
}

// A subindex the source has not published today (null, missing, a text such as "n/a") reads
// "—" in its cell, muted: read as 0 its z-score said "+0.00", conditions at
// their average, and its changes "+0.00", nothing moved.
TEST_F(CreditAndFlows, AFigureTheSourceLacksIsSaidAsMissing) {
    CreditSpreadsWindow panel(nullptr);
    panel.resize(800, 300);
    panel.show();
    panel.onFetched(R"({"rows":[
        {"series":"Known","level_bps":-0.42,"change_1d_bps":0.3,"change_1w_bps":-0.2,"change_1m_bps":1.5,"pct_5y":40},
        {"series":"Unpublished","level_bps":null,"change_1d_bps":"n/a","change_1m_bps":null}]})");
    ASSERT_EQ(panel.rows().size(), 2);
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    for (const char* shown : {"-0.42", "+0.30", "-0.20", "+1.50", "40%"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(shown))) << shown;
    EXPECT_FALSE(texts.contains(QStringLiteral("+0.00"))) << texts.all().join('|').toStdString();
    EXPECT_EQ(mutedGapsInRow(texts, QStringLiteral("Unpublished")), 5) << "the level, three changes and the percentile";
}

// A fund the source sends without a quote or without flows (null, missing, a text) reads "—"
// in those cells: read as 0 it showed a last price of 0.00 up +0.00% and flows of "+0M". One
// without a five-day flow stands last among the outflows.
TEST_F(CreditAndFlows, AFundsMissingFiguresAreSaidAsMissing) {
    EtfFlowsWindow panel(nullptr);
    panel.resize(900, 420);
    panel.show();
    panel.onFetched(R"({"rows":[
        {"symbol":"NOQT","display_name":"Unquoted","flow_1d_musd":null,"flow_5d_musd":"n/a","aum_musd":null,
         "last_price":null,"change_pct":null},
        {"symbol":"OUT","display_name":"Outflow","flow_1d_musd":-3,"flow_5d_musd":-250,"flow_30d_musd":-900,
         "aum_musd":800,"last_price":41.5,"change_pct":-0.8}]})");
    ASSERT_EQ(panel.rows().size(), 2);
    EXPECT_EQ(panel.rows().at(0).symbol, QStringLiteral("OUT")) << "a fund without a five-day flow goes last";
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    for (const char* shown : {"41.50", "-0.80%", "-250M", "-900M", "$800M"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(shown))) << shown << ": " << texts.all().join('|').toStdString();
    for (const char* never : {"0.00", "+0.00%", "+0M", "$0"})
        EXPECT_FALSE(texts.contains(QString::fromLatin1(never))) << never;
    EXPECT_GT(texts.find(QStringLiteral("NOQT  Unquoted"))->pos.y(), texts.find(QStringLiteral("OUT  Outflow"))->pos.y());
    EXPECT_EQ(mutedGapsInRow(texts, QStringLiteral("NOQT  Unquoted")), 6)
        << "three flows, the assets, the last price and its change";
}

TEST_F(CreditAndFlows, FlowTextsBlocksAndAssets) {
    struct Flow {
        double millions;
        const char* text;
    };
    for (const Flow f : {Flow{1234.5, "+1.23B"}, Flow{-250, "-250M"}, Flow{-1500, "-1.50B"}, Flow{0, "+0M"},
                         Flow{999.4, "+999M"}, Flow{1000, "+1.00B"}, Flow{0.4, "+0M"}})
        EXPECT_EQ(EtfFlowsWindow::flowText(f.millions), QString::fromLatin1(f.text)) << f.millions;

    EtfFlowsWindow panel(nullptr);
    panel.resize(900, 420);
    panel.onFetched(R"({"rows":[
        {"symbol":"FLAT","display_name":"Zero flow","flow_1d_musd":0.4,"flow_5d_musd":0,"aum_musd":12345},
        {"symbol":"BIG","display_name":"Inflow","flow_1d_musd":12,"flow_5d_musd":1234.5,"aum_musd":500},
        {"symbol":"OUT","display_name":"Outflow","flow_5d_musd":-250},
        {"symbol":"","flow_5d_musd":99999}]})");
    ASSERT_EQ(panel.rows().size(), 3);
    EXPECT_EQ(panel.rows().at(0).symbol, QStringLiteral("BIG")) << "by the size of the five-day flow";
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    const auto y = [&](const char* t) { return texts.find(QString::fromLatin1(t))->pos.y(); };
    EXPECT_LT(y("INFLOWS"), y("BIG  Inflow"));
    EXPECT_LT(y("OUTFLOWS"), y("FLAT  Zero flow")) << "a zero five-day flow is an outflow";
    EXPECT_LT(y("BIG  Inflow"), y("OUTFLOWS"));
    EXPECT_TRUE(texts.contains(QStringLiteral("$12.3B"))) << "12 345 millions";
    const testing_support::RecordedText* small = nullptr;
    for (const testing_support::RecordedText& t : texts.texts())
        if (t.text == QLatin1String("+0M") && std::abs(t.pos.y() - y("FLAT  Zero flow")) < 2 && !small)
            small = &t; // the one-day flow of 0.4
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->colour, kTextMuted);
    panel.onFetchFailed(QStringLiteral("x"));
    panel.onFetched(R"({"rows":[]})");
    EXPECT_TRUE(paints(&panel, QStringLiteral("Awaiting ETF-flow data\u2026")));
    panel.onFetchFailed(QStringLiteral("HTTP 502"));
    EXPECT_TRUE(paints(&panel, QStringLiteral("ETF flows unavailable: HTTP 502")));
}

} // namespace
