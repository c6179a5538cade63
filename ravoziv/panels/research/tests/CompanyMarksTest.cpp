// The company events the research panels put on the chart: the ownership quarter from 13F
// periods, the buyback periods and the insider days with their sale flag, and the window's chart
// handlers on a real chart (the symbol matched without regard to case, another symbol leaving the
// chart alone, an empty list taking off only its own key).
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QWidget>

#include <memory>

#include "ResearchTestKit.h"
#include "Sandbox.h"
#include "app/ActionTargetsRegistration.h"
#include "chart/Chart.h"
#include "chart/FilingEventsLayer.h"
#include "chart/ChartLayerList.h"
#include "engine_bridge/EngineHandle.h"
#include "panels/research/CapitalReturnsWindow.h"
#include "panels/research/CompanyChartMarks.h"
#include "panels/research/InsiderActivityWindow.h"
#include "panels/research/InstitutionalOwnershipWindow.h"
#include "panels/research/research.h"
#include "shell/AppCore.h"

using namespace quorvane;
using quorvane::researchtest::bytes;

namespace {

// Checks the path from a panel's reply to the marks on a chart. The first tests feed JSON straight
// into onFetched of panels built without an engine and read the emitted signal through a
// QSignalSpy, so no service is involved. The last test hands mark lists to company::markChart on a
// real chart and reads the filing events layer back. Times are milliseconds at 00:00 UTC
// throughout.
struct OwnershipMark {
    qint64 start;
    qint64 end;
    double net;
};

// The mark an ownership reply sends.
OwnershipMark ownershipMarkOf(const QJsonObject& reply) {
    InstitutionalOwnershipWindow panel(nullptr);
    panel.setSymbol(QStringLiteral("AAPL"));
    QSignalSpy spy(&panel, &InstitutionalOwnershipWindow::ownershipMarkReady);
    panel.onFetched(bytes(reply));
    // -1 stands for no signal, or more than one. It has to differ from 0, because a mark of zeros
    // is a real answer that the panel does send.
    if (spy.size() != 1)
        return {-1, -1, -1};
    EXPECT_EQ(spy.first().at(0).toString(), QStringLiteral("AAPL"));
    return {spy.first().at(1).toLongLong(), spy.first().at(2).toLongLong(), spy.first().at(3).toDouble()};
}

QJsonObject ownershipReply(const QString& current, const QString& prior, const QStringList& holderQuarters,
                           const QJsonValue& net) {
    QJsonArray holders;
    for (const QString& q : holderQuarters)
        holders.append(
            QJsonObject{{"manager_name", "Filer " + q}, {"quarter", q}, {"shares", 100}, {"market_value_usd", 1}});
    QJsonObject summary;
    // An undefined value leaves the key out altogether, so the table below can tell a change that
    // was not sent from a change of 0.
    if (!net.isUndefined())
        summary.insert("net_shares_change", net);
    return {{"quarter", current}, {"quarter_prior", prior}, {"holders", holders}, {"summary", summary}};
}

} // namespace

// The mark runs from the end of the prior quarter to the end of the current one: 2024-Q3 gives
// 1727654400000 (September 30) and 2024-Q4 gives 1735603200000 (December 31). Each reply in the
// table spoils one condition and must still send one signal, with all three values 0.
TEST(CompanyMarks, OwnershipQuarterFromThePeriods) {
    const OwnershipMark m = ownershipMarkOf(ownershipReply("2024-Q4", "2024-Q3", {"2024-Q4", "2024-Q4"}, 1500000));
    EXPECT_EQ(m.start, 1727654400000);
    EXPECT_EQ(m.end, 1735603200000);
    EXPECT_EQ(m.net, 1500000);

    struct Zero {
        const char* why;
        QJsonObject reply;
    };
    const Zero zeros[] = {
        {"lower-case q", ownershipReply("2024-Q4", "2024-q3", {"2024-Q4"}, 5)},
        {"a fifth quarter", ownershipReply("2024-Q5", "2024-Q3", {"2024-Q5"}, 5)},
        {"before 1900", ownershipReply("2024-Q4", "1899-Q4", {"2024-Q4"}, 5)},
        {"a third part", ownershipReply("2024-Q4", "2024-Q3-x", {"2024-Q4"}, 5)},
        {"prior not earlier", ownershipReply("2024-Q3", "2024-Q3", {"2024-Q3"}, 5)},
        {"mixed quarters", ownershipReply("2024-Q4", "2024-Q3", {"2024-Q3", "2024-Q4"}, 5)},
        {"no change sent", ownershipReply("2024-Q4", "2024-Q3", {"2024-Q4"}, QJsonValue(QJsonValue::Undefined))},
        {"a change of 0", ownershipReply("2024-Q4", "2024-Q3", {"2024-Q4"}, 0)},
    };
    for (const Zero& z : zeros) {
        SCOPED_TRACE(z.why);
        const OwnershipMark zero = ownershipMarkOf(z.reply);
        EXPECT_EQ(zero.start, 0);
        EXPECT_EQ(zero.end, 0);
        EXPECT_EQ(zero.net, 0);
    }
    // A failure sends no mark at all.
    InstitutionalOwnershipWindow panel(nullptr);
    panel.setSymbol(QStringLiteral("AAPL"));
    QSignalSpy spy(&panel, &InstitutionalOwnershipWindow::ownershipMarkReady);
    panel.onFetched(R"({"error":"down"})");
    panel.onFetched("not json");
    EXPECT_EQ(spy.size(), 0);
}

// The rejected periods each break one rule: "2024Q3" has no dash to split at, "2024-Q" has no
// digit after the letter, and "3000-Q1" is past the last accepted year. For quarterLabel the
// opposite holds: text it cannot use comes back as it was, so August 31 stays a date.
TEST(CompanyMarks, QuarterEndsAndCalendarDays) {
    EXPECT_EQ(research::quarterEnd(QStringLiteral("2024-Q3")), QDate(2024, 9, 30));
    EXPECT_EQ(research::quarterEnd(QStringLiteral("2024-Q1")), QDate(2024, 3, 31));
    for (const char* bad : {"2024-q3", "2024-Q5", "1899-Q4", "2024-Q3-x", "3000-Q1", "2024Q3", "", "x-Q1", "2024-Q"})
        EXPECT_FALSE(research::quarterEnd(QLatin1String(bad)).isValid()) << bad;
    EXPECT_EQ(research::utcMidnightMs(research::isoDate(QStringLiteral("2024-01-01"))), 1704067200000);
    for (const char* bad : {"05/02/2024", "2024-13-01", "2024-05-02T10:00:00", ""})
        EXPECT_FALSE(research::isoDate(QLatin1String(bad)).isValid()) << bad;
    EXPECT_EQ(research::quarterLabel(QStringLiteral("2024-09-30")), QStringLiteral("2024-Q3"));
    for (const char* same : {"2024-08-31", "2024", ""})
        EXPECT_EQ(research::quarterLabel(QLatin1String(same)), QLatin1String(same));
}

TEST(CompanyMarks, BuybackPeriodsWithAnAmountAndAnEndAfterTheStart) {
    CapitalReturnsWindow panel(nullptr);
    panel.setSymbol(QStringLiteral("AAPL"));
    QSignalSpy spy(&panel, &CapitalReturnsWindow::buybackMarksReady);
    // Only the first element is fit to be marked. Each of the others lacks one thing: an amount,
    // an end, a readable date, an end later than the start, or a period name.
    const QJsonArray buybacks{
        QJsonObject{{"period", "Q1 2024"}, {"start", "2024-01-01"}, {"end", "2024-03-31"}, {"val", 5e9}},
        QJsonObject{{"period", "nothing spent"}, {"start", "2024-04-01"}, {"end", "2024-06-30"}, {"val", 0}},
        QJsonObject{{"period", "no end"}, {"start", "2024-04-01"}, {"val", 1}},
        QJsonObject{{"period", "bad date"}, {"start", "2024-04-01"}, {"end", "06/30/2024"}, {"val", 1}},
        QJsonObject{{"period", "same day"}, {"start", "2024-04-01"}, {"end", "2024-04-01"}, {"val", 1}},
        QJsonObject{{"period", "backwards"}, {"start", "2024-04-02"}, {"end", "2024-04-01"}, {"val", 1}},
        QJsonObject{{"start", "2024-07-01"}, {"end", "2024-09-30"}, {"val", 1}},
    };
    panel.onFetched(bytes({{"buybacks", buybacks}}));
    ASSERT_EQ(spy.size(), 1);
    const auto ranges = spy.first().at(1).value<QList<QPair<qint64, qint64>>>();
    ASSERT_EQ(ranges.size(), 1);
    EXPECT_EQ(ranges.first(), (QPair<qint64, qint64>(1704067200000, 1711843200000)));
    // The panel's own list is looser than the marks: rows with no amount or a bad date are still
    // held, and only the nameless one goes, which leaves 6 of 7.
    EXPECT_EQ(panel.buybacks().size(), 6) << "the element without a period is dropped";
    // An empty answer still sends its (empty) list.
    panel.onFetched("{}");
    // The second signal matters because an empty list is what takes old marks off the chart.
    ASSERT_EQ(spy.size(), 2);
    using Ranges = QList<QPair<qint64, qint64>>;
    EXPECT_TRUE(spy.last().at(1).value<Ranges>().isEmpty());
}

// Sale types match in any letter case, and a type that is not a sale, even an empty one, gives 0.
// The second half sends the purchase of May 2 before the sale of May 10 and expects them back in
// reverse, each with its flag.
TEST(CompanyMarks, InsiderDaysNewestFirstWithTheirSaleFlag) {
    struct Row {
        const char* type;
        int kind;
    };
    const Row rows[] = {
        {"sell", 1},          {"S", 1},     {"SELL", 1}, {"Sale", 1}, {"OPENMARKETSELL", 1}, {"openmarketsell", 1},
        {"OPENMARKETBUY", 0}, {"GRANT", 0}, {"", 0}};
    for (const Row& r : rows)
        EXPECT_EQ(InsiderActivityWindow::isSale(QLatin1String(r.type)) ? 1 : 0, r.kind) << r.type;

    InsiderActivityWindow panel(nullptr);
    panel.setSymbol(QStringLiteral("AAPL"));
    QSignalSpy spy(&panel, &InsiderActivityWindow::insiderMarksReady);
    const QJsonArray events{
        QJsonObject{{"insider_name", "A"}, {"tx_type", "OPENMARKETBUY"}, {"tx_date", "2024-05-02"}},
        QJsonObject{{"insider_name", "B"}, {"tx_type", "OPENMARKETSELL"}, {"tx_date", "2024-05-10"}},
        QJsonObject{{"insider_name", "C"}, {"tx_type", "OPENMARKETSELL"}, {"tx_date", "05/02/2024"}},
        QJsonObject{{"tx_type", "OPENMARKETSELL"}, {"tx_date", "2024-05-11"}},
    };
    panel.onFetched(bytes({{"events", events}}));
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(panel.events().size(), 3) << "a transaction without a name is dropped";
    const auto marks = spy.first().at(1).value<QList<QPair<qint64, int>>>();
    // Three events are held but two are marked, since a date that isoDate rejects has no place on
    // the time axis.
    ASSERT_EQ(marks.size(), 2) << "05/02/2024 is shown but not marked";
    EXPECT_EQ(marks.at(0), (QPair<qint64, int>(research::utcMidnightMs(QDate(2024, 5, 10)), 1)));
    EXPECT_EQ(marks.at(1), (QPair<qint64, int>(research::utcMidnightMs(QDate(2024, 5, 2)), 0)));
}

TEST(CompanyMarks, TheWindowsHandlersOnARealChart) {
    testkit::Sandbox sandbox;
    EngineHandle engine;
    AppCore core(&engine, nullptr);
    registerActionTargets(core);
    const ActionTargets* targets = ActionTargets::find(&core);
    ASSERT_NE(targets, nullptr);
    Chart& chart = *makeChart(&engine);
    // Declared after the engine and the core, so the chart's widget is destroyed before the
    // objects it was built with.
    const std::unique_ptr<QWidget> owner(chart.widget());
    // The steps below rely on the chart starting on ES; with another symbol markChart would refuse
    // them.
    ASSERT_EQ(chart.symbol(), QStringLiteral("ES"));

    EXPECT_TRUE(company::markChart(chart.widget(), targets, QStringLiteral("es"), QStringLiteral("insider"),
                                   company::insiderMarks({{1000, 1}, {2000, 0}})));
    EXPECT_TRUE(company::markChart(chart.widget(), targets, QStringLiteral("ES"), QStringLiteral("buyback"),
                                   company::buybackMarks({{3000, 4000}})));
    EXPECT_TRUE(company::markChart(chart.widget(), targets, QStringLiteral("Es"), QStringLiteral("inst13f"),
                                   company::ownershipMarks(5000, 6000, -10)));
    ASSERT_EQ(chart.layers().get<FilingEventsLayer>().events().size(), 4);
    // Reads the layer anew on each call, so the same helper shows the state after every change.
    const auto kinds = [&chart] {
        QList<int> out;
        for (const ChartFilingEvent& m : chart.layers().get<FilingEventsLayer>().events())
            out << m.kind;
        return out;
    };
    // Kind 2 is the buyback, 1 the insider sale, 0 the insider purchase and 4 the fall in
    // ownership of -10. The order differs from the order of the calls above, so it does not depend
    // on which panel answered first.
    EXPECT_EQ(kinds(), (QList<int>{2, 1, 0, 4})) << "buyback, insider, inst13f: the chart's key order";

    // Another symbol leaves the chart as it was.
    EXPECT_FALSE(company::markChart(chart.widget(), targets, QStringLiteral("AAPL"), QStringLiteral("insider"), {}));
    EXPECT_EQ(chart.layers().get<FilingEventsLayer>().events().size(), 4);
    // An empty list takes off its key only; so does an ownership signal with nothing to mark.
    EXPECT_TRUE(company::markChart(chart.widget(), targets, QStringLiteral("ES"), QStringLiteral("buyback"), {}));
    EXPECT_EQ(kinds(), (QList<int>{1, 0, 4}));
    // One case for each reason to mark nothing: no start, a start equal to the end, and no net
    // change.
    for (const auto& [start, end, net] :
         {std::tuple<qint64, qint64, double>{0, 6000, 5}, std::tuple<qint64, qint64, double>{6000, 6000, 5},
          std::tuple<qint64, qint64, double>{5000, 6000, 0}})
        EXPECT_TRUE(company::ownershipMarks(start, end, net).isEmpty());
    // These zeros are what the ownership panel sends when its periods are unusable, so such a
    // reply clears the old mark instead of leaving it.
    EXPECT_TRUE(company::markChart(chart.widget(), targets, QStringLiteral("ES"), QStringLiteral("inst13f"),
                                   company::ownershipMarks(0, 0, 0)));
    EXPECT_EQ(kinds(), (QList<int>{1, 0}));
    // The sign of the change picks the kind: 3 for a rise here, against 4 for the -10 above.
    EXPECT_EQ(company::ownershipMarks(5000, 6000, 3).first().kind, 3);
    // No chart, no marks.
    EXPECT_FALSE(company::markChart(nullptr, targets, QStringLiteral("ES"), QStringLiteral("insider"), {}));
}
