// The greeks of option positions as the model gives them to the risk views, on expiry day above
// all: against the textbook Black–Scholes figures worked out here from the time left to the close.
#include "trading/panels/PositionsModel.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "engine_bridge/EngineHandle.h"

using namespace quorvane;

namespace {

int64_t utcMs(int year, int month, int day, int hour, int minute) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc()).toMSecsSinceEpoch();
}

// Black–Scholes with no dividend, from the formula; theta per calendar day.
struct Textbook {
    double delta, gamma, thetaPerDay;
};
Textbook blackScholes(double S, double K, double years, double vol, double r, bool call) {
    const auto cdf = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
    const auto pdf = [](double x) { return std::exp(-0.5 * x * x) / std::sqrt(2.0 * M_PI); };
    const double sd = vol * std::sqrt(years);
    const double d1 = (std::log(S / K) + (r + 0.5 * vol * vol) * years) / sd;
    const double d2 = d1 - sd;
    const double decay = -S * pdf(d1) * vol / (2.0 * std::sqrt(years));
    const double carry = r * K * std::exp(-r * years);
    return {call ? cdf(d1) : cdf(d1) - 1.0, pdf(d1) / (S * sd),
            (call ? decay - carry * cdf(d2) : decay + carry * cdf(-d2)) / 365.0};
}

PositionRow optionRow(const char* symbol, int qty, bool call, double strike, double spot, double dte) {
    PositionRow r;
    r.symbol = QString::fromLatin1(symbol);
    r.qty = qty;
    r.avgPrice = r.last = 1.0;
    r.multiplier = 100;
    r.optionKind = call ? 1 : 2;
    r.strike = strike;
    r.underlying = spot;
    r.daysToExpiry = dte;
    r.impliedVol = 0.2;
    return r;
}

// A position the snapshot lists at 0 days to expiry is alive until 16:00 New York (13:00 on a
// half day): a deep in-the-money call carries a delta of one a contract all its last morning, and
// the at-the-money put its steep gamma and theta, from the minutes left to the close. Once the
// bell has gone it is expired: the deep call is the shares it turns into, the at-the-money put
// lapses, and neither has gamma or theta. A count of days runs to that date's close too,
// so the evening before a Friday expiry has 20.5 hours left, not a day.
TEST(PositionGreeks, AnOptionLivesToTheCloseOfItsLastDay) {
    EngineHandle engine;
    const struct Case {
        const char* what;
        int64_t now;
        double dte;
        double minutesLeft; // 0: expired
    } cases[] = {
        {"expiry morning, 09:30 New York", utcMs(2027, 1, 15, 14, 30), 0, 390},
        {"15:59 on expiry day", utcMs(2027, 1, 15, 20, 59), 0, 1},
        {"16:01 on expiry day", utcMs(2027, 1, 15, 21, 1), 0, 0},
        {"summer time, 15:59", utcMs(2027, 7, 16, 19, 59), 0, 1},
        {"summer time, 16:01", utcMs(2027, 7, 16, 20, 1), 0, 0},
        {"a half day's morning, 09:30", utcMs(2027, 11, 26, 14, 30), 0, 210},
        {"a half day, 12:59", utcMs(2027, 11, 26, 17, 59), 0, 1},
        {"a half day, 13:01", utcMs(2027, 11, 26, 18, 1), 0, 0},
        {"Thursday 19:30, past midnight UTC, 1 day to Friday", utcMs(2027, 1, 15, 0, 30), 1, 1230},
        {"a count already holding the time left", utcMs(2027, 1, 13, 15, 0), 2.25, 2 * 1440 + 360},
        {"a month out, across no clock change", utcMs(2027, 1, 15, 14, 30), 28, 28 * 1440 + 390},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PositionsModel m(&engine);
        m.setClock([&] { return c.now; });
        m.setRows({optionRow("SPY", 3, true, 450, 500, c.dte), optionRow("SPY", -2, false, 500, 500, c.dte)});
        const QVector<PositionLegSnapshot> legs = m.legSnapshot();
        ASSERT_EQ(legs.size(), 2);
        if (c.minutesLeft == 0) {
            EXPECT_EQ(legs[0].delta, 3.0) << "three deep calls are three lots of the shares";
            EXPECT_EQ(legs[1].delta, 0.0) << "the put at the money lapses";
            for (const PositionLegSnapshot& l : legs) {
                EXPECT_TRUE(l.greeksKnown);
                EXPECT_EQ(l.gamma, 0.0);
                EXPECT_EQ(l.thetaPerDay, 0.0);
            }
            continue;
        }
        const double years = c.minutesLeft / (365.0 * 1440.0);
        const Textbook call = blackScholes(500, 450, years, 0.2, 0.05, true);
        const Textbook put = blackScholes(500, 500, years, 0.2, 0.05, false);
        EXPECT_NEAR(legs[0].delta, 3 * call.delta, 3e-5);
        EXPECT_NEAR(legs[0].gamma, 3 * call.gamma, 1e-9 + 1e-6 * std::fabs(3 * call.gamma));
        EXPECT_NEAR(legs[0].thetaPerDay, 3 * call.thetaPerDay, 1e-5 * std::fabs(3 * call.thetaPerDay));
        EXPECT_NEAR(legs[1].delta, -2 * put.delta, 2e-5);
        EXPECT_NEAR(legs[1].gamma, -2 * put.gamma, 1e-6 * std::fabs(2 * put.gamma));
        EXPECT_NEAR(legs[1].thetaPerDay, -2 * put.thetaPerDay, 1e-5 * std::fabs(2 * put.thetaPerDay));
        if (c.dte < 1) {
            EXPECT_GT(legs[0].delta, 2.99) << "the deep call is all but shares";
            EXPECT_GT(legs[1].delta, 0.5) << "two short at-the-money puts: about one long share's worth";
        }
    }
}

// After the bell an option in the book is what it turns into: a share a unit when it is in the
// money by any amount (long or short, call or put), nothing at or out of the money or when it
// settles in cash (an index option). The greeks
// slide and the views that net the book read three deep SPY calls held into the weekend as no
// exposure, where Monday opens with three hundred shares. Without the underlying's price
// nobody knows which it is.
TEST(PositionGreeks, AnExpiredOptionCarriesTheSharesItTurnsInto) {
    EngineHandle engine;
    const int64_t afterTheBell = utcMs(2027, 1, 15, 21, 30);
    const struct Case {
        const char* what;
        const char* symbol;
        int qty;
        bool call;
        double strike, spot;
        double delta; // per the whole position; NaN: not known
    } cases[] = {
        {"long call a cent in the money", "SPY", 3, true, 450, 450.01, 3},
        {"long call at the strike", "SPY", 3, true, 450, 450, 0},
        {"long call out of the money", "SPY", 3, true, 450, 449.99, 0},
        {"short call in the money", "SPY", -2, true, 450, 500, -2},
        {"long put in the money", "SPY", 4, false, 500, 480, -4},
        {"short put in the money", "SPY", -5, false, 500, 480, 5},
        {"short put out of the money", "SPY", -5, false, 500, 520, 0},
        {"a future's call in the money: the future it is exercised into", "ES_CALL_6800", 1, true, 6800, 6850, 1},
        {"an index call in the money settles in cash", "SPX", 3, true, 5000, 5100, 0},
        {"a weekly index put in the money settles in cash", "SPXW_PUT_5200", -2, false, 5200, 5100, 0},
        {"no underlying price", "SPY", 3, true, 450, 0, std::nan("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PositionsModel m(&engine);
        m.setClock([&] { return afterTheBell; });
        m.setRows({optionRow(c.symbol, c.qty, c.call, c.strike, c.spot, 0)});
        const QVector<PositionLegSnapshot> legs = m.legSnapshot();
        ASSERT_EQ(legs.size(), 1);
        if (std::isnan(c.delta)) {
            EXPECT_FALSE(legs[0].greeksKnown);
            continue;
        }
        EXPECT_TRUE(legs[0].greeksKnown);
        EXPECT_EQ(legs[0].delta, c.delta);
        EXPECT_EQ(legs[0].gamma, 0.0);
        EXPECT_EQ(legs[0].thetaPerDay, 0.0);
    }
}

} // namespace
