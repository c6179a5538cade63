// The contract table, built once on first use and only read afterwards. The values are the
// exchanges' published contract specifications; prices are in the units the exchanges quote
// them in (grains and livestock in cents, Treasuries in points and fractions of a point).
#include "market/Instruments.h"

#include <QHash>

#include "market/FuturesMonthCodes.h"

namespace quorvane {
namespace {

// CME Globex, and the other electronic sessions, as each exchange runs them.
constexpr const char* kGlobex = "Sun–Fri 17:00–16:00 CT";
constexpr const char* kGrains = "Sun–Fri 19:00–07:45, Mon–Fri 08:30–13:20 CT";
constexpr const char* kLivestock = "Mon–Fri 08:30–13:05 CT";
constexpr const char* kEurexIndex = "Mon–Fri 01:10–22:00 CET";
constexpr const char* kUntabled = "";

constexpr double k32nd = 1.0 / 32;

// root, tick size, tick value, point value, exchange, currency, session
constexpr FuturesContract kContracts[] = {
    // Equity indexes.
    {"ES", 0.25, 12.50, 50, "CME", "USD", kGlobex},
    {"MES", 0.25, 1.25, 5, "CME", "USD", kGlobex},
    {"NQ", 0.25, 5.00, 20, "CME", "USD", kGlobex},
    {"MNQ", 0.25, 0.50, 2, "CME", "USD", kGlobex},
    {"RTY", 0.10, 5.00, 50, "CME", "USD", kGlobex},
    {"M2K", 0.10, 0.50, 5, "CME", "USD", kGlobex},
    {"YM", 1.0, 5.00, 5, "CBOT", "USD", kGlobex},
    {"MYM", 1.0, 0.50, 0.5, "CBOT", "USD", kGlobex},
    {"NKD", 5.0, 25.00, 5, "CME", "USD", kGlobex},
    // Energy.
    {"CL", 0.01, 10.00, 1000, "NYMEX", "USD", kGlobex},
    {"MCL", 0.01, 1.00, 100, "NYMEX", "USD", kGlobex},
    {"QM", 0.025, 12.50, 500, "NYMEX", "USD", kGlobex},
    {"NG", 0.001, 10.00, 10000, "NYMEX", "USD", kGlobex},
    {"QG", 0.005, 12.50, 2500, "NYMEX", "USD", kGlobex},
    {"RB", 0.0001, 4.20, 42000, "NYMEX", "USD", kGlobex},
    {"HO", 0.0001, 4.20, 42000, "NYMEX", "USD", kGlobex},
    // Metals.
    {"GC", 0.10, 10.00, 100, "COMEX", "USD", kGlobex},
    {"MGC", 0.10, 1.00, 10, "COMEX", "USD", kGlobex},
    {"SI", 0.005, 25.00, 5000, "COMEX", "USD", kGlobex},
    {"SIL", 0.005, 5.00, 1000, "COMEX", "USD", kGlobex},
    {"HG", 0.0005, 12.50, 25000, "COMEX", "USD", kGlobex},
    {"PL", 0.10, 5.00, 50, "NYMEX", "USD", kGlobex},
    {"PA", 0.50, 50.00, 100, "NYMEX", "USD", kGlobex},
    // Treasuries: ZB and UB in 32nds, ZN in halves, ZF in quarters and ZT in eighths of a 32nd.
    {"ZB", k32nd, 31.25, 1000, "CBOT", "USD", kGlobex},
    {"UB", k32nd, 31.25, 1000, "CBOT", "USD", kGlobex},
    {"ZN", k32nd / 2, 15.625, 1000, "CBOT", "USD", kGlobex},
    {"ZF", k32nd / 4, 7.8125, 1000, "CBOT", "USD", kGlobex},
    {"ZT", k32nd / 8, 7.8125, 2000, "CBOT", "USD", kGlobex},
    // Grains in cents a bushel (a quarter cent a tick), soybean oil in cents a pound, meal in
    // dollars a short ton.
    {"ZC", 0.25, 12.50, 50, "CBOT", "USD", kGrains},
    {"ZS", 0.25, 12.50, 50, "CBOT", "USD", kGrains},
    {"ZW", 0.25, 12.50, 50, "CBOT", "USD", kGrains},
    {"ZO", 0.25, 12.50, 50, "CBOT", "USD", kGrains},
    {"ZL", 0.01, 6.00, 600, "CBOT", "USD", kGrains},
    {"ZM", 0.10, 10.00, 100, "CBOT", "USD", kGrains},
    // Livestock in cents a pound.
    {"HE", 0.025, 10.00, 400, "CME", "USD", kLivestock},
    {"LE", 0.025, 10.00, 400, "CME", "USD", kLivestock},
    {"GF", 0.025, 12.50, 500, "CME", "USD", kLivestock},
    // Currencies, in dollars a unit of the currency.
    {"6E", 0.00005, 6.25, 125000, "CME", "USD", kGlobex},
    {"6B", 0.0001, 6.25, 62500, "CME", "USD", kGlobex},
    {"6J", 0.0000005, 6.25, 12500000, "CME", "USD", kGlobex},
    {"6A", 0.00005, 5.00, 100000, "CME", "USD", kGlobex},
    {"6C", 0.00005, 5.00, 100000, "CME", "USD", kGlobex},
    {"6S", 0.00005, 6.25, 125000, "CME", "USD", kGlobex},
    {"6M", 0.00001, 5.00, 500000, "CME", "USD", kGlobex},
    {"6N", 0.00005, 5.00, 100000, "CME", "USD", kGlobex},
    // The dollar index and volatility, on their own exchanges.
    {"DX", 0.005, 5.00, 1000, "ICE", "USD", kUntabled},
    {"VX", 0.05, 50.00, 1000, "CFE", "USD", kUntabled},
    // Eurex.
    {"FDAX", 1.0, 25.00, 25, "EUREX", "EUR", kEurexIndex},
    {"FDXM", 1.0, 5.00, 5, "EUREX", "EUR", kEurexIndex},
    {"FDXS", 1.0, 1.00, 1, "EUREX", "EUR", kEurexIndex},
    {"FESX", 1.0, 10.00, 10, "EUREX", "EUR", kEurexIndex},
    {"FGBL", 0.01, 10.00, 1000, "EUREX", "EUR", kUntabled},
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
    const FuturesContract* c = rowFor(s);
    return c ? c->pointValue : 1.0;
}

QString optionUnderlyingSymbol(const QString& symbol) {
    if (!symbol.contains(QLatin1String("_CALL_")) && !symbol.contains(QLatin1String("_PUT_")))
        return symbol;
    return symbol.left(symbol.indexOf(QLatin1Char('_')));
}

} // namespace quorvane
