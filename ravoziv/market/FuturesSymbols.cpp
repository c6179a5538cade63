// Futures root recognition; see FuturesSymbols.h.
#include "market/FuturesSymbols.h"

#include "market/CryptoSymbols.h"
#include "market/FuturesMonthCodes.h"
#include "market/OptionsExpirations.h"

#include <array>
#include <chrono>

namespace quorvane {
namespace {

// The listed roots, then the Eurex ones, in one array: futuresRoots() hands out the whole.
constexpr std::array<const char*, 51> kAllRoots{
    "ES",   "NQ",   "YM",   "RTY",  "MES",  "MNQ", "MYM", "M2K", "CL", "MCL", "QM", "GC", "MGC",
    "SI",   "SIL",  "HG",   "PL",   "PA",   "NG",  "QG",  "RB",  "HO", "ZB",  "ZN", "ZF", "ZT",
    "UB",   "ZC",   "ZS",   "ZW",   "ZL",   "ZM",  "ZO",  "HE",  "LE", "GF",  "6E", "6B", "6J",
    "6A",   "6C",   "6S",   "6M",   "6N",   "DX",  "VX",  "FDAX", "FESX", "FGBL", "FDXM", "FDXS"};
constexpr std::span<const char* const> kFuturesRoots{kAllRoots.data(), 46};
constexpr std::span<const char* const> kEurexRoots{kAllRoots.data() + 46, 5};

constexpr std::array<const char*, 8> kQuarterlyIndexRoots{"ES", "NQ", "RTY", "YM", "MES", "MNQ", "M2K", "MYM"};

struct Quarter {
    int year = 0;
    int month = 0; // 3, 6, 9 or 12; 0 for none
};

// The first quarterly month of the date's year or the next whose roll date is the date or later.
Quarter frontQuarter(const QDate& date) {
    using namespace std::chrono;
    if (!date.isValid())
        return {};
    static constexpr int kQuarterMonths[] = {3, 6, 9, 12};
    const sys_days today = sys_days(year_month_day(year(date.year()), month(unsigned(date.month())),
                                                   day(unsigned(date.day()))));
    for (int y = date.year(); y <= date.year() + 1; ++y)
        for (const int m : kQuarterMonths) {
            const sys_days roll = sys_days(thirdFriday(year(y) / month(unsigned(m)))) - days(8);
            if (roll >= today)
                return {y, m};
        }
    return {};
}

} // namespace

std::span<const char* const> futuresRoots() { return kAllRoots; }

bool isQuarterlyIndexRoot(QStringView root) {
    for (const char* r : kQuarterlyIndexRoots)
        if (root == QLatin1String(r))
            return true;
    return false;
}

QString frontQuarterlyContract(const QString& root, const QDate& date) {
    if (!isQuarterlyIndexRoot(root))
        return QString();
    const Quarter q = frontQuarter(date);
    if (q.month == 0)
        return QString();
    return root + futuresMonthCode(q.month) + QString::number(q.year % 10);
}

bool isFrontQuarterlyContractOf(QStringView contract, QStringView root, const QDate& date) {
    // Root, letter and year are read before the date is asked: a print of any other symbol
    // costs a few comparisons.
    const qsizetype tail = contract.size() - root.size();
    if ((tail != 2 && tail != 3) || !contract.startsWith(root, Qt::CaseInsensitive))
        return false;
    bool known = false;
    for (const char* r : kQuarterlyIndexRoots)
        known = known || root.compare(QLatin1String(r), Qt::CaseInsensitive) == 0;
    if (!known)
        return false;
    int year = 0;
    for (qsizetype i = root.size() + 1; i < contract.size(); ++i) {
        if (contract[i] < QLatin1Char('0') || contract[i] > QLatin1Char('9'))
            return false;
        year = year * 10 + (contract[i].unicode() - u'0');
    }
    const Quarter q = frontQuarter(date);
    return q.month != 0 && contract[root.size()].toUpper() == futuresMonthCode(q.month) &&
           year == (tail == 2 ? q.year % 10 : q.year % 100);
}

bool isEurexSymbol(const QString& symbol) {
    const QString s = symbol.trimmed().toUpper();
    for (const char* root : kEurexRoots) {
        if (s == QLatin1String(root))
            return true;
    }
    return false;
}

// A listed root followed by anything of up to three characters would take HOOD, CLOV and ZMAX
// for futures; a contract is the root plus one month code and one or two year digits, as the
// gamma symbol table reads contracts.
bool isFuturesRootSymbol(const QString& symbol) {
    const QString s = symbol.trimmed().toUpper();
    if (s.isEmpty())
        return false;
    if (isEurexSymbol(s))
        return true;
    for (const char* root : kFuturesRoots) {
        const QLatin1String r(root);
        if (s == r)
            return true;
        if (s.startsWith(r) && isContractTail(QStringView(s).mid(r.size())))
            return true;
    }
    return false;
}

bool isFuturesContractSymbol(const QString& symbol) {
    const QString s = symbol.trimmed().toUpper();
    if (s.isEmpty())
        return false;
    if (isEurexSymbol(s))
        return true;
    // A Eurex contract code (FDAXZ5) is as much a contract as ESZ5 is.
    for (const char* root : kEurexRoots) {
        const QLatin1String r(root);
        if (s.startsWith(r) && isContractTail(QStringView(s).mid(r.size())))
            return true;
    }
    if (!isFuturesRootSymbol(s))
        return false;
    for (const char* root : kFuturesRoots) {
        const QLatin1String r(root);
        if (s == r)
            return true;
        if (s.startsWith(r) && isContractTail(QStringView(s).mid(r.size())))
            return true;
    }
    return false;
}

bool tradeSymbolMatches(const QString& wanted, const QString& traded) {
    if (wanted.isEmpty() || traded.isEmpty())
        return false;
    if (wanted.compare(traded, Qt::CaseInsensitive) == 0)
        return true;
    // Compared in place: the live tape asks this once per print, so it must not allocate.
    if (traded.size() > wanted.size() && QStringView(traded).startsWith(wanted, Qt::CaseInsensitive)) {
        const QStringView rest = QStringView(traded).mid(wanted.size());
        if (rest.size() < 4) {
            qsizetype i = 0;
            if (i < rest.size() && rest[i].isLetter())
                ++i;
            bool digits = i < rest.size();
            for (; i < rest.size(); ++i)
                digits = digits && rest[i].isDigit();
            if (digits)
                return true;
        }
    }
    if (isCryptoSymbol(wanted) && isCryptoSymbol(traded))
        return cryptoBaseAsset(wanted).compare(cryptoBaseAsset(traded), Qt::CaseInsensitive) == 0;
    return false;
}

bool isFuturesSymbol(const QString& symbol) {
    const QString s = symbol.trimmed().toUpper();
    if (s.isEmpty())
        return false;
    for (const char* root : kEurexRoots) {
        if (s == QLatin1String(root))
            return true;
    }
    for (const char* root : kFuturesRoots) {
        const QLatin1String r(root);
        if (s.startsWith(r) && s.size() - r.size() <= 3)
            return true;
    }
    return false;
}

} // namespace quorvane
