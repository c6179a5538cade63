// Expiry codes, gamma and the zero-gamma search; see CryptoGammaLadder.h.
#include "panels/xasset/CryptoGammaLadder.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace quorvane::deribit {

QDate expiryDate(const QString& code) {
    static const QRegularExpression shape(QStringLiteral("^(\\d{1,2})([A-Z]{3})(\\d{2})$"));
    static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    const QRegularExpressionMatch m = shape.match(code);
    if (!m.hasMatch())
        return {};
    int month = 0;
    for (int i = 0; i < 12; ++i)
        if (m.captured(2) == QLatin1String(kMonths[i]))
            month = i + 1;
    // The pattern accepts three capitals of any kind, so a code such as 27XYZ25 gets this far and
    // is refused here because no month name matched it.
    if (month == 0)
        return {};
    // QDate refuses an impossible day (31FEB) by being invalid.
    return QDate(2000 + m.captured(3).toInt(), month, m.captured(1).toInt());
}

int64_t expiryUnixSecs(const QDate& date) {
    if (!date.isValid())
        return 0;
    // Midnight is taken in UTC, so the machine's own time zone never moves an expiry.
    return QDateTime(date, QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch() + 28800;
}

double legGamma(double S, double K, double sigma, double years) {
    // Written as a negated "above zero" so that NaN is refused as well; past this point the
    // logarithm and the divisions by vt and S have positive operands.
    if (!(K > 0) || !(S > 0) || !(sigma > 0) || !(years > 0))
        return 0.0;
    const double vt = sigma * std::sqrt(years);
    const double d1 = (std::log(S / K) + sigma * sigma * years / 2.0) / vt;
    const double phi = 0.3989422804014327 * std::exp(-d1 * d1 / 2.0);
    return phi / (S * vt);
}

double legExposure(const Leg& leg, double shift) {
    const double S = leg.underlying * shift;
    const double e = legGamma(S, leg.strike, leg.sigma, leg.years) * S * 0.01 * leg.oi;
    return leg.call ? e : -e;
}

double netExposure(const std::vector<Leg>& legs, double shift) {
    double sum = 0;
    for (const Leg& leg : legs) {
        const double e = legExposure(leg, shift);
        // One infinite or NaN leg would otherwise swallow the whole sum, so it is left out.
        if (std::isfinite(e))
            sum += e;
    }
    return sum;
}

double zeroGammaLevel(const std::vector<Leg>& legs, double spot) {
    const double eLow = netExposure(legs, 0.85);
    const double eHigh = netExposure(legs, 1.15);
    // Bisection needs opposite signs at the two ends; an end of exactly zero also returns 0, the
    // "no crossing" answer.
    if (eLow == 0 || eHigh == 0 || (eLow < 0 && eHigh < 0) || (eLow > 0 && eHigh > 0))
        return 0.0;
    // Scaled to the book: ends of -2e6 and 5e6 stop the search once the net is within 500 of zero.
    const double tolerance = std::max(std::max(std::fabs(eLow), std::fabs(eHigh)) * 1e-4, 1e-9);
    double lo = 0.85, hi = 1.15, eLo = eLow;
    for (int step = 0; step < 60; ++step) {
        const double mid = (lo + hi) / 2.0;
        const double eMid = netExposure(legs, mid);
        if (std::fabs(eMid) < tolerance)
            return spot * mid;
        // The midpoint replaces the end whose sign it shares, which keeps the crossing between lo
        // and hi. With a negative low end and a negative net at 1.0, the search goes on in 1.0 to
        // 1.15.
        if ((eMid < 0) == (eLo < 0)) {
            lo = mid;
            eLo = eMid;
        } else {
            hi = mid;
        }
    }
    return spot * (lo + hi) / 2.0;
}

} // namespace quorvane::deribit
