// Prices as text; see PriceText.h.
#include "market/PriceText.h"

#include <algorithm>
#include <cmath>

#include "market/ChartFetchSymbol.h"
#include "market/CryptoSymbols.h"
#include "market/FigureText.h"
#include "market/Instruments.h"
#include "market/NormalizedSymbol.h"

namespace quorvane {

namespace {

// The fewest decimals from `from` to `most` at which the tick is a whole count, or -1.
int wholeAtDecimals(double tick, int from, int most) {
    for (int d = from; d <= most; ++d) {
        const double v = tick * std::pow(10.0, d);
        // A tick far below 10^-d lies within the tolerance of zero, which is no whole count.
        if (std::round(v) >= 1 && std::fabs(v - std::round(v)) < 1e-9)
            return d;
    }
    return -1;
}

} // namespace

int tickDecimals(double tick) { return tick > 0 ? wholeAtDecimals(tick, 0, 8) : -1; }

namespace {

// The most decimals a price is written with: four significant digits of a price down to 1e-12.
constexpr int kFinestDecimals = 15;

// The decimals that keep the first `digits` significant digits of a (positive) value.
int decimalsKeeping(double a, int digits) { return digits - 1 - int(std::floor(std::log10(a))); }

} // namespace

int decimalsForTick(double tick) {
    if (!(tick > 0))
        return 2;
    const int d = tickDecimals(tick);
    // A tick finer than a hundred-millionth is only ever a price's own size (a coin at
    // 0.0000000015): its decimals are the tick's own, where eight would write every price alike.
    if (d < 0 && tick < 1e-8) {
        const int finer = wholeAtDecimals(tick, 9, kFinestDecimals);
        return finer < 0 ? kFinestDecimals : finer;
    }
    if (d < 0)
        return tick < 0.01 ? 8 : 2;
    return (tick >= 0.01 && tick < 1.0) ? std::max(d, 2) : d;
}

PriceStyle priceStyleForSymbol(const QString& symbol) {
    const QString s = symbol.trimmed().toUpper();
    return (s == QLatin1String("ZB") || s == QLatin1String("ZN")) ? PriceStyle::ThirtySeconds : PriceStyle::Decimal;
}

QString priceStr32nds(double price, double tick) {
    // A price that is no number, or too large for its whole points to fit a 64-bit count, has no
    // 32nds to show: the figure rule writes it (and the casts below stay defined).
    if (!numtext::fitsFixed(price))
        return numtext::fixed(price, 0);
    double a = std::fabs(price);
    if (tick > 0) {
        const double snapped = std::round(a / tick) * tick;
        if (std::isfinite(snapped))
            a = snapped;
    }
    long long whole = static_cast<long long>(std::floor(a));
    const double thirtyTwos = (a - double(whole)) * 32.0;
    long long n = static_cast<long long>(std::floor(thirtyTwos + 1e-9));
    const double rest = thirtyTwos - double(n);
    if (n >= 32) {
        whole += 1;
        n -= 32;
    }
    QString text = QStringLiteral("%1'%2").arg(whole).arg(n, 2, 10, QLatin1Char('0'));
    if (rest >= 0.25 - 1e-9)
        text += QLatin1Char('+');
    if (price < 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

QString priceStrForSymbol(double price, const QString& symbol) {
    return priceStrByRule(price, priceRuleForSymbol(symbol, price));
}

QString priceDifferenceStr(double value, const QString& symbol, double level) {
    return priceStrByRule(value, priceRuleForSymbol(symbol, level));
}

PriceRule priceRuleForSymbol(const QString& symbol) {
    PriceRule rule;
    rule.style = priceStyleForSymbol(symbol);
    rule.tick = tickSizeForSymbol(symbol);
    rule.decimals = decimalsForTick(rule.tick);
    // An option's premium keeps its cents, and a tabled contract its own step, at any price.
    const bool option = symbol.contains(QLatin1String("_CALL_"), Qt::CaseInsensitive) ||
                        symbol.contains(QLatin1String("_PUT_"), Qt::CaseInsensitive);
    if (futuresContractFor(symbol) || option)
        return rule;
    // A currency pair is quoted to the tenth of a pip: five decimals, three against the yen,
    // whatever its level (EURGBP at 0.85123 as EURUSD at 1.08765).
    if (const QString quote = currencyPairQuote(symbol); !quote.isEmpty()) {
        rule.decimals = quote == QLatin1String("JPY") ? 3 : 5;
        rule.tick = std::pow(10.0, -rule.decimals);
        return rule;
    }
    rule.belowOne = isCoinSymbol(symbol) ? PriceBelowOne::Coin : PriceBelowOne::Share;
    return rule;
}

PriceRule priceRuleAtLevel(const PriceRule& rule, double level) {
    const double a = std::fabs(level);
    if (rule.belowOne == PriceBelowOne::Kept || !(a > 0) || !(a < 1))
        return rule;
    PriceRule at = rule;
    // No share trades below a hundredth of a cent: a price under it is a coin the symbol does not
    // name (BABYDOGEUSD at 0.0000000015), whose digits its own size decides.
    if (rule.belowOne == PriceBelowOne::Share && a >= 0.0001) {
        at.tick = 0.0001;
        at.decimals = 4;
        return at;
    }
    // Four digits from the first that is not zero: 0.5 -> 4 decimals, 0.00001234 -> 8. A coin the
    // terminal names keeps at least 4 and at most the 8 its venues quote in while its price is
    // at least their hundred-millionth; any price below that keeps its four digits, where eight
    // decimals wrote it "0.00000000".
    const int own = std::min(decimalsKeeping(a, 4), kFinestDecimals);
    const bool named = rule.belowOne == PriceBelowOne::Coin && a >= 1e-8;
    const int places = named ? std::clamp(own, 4, 8) : own;
    at.decimals = places;
    at.tick = std::pow(10.0, -places);
    return at;
}

PriceRule priceRuleForSymbol(const QString& symbol, double level) {
    return priceRuleAtLevel(priceRuleForSymbol(symbol), level);
}

PriceRule orderPriceRule(const QString& symbol, double level) {
    const PriceRule base = priceRuleForSymbol(symbol);
    PriceRule rule = priceRuleAtLevel(base, level);
    if (base.belowOne == PriceBelowOne::Coin && !(std::fabs(level) > 0)) {
        rule.tick = 1e-8;
        rule.decimals = 8;
    }
    const double tick = tickSizeForSymbol(symbol);
    if (!(rule.tick < tick)) {
        rule.tick = tick;
        rule.decimals = decimalsForTick(tick);
    }
    return rule;
}

QString priceStrByRule(double price, const PriceRule& rule) {
    if (rule.style == PriceStyle::ThirtySeconds)
        return priceStr32nds(price, rule.tick);
    return numtext::fixed(price, rule.decimals);
}

QString strikeText(double strike) {
    if (!numtext::fitsFixed(strike))
        return numtext::fixed(strike, 0);
    // Listed strikes step in whole points, halves, quarters and cents at the finest.
    const double cents = std::round(strike * 100);
    const int places = std::fmod(cents, 100) == 0 ? 0 : std::fmod(cents, 10) == 0 ? 1 : 2;
    return numtext::fixed(strike, places);
}

} // namespace quorvane
