// See ResultsByCurrency.h.
#include "journal/ResultsByCurrency.h"

#include "market/Instruments.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace quorvane {

double CurrencyResults::profitFactor() const {
    // A remainder this small counts as no loss and is never divided by.
    if (grossLoss > 1e-9)
        return grossWin / grossLoss;
    if (grossWin > 1e-9)
        return std::numeric_limits<double>::infinity();
    return std::numeric_limits<double>::quiet_NaN();
}

QString ResultsByCurrency::currencyOf(const RoundTripTrade& trip) { return foreignCurrencyOf(trip.symbol); }

double ResultsByCurrency::resultIn(const RoundTripTrade& trip) {
    return currencyOf(trip).isEmpty() ? trip.netPnl : trip.grossPnl;
}

// A trip of exactly zero counts in trades but is neither a win nor a loss: results of 100, -40 and
// 0 leave net 60, grossWin 100 and grossLoss 40, hence an average of 20 and a profit factor of
// 2.5.
void ResultsByCurrency::add(const RoundTripTrade& trip) {
    // A currency's first trip creates its zeroed entry here, so every part holds at least one
    // trip.
    CurrencyResults& c = m_parts[currencyOf(trip)];
    const double r = journalMoney(resultIn(trip));
    ++c.trades;
    c.net = journalMoney(c.net + r);
    if (r > 0) {
        ++c.wins;
        c.grossWin = journalMoney(c.grossWin + r);
        c.best = std::max(c.best, r);
    } else if (r < 0) {
        ++c.losses;
        // r is negative here, so subtracting it keeps grossLoss positive, as the divisor in
        // profitFactor() must be.
        c.grossLoss = journalMoney(c.grossLoss - r);
        c.worst = std::min(c.worst, r);
    }
}

QMap<QString, double> ResultsByCurrency::profitFactors() const {
    QMap<QString, double> out;
    for (auto it = m_parts.cbegin(); it != m_parts.cend(); ++it)
        out.insert(it.key(), it->profitFactor());
    return out;
}

double ResultsByCurrency::profitFactor() const {
    // With no trips the answer is NaN too, and first() is never called on an empty map.
    return m_parts.size() == 1 ? m_parts.first().profitFactor() : std::numeric_limits<double>::quiet_NaN();
}

// Each currency's figure where it has one, in that currency.
template <typename Figure>
MoneyByCurrency ResultsByCurrency::collect(Figure figure) const {
    MoneyByCurrency out;
    // A currency whose figure is nullopt gets no entry, so one with only losses has no best rather
    // than a best of 0.
    for (auto it = m_parts.cbegin(); it != m_parts.cend(); ++it)
        if (const std::optional<double> v = figure(*it))
            out.add(*v, it.key());
    return out;
}

MoneyByCurrency ResultsByCurrency::average() const {
    return collect([](const CurrencyResults& c) {
        return c.trades > 0 ? std::optional<double>(c.net / c.trades) : std::nullopt;
    });
}

MoneyByCurrency ResultsByCurrency::best() const {
    return collect([](const CurrencyResults& c) { return c.wins > 0 ? std::optional<double>(c.best) : std::nullopt; });
}

MoneyByCurrency ResultsByCurrency::worst() const {
    return collect(
        [](const CurrencyResults& c) { return c.losses > 0 ? std::optional<double>(c.worst) : std::nullopt; });
}

} // namespace quorvane
