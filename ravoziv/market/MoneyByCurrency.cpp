#include "market/MoneyByCurrency.h"

#include "market/JournalRecords.h"

#include <cmath>

namespace quorvane {

// Sums are kept to the money grid, as the journal keeps its figures: trades that net to nothing
// make a flat week, not "-$0" from the binary residue of their sum.
void MoneyByCurrency::add(double amount, const QString& currency) {
    double& part = currency.isEmpty() || currency == QLatin1String("USD") ? dollars : foreign[currency];
    part = journalMoney(part + amount);
}

void MoneyByCurrency::add(const MoneyByCurrency& other) {
    add(other.dollars, QString());
    for (auto it = other.foreign.cbegin(); it != other.foreign.cend(); ++it)
        add(it.value(), it.key());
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
