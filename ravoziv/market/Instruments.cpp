// Fixed tables of futures roots; built once on first use and only read afterwards.
#include "market/Instruments.h"

#include <QHash>
#include <QString>

#include "market/FuturesMonthCodes.h"

namespace quorvane {
namespace {

struct RootValue {
    const char* root;
    double value;
};

constexpr RootValue kTickSizes[] = {
    {"ES", 0.25},      {"MES", 0.25},  {"NQ", 0.25},   {"MNQ", 0.25},    {"YM", 1.0},      {"MYM", 1.0},
    {"RTY", 0.1},      {"M2K", 0.1},   {"CL", 0.01},   {"MCL", 0.01},    {"NG", 0.001},    {"GC", 0.1},
    {"MGC", 0.1},      {"SI", 0.005},  {"HG", 0.0005}, {"ZB", 1.0 / 32}, {"ZN", 1.0 / 64}, {"6E", 0.00005},
    {"6J", 0.0000005}, {"6B", 0.0001}, {"NKD", 5.0},   {"FDAX", 1.0},    {"FESX", 1.0},    {"FGBL", 0.01},
};

constexpr RootValue kMultipliers[] = {
    {"ES", 50},       {"MES", 5},    {"NQ", 20},   {"MNQ", 2},     {"YM", 5},     {"MYM", 0.5},   {"RTY", 50},
    {"M2K", 5},       {"CL", 1000},  {"MCL", 100}, {"NG", 10000},  {"GC", 100},   {"MGC", 10},    {"SI", 5000},
    {"SIL", 1000},    {"HG", 25000}, {"ZB", 1000}, {"ZN", 1000},   {"ZF", 1000},  {"UB", 1000},   {"ZT", 2000},
    {"ZC", 50},       {"ZS", 50},    {"ZW", 50},   {"6E", 125000}, {"6B", 62500}, {"6A", 100000}, {"6C", 100000},
    {"6J", 12500000}, {"FDAX", 25},  {"FESX", 10}, {"FGBL", 1000},
};

template <size_t N>
QHash<QString, double> buildTable(const RootValue (&rows)[N]) {
    QHash<QString, double> table;
    table.reserve(static_cast<qsizetype>(N));
    for (const RootValue& r : rows)
        table.insert(QString::fromLatin1(r.root), r.value);
    return table;
}

const QHash<QString, double>& tickTable() {
    static const QHash<QString, double> table = buildTable(kTickSizes);
    return table;
}

const QHash<QString, double>& multiplierTable() {
    static const QHash<QString, double> table = buildTable(kMultipliers);
    return table;
}

// Longest root first, leaving a contract code behind.
const double* lookupWithContract(const QHash<QString, double>& table, const QString& s) {
    for (qsizetype len = s.size() - 2; len >= 1; --len) {
        auto it = table.constFind(s.left(len));
        if (it != table.cend() && isContractTail(QStringView(s).mid(len)))
            return &it.value();
    }
    return nullptr;
}

} // namespace

double tickSizeForSymbol(const QString& symbol) {
    const QString s = symbol.trimmed().toUpper();
    if (s.isEmpty())
        return 0.01;
    const auto& table = tickTable();
    if (auto it = table.constFind(s); it != table.cend())
        return it.value();
    if (const double* v = lookupWithContract(table, s))
        return *v;
    return 0.01;
}

double contractMultiplier(const QString& symbol) {
    const QString s = symbol.trimmed().toUpper();
    if (s.isEmpty())
        return 1.0;
    const auto& table = multiplierTable();
    if (auto it = table.constFind(s); it != table.cend())
        return it.value();
    qsizetype marker = s.indexOf(QLatin1String("_CALL_"));
    if (marker < 0)
        marker = s.indexOf(QLatin1String("_PUT_"));
    if (marker >= 1) {
        auto it = table.constFind(s.left(marker));
        return it != table.cend() ? it.value() : 100.0;
    }
    if (s.size() >= 3)
        if (const double* v = lookupWithContract(table, s))
            return *v;
    return 1.0;
}

QString optionUnderlyingSymbol(const QString& symbol) {
    if (!symbol.contains(QLatin1String("_CALL_")) && !symbol.contains(QLatin1String("_PUT_")))
        return symbol;
    return symbol.left(symbol.indexOf(QLatin1Char('_')));
}

} // namespace quorvane
