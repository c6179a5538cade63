// The research panels' own rules: the ownership views (the first one from the environment, keys
// and chips, stable orders) and the colour of each holder's change, the 10-K list's capacity,
// the ratings and insider orders kept for equal dates, the peer revenue texts, the security
// master's places in the trader's language, and the futures gate that sends nothing.
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "LocaleScope.h"
#include "TraderLook.h"
#include "RequestsOut.h"
#include "ResearchTestKit.h"
#include "panels/research/AnalystRatingsWindow.h"
#include "panels/research/CapitalReturnsWindow.h"
#include "panels/research/DarkPoolWindow.h"
#include "panels/research/FilingDiffWindow.h"
#include "panels/research/FundamentalsWindow.h"
#include "panels/research/InsiderActivityWindow.h"
#include "panels/research/InstitutionalOwnershipWindow.h"
#include "panels/research/PeerComparisonWindow.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/research/SecurityMasterWindow.h"
#include "panels/research/WikiBuzzWindow.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using namespace quorvane::researchtest;
using namespace quorvane::paneltest;

namespace {

class ResearchPanels : public ::testing::Test {
protected:
    void SetUp() override { fixedNowMsRef() = kNowMs; }
    void TearDown() override { fixedNowMsRef() = 0; }
    testkit::Sandbox sandbox;
};

// The panel shown and set to the symbol, against a service answering its path with the reply
// whatever the query; true once the panel heard the answer.
bool shownAndAnswered(testkit::HttpService& service, const char* path, const QJsonObject& reply, QWidget& panel,
                      const QString& symbol) {
    service.setHandler(QString::fromLatin1(path),
                       [reply](const testkit::HttpRequestRecord&) { return testkit::HttpReply::json(bytes(reply)); });
    panel.show();
    return answerAfter(&panel, [&] { setSymbol(&panel, symbol); });
}

} // namespace

TEST_F(ResearchPanels, OwnershipViewFromTheEnvironment) {
    struct Row {
        const char* value;
        int view;
    };
    for (const Row& r : {Row{"3", 2}, Row{"1", 0}, Row{"4", 3}, Row{"0", 0}, Row{"5", 0}, Row{"two", 0}, Row{"", 0}}) {
        sandbox.setEnv("QUORVANE_OWNERSHIP_VIEW", r.value);
        InstitutionalOwnershipWindow panel(nullptr);
        EXPECT_EQ(panel.view(), r.view) << r.value;
    }
}

TEST_F(ResearchPanels, OwnershipViewsKeysChipsAndStableOrders) {
    sandbox.setEnv("QUORVANE_OWNERSHIP_VIEW", {});
    InstitutionalOwnershipWindow panel(nullptr);
    panel.resize(1000, 900);
    panel.setSymbol(QStringLiteral(" aapl "));
    EXPECT_EQ(panel.symbol(), QStringLiteral("AAPL"));
    // Forty holders of one value: the reply's order stays, in every view that ties.
    QJsonArray holders;
    for (int i = 0; i < 40; ++i)
        holders.append(QJsonObject{{"manager_name", QStringLiteral("Filer %1").arg(i)},
                                   {"shares", i < 2 ? 100 : 150},
                                   {"shares_prior", i < 2 ? 0 : 100},
                                   {"market_value_usd", 5e6},
                                   {"portfolio_pct", i == 5 ? QJsonValue("12.5") : QJsonValue(1.0)}});
    holders.append(QJsonObject{{"manager_name", ""}, {"market_value_usd", 9e9}});
    panel.onFetched(bytes({{"holders", holders}, {"quarter", "2024-Q4"}}));
    ASSERT_EQ(panel.holders().size(), 40) << "a holder without a name is dropped";
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(panel.holders().at(i).managerName, QStringLiteral("Filer %1").arg(i));
    EXPECT_EQ(panel.holders().at(5).portfolioPct, -1) << "a numeric string is not a number";

    QKeyEvent two(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &two);
    EXPECT_EQ(panel.view(), 1);
    const QList<const InstitutionalOwnershipWindow::Holder*> movers = panel.rowsForView();
    ASSERT_EQ(movers.size(), 40);
    EXPECT_EQ(movers.at(0)->managerName, QStringLiteral("Filer 0")) << "+100 from nothing ties +50... no: 100 > 50";
    for (int i = 2; i < 40; ++i)
        ASSERT_EQ(movers.at(i)->managerName, QStringLiteral("Filer %1").arg(i));

    QKeyEvent four(QEvent::KeyPress, Qt::Key_4, Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &four);
    EXPECT_EQ(panel.rowsForView().size(), 2) << "NEW: held now, none before";
    EXPECT_TRUE(paints(&panel, QStringLiteral("no prior")));
    // The chips painted last take clicks.
    panel.ensureContentCache(1.0);
    ASSERT_EQ(panel.viewChipRects().size(), 4);
    QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, panel.viewChipRects().at(2).center());
    EXPECT_EQ(panel.view(), 2);

    struct Pct {
        double shares, prior;
        const char* text;
    };
    for (const Pct& p : {Pct{1500, 100, "+1k%"}, Pct{250, 100, "+150%"}, Pct{150, 100, "+50.0%"}, Pct{0, 100, "-100%"}})
        EXPECT_EQ(InstitutionalOwnershipWindow::percentChangeText(p.shares, p.prior), QLatin1String(p.text));
}

// Each holder's change reads in the colour of what the manager did: added in the long colour, cut
// in the short one, and a holding left as it was in neither (it showed as an add, "+0" in the
// long colour, beside a muted "+0.0%").
TEST_F(ResearchPanels, OwnershipChangesReadAsAddedCutOrUnchanged) {
    sandbox.setEnv("QUORVANE_OWNERSHIP_VIEW", {});
    struct Holding {
        const char* manager;
        double shares, prior;
        const char* change;
        QColor colour;
    };
    const Holding holdings[] = {
        {"Adder", 150, 100, "+50", kLong},
        {"Cutter", 50, 100, "-50", kShort},
        {"Holder", 100, 100, "0", kTextMuted},
    };
    QJsonArray holders;
    for (const Holding& h : holdings)
        holders.append(QJsonObject{{"manager_name", h.manager},
                                   {"shares", h.shares},
                                   {"shares_prior", h.prior},
                                   {"market_value_usd", 5e6 + h.shares}});
    InstitutionalOwnershipWindow panel(nullptr);
    panel.resize(1000, 600);
    panel.setSymbol(QStringLiteral("AAPL"));
    panel.onFetched(bytes({{"holders", holders}, {"quarter", "2024-Q4"}}));
    const auto texts = recordedTexts(&panel);
    for (const Holding& h : holdings) {
        SCOPED_TRACE(h.manager);
        const auto* name = texts.find(QLatin1String(h.manager));
        ASSERT_NE(name, nullptr);
        const testing_support::RecordedText* change = nullptr;
        for (const auto& t : texts.texts())
            if (t.text == QLatin1String(h.change) && std::abs(t.pos.y() - name->pos.y()) < 4)
                change = &t;
        ASSERT_NE(change, nullptr) << texts.all().join('|').toStdString();
        EXPECT_EQ(change->colour.name().toStdString(), h.colour.name().toStdString());
    }
}

// A quarter the filings give no figure for (null, or a figure sent as text) is unknown: its row
// reads a dash with no bar, never "$0.00" (a dividend cut to nothing) or a $0 buyback, and the
// quarter after it is coloured against the last quarter that has a figure.
TEST_F(ResearchPanels, AQuarterWithoutAFigureIsUnknownNotAZeroPayout) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    const auto quarter = [](const char* period, const QJsonValue& val) {
        return QJsonObject{{"period", period}, {"start", ""}, {"end", ""}, {"val", val}};
    };
    const QJsonObject reply{
        {"ttm_div", 1.04},
        {"ttm_buyback", 2.2e10},
        {"dividends", QJsonArray{quarter("2026-Q2", 0.26), quarter("2026-Q1", QJsonValue::Null),
                                 quarter("2025-Q4", 0.27), quarter("2025-Q3", 0.25)}},
        {"buybacks", QJsonArray{quarter("2026-Q2", 6e9), quarter("2026-Q1", "n/a"), quarter("2025-Q4", 5e9),
                                quarter("2025-Q3", 4e9)}}};
    CapitalReturnsWindow panel(nullptr);
    panel.resize(700, 420);
    ASSERT_TRUE(shownAndAnswered(backend.service, CapitalReturnsWindow::kPath, reply, panel, QStringLiteral("KO")));
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    EXPECT_FALSE(texts.contains("$0.00")) << texts.all().join('|').toStdString();
    EXPECT_FALSE(texts.contains("$0"));
    EXPECT_EQ(texts.all().count(QStringLiteral("\u2014")), 2) << texts.all().join('|').toStdString();
    for (const auto& [figure, colour] : {std::pair{"$0.26", kShort}, std::pair{"$6B", kLong}}) {
        SCOPED_TRACE(figure);
        const testing_support::RecordedText* t = texts.find(QString::fromLatin1(figure));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->colour.name().toStdString(), colour.name().toStdString()) << "against the quarter before the gap";
    }
}

// A summary the service could not make, or one whose figures came as null or "n/a", reads its
// figures as missing: a table of holders under "HOLDERS 0", "HOLDERS TRACKED 0" and a total value
// of $0, or a week of insider purchases under "BUYERS 0", said nobody held or bought the stock; a
// filing without its share count is no trade of 0 shares.
// A summary that sends its zeros keeps them.
TEST_F(ResearchPanels, ASummaryTheReplyLacksReadsAsMissingNotAsNobody) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    const QJsonArray holders{
        QJsonObject{{"manager_name", "Vanguard Group"}, {"quarter", "2026-Q2"}, {"shares", 1.3e9},
                    {"shares_prior", 1.2e9}, {"market_value_usd", 2.9e11}},
        QJsonObject{{"manager_name", "BlackRock"}, {"quarter", "2026-Q2"}, {"shares", 1.0e9},
                    {"shares_prior", 1.1e9}, {"market_value_usd", 2.2e11}}};
    const QJsonArray events{QJsonObject{{"insider_name", "Jane Doe"}, {"relationship", "Director"},
                                        {"tx_type", "P"}, {"tx_date", "2026-08-10"}, {"shares", 5000},
                                        {"value_usd", 1.1e6}, {"pct_change_holding", 12.5}},
                            // A filing whose share count did not come through is no trade of 0 shares.
                            QJsonObject{{"insider_name", "John Roe"}, {"relationship", "Officer"},
                                        {"tx_type", "S"}, {"tx_date", "2026-08-09"}, {"shares", "n/a"}}};
    const auto figures = [](const QStringList& keys, const QJsonValue& v) {
        QJsonObject o;
        for (const QString& k : keys)
            o.insert(k, v);
        return o;
    };
    const QStringList ownershipKeys{"total_holders", "total_value_usd", "new_positions", "added_positions",
                                    "reduced_positions", "sold_out_positions"};
    const QStringList insiderKeys{"buy_count_30d", "sell_count_30d", "unique_buyers_30d", "unique_sellers_30d"};
    const struct {
        const char* name;
        std::optional<QJsonValue> summary; // none: no "summary" member at all
    } cases[] = {{"no summary", std::nullopt},
                 {"nulls", QJsonValue(QJsonValue::Null)},
                 {"texts", QJsonValue(QStringLiteral("n/a"))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject ownership{{"quarter", "2026-Q2"}, {"quarter_prior", "2026-Q1"}, {"holders", holders}};
        QJsonObject insider{{"events", events}};
        if (c.summary) {
            ownership.insert("summary", figures(ownershipKeys, *c.summary));
            insider.insert("summary", figures(insiderKeys, *c.summary));
        }
        InstitutionalOwnershipWindow owners(nullptr);
        owners.resize(900, 460);
        ASSERT_TRUE(shownAndAnswered(backend.service, InstitutionalOwnershipWindow::kPath, ownership, owners,
                                     QStringLiteral("AAPL")));
        const QStringList o = paintedTexts(&owners);
        ASSERT_TRUE(o.contains(QStringLiteral("Vanguard Group"))) << o.join('|').toStdString();
        for (const char* label : {"HOLDERS TRACKED", "TOTAL VALUE"}) {
            const qsizetype at = o.indexOf(QString::fromLatin1(label));
            ASSERT_GE(at, 0) << label;
            ASSERT_LT(at + 1, o.size());
            EXPECT_EQ(o.at(at + 1), QStringLiteral("\u2014")) << label << ": " << o.join('|').toStdString();
        }
        EXPECT_FALSE(o.contains(QStringLiteral("$0"))) << o.join('|').toStdString();
        EXPECT_FALSE(o.contains(QStringLiteral("0"))) << "a count of nobody: " << o.join('|').toStdString();

        InsiderActivityWindow buys(nullptr);
        buys.resize(900, 420);
        ASSERT_TRUE(
            shownAndAnswered(backend.service, InsiderActivityWindow::kPath, insider, buys, QStringLiteral("AAPL")));
        const QStringList b = paintedTexts(&buys);
        ASSERT_TRUE(b.contains(QStringLiteral("Jane Doe"))) << b.join('|').toStdString();
        EXPECT_FALSE(b.contains(QStringLiteral("0"))) << "no buyer: " << b.join('|').toStdString();
        EXPECT_GE(b.count(QStringLiteral("\u2014")), 2) << b.join('|').toStdString();
        EXPECT_TRUE(recordedTexts(&buys).says(QStringLiteral("\u2014 buy / \u2014 sell filings in the 30d")))
            << b.join('|').toStdString();
    }
    // Zeros the service sends are figures.
    InsiderActivityWindow zeros(nullptr);
    zeros.resize(900, 420);
    ASSERT_TRUE(shownAndAnswered(backend.service, InsiderActivityWindow::kPath,
                                 {{"events", events}, {"summary", figures(insiderKeys, 0)}}, zeros,
                                 QStringLiteral("MSFT")));
    EXPECT_EQ(paintedTexts(&zeros).count(QStringLiteral("0")), 2) << painted(&zeros).toStdString();
    EXPECT_TRUE(recordedTexts(&zeros).says(QStringLiteral("0 buy / 0 sell filings in the 30d")));
    // A count below zero is none either: "-3 buy" filings, or -2 holders, is no count of anything.
    InsiderActivityWindow negative(nullptr);
    negative.resize(900, 420);
    ASSERT_TRUE(shownAndAnswered(backend.service, InsiderActivityWindow::kPath,
                                 {{"events", events}, {"summary", figures(insiderKeys, -3)}}, negative,
                                 QStringLiteral("NVDA")));
    const QStringList n = paintedTexts(&negative);
    EXPECT_FALSE(n.join('|').contains(QStringLiteral("-3"))) << n.join('|').toStdString();
    EXPECT_TRUE(recordedTexts(&negative).says(QStringLiteral("\u2014 buy / \u2014 sell filings in the 30d")))
        << n.join('|').toStdString();
    QJsonObject ownership{{"quarter", "2026-Q2"}, {"quarter_prior", "2026-Q1"}, {"holders", holders}};
    QJsonObject counts = figures(ownershipKeys, -2);
    counts.insert("total_value_usd", 5.1e11);
    ownership.insert("summary", counts);
    InstitutionalOwnershipWindow owners(nullptr);
    owners.resize(900, 460);
    ASSERT_TRUE(shownAndAnswered(backend.service, InstitutionalOwnershipWindow::kPath, ownership, owners,
                                 QStringLiteral("NVDA")));
    const QStringList o = paintedTexts(&owners);
    const qsizetype at = o.indexOf(QStringLiteral("HOLDERS TRACKED"));
    ASSERT_GE(at, 0) << o.join('|').toStdString();
    ASSERT_LT(at + 1, o.size());
    EXPECT_EQ(o.at(at + 1), QStringLiteral("\u2014")) << o.join('|').toStdString();
    EXPECT_FALSE(o.join('|').contains(QStringLiteral("-2"))) << o.join('|').toStdString();
}

// A day the page-view source has no count for is a gap in the trend, not a day of 0 views that
// plunges the line, and a ratio the reply lacks reads a dash, not "0.00x" in the fading colour.
TEST_F(ResearchPanels, ADayWithoutPageViewsIsAGapNotAPlunge) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    QJsonArray series;
    for (int i = 0; i < 10; ++i)
        series.append(QJsonObject{{"date", QDate(2026, 8, 3 + i).toString(Qt::ISODate)},
                                  {"views", i == 5 ? QJsonValue(QJsonValue::Null) : QJsonValue(5000.0 + 100 * i)}});
    const QJsonObject reply{{"article", "Apple Inc."}, {"latest", 5900}, {"baseline", 5400}, {"series", series}};
    WikiBuzzWindow panel(nullptr);
    panel.resize(520, 360);
    ASSERT_TRUE(shownAndAnswered(backend.service, WikiBuzzWindow::kPath, reply, panel, QStringLiteral("AAPL")));
    ASSERT_EQ(panel.series().size(), 10);
    EXPECT_TRUE(std::isnan(panel.series()[5]));
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    EXPECT_FALSE(texts.says("0.00x")) << texts.all().join('|').toStdString();
    // The trend runs from x 10 to W - 11; the missing day's column holds none of its line.
    const QImage shown = picture(&panel);
    const int x = int(std::lround(10 + 5.0 / 9.0 * (520 - 21)));
    // The line is drawn in one of the ratio's three colours.
    const QColor lineColours[] = {kLong, kShort, kAccent};
    const auto isLine = [&](QRgb px) {
        return std::any_of(std::begin(lineColours), std::end(lineColours), [px](const QColor& c) {
            return std::abs(qRed(px) - c.red()) + std::abs(qGreen(px) - c.green()) + std::abs(qBlue(px) - c.blue()) <= 40;
        });
    };
    int line = 0;
    for (int y = 60; y < 360 - 24; ++y)
        for (int dx = -1; dx <= 1; ++dx)
            line += isLine(shown.pixel(x + dx, y));
    EXPECT_EQ(line, 0) << "the trend was drawn through the missing day";
}

TEST_F(ResearchPanels, RatingsAndInsiderOrdersKeepEqualDatesInReplyOrder) {
    QJsonArray changes;
    QJsonArray events;
    for (int i = 0; i < 40; ++i) {
        changes.append(
            QJsonObject{{"firm", QStringLiteral("Firm %1").arg(i)}, {"date", i == 39 ? "2024-06-02" : "2024-06-01"}});
        events.append(QJsonObject{{"insider_name", QStringLiteral("Insider %1").arg(i)},
                                  {"tx_date", i == 39 ? "2024-06-02" : "2024-06-01"}});
    }
    AnalystRatingsWindow ratings(nullptr);
    ratings.onFetched(bytes({{"changes", changes}}));
    ASSERT_EQ(ratings.changes().size(), 40);
    EXPECT_EQ(ratings.changes().first().firm, QStringLiteral("Firm 39")) << "newest first";
    for (int i = 1; i < 40; ++i)
        ASSERT_EQ(ratings.changes().at(i).firm, QStringLiteral("Firm %1").arg(i - 1));
    EXPECT_TRUE(ratings.live()) << "changes alone are worth showing";

    InsiderActivityWindow insider(nullptr);
    insider.onFetched(bytes({{"events", events}}));
    ASSERT_EQ(insider.events().size(), 40);
    EXPECT_EQ(insider.events().first().insiderName, QStringLiteral("Insider 39"));
    for (int i = 1; i < 40; ++i)
        ASSERT_EQ(insider.events().at(i).insiderName, QStringLiteral("Insider %1").arg(i - 1));
    EXPECT_EQ(InsiderActivityWindow::stakeText(250), QStringLiteral("+250%"));
    EXPECT_EQ(InsiderActivityWindow::stakeText(-12.34), QStringLiteral("-12.3%"));
    EXPECT_EQ(InsiderActivityWindow::stakeText(0), QStringLiteral("0.0%"));
    EXPECT_EQ(InsiderActivityWindow::stakeText(0.04), QStringLiteral("0.0%")) << "a rise that does not show";
    EXPECT_EQ(InsiderActivityWindow::stakeText(-0.04), QStringLiteral("0.0%")) << "a fall that does not show";
}

// The insider and peer tables have a fixed width whatever the panel's: at the panel's smallest
// size every cell stays inside it (the insider table cut its dates to "2026-08-1", the peer
// table lost its last three columns), and a long insider name is elided, not cut mid-letter.
TEST_F(ResearchPanels, FixedTablesFitThePanelAtItsSmallestSize) {
    const QString longName = QStringLiteral("Morgan Alexandra Holdings International Consolidated");
    QJsonArray events;
    for (int i = 0; i < 3; ++i)
        events.append(QJsonObject{{"insider_name", i == 0 ? longName : QStringLiteral("Chen Wei")},
                                  {"relationship", "Officer"},
                                  {"tx_type", "Sell"},
                                  {"tx_date", "2026-12-31"},
                                  {"shares", -37700},
                                  {"value_usd", 1.3e6}});
    InsiderActivityWindow insider(nullptr);
    PeerComparisonWindow peer(nullptr, nullptr);
    const standin::DocumentClock clock{3, kNowMs, QUrlQuery(QStringLiteral("symbol=AAPL&limit=10"))};
    const std::pair<PerfPanel*, QByteArray> tables[] = {{&insider, bytes({{"events", events}})},
                                                        {&peer, standin::peerComparisonJson(clock)}};
    for (const auto& [panel, reply] : tables) {
        SCOPED_TRACE(panel->metaObject()->className());
        panel->resize(panel->minimumSize());
        setSymbol(panel, QStringLiteral("AAPL"));
        QMetaObject::invokeMethod(panel, "onFetched", Qt::DirectConnection, Q_ARG(QByteArray, reply));
        const auto texts = recordedTexts(panel);
        int cells = 0;
        for (const testing_support::RecordedText& t : texts.texts()) {
            if (t.pos.y() < 40 || t.pos.y() > panel->height() - 24)
                continue; // the header and the footer have their own rules
            ++cells;
            EXPECT_LE(t.pos.x() + t.width, panel->width() + 0.5) << t.text.toStdString() << " runs out of the panel";
        }
        EXPECT_GT(cells, 10) << texts.all().join('|').toStdString();
    }
    const auto texts = recordedTexts(&insider);
    EXPECT_TRUE(texts.contains(QStringLiteral("2026-12-31")));
    const auto name = std::find_if(texts.texts().cbegin(), texts.texts().cend(),
                                   [](const auto& t) { return t.text.startsWith(QLatin1String("Morgan")); });
    ASSERT_NE(name, texts.texts().cend());
    EXPECT_TRUE(name->text.endsWith(QChar(0x2026))) << name->text.toStdString();
    EXPECT_LE(name->pos.x() + name->width, 204 + 1.0);
}

// A holder the service sent without its value, shares or prior shares (absent, null, a number
// written as text) shows the missing mark: read as 0 it painted "$0" and "0" shares, and its
// missing prior "no prior", a position opened this quarter. It sorts after every known holder.
TEST_F(ResearchPanels, AHolderFigureTheReplyLacksIsMissingNotZero) {
    sandbox.setEnv("QUORVANE_OWNERSHIP_VIEW", {});
    const std::pair<const char*, QJsonValue> lacks[] = {
        {"absent", QJsonValue(QJsonValue::Undefined)}, {"null", QJsonValue()}, {"text", QJsonValue("900")}};
    for (const auto& [form, lack] : lacks) {
        SCOPED_TRACE(form);
        QJsonObject gap{{"manager_name", "Gap Capital"}, {"quarter", "2026-Q4"}};
        if (!lack.isUndefined())
            for (const char* key : {"shares", "shares_prior", "market_value_usd"})
                gap.insert(key, lack);
        const QJsonObject known{{"manager_name", "Known Advisors"},
                                {"quarter", "2026-Q4"},
                                {"shares", 1000000},
                                {"shares_prior", 800000},
                                {"market_value_usd", 2.5e8}};
        InstitutionalOwnershipWindow panel(nullptr);
        panel.resize(1000, 600);
        panel.setSymbol(QStringLiteral("AAPL"));
        panel.onFetched(bytes({{"quarter", "2026-Q4"}, {"holders", QJsonArray{gap, known}}}));
        ASSERT_EQ(panel.holders().size(), 2);
        EXPECT_EQ(panel.holders().first().managerName, QStringLiteral("Known Advisors")) << "unknown value last";
        for (int view : {0, 1}) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_1 + view, Qt::NoModifier);
            QCoreApplication::sendEvent(&panel, &key);
            ASSERT_EQ(panel.view(), view);
            ASSERT_EQ(panel.rowsForView().size(), 2);
            EXPECT_EQ(panel.rowsForView().last()->managerName, QStringLiteral("Gap Capital")) << view;
            const auto texts = recordedTexts(&panel);
            const QString all = texts.all().join(QLatin1Char('|'));
            EXPECT_FALSE(texts.contains(QStringLiteral("$0"))) << all.toStdString();
            EXPECT_FALSE(texts.contains(QStringLiteral("0"))) << all.toStdString();
            EXPECT_FALSE(texts.contains(tr_("no prior"))) << all.toStdString();
            EXPECT_TRUE(texts.contains(QStringLiteral("$250M")));
            EXPECT_TRUE(texts.contains(QStringLiteral("+200K")));
        }
    }
}

// Rating changes without a consensus (no "consensus", or none of its counts a count) say
// nothing of how many analysts cover the stock: read as 0 the header said "N 0" and the
// caption "0 analysts" over five firms' changes. A bucket the service leaves out beside others
// is a bucket of none.
TEST_F(ResearchPanels, RatingsWithoutAConsensusCountShowNoAnalystCount) {
    QJsonArray changes;
    for (const char* firm : {"Morgan Stanley", "Goldman Sachs", "JPMorgan", "UBS", "Barclays"})
        changes.append(QJsonObject{{"firm", firm}, {"date", "2026-12-31"}, {"action", "Upgrade"}});
    const QJsonObject nothing{{"n_buy", QJsonValue()}, {"n_hold", "4"}, {"n_sell", 1.5}};
    for (const QJsonObject& consensus : {QJsonObject(), nothing}) {
        AnalystRatingsWindow ratings(nullptr);
        ratings.resize(900, 560);
        ratings.setSymbol(QStringLiteral("AAPL"));
        QJsonObject reply{{"changes", changes}};
        if (!consensus.isEmpty())
            reply.insert("consensus", consensus);
        ratings.onFetched(bytes(reply));
        ASSERT_TRUE(ratings.live());
        EXPECT_FALSE(ratings.countsKnown());
        const auto texts = recordedTexts(&ratings);
        const QString all = texts.all().join(QLatin1Char('|'));
        EXPECT_TRUE(texts.says(QStringLiteral("CONSENSUS \u2014 \u2014 analysts"))) << all.toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("0"))) << all.toStdString();
        EXPECT_FALSE(all.contains(QStringLiteral("Buy ("))) << "no consensus bar of nobody";
    }

    AnalystRatingsWindow ratings(nullptr);
    ratings.resize(900, 560);
    ratings.setSymbol(QStringLiteral("AAPL"));
    ratings.onFetched(bytes({{"changes", changes}, {"consensus", QJsonObject{{"n_buy", 4}, {"n_hold", 1}}}}));
    EXPECT_TRUE(ratings.countsKnown());
    EXPECT_EQ(ratings.analysts(), 5);
    const auto texts = recordedTexts(&ratings);
    EXPECT_TRUE(texts.says(QStringLiteral("CONSENSUS \u2014 5 analysts")));
    EXPECT_TRUE(texts.says(QStringLiteral("0 Sell (0 strong)"))) << "the buckets left out hold none";
}

// A 10-K diff whose paragraph counts did not come through (missing, null or "n/a") reads them as
// missing over the paragraphs it lists: "0 new · 0 dropped" over two new risk factors said the
// section had not changed, and a restructured section "0% of this section changed".
TEST_F(ResearchPanels, TenKCountsTheReplyLacksReadAsMissing) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    const QJsonObject reply{
        {"data_state", "live"},
        {"periods", QJsonObject{{"prior", "2024"}, {"current", "2025"}}},
        {"riskFactors",
         QJsonObject{{"available", true},
                     {"suspectHighChurn", true},
                     {"counts", QJsonObject{{"added", QJsonValue::Null}, {"removed", "n/a"}, {"rewritten", 3},
                                            {"churnPct", "n/a"}}},
                     {"added", QJsonArray{QJsonObject{{"lede", "Tariffs on imported components."}},
                                          QJsonObject{{"lede", "Export controls on accelerators."}}}}}}};
    FilingDiffWindow panel(nullptr);
    panel.resize(760, 420);
    ASSERT_TRUE(shownAndAnswered(backend.service, FilingDiffWindow::kPath, reply, panel, QStringLiteral("NVDA")));
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    ASSERT_TRUE(texts.says(QStringLiteral("Tariffs on imported components."))) << painted(&panel).toStdString();
    for (const char* shown : {"\u2014 new", "\u2014 dropped", "\u2014 reworded", "\u2014 unchanged",
                              "\u2014% of this section changed"})
        EXPECT_TRUE(texts.says(QString::fromUtf8(shown))) << shown << ": " << painted(&panel).toStdString();
    for (const char* zero : {"0 new", "0 dropped", "0% of this section"})
        EXPECT_FALSE(texts.says(QString::fromLatin1(zero))) << zero << ": " << painted(&panel).toStdString();
    EXPECT_FALSE(panel.reworded()) << "edited was not sent";
}

TEST_F(ResearchPanels, TheTenKListHoldsAtMostFortyRowsAndSaysHowManyMore) {
    QJsonArray added;
    for (int i = 0; i < 60; ++i)
        added.append(QJsonObject{{"lede", QStringLiteral("Lede number %1.").arg(i)}});
    const QJsonObject reply{
        {"data_state", "live"},
        {"periods", QJsonObject{{"prior", "2024"}, {"current", "2025"}}},
        {"riskFactors",
         QJsonObject{{"available", true}, {"counts", QJsonObject{{"rewritten", 3}, {"edited", 4}}}, {"added", added}}}};
    FilingDiffWindow panel(nullptr);
    panel.setSymbol(QStringLiteral("AAPL"));
    panel.onFetched(bytes(reply));
    ASSERT_EQ(panel.rows().size(), 60);
    EXPECT_EQ(panel.reworded(), 7);
    const auto shownLedes = [&panel] {
        int n = 0;
        for (const QString& t : paintedTexts(&panel))
            n += t.startsWith(QLatin1String("Lede number")) ? 1 : 0;
        return n;
    };
    panel.resize(900, 3000);
    EXPECT_EQ(shownLedes(), 40) << "however tall the panel";
    EXPECT_TRUE(paints(&panel, QStringLiteral("+20 more")));
    // A list area of ten lines: nine rows and the count of the rest.
    panel.resize(900, 78 + 6 + 150);
    ASSERT_EQ(FilingDiffWindow::lineCapacity(panel.height(), 78), 10);
    EXPECT_EQ(shownLedes(), 9);
    EXPECT_TRUE(paints(&panel, QStringLiteral("+51 more")));
    // An empty symbol after a company clears the comparison and asks nothing.
    panel.setSymbol(QString());
    EXPECT_FALSE(panel.hasData());
    EXPECT_TRUE(panel.rows().isEmpty());
    EXPECT_EQ(panel.statusText(), QStringLiteral("No symbol"));
    // Upper-case LIVE is an upstream error; a body that is no object keeps what is shown.
    panel.setSymbol(QStringLiteral("MSFT"));
    panel.onFetched(bytes({{"data_state", "LIVE"}}));
    EXPECT_EQ(panel.statusText(), QStringLiteral("UPSTREAM ERROR"));
}

TEST_F(ResearchPanels, FuturesContractsAreNeverAskedFor) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    backend.service.setDefaultReply(testkit::HttpReply::json("{}"));
    SecurityMasterWindow master(nullptr);
    FundamentalsWindow fundamentals(nullptr);
    master.resize(600, 400);
    fundamentals.resize(900, 500);
    master.setSymbol(QStringLiteral("esz5"));
    fundamentals.setSymbol(QStringLiteral("ESZ5"));
    EXPECT_EQ(master.statusText(), QStringLiteral("EQUITY ONLY"));
    EXPECT_EQ(fundamentals.statusText(), QStringLiteral("EQUITY ONLY"));
    EXPECT_TRUE(paints(&master, QStringLiteral("Equity symbol required \u2014 ESZ5 is a future")));
    EXPECT_TRUE(paints(&fundamentals, QStringLiteral("Equity symbol required \u2014 ESZ5 is a future")));
    EXPECT_EQ(testkit::requestsOut(master), 0);
    EXPECT_EQ(testkit::requestsOut(fundamentals), 0);
    EXPECT_EQ(backend.service.requestCount(), 0);
    // The dark-pool panel asks for any symbol.
    DarkPoolWindow dark(nullptr, nullptr);
    dark.resize(800, 400);
    dark.show();
    dark.setSymbol(QStringLiteral("ESZ5"));
    ASSERT_TRUE(backend.service.waitForRequests(1));
    EXPECT_EQ(backend.service.requests().first().queryItem(QStringLiteral("symbol")), QStringLiteral("ESZ5"));
}

TEST_F(ResearchPanels, PeerRevenueAndDarkPoolWeekTexts) {
    EXPECT_EQ(PeerComparisonWindow::revenueText(394328000000.0), QStringLiteral("394.3B"));
    EXPECT_EQ(PeerComparisonWindow::revenueText(2.5e12), QStringLiteral("2.50T"));
    EXPECT_EQ(PeerComparisonWindow::revenueText(999999), QStringLiteral("999999"));
    EXPECT_EQ(PeerComparisonWindow::revenueText(-4.2e9), QStringLiteral("-4.2B"));
    EXPECT_EQ(DarkPoolWindow::fmtWeek(QStringLiteral("2024-06-14")), QStringLiteral("wk 14 Jun"));
    EXPECT_EQ(DarkPoolWindow::fmtWeek(QStringLiteral("2024-13-01")), QStringLiteral("2024-13-01"));
    EXPECT_EQ(DarkPoolWindow::fmtWeek(QStringLiteral("2024-06-1")), QStringLiteral("2024-06-1"));
}

namespace {

// A venue of the week with every figure, its share of the symbol's ATS volume moved by `changePp`.
QJsonObject ubsVenue(double changePp) {
    return QJsonObject{{"mpid", "UBSA"},         {"firm", "UBS ATS"},     {"tier", "T1"},
                       {"trades", 1200},         {"shares", 250000},      {"notional_usd", 4.5e7},
                       {"pct_of_ats", 62.5},     {"pct_change_pp", changePp}};
}

} // namespace

// The footer counts the week's prints in the trader's language, the form picked by the real
// count while the figure stays compact ("1.2K": 1,234 is the Arabic "many", 1,200 its "other").
// A venue whose figures the week's reply lacks (null or "n/a") reads them as missing, beside a
// venue with its own: 0 shares, 0 prints, $0 and 0.0 % of the symbol's ATS volume said the venue
// printed nothing, and the week's totals "0 prints, $0" said the symbol had no ATS volume.
TEST_F(ResearchPanels, ADarkPoolFigureTheWeekLacksReadsAsMissing) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    const QJsonObject reply{
        {"week", "2026-08-07"},
        {"total_trades", "n/a"},
        {"total_shares", QJsonValue::Null},
        {"top_venue", QJsonObject{{"firm", "UBS ATS"}, {"pct_of_ats", "n/a"}}},
        {"venues", QJsonArray{ubsVenue(1.5),
                              QJsonObject{{"mpid", "MSPL"},
                                          {"firm", "MS POOL"},
                                          {"tier", "T1"},
                                          {"trades", QJsonValue::Null},
                                          {"shares", "n/a"},
                                          {"notional_usd", QJsonValue::Null},
                                          {"pct_of_ats", "n/a"},
                                          {"pct_change_pp", -0.5}}}}};
    DarkPoolWindow panel(nullptr, nullptr);
    panel.resize(1000, 360);
    ASSERT_TRUE(shownAndAnswered(backend.service, DarkPoolWindow::kPath, reply, panel, QStringLiteral("AAPL")));
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    const QStringList all = texts.all();
    ASSERT_TRUE(all.contains(QStringLiteral("MS POOL"))) << all.join('|').toStdString();
    for (const char* zero : {"0", "$0", "0.0%", "UBS ATS 0.0%"})
        EXPECT_FALSE(all.contains(QString::fromLatin1(zero))) << zero << ": " << all.join('|').toStdString();
    EXPECT_TRUE(texts.says(QStringLiteral("\u2014 prints, \u2014"))) << all.join('|').toStdString();
    // The venue with its figures keeps them; the one without reads four dashes, the header's total one.
    for (const char* sent : {"62.5%", "250K", "1.2K", "$45M"})
        EXPECT_TRUE(all.contains(QString::fromLatin1(sent))) << sent << ": " << all.join('|').toStdString();
    EXPECT_GE(all.count(QStringLiteral("\u2014")), 5) << all.join('|').toStdString();
}

TEST_F(ResearchPanels, TheDarkPoolFooterCountsPrintsInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* code;
        int prints;
        const char* footer;
    } cases[] = {
        // In right-to-left text the figures are runs of their own (the notional "$5M" with its
        // currency in front, apart from the noun): the noun's form is what tells.
        {"ar", 1234, "صفقةً، "},
        {"ar", 1200, "صفقة، "},
        {"ar", 2, "صفقتان، "},
        {"fr", 1, "FINRA ATS hebdo · 1 transaction, "},
        {"de", 1, "FINRA-ATS wöchentlich · 1 Print, "},
        {"en", 1, "FINRA weekly ATS · 1 print, "},
    };
    for (const auto& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.code));
        DarkPoolWindow dark(nullptr, nullptr);
        dark.resize(1400, 400);
        dark.onFetched(QJsonDocument(QJsonObject{{"week", "2024-06-14"},
                                                 {"total_trades", c.prints},
                                                 {"total_shares", 50000},
                                                 {"total_notional_usd", 5e6},
                                                 {"venues", QJsonArray{QJsonObject{{"mpid", "UBSA"},
                                                                                   {"firm", "UBS ATS"},
                                                                                   {"trades", c.prints},
                                                                                   {"shares", 50000},
                                                                                   {"pct_of_ats", 100}}}}})
                           .toJson());
        const auto texts = recordedTexts(&dark);
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.footer))) << c.code << ": " << texts.all().join('|').toStdString();
    }
}

// The basis line the service sends ("SIC 3571 · Electronic Computers · 8 of 12 filers by
// revenue") reads in the trader's language: the industry as sent, each count in its place, the
// noun in the form of the count of filers. In right-to-left text the figures are runs of their
// own: the noun's form is what tells.
TEST_F(ResearchPanels, ThePeerBasisLineReadsItsCountsInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* code;
        int shown;
        int filers; // 0: the stand-in's own line
        const char* reads;
    } cases[] = {
        {"ar", 0, 0, "من أصل"},
        {"ar", 0, 0, "مُفصِح"},
        {"ar", 1, 1, "شركة مُفصِحة حسب الإيرادات"},
        {"ar", 2, 2, "شركتين مُفصِحتين حسب الإيرادات"},
        {"ar", 3, 3, "شركات مُفصِحة حسب الإيرادات"},
        {"ar", 8, 11, "شركةً مُفصِحةً حسب الإيرادات"},
        {"ar", 12, 100, "شركة مُفصِحة حسب الإيرادات"},
        {"de", 8, 12, "Electronic Computers · 8 von 12 Emittenten nach Umsatz"},
        {"ja", 0, 0, "社中"},
        {"en", 8, 12, "Electronic Computers · 8 of 12 filers by revenue"},
    };
    const QJsonObject standin = QJsonDocument::fromJson(standin::peerComparisonJson({1, kNowMs})).object();
    ASSERT_TRUE(standin.value("peer_basis").toString().endsWith("filers by revenue"));
    for (const auto& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.code));
        QJsonObject reply = standin;
        if (c.filers > 0)
            reply.insert("peer_basis",
                         QStringLiteral("SIC 3571 \u00b7 Electronic Computers \u00b7 %1 of %2 filers by revenue")
                             .arg(c.shown)
                             .arg(c.filers));
        PeerComparisonWindow panel(nullptr, nullptr);
        panel.resize(1000, 400);
        panel.onFetched(QJsonDocument(reply).toJson());
        const auto texts = recordedTexts(&panel);
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.reads)))
            << c.code << " " << c.shown << "/" << c.filers << ": " << texts.all().join('|').toStdString();
        if (QLatin1String(c.code) != QLatin1String("en"))
            EXPECT_FALSE(texts.says(QStringLiteral("filers by revenue"))) << c.code;
    }
}

// The legal entity's places read in the trader's language: a jurisdiction or an HQ the service
// names as a country, the state of incorporation before its year ("Delaware, 1993" as the
// stand-in sends it), and the security type. A code ("US-DE") and an address stay as sent.
TEST_F(ResearchPanels, TheSecurityMastersPlacesReadInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* code;
        const char* field;
        const char* sent; // nullptr: the stand-in's own value
        const char* shown;
        const char* english; // what must not be painted, or nullptr
    } cases[] = {
        {"ja", "jurisdiction", "Cayman Islands", "ケイマン諸島", "Cayman Islands"},
        {"ar", "jurisdiction", "Cayman Islands", "جزر كايمان", "Cayman Islands"},
        {"ja", "incorporated", nullptr, "デラウェア州, ", "Delaware"},
        {"ar", "incorporated", nullptr, "ديلاوير", "Delaware"},
        {"ja", "hq", "Ireland", "アイルランド", "Ireland"},
        {"ar", "hq", "Ireland", "أيرلندا", "Ireland"},
        {"ja", "jurisdiction", nullptr, "US-DE", nullptr},
        {"ar", "hq", nullptr, "2788 San Tomas Expressway, Santa Clara, CA", nullptr},
        {"en", "jurisdiction", "Cayman Islands", "Cayman Islands", nullptr},
        // The security type the service names reads as the trader's kind of share; one without a
        // row is the service's and stays as sent.
        {"ja", "security_type", nullptr, "普通株", "Common Stock"},
        {"ar", "security_type", nullptr, "سهم عادي", "Common Stock"},
        {"de", "security_type", nullptr, "Stammaktie", "Common Stock"},
        {"ja", "security_type", "Unit Investment Trust", "Unit Investment Trust", nullptr},
        // So does the sector, as the symbol profile names it.
        {"ja", "sector", "Technology", "テクノロジー", "Technology"},
        {"ar", "sector", "Technology", "التكنولوجيا", "Technology"},
        {"ja", "sector", "Shell Companies", "Shell Companies", nullptr},
    };
    const QJsonObject standin = QJsonDocument::fromJson(standin::securityMasterJson({1, kNowMs})).object();
    ASSERT_TRUE(standin.value("incorporated").toString().startsWith("Delaware, "));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.field);
        setCurrentLocale(QString::fromLatin1(c.code));
        QJsonObject reply = standin;
        if (c.sent)
            reply.insert(QLatin1String(c.field), QString::fromUtf8(c.sent));
        SecurityMasterWindow panel(nullptr);
        panel.resize(600, 500);
        panel.onFetched(bytes(reply));
        EXPECT_EQ(panel.identity().jurisdiction, reply.value("jurisdiction").toString()) << "kept as sent";
        const auto texts = recordedTexts(&panel);
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.shown))) << texts.all().join('|').toStdString();
        if (c.english)
            EXPECT_FALSE(texts.says(QString::fromUtf8(c.english))) << texts.all().join('|').toStdString();
    }
}

// The security master's heads and keys read in the trader's language: painted on the stand-in's
// reply, the panel looks up no text that has no row (the lookup's miss file stays empty), and its
// section heads are not painted in English.
TEST_F(ResearchPanels, TheSecurityMasterLooksUpNoTextWithoutARow) {
    struct Restore {
        ~Restore() {
            setCurrentLocale(QStringLiteral("en"));
            i18n_testing::resetProcessState();
        }
    } restore;
    const QJsonObject standin = QJsonDocument::fromJson(standin::securityMasterJson({1, kNowMs})).object();
    for (const char* code : {"ja", "ar", "de"}) {
        SCOPED_TRACE(code);
        const QString misses = sandbox.root() + QStringLiteral("/misses-%1.txt").arg(QLatin1String(code));
        sandbox.setEnv("QUORVANE_I18N_MISSES", misses.toUtf8());
        i18n_testing::resetProcessState();
        setCurrentLocale(QString::fromLatin1(code));
        SecurityMasterWindow panel(nullptr);
        panel.resize(600, 700);
        panel.onFetched(bytes(standin));
        const auto texts = recordedTexts(&panel);
        QFile file(misses);
        const QString missed = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        EXPECT_TRUE(missed.isEmpty()) << "looked up without a row:\n" << missed.toStdString();
        for (const char* head : {"IDENTITY", "IDENTIFIERS", "LEGAL ENTITY", "Exchange", "Jurisdiction", "Incorporated"})
            EXPECT_FALSE(texts.says(QString::fromLatin1(head))) << head << ": " << texts.all().join('|').toStdString();
    }
}

// The upside takes the long or short colour only when there is an upside to show: a target with
// no positive price yet shows "—" in the primary colour, never a green or red dash.
TEST_F(ResearchPanels, TheUpsideIsTintedOnlyWhenItIsShown) {
    const struct {
        const char* consensus;
        const char* text;
        QColor colour;
    } cases[] = {
        {R"({"target_price":200,"current_price":0})", "\u2014", kTextPrimary},
        {R"({"target_price":200,"current_price":-5})", "\u2014", kTextPrimary},
        {R"({"current_price":100})", "\u2014", kTextPrimary},
        {R"({"target_price":200,"current_price":100})", "+100.0%", kLong},
        {R"({"target_price":50,"current_price":100})", "-50.0%", kShort},
        // Under a twentieth of a percent it writes as "+0.0%" and is painted as no upside.
        {R"({"target_price":100.04,"current_price":100})", "+0.0%", kTextPrimary},
        {R"({"target_price":99.96,"current_price":100})", "+0.0%", kTextPrimary},
    };
    for (const auto& c : cases) {
        FundamentalsWindow panel(nullptr);
        panel.onFetched(QByteArray(R"({"overview":{"name":"Apple Inc.","market_cap":3.1e12},"consensus":)") +
                        c.consensus + "}");
        EXPECT_EQ(panel.upsideText(), QString::fromUtf8(c.text)) << c.consensus;
        EXPECT_EQ(panel.upsideColour(), c.colour) << c.consensus;
    }
}

// The ratings header's upside that writes as "0.0%" is no downside: a mean target of 99.96 on a
// last of 100 painted "0.0%" in the downside's red.
TEST_F(ResearchPanels, AnUpsideThatWritesAsZeroIsNoDownside) {
    AnalystRatingsWindow ratings(nullptr);
    ratings.resize(900, 560);
    ratings.setSymbol(QStringLiteral("AAPL"));
    ratings.onFetched(bytes({{"consensus", QJsonObject{{"n_buy", 4}, {"target_mean", 99.96}, {"last_price", 100}}}}));
    const auto texts = recordedTexts(&ratings);
    const auto* upside = texts.find(QStringLiteral("0.0%"));
    ASSERT_NE(upside, nullptr) << texts.all().join('|').toStdString();
    EXPECT_EQ(upside->colour.name().toStdString(), kLong.name().toStdString());
}

namespace {

// The panel opened on the stand-in's document at its shot size, in the terminal's own face (wider
// than the test process's), once on each desk language; `check` reads what it painted.
template <typename Panel, typename Check>
void onEachDesk(QByteArray (*document)(const standin::DocumentClock&), const char* query, Check check) {
    const testkit::TraderLook look;
    const i18n_testing::EnglishAfterScope backToEnglish;
    const standin::DocumentClock clock{3, kNowMs, QUrlQuery(QString::fromLatin1(query))};
    for (const LocaleInfo& locale : kLocales) {
        SCOPED_TRACE(locale.code);
        setCurrentLocale(QString::fromLatin1(locale.code));
        std::unique_ptr<Panel> panel;
        if constexpr (std::is_constructible_v<Panel, EngineHandle*, SymbolBus*>)
            panel = std::make_unique<Panel>(nullptr, nullptr);
        else
            panel = std::make_unique<Panel>(nullptr);
        panel->resize(900, 520);
        setSymbol(panel.get(), QStringLiteral("AAPL"));
        QMetaObject::invokeMethod(panel.get(), "onFetched", Qt::DirectConnection, Q_ARG(QByteArray, document(clock)));
        check(*panel, recordedTexts(panel.get()));
    }
}

} // namespace

// The peer table's heads read whole in every desk language at the panel's opening width, in the
// terminal's own face: a head longer than its column is set smaller; elided at its size, the French
// "Chiffre d'a\u2026" and "Croissance\u2026" and the Arabic cash-conversion head lost their words.
TEST_F(ResearchPanels, ThePeerTablesHeadsReadWholeInEveryLanguage) {
    sandbox.setEnv("QUORVANE_PANELSHOT", "shot.png");
    onEachDesk<PeerComparisonWindow>(standin::peerComparisonJson, "symbol=AAPL&limit=10",
                                     [](PeerComparisonWindow&, const testing_support::RecordedTexts& texts) {
                                         for (const char* head :
                                              {"Symbol", "Company", "Revenue", "Gross %", "Growth %", "Cash conv"})
                                             EXPECT_TRUE(texts.says(tr_(head)))
                                                 << tr_(head).toStdString() << ": "
                                                 << texts.all().join('|').toStdString();
                                     });
}

// The insider table's role and type read whole inside their columns in every desk language, in
// the terminal's own face: centred and clipped, the German "F\u00fchrungskraft" read "\u00fchrungskraf" and
// the French "Administrateur" "dministrateu", and "Attribution" ran into the shares.
TEST_F(ResearchPanels, TheInsiderRolesAndTypesStayInTheirColumns) {
    sandbox.setEnv("QUORVANE_PANELSHOT", "shot.png");
    onEachDesk<InsiderActivityWindow>(standin::insiderActivityJson, "symbol=AAPL", [](InsiderActivityWindow& insider,
                                                                                  const testing_support::RecordedTexts&
                                                                                      texts) {
        const bool mirrored = currentLocale() == QLatin1String("ar");
        int cells = 0;
        for (const auto& t : texts.texts()) {
            if (t.pos.y() < 70 || t.pos.y() > insider.height() - 30)
                continue;
            // The role column spans 205 to 296 and the type column 297 to 378 (mirrored on an
            // Arabic desk); a text centred in either must lie inside it.
            const double x1 = mirrored ? insider.width() - (t.pos.x() + t.width) : t.pos.x();
            const double x2 = x1 + t.width;
            const double middle = (x1 + x2) / 2;
            for (const auto& [lo, hi] : {std::pair{205, 297}, std::pair{297, 379}})
                if (middle >= lo && middle < hi) {
                    ++cells;
                    EXPECT_GE(x1, lo - 0.5) << t.text.toStdString() << " runs out of its column";
                    EXPECT_LE(x2, hi + 0.5) << t.text.toStdString() << " runs out of its column";
                    EXPECT_FALSE(t.text.endsWith(QChar(0x2026))) << t.text.toStdString();
                }
        }
        EXPECT_GE(cells, 20) << texts.all().join('|').toStdString();
    });
}

// The consensus breakdown under the bar reads its three sides whole and apart in every desk
// language: in boxes that overlapped, the hold side ran over "(11 strong)" and the sell side's
// own "(0 strong)" was cut at its box, in French even into the hold side's words.
TEST_F(ResearchPanels, TheConsensusBreakdownReadsEachSideWholeAndApart) {
    sandbox.setEnv("QUORVANE_PANELSHOT", "shot.png");
    onEachDesk<AnalystRatingsWindow>(standin::analystRatingsJson, "symbol=AAPL", [](AnalystRatingsWindow& ratings,
                                                                                  const testing_support::RecordedTexts&
                                                                                      texts) {
        // The breakdown is the line of the three side colours just under the bar.
        QList<const testing_support::RecordedText*> line;
        for (const auto& t : texts.texts())
            if (t.pos.y() > 60 && t.pos.y() < 110 && (t.colour == kLong || t.colour == kShort ||
                                                     (t.colour == kTextMuted && t.text.contains(QChar(0x00b7)))))
                line << &t;
        ASSERT_GE(line.size(), 3) << texts.all().join('|').toStdString();
        std::sort(line.begin(), line.end(), [](auto* a, auto* b) { return a->pos.x() < b->pos.x(); });
        for (qsizetype i = 0; i < line.size(); ++i) {
            EXPECT_FALSE(line.at(i)->text.endsWith(QChar(0x2026))) << line.at(i)->text.toStdString();
            EXPECT_LE(line.at(i)->pos.x() + line.at(i)->width, ratings.width() - 14 + 0.5);
            if (i + 1 < line.size() && line.at(i + 1)->colour != line.at(i)->colour)
                EXPECT_LE(line.at(i)->pos.x() + line.at(i)->width, line.at(i + 1)->pos.x() + 0.5)
                    << line.at(i)->text.toStdString() << " runs into " << line.at(i + 1)->text.toStdString();
        }
    });
}

// A peer's revenue growth and a venue's weekly change that write as "0.0%" / "0.0" are painted
// as none, not in the decline's red.
TEST_F(ResearchPanels, PeerAndVenueChangesThatWriteAsZeroAreNoDecline) {
    PeerComparisonWindow peer(nullptr, nullptr);
    peer.resize(900, 400);
    setSymbol(&peer, QStringLiteral("AAPL"));
    peer.onFetched(bytes({{"subject", QJsonObject{{"symbol", "AAPL"}, {"name", "Apple"}, {"rev_growth", -0.04}}}}));
    const auto peerTexts = recordedTexts(&peer);
    const auto* growth = peerTexts.find(QStringLiteral("0.0%"));
    ASSERT_NE(growth, nullptr) << peerTexts.all().join('|').toStdString();
    EXPECT_EQ(growth->colour.name().toStdString(), kLong.name().toStdString());

    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    const QJsonObject reply{{"week", "2026-08-07"},
                            {"total_trades", 1200},
                            {"total_shares", 250000},
                            {"venues", QJsonArray{ubsVenue(-0.04)}}};
    DarkPoolWindow pool(nullptr, nullptr);
    pool.resize(1000, 360);
    ASSERT_TRUE(shownAndAnswered(backend.service, DarkPoolWindow::kPath, reply, pool, QStringLiteral("AAPL")));
    const auto poolTexts = recordedTexts(&pool);
    const auto* change = poolTexts.find(QStringLiteral("0.0"));
    ASSERT_NE(change, nullptr) << poolTexts.all().join('|').toStdString();
    EXPECT_EQ(change->colour.name().toStdString(), kLong.name().toStdString());
}

// A growth figure that writes as "+0.0%" is painted as no growth: -0.04 % a year showed a plus
// sign in the decline's red.
TEST_F(ResearchPanels, AGrowthThatWritesAsZeroIsPaintedFlat) {
    FundamentalsWindow panel(nullptr);
    panel.resize(1000, 600);
    panel.setSymbol(QStringLiteral("AAPL"));
    panel.onFetched(QByteArray(R"({"overview":{"name":"Apple Inc."},"profitability":)"
                               R"({"revenue_growth_yoy_pct":-0.04,"eps_growth_yoy_pct":2.5}})"));
    const auto texts = recordedTexts(&panel);
    const auto* flat = texts.find(QStringLiteral("+0.0%"));
    const auto* grew = texts.find(QStringLiteral("+2.5%"));
    ASSERT_TRUE(flat && grew) << texts.all().join('|').toStdString();
    EXPECT_EQ(flat->colour.name().toStdString(), kTextPrimary.name().toStdString());
    EXPECT_EQ(grew->colour.name().toStdString(), kLong.name().toStdString());
}

// An Arabic desk reads the dark-pool panel from the right: the title in the header band's right
// end and the status at its left, the venue column at the table's right edge and the notional
// at its left, the footer's key at its right end, as the picture shows them; an English desk
// keeps them where they were.
TEST_F(ResearchPanels, AnArabicDeskReadsTheDarkPoolPanelFromTheRight) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const QByteArray week = QJsonDocument(QJsonObject{{"week", "2024-06-14"},
                                                      {"total_trades", 900},
                                                      {"total_shares", 50000},
                                                      {"total_notional_usd", 5e6},
                                                      {"venues", QJsonArray{QJsonObject{{"mpid", "UBSA"},
                                                                                        {"firm", "UBS ATS"},
                                                                                        {"trades", 900},
                                                                                        {"shares", 50000},
                                                                                        {"notional_usd", 5e6},
                                                                                        {"pct_of_ats", 100}}}}})
                                .toJson();
    for (const bool arabic : {true, false}) {
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        DarkPoolWindow dark(nullptr, nullptr);
        dark.resize(900, 300);
        dark.onFetched(week);
        const int W = dark.width();
        const auto texts = recordedTexts(&dark);
        const auto* title = texts.find(tr_("Dark Pool Venues"));
        const auto* firm = texts.find(QStringLiteral("UBS ATS"));
        const auto* notional = texts.find(dense::fmtCompactDollars(5e6));
        const auto* key = texts.find(tr_("block venue"));
        ASSERT_TRUE(title && firm && notional && key) << arabic << ": " << texts.all().join('|').toStdString();
        const auto rightHalf = [&](const testing_support::RecordedText* t) {
            return t->pos.x() + t->width / 2 > W / 2;
        };
        EXPECT_EQ(rightHalf(title), arabic) << "title at " << title->pos.x();
        EXPECT_EQ(rightHalf(firm), arabic) << "venue at " << firm->pos.x();
        EXPECT_EQ(rightHalf(notional), !arabic) << "notional at " << notional->pos.x();
        EXPECT_EQ(rightHalf(key), arabic) << "the footer's key at " << key->pos.x();
        // The header band's picture: the title's ink in the half it reads from.
        const QImage shot = picture(&dark);
        const auto titleInk = [&](int x0, int x1) {
            int n = 0;
            for (int y = 2; y < 20; ++y)
                for (int x = x0; x < x1; ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    n += std::abs(c.red() - title->colour.red()) + std::abs(c.green() - title->colour.green()) +
                             std::abs(c.blue() - title->colour.blue()) <
                         60;
                }
            return n;
        };
        const int left = titleInk(0, W / 2), right = titleInk(W / 2, W);
        EXPECT_GT(arabic ? right : left, 20) << arabic;
        EXPECT_EQ(arabic ? left : right, 0) << arabic;
    }
}
