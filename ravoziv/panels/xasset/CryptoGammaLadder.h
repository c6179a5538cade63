// The gamma ladder of one currency's option book: per strike the summed exposure of calls
// (positive) and puts (negative), the book's summary strikes and the spot level at which the
// net exposure changes sign. The pure pieces live here (expiry codes, gamma of one leg, the
// exposure of the whole book at a shifted spot), so tests and benchmarks reach them without a
// window.
#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

namespace quorvane {

struct CryptoGammaRow {
    double strike = 0;
    double net = 0;
    double callGamma = 0; // sum of call exposures, positive
    double putGamma = 0;  // sum of put exposures, negative
    double oi = 0;
};

struct CryptoGammaLadder {
    enum Status : int32_t { Ready = 0, Awaiting = 1, NoOptionRows = 2, NoMarkIv = 3, NoLiveExpiry = 4, NoOiInBand = 5 };

    QList<CryptoGammaRow> rows; // ascending strike
    QString frontExpiry;
    double spot = 0;
    double netTotal = 0;
    double maxAbsNet = 0;
    double plusMajorStrike = 0;
    double minusMajorStrike = 0;
    double zeroGammaLevel = 0;
    double totalOi = 0;
    int32_t legs = 0;
    int32_t noOiLegs = 0;
    int32_t clampedIvLegs = 0;
    int32_t expiriesUsed = 0;
    int32_t status = Awaiting;
};

namespace deribit {

inline constexpr double kYearSeconds = 31557600.0; // 365.25 days
inline constexpr int64_t kSettleGraceSecs = 300;
inline constexpr double kMinSigma = 0.05;
inline constexpr double kMaxSigma = 2.0;

// One priced position of the ladder: strike, volatility (a fraction), open interest, the
// underlying price of its expiry, years to expiry and whether it is a call.
struct Leg {
    double strike = 0;
    double sigma = 0;
    double oi = 0;
    double underlying = 0;
    double years = 0;
    bool call = false;
};

// The date of an expiry code such as 27JUN25 or 5MAR25 (day of one or two digits, upper-case
// English month, two-digit year in 2000..2099); invalid when it does not read or the day does
// not exist.
QDate expiryDate(const QString& code);
// 08:00 UTC on the date, in Unix seconds; 0 for an invalid date.
int64_t expiryUnixSecs(const QDate& date);
// Black-Scholes gamma of one option at underlying S; 0 when any input is not above zero.
double legGamma(double S, double K, double sigma, double years);
// The exposure of a leg at its underlying times shift: gamma x S x 0.01 x open interest, calls
// positive, puts negative.
double legExposure(const Leg& leg, double shift = 1.0);
// The book's net exposure with every leg priced at shift times its own underlying.
double netExposure(const std::vector<Leg>& legs, double shift);
// Where the net exposure changes sign between 0.85 and 1.15 of the spot, by bisection; 0 when
// it does not change sign there.
double zeroGammaLevel(const std::vector<Leg>& legs, double spot);

} // namespace deribit
} // namespace quorvane
