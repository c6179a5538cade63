// The contract table, built once on first use and only read afterwards. The values are the
// exchanges' published contract specifications; prices are in the units the exchanges quote
// them in (grains and livestock in cents, Treasuries in points and fractions of a point).
#include "market/Instruments.h"

#include <QHash>

#include <cmath>
#include <initializer_list>

#include "market/FuturesMonthCodes.h"
#include "market/FuturesSymbols.h"

namespace quorvane {
namespace {

// CME Globex, and the other electronic sessions, as each exchange runs them.
constexpr const char* kGlobex = "Sun–Fri 17:00–16:00 CT";
constexpr const char* kGrains = "Sun–Fri 19:00–07:45, Mon–Fri 08:30–13:20 CT";
constexpr const char* kLivestock = "Mon–Fri 08:30–13:05 CT";
constexpr const char* kEurexIndex = "Mon–Fri 01:10–22:00 CET";
constexpr const char* kUntabled = "";

constexpr double k32nd = 1.0 / 32;

constexpr ContractMonths cycleOf(std::initializer_list<int> list) {
    ContractMonths bits = 0;
    for (const int m : list)
        bits = ContractMonths(bits | (1u << (m - 1)));
    return bits;
}

// The listing cycles the front contract follows.
constexpr ContractMonths kMonthly = 0x0FFF;
constexpr ContractMonths kQuarterly = cycleOf({3, 6, 9, 12});
constexpr ContractMonths kEvenMonths = cycleOf({2, 4, 6, 8, 10, 12});
constexpr ContractMonths kMetals = cycleOf({3, 5, 7, 9, 12});
constexpr ContractMonths kPlatinum = cycleOf({1, 4, 7, 10});
constexpr ContractMonths kCorn = cycleOf({3, 5, 7, 9, 12});
constexpr ContractMonths kSoybeans = cycleOf({1, 3, 5, 7, 8, 9, 11});
constexpr ContractMonths kSoyProducts = cycleOf({1, 3, 5, 7, 8, 9, 10, 12});
constexpr ContractMonths kLeanHogs = cycleOf({2, 4, 5, 6, 7, 8, 10, 12});
constexpr ContractMonths kFeederCattle = cycleOf({1, 3, 4, 5, 8, 9, 10, 11});

using A = RollAnchor;
// CME's equity index roll date, eight days before the third-Friday expiry; Eurex's index
// futures roll in the same week.
constexpr ContractRoll kIndexRoll{A::ThirdFriday, 0, 8, false};
constexpr ContractRoll kNikkeiRoll{A::SecondFriday, 0, 8, false};
// Delivered contracts (metals, Treasuries, grains) move on the business day before first notice,
// the last business day of the month before the contract month.
constexpr ContractRoll kBeforeFirstNotice{A::FirstDay, 0, 2, true};
// Crude's last trading day: three business days before the 25th of the month before (four
// before it when the 25th is no business day); the micro and the mini stop a day earlier.
constexpr ContractRoll kCrude{A::Day25, -1, 3, true};
constexpr ContractRoll kCrudeSmall{A::Day25, -1, 4, true};
// Brent's last day: the last business day of the second month before the contract month.
constexpr ContractRoll kBrent{A::LastBusinessDay, -2, 0, true};
// Natural gas: three business days before the contract month; the products: its eve.
constexpr ContractRoll kNaturalGas{A::FirstDay, 0, 3, true};
constexpr ContractRoll kProducts{A::FirstDay, 0, 1, true};
// Currencies: two business days before the third Wednesday (the Canadian dollar one).
constexpr ContractRoll kCurrency{A::ThirdWednesday, 0, 2, true};
constexpr ContractRoll kCanadianDollar{A::ThirdWednesday, 0, 1, true};
constexpr ContractRoll kLeanHogsLast{A::TenthBusinessDay, 0, 0, true};
constexpr ContractRoll kLiveCattleLast{A::LastBusinessDay, 0, 0, true};
constexpr ContractRoll kFeederCattleLast{A::LastThursday, 0, 0, true};
// VIX futures settle on the Wednesday thirty days before the next month's third Friday.
constexpr ContractRoll kVix{A::ThirdFriday, 1, 30, false};
// Three-month SOFR: the business day before the third Wednesday that ends its reference
// quarter; thirty-day fed funds and bitcoin: the contract month's last business day and Friday.
constexpr ContractRoll kSofr{A::ThirdWednesday, 3, 1, true};
constexpr ContractRoll kFedFunds{A::LastBusinessDay, 0, 0, true};
constexpr ContractRoll kBitcoin{A::LastFriday, 0, 0, true};
// The Bund: two exchange days before its delivery day, the 10th.
constexpr ContractRoll kBund{A::Day10, 0, 2, true};

// root, tick size, tick value, point value, exchange, currency, session, cycle, roll
constexpr FuturesContract kContracts[] = {
    // Equity indexes.
    {"ES", 0.25, 12.50, 50, "CME", "USD", kGlobex, kQuarterly, kIndexRoll},
    {"MES", 0.25, 1.25, 5, "CME", "USD", kGlobex, kQuarterly, kIndexRoll},
    {"NQ", 0.25, 5.00, 20, "CME", "USD", kGlobex, kQuarterly, kIndexRoll},
    {"MNQ", 0.25, 0.50, 2, "CME", "USD", kGlobex, kQuarterly, kIndexRoll},
    {"RTY", 0.10, 5.00, 50, "CME", "USD", kGlobex, kQuarterly, kIndexRoll},
    {"M2K", 0.10, 0.50, 5, "CME", "USD", kGlobex, kQuarterly, kIndexRoll},
    {"YM", 1.0, 5.00, 5, "CBOT", "USD", kGlobex, kQuarterly, kIndexRoll},
    {"MYM", 1.0, 0.50, 0.5, "CBOT", "USD", kGlobex, kQuarterly, kIndexRoll},
    {"NKD", 5.0, 25.00, 5, "CME", "USD", kGlobex, kQuarterly, kNikkeiRoll},
    // Energy.
    {"CL", 0.01, 10.00, 1000, "NYMEX", "USD", kGlobex, kMonthly, kCrude},
    {"MCL", 0.01, 1.00, 100, "NYMEX", "USD", kGlobex, kMonthly, kCrudeSmall},
    {"QM", 0.025, 12.50, 500, "NYMEX", "USD", kGlobex, kMonthly, kCrudeSmall},
    {"BZ", 0.01, 10.00, 1000, "NYMEX", "USD", kGlobex, kMonthly, kBrent},
    {"NG", 0.001, 10.00, 10000, "NYMEX", "USD", kGlobex, kMonthly, kNaturalGas},
    {"QG", 0.005, 12.50, 2500, "NYMEX", "USD", kGlobex, kMonthly, kNaturalGas},
    {"RB", 0.0001, 4.20, 42000, "NYMEX", "USD", kGlobex, kMonthly, kProducts},
    {"HO", 0.0001, 4.20, 42000, "NYMEX", "USD", kGlobex, kMonthly, kProducts},
    // Metals.
    {"GC", 0.10, 10.00, 100, "COMEX", "USD", kGlobex, kEvenMonths, kBeforeFirstNotice},
    {"MGC", 0.10, 1.00, 10, "COMEX", "USD", kGlobex, kEvenMonths, kBeforeFirstNotice},
    {"SI", 0.005, 25.00, 5000, "COMEX", "USD", kGlobex, kMetals, kBeforeFirstNotice},
    {"SIL", 0.005, 5.00, 1000, "COMEX", "USD", kGlobex, kMetals, kBeforeFirstNotice},
    {"HG", 0.0005, 12.50, 25000, "COMEX", "USD", kGlobex, kMetals, kBeforeFirstNotice},
    {"MHG", 0.0005, 1.25, 2500, "COMEX", "USD", kGlobex, kMetals, kBeforeFirstNotice},
    {"PL", 0.10, 5.00, 50, "NYMEX", "USD", kGlobex, kPlatinum, kBeforeFirstNotice},
    {"PA", 0.50, 50.00, 100, "NYMEX", "USD", kGlobex, kQuarterly, kBeforeFirstNotice},
    // Treasuries: ZB and UB in 32nds, ZN and TN in halves, ZF in quarters and ZT in eighths of a
    // 32nd.
    {"ZB", k32nd, 31.25, 1000, "CBOT", "USD", kGlobex, kQuarterly, kBeforeFirstNotice},
    {"UB", k32nd, 31.25, 1000, "CBOT", "USD", kGlobex, kQuarterly, kBeforeFirstNotice},
    {"ZN", k32nd / 2, 15.625, 1000, "CBOT", "USD", kGlobex, kQuarterly, kBeforeFirstNotice},
    {"TN", k32nd / 2, 15.625, 1000, "CBOT", "USD", kGlobex, kQuarterly, kBeforeFirstNotice},
    {"ZF", k32nd / 4, 7.8125, 1000, "CBOT", "USD", kGlobex, kQuarterly, kBeforeFirstNotice},
    {"ZT", k32nd / 8, 7.8125, 2000, "CBOT", "USD", kGlobex, kQuarterly, kBeforeFirstNotice},
    // Short-term rates, quoted as 100 minus the rate: a half basis point a tick outside the
    // nearest expiring month, whose quarter-point step is not tabled apart.
    {"SR3", 0.005, 12.50, 2500, "CME", "USD", kGlobex, kQuarterly, kSofr},
    {"ZQ", 0.005, 20.835, 4167, "CBOT", "USD", kGlobex, kMonthly, kFedFunds},
    // Grains in cents a bushel (a quarter cent a tick), soybean oil in cents a pound, meal in
    // dollars a short ton.
    {"ZC", 0.25, 12.50, 50, "CBOT", "USD", kGrains, kCorn, kBeforeFirstNotice},
    {"ZS", 0.25, 12.50, 50, "CBOT", "USD", kGrains, kSoybeans, kBeforeFirstNotice},
    {"ZW", 0.25, 12.50, 50, "CBOT", "USD", kGrains, kCorn, kBeforeFirstNotice},
    {"KE", 0.25, 12.50, 50, "CBOT", "USD", kGrains, kCorn, kBeforeFirstNotice},
    {"ZO", 0.25, 12.50, 50, "CBOT", "USD", kGrains, kCorn, kBeforeFirstNotice},
    {"ZL", 0.01, 6.00, 600, "CBOT", "USD", kGrains, kSoyProducts, kBeforeFirstNotice},
    {"ZM", 0.10, 10.00, 100, "CBOT", "USD", kGrains, kSoyProducts, kBeforeFirstNotice},
    // Livestock in cents a pound.
    {"HE", 0.025, 10.00, 400, "CME", "USD", kLivestock, kLeanHogs, kLeanHogsLast},
    {"LE", 0.025, 10.00, 400, "CME", "USD", kLivestock, kEvenMonths, kLiveCattleLast},
    {"GF", 0.025, 12.50, 500, "CME", "USD", kLivestock, kFeederCattle, kFeederCattleLast},
    // Currencies, in dollars a unit of the currency; the micros are a tenth of the euro and the
    // pound and of the Australian dollar.
    {"6E", 0.00005, 6.25, 125000, "CME", "USD", kGlobex, kQuarterly, kCurrency},
    {"M6E", 0.0001, 1.25, 12500, "CME", "USD", kGlobex, kQuarterly, kCurrency},
    {"6B", 0.0001, 6.25, 62500, "CME", "USD", kGlobex, kQuarterly, kCurrency},
    {"M6B", 0.0001, 0.625, 6250, "CME", "USD", kGlobex, kQuarterly, kCurrency},
    {"6J", 0.0000005, 6.25, 12500000, "CME", "USD", kGlobex, kQuarterly, kCurrency},
    {"6A", 0.00005, 5.00, 100000, "CME", "USD", kGlobex, kQuarterly, kCurrency},
    {"M6A", 0.0001, 1.00, 10000, "CME", "USD", kGlobex, kQuarterly, kCurrency},
    {"6C", 0.00005, 5.00, 100000, "CME", "USD", kGlobex, kQuarterly, kCanadianDollar},
    {"6S", 0.00005, 6.25, 125000, "CME", "USD", kGlobex, kQuarterly, kCurrency},
    {"6M", 0.00001, 5.00, 500000, "CME", "USD", kGlobex, kQuarterly, kCurrency},
    {"6N", 0.00005, 5.00, 100000, "CME", "USD", kGlobex, kQuarterly, kCurrency},
    // A tenth of a bitcoin, five dollars a tick.
    {"MBT", 5.0, 0.50, 0.1, "CME", "USD", kGlobex, kMonthly, kBitcoin},
    // The dollar index and volatility, on their own exchanges.
    {"DX", 0.005, 5.00, 1000, "ICE", "USD", kUntabled, kQuarterly, kCurrency},
    {"VX", 0.05, 50.00, 1000, "CFE", "USD", kUntabled, kMonthly, kVix},
    // Eurex.
    {"FDAX", 1.0, 25.00, 25, "EUREX", "EUR", kEurexIndex, kQuarterly, kIndexRoll},
    {"FDXM", 1.0, 5.00, 5, "EUREX", "EUR", kEurexIndex, kQuarterly, kIndexRoll},
    {"FDXS", 1.0, 1.00, 1, "EUREX", "EUR", kEurexIndex, kQuarterly, kIndexRoll},
    {"FESX", 1.0, 10.00, 10, "EUREX", "EUR", kEurexIndex, kQuarterly, kIndexRoll},
    {"FGBL", 0.01, 10.00, 1000, "EUREX", "EUR", kUntabled, kQuarterly, kBund},
};

const QHash<QString, const FuturesContract*>& contractTable() {
    static const QHash<QString, const FuturesContract*> table = [] {
        QHash<QString, const FuturesContract*> t;
        t.reserve(qsizetype(std::size(kContracts)));
        for (const FuturesContract& c : kContracts)
            t.insert(QString::fromLatin1(c.root), &c);
        return t;
    }();
    return table;
}

const FuturesContract* exactRoot(const QString& s) { return contractTable().value(s, nullptr); }

// The root itself, else the longest root that leaves a contract code behind.
const FuturesContract* rowFor(const QString& s) {
    if (const FuturesContract* c = exactRoot(s))
        return c;
    for (qsizetype len = s.size() - 2; len >= 1; --len)
        if (const FuturesContract* c = exactRoot(s.left(len)); c && isContractTail(QStringView(s).mid(len)))
            return c;
    return nullptr;
}

} // namespace

std::span<const FuturesContract> futuresContracts() { return kContracts; }

const FuturesContract* futuresContractFor(const QString& symbol) {
    const QString s = symbol.trimmed().toUpper();
    return s.isEmpty() ? nullptr : rowFor(s);
}

double tickSizeForSymbol(const QString& symbol) {
    const FuturesContract* c = futuresContractFor(symbol);
    return c ? c->tickSize : 0.01;
}

double ticksApart(double a, double b, double tick) { return std::round(std::abs(a - b) / tick * 1e6) / 1e6; }

double contractMultiplier(const QString& symbol) {
    const QString s = symbol.trimmed().toUpper();
    if (s.isEmpty())
        return 1.0;
    qsizetype marker = s.indexOf(QLatin1String("_CALL_"));
    if (marker < 0)
        marker = s.indexOf(QLatin1String("_PUT_"));
    if (marker >= 1) {
        const FuturesContract* c = exactRoot(s.left(marker));
        return c ? c->pointValue : 100.0;
    }
    // A spread of two months of one root moves as its legs do: a point is the root's point.
    if (const FuturesContract* root = s.contains(QLatin1Char('-')) ? spreadRootContract(s) : nullptr)
        return root->pointValue;
    const FuturesContract* c = rowFor(s);
    return c ? c->pointValue : 1.0;
}

bool isUnpricedFuture(const QString& symbol) {
    // A spread the table prices is one of two months of a tabled root; any other (CLM6-HOM6, two
    // roots whose points are worth different sums) has no point value a money figure may use.
    if (symbol.contains(QLatin1Char('-')) && canTradeBelowZero(symbol))
        return !spreadRootContract(symbol);
    return !futuresContractFor(symbol) && (isFuturesContractSymbol(symbol) || looksLikeDatedContract(symbol));
}

bool canTradeBelowZero(const QString& symbol) {
    const QString s = symbol.trimmed().toUpper();
    if (s.isEmpty() || s.contains(QLatin1String("_CALL_")) || s.contains(QLatin1String("_PUT_")))
        return false;
    const auto isFuture = [](const QString& leg) {
        return futuresContractFor(leg) || isFuturesContractSymbol(leg) || looksLikeDatedContract(leg);
    };
    if (const qsizetype dash = s.indexOf(QLatin1Char('-')); dash >= 1 && s.indexOf(QLatin1Char('-'), dash + 1) < 0)
        return isFuture(s.left(dash)) && isFuture(s.mid(dash + 1));
    return isFuture(s);
}

bool tradesOnAFuturesExchange(const QString& symbol) {
    return canTradeBelowZero(optionUnderlyingSymbol(symbol.trimmed().toUpper()));
}

const FuturesContract* spreadRootContract(const QString& symbol) {
    const QString s = symbol.trimmed().toUpper();
    const qsizetype dash = s.indexOf(QLatin1Char('-'));
    // Two legs that are one tabled contract's are futures: no other test is needed.
    if (dash < 1 || s.indexOf(QLatin1Char('-'), dash + 1) >= 0)
        return nullptr;
    const FuturesContract* near = futuresContractFor(s.left(dash));
    return near && near == futuresContractFor(s.mid(dash + 1)) ? near : nullptr;
}

std::optional<double> pricedMultiplier(const QString& symbol) {
    if (isUnpricedFuture(symbol))
        return std::nullopt;
    return contractMultiplier(symbol);
}

QString priceCurrency(const QString& symbol) {
    if (isUnpricedFuture(symbol))
        return {};
    const QString s = symbol.trimmed().toUpper();
    qsizetype marker = s.indexOf(QLatin1String("_CALL_"));
    if (marker < 0)
        marker = s.indexOf(QLatin1String("_PUT_"));
    const FuturesContract* c = marker >= 1                ? exactRoot(s.left(marker))
                               : s.contains(QLatin1Char('-')) ? spreadRootContract(s)
                                                              : rowFor(s);
    return c ? QString::fromLatin1(c->currency) : QStringLiteral("USD");
}

QString foreignCurrencyOf(const QString& symbol) {
    const QString currency = priceCurrency(symbol);
    return currency == QLatin1String("USD") ? QString() : currency;
}

std::optional<double> dollarsPerPoint(const QString& symbol) {
    if (priceCurrency(symbol) != QLatin1String("USD"))
        return std::nullopt;
    return contractMultiplier(symbol);
}

std::optional<double> dollarValueOfUnit(const QString& symbol, double price) {
    const std::optional<double> point = dollarsPerPoint(symbol);
    return point ? std::optional<double>(price * *point) : std::nullopt;
}

QString optionUnderlyingSymbol(const QString& symbol) {
    if (!symbol.contains(QLatin1String("_CALL_")) && !symbol.contains(QLatin1String("_PUT_")))
        return symbol;
    return symbol.left(symbol.indexOf(QLatin1Char('_')));
}

} // namespace quorvane
