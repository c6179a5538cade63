// The alert condition table: every kind has its record where the code looks it up, its stored
// form reads back as itself through the alerts JSON, the readings of the bar fields on small
// series of known answers, and what each dealer-book metric takes from a gamma snapshot.
#include "levels/alerts/AlertConditions.h"
#include "levels/alerts/AlertsModel.h"
#include "levels/alerts/BookAlertTracker.h"

#include <QJsonObject>
#include <QSet>
#include <gtest/gtest.h>

#include <cmath>

using namespace quorvane;
namespace ac = quorvane::alertconditions;

namespace {

std::vector<studies::Bar> closes(std::initializer_list<double> values) {
    std::vector<studies::Bar> bars;
    int64_t t = 1765900800;
    for (double c : values) {
        studies::Bar b{};
        b.time = t += 60;
        b.open = b.high = b.low = b.close = b.rawClose = c;
        b.volume = 100;
        bars.push_back(b);
    }
    return bars;
}

} // namespace

TEST(AlertConditionsTest, EveryKindIsFoundWhereItIsLookedUpAndReadsBackAsItself) {
    QSet<QString> wires;
    for (int op = AlertEntry::Above; op <= AlertEntry::CrossesDown; ++op) {
        const ac::OpKind* k = ac::findOpKind(op);
        ASSERT_NE(k, nullptr) << op;
        EXPECT_EQ(int(k->op), op) << "the operator table is indexed by the operator";
        EXPECT_FALSE(wires.contains(QString::fromLatin1(k->wire))) << "two operators stored alike: " << k->wire;
        wires.insert(QString::fromLatin1(k->wire));
        EXPECT_EQ(ac::opKindOfWire(QString::fromLatin1(k->wire)).op, k->op) << k->wire;
        EXPECT_EQ(AlertEntry::opLabel(op), QString::fromUtf8(k->label)) << k->wire;
        // Through the stored form: a price rule and a condition with this operator come back with it.
        AlertEntry e;
        e.symbol = QStringLiteral("ES");
        e.op = k->op;
        AlertEntry::Condition c;
        c.op = k->op;
        e.conditions.append(c);
        const QJsonObject stored = alerts_json::ruleToJson(e);
        EXPECT_EQ(stored.value(QStringLiteral("op")).toString(), QLatin1String(k->wire));
        const AlertEntry back = alerts_json::ruleFromJson(stored);
        EXPECT_EQ(back.op, k->op) << k->wire;
        ASSERT_EQ(back.conditions.size(), 1);
        EXPECT_EQ(back.conditions[0].op, k->op) << k->wire;
    }
    EXPECT_EQ(ac::opKinds().size(), size_t(AlertEntry::CrossesDown + 1));
    EXPECT_EQ(ac::findOpKind(AlertEntry::CrossesDown + 1), nullptr);
    EXPECT_EQ(AlertEntry::opLabel(7), QStringLiteral("?"));
    AlertEntry odd;
    odd.op = static_cast<AlertEntry::Op>(7);
    EXPECT_EQ(alerts_json::ruleToJson(odd).value(QStringLiteral("op")).toString(), QStringLiteral("above"))
        << "a number no operator has is stored as above";
    for (const char* text : {"Below", "<=", "crosses \u2191", ""})
        EXPECT_EQ(ac::opKindOfWire(QString::fromUtf8(text)).op, AlertEntry::Above)
            << "only the exact stored names: " << text;

    wires.clear();
    for (int f = AlertEntry::Price; f <= AlertEntry::Study; ++f) {
        const ac::FieldKind* k = ac::findFieldKind(f);
        ASSERT_NE(k, nullptr) << f;
        EXPECT_EQ(int(k->field), f) << "the field table is indexed by the field";
        const QString wire = QString::fromLatin1(k->wire).toLower();
        EXPECT_FALSE(wires.contains(wire)) << "two kinds stored alike: " << k->wire;
        wires.insert(wire);
        EXPECT_EQ(ac::fieldKindOfWire(QString::fromLatin1(k->wire)).field, k->field) << k->wire;
        // Through the stored form: a rule with this condition comes back with it.
        AlertEntry e;
        e.symbol = QStringLiteral("ES");
        AlertEntry::Condition c;
        c.field = k->field;
        c.op = AlertEntry::Below;
        c.value = 42;
        if (c.field == AlertEntry::Study) {
            c.studyTypeId = QStringLiteral("ema");
            c.studyLabel = QStringLiteral("EMA");
        }
        e.conditions.append(c);
        const AlertEntry back = alerts_json::ruleFromJson(alerts_json::ruleToJson(e));
        ASSERT_EQ(back.conditions.size(), 1);
        EXPECT_EQ(back.conditions[0].field, c.field) << k->wire;
    }
    EXPECT_EQ(ac::findFieldKind(AlertEntry::Study + 1), nullptr);
    EXPECT_EQ(ac::fieldKind(99).field, AlertEntry::Price) << "a label for a number no kind has";
    EXPECT_EQ(ac::fieldKindOfWire(QStringLiteral("rsi(7)")).field, AlertEntry::Rsi) << "the stored name's prefix";
    EXPECT_EQ(ac::fieldKindOfWire(QStringLiteral("nonsense")).field, AlertEntry::Price);

    wires.clear();
    for (int m = AlertEntry::GammaRegime; m <= AlertEntry::ZeroDteShare; ++m) {
        const ac::BookKind* k = ac::findBookKind(m);
        ASSERT_NE(k, nullptr) << m;
        EXPECT_FALSE(wires.contains(QString::fromLatin1(k->wire))) << "two kinds stored alike: " << k->wire;
        wires.insert(QString::fromLatin1(k->wire));
        EXPECT_EQ(ac::bookKindOfWire(QStringLiteral(" %1 ").arg(QLatin1String(k->wire)))->metric, k->metric);
        EXPECT_EQ(k->takesThreshold, k->change != ac::BookChange::SignFlip) << k->wire;
        AlertEntry e;
        e.symbol = QStringLiteral("SPX");
        e.bookMetric = k->metric;
        e.threshold = k->takesThreshold ? 5 : 0;
        EXPECT_EQ(alerts_json::ruleFromJson(alerts_json::ruleToJson(e)).bookMetric, k->metric) << k->wire;
        EXPECT_FALSE(AlertEntry::bookRuleDescription(e).isEmpty()) << k->wire;
    }
    EXPECT_EQ(ac::bookKinds().size(), size_t(AlertEntry::ZeroDteShare));
}

TEST(AlertConditionsTest, EachOperatorJudgesAPriceRuleAndACondition) {
    // A price rule at 5000: the level, or a crossing that needs the price before on the other side.
    const double before = 4999, after = 5001;
    struct Case {
        AlertEntry::Op op;
        double p;
        const double* q;
        bool fires;
    };
    const Case rules[] = {
        {AlertEntry::Above, 5000, nullptr, true},        {AlertEntry::Above, 4999.75, nullptr, false},
        {AlertEntry::Below, 5000, nullptr, true},        {AlertEntry::Below, 5000.25, nullptr, false},
        {AlertEntry::CrossesUp, 5000, nullptr, false},   {AlertEntry::CrossesUp, 5000, &before, true},
        {AlertEntry::CrossesUp, 5002, &after, false},    {AlertEntry::CrossesDown, 5000, &after, true},
        {AlertEntry::CrossesDown, 4998, &before, false},
    };
    for (const Case& c : rules)
        EXPECT_EQ(ac::findOpKind(c.op)->fires(c.p, c.q, 5000), c.fires) << ac::findOpKind(c.op)->wire << " " << c.p;
    // A condition is judged by its bound alone: Above from below, every other operator from above.
    for (const ac::OpKind& k : ac::opKinds()) {
        EXPECT_TRUE(k.holds(70, 70)) << k.wire;
        EXPECT_EQ(k.holds(71, 70), k.op == AlertEntry::Above) << k.wire;
        EXPECT_EQ(k.holds(69, 70), k.op != AlertEntry::Above) << k.wire;
    }
    EXPECT_EQ(ac::findBookKind(AlertEntry::None), nullptr);
    EXPECT_EQ(ac::bookKindOfWire(QStringLiteral("nonsense")), nullptr);
    // At and across zero, as crude went in April 2020: the same rules with the signs in play.
    struct Signed {
        AlertEntry::Op op;
        double t, p;
        bool hasQ;
        double q;
        bool fires;
    };
    const Signed signedRules[] = {
        {AlertEntry::CrossesDown, 0, -0.01, true, 0.01, true},
        {AlertEntry::CrossesDown, 0, 0, true, 0.01, true},
        {AlertEntry::CrossesDown, 0, -1, true, 0, false},
        {AlertEntry::CrossesUp, 0, 0, true, -0.01, true},
        {AlertEntry::CrossesUp, -10, -9.99, true, -37.63, true},
        {AlertEntry::CrossesUp, -10, -10.01, true, -37.63, false},
        {AlertEntry::CrossesDown, -10, -37.63, true, 18.27, true},
        {AlertEntry::CrossesDown, -10, -9.99, true, 18.27, false},
        {AlertEntry::Below, -37.63, -37.63, false, 0, true},
        {AlertEntry::Below, -37.63, -37.62, false, 0, false},
        {AlertEntry::Above, -5, 0, false, 0, true},
        {AlertEntry::Above, -5, -5.01, false, 0, false},
    };
    for (const Signed& c : signedRules)
        EXPECT_EQ(ac::findOpKind(c.op)->fires(c.p, c.hasQ ? &c.q : nullptr, c.t), c.fires)
            << ac::findOpKind(c.op)->wire << " t " << c.t << " p " << c.p << " q " << c.q;
}

// A price rule from the form is armed only with a symbol and a price: above zero, or below it for
// what trades there (a future, a dated contract, a spread of two futures). A share, a coin or an
// option below zero, and the unset 0, are refused.
TEST(AlertConditionsTest, APriceBelowZeroArmsOnlyWhatTradesThere) {
    struct Case {
        const char* symbol;
        double threshold;
        bool arms;
    };
    const Case cases[] = {
        {"CL", -37.63, true},     {"CLM6", -0.01, true},     {" clm6-cln6 ", -0.45, true},
        {"XYZZ5", -2, true},      {"NG", -0.5, true},        {"AAPL", -5, false},
        {"BTC-PERP", -1, false},  {"SHIB", -0.00001, false}, {"ES_CALL_7450", -1, false},
        {"CLM6-AAPL", -1, false}, {"CL", 0, false},          {"AAPL", 0, false},
        {"", 5, false},           {"   ", -5, false},        {"AAPL", 5, true},
        {"CL", 70.25, true},
    };
    for (const Case& c : cases) {
        AlertEntry e;
        e.symbol = QString::fromLatin1(c.symbol);
        e.threshold = c.threshold;
        EXPECT_EQ(ac::priceRuleCanArm(e), c.arms) << "'" << c.symbol << "' " << c.threshold;
    }
}

TEST(AlertConditionsTest, BarFieldsReadTheirKnownAnswers) {
    const AlertEntry::Condition any;
    const auto read = [&](AlertEntry::Field f, const std::vector<studies::Bar>& bars, bool* ok) {
        *ok = true;
        return ac::fieldKind(f).read(bars, any, 0, ok);
    };
    bool ok = true;
    // Fifteen rising closes have no loss: RSI 100; a strict up-down alternation of equal steps
    // balances gains and losses at 50.
    EXPECT_DOUBLE_EQ(read(AlertEntry::Rsi, closes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}), &ok), 100);
    EXPECT_TRUE(ok);
    EXPECT_NEAR(read(AlertEntry::Rsi, closes({10, 11, 10, 11, 10, 11, 10, 11, 10, 11, 10, 11, 10, 11, 10, 11}), &ok),
                50, 5);
    EXPECT_TRUE(ok);
    read(AlertEntry::Rsi, closes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}), &ok);
    EXPECT_FALSE(ok) << "fourteen bars are not enough for a 14-bar RSI";

    // VWAP(5): the last five typical prices weighted by volume.
    std::vector<studies::Bar> bars = closes({50, 10, 20, 30, 40, 50});
    bars[3].volume = 300;
    EXPECT_DOUBLE_EQ(read(AlertEntry::Vwap, bars, &ok), (10 * 100 + 20 * 100 + 30 * 300 + 40 * 100 + 50 * 100) / 700.0);
    EXPECT_TRUE(ok);
    read(AlertEntry::Vwap, closes({1, 2, 3, 4}), &ok);
    EXPECT_FALSE(ok);

    EXPECT_DOUBLE_EQ(read(AlertEntry::Price, bars, &ok), 50);
    EXPECT_DOUBLE_EQ(read(AlertEntry::Volume, bars, &ok), 100);
    EXPECT_TRUE(ok);
}

TEST(AlertConditionsTest, EachBookMetricReadsItsFigureOrSaysItIsMissing) {
    BookSnapshot s;
    s.regime = QStringLiteral("NEGATIVE");
    s.callWall = 6100;
    s.putWall = 0;
    s.zeroGamma = 5990.5;
    s.zeroDteShare = 0;
    struct Case {
        AlertEntry::BookMetric metric;
        bool present;
        double value;
    };
    const Case cases[] = {{AlertEntry::GammaRegime, true, -1},
                          {AlertEntry::CallWallMove, true, 6100},
                          {AlertEntry::PutWallMove, false, 0},
                          {AlertEntry::ZeroGammaMove, true, 5990.5},
                          {AlertEntry::ZeroDteShare, true, 0}};
    for (const Case& c : cases) {
        const ac::BookKind* k = ac::findBookKind(c.metric);
        ASSERT_NE(k, nullptr);
        double v = 123;
        EXPECT_EQ(k->read(s, &v), c.present) << k->wire;
        if (c.present)
            EXPECT_DOUBLE_EQ(v, c.value) << k->wire;
        EXPECT_NE(QString::fromUtf8(k->missing).indexOf(QLatin1String("holding")), -1) << k->wire;
    }
    // Without a stated regime the total gamma's sign decides; with neither there is none.
    BookSnapshot quiet;
    quiet.hasTotalGex = true;
    quiet.totalGex = 2.5e9;
    double v = 0;
    EXPECT_TRUE(ac::findBookKind(AlertEntry::GammaRegime)->read(quiet, &v));
    EXPECT_EQ(v, 1);
    quiet.totalGex = 0;
    EXPECT_FALSE(ac::findBookKind(AlertEntry::GammaRegime)->read(quiet, &v));
    quiet.zeroDteShare = -1;
    EXPECT_FALSE(ac::findBookKind(AlertEntry::ZeroDteShare)->read(quiet, &v));
}
