#include "market/MoneyByCurrency.h"

#include <cmath>

namespace quorvane {

void MoneyByCurrency::add(double amount, const QString& currency) {
    if (currency.isEmpty() || currency == QLatin1String("USD"))
        dollars += amount;
    else
        foreign[currency] += amount;
}

void MoneyByCurrency::add(const MoneyByCurrency& other) {
    dollars += other.dollars;
    for (auto it = other.foreign.cbegin(); it != other.foreign.cend(); ++it)
        foreign[it.key()] += it.value();
}

bool MoneyByCurrency::foreignHeld() const {
    for (const double v : foreign)
        if (std::isfinite(v) && std::abs(v) >= 0.005)
            return true;
    return false;
}

int MoneyByCurrency::leaning() const {
    bool up = dollars >= 5e-7, down = dollars <= -5e-7;
    for (const double v : foreign) {
        up = up || v >= 5e-7;
        down = down || v <= -5e-7;
    }
    return up && down ? 2 : up ? 1 : down ? -1 : 0;
}

double MoneyByCurrency::atPar() const {
    double sum = dollars;
    for (const double v : foreign)
        sum += v;
    return sum;
}

} // namespace quorvane
