// Futures root recognition; see FuturesSymbols.h.
#include "market/FuturesSymbols.h"

#include "market/CalendarRules.h"
#include "market/CryptoSymbols.h"
#include "market/ExchangeCalendars.h"
#include "market/FuturesMonthCodes.h"
#include "market/Instruments.h"

#include <array>
#include <chrono>
#include <cstring>
#include <vector>

namespace quorvane {
namespace {

using namespace std::chrono;

// The roots are the contract table's: the Eurex rows apart, the listed ones in the table's order.
struct Roots {
    std::vector<const char*> all, listed, eurex;
};

const Roots& roots() {
    static const Roots r = [] {
        Roots out;
        for (const FuturesContract& c : futuresContracts())
            (std::strcmp(c.exchange, "EUREX") == 0 ? out.eurex : out.listed).push_back(c.root);
        out.all = out.listed;
        out.all.insert(out.all.end(), out.eurex.begin(), out.eurex.end());
        return out;
    }();
    return r;
}

constexpr std::array<const char*, 8> kQuarterlyIndexRoots{"ES", "NQ", "RTY", "YM", "MES", "MNQ", "M2K", "MYM"};

// The business days a root's roll counts: Eurex's own holidays for its rows, the US markets'
// for the American exchanges.
bool businessDay(const FuturesContract& c, sys_days d) {
    if (market::calendar::isWeekend(d))
        return false;
    const market::ExchangeCalendar calendar =
        std::strcmp(c.exchange, "EUREX") == 0 ? market::ExchangeCalendar::Xetra : market::ExchangeCalendar::UsEquity;
    return market::holidayStatus(calendar, year_month_day{d}) != market::HolidayStatus::Holiday;
}

sys_days anchorDay(const FuturesContract& c, year_month ym) {
    const ContractRoll& roll = c.roll;
    sys_days d;
    switch (roll.anchor) {
    case RollAnchor::ThirdFriday:
        return sys_days{ym / Friday[3]};
    case RollAnchor::SecondFriday:
        return sys_days{ym / Friday[2]};
    case RollAnchor::ThirdWednesday:
        return sys_days{ym / Wednesday[3]};
    case RollAnchor::LastFriday:
        return sys_days{ym / Friday[last]};
    case RollAnchor::LastThursday:
        return sys_days{ym / Thursday[last]};
    case RollAnchor::FirstDay:
        return sys_days{ym / 1};
    case RollAnchor::Day25:
        for (d = sys_days{ym / 25}; !businessDay(c, d); d -= days{1}) {
        }
        return d;
    case RollAnchor::Day10:
        for (d = sys_days{ym / 10}; !businessDay(c, d); d += days{1}) {
        }
        return d;
    case RollAnchor::LastBusinessDay:
        for (d = sys_days{ym / last}; !businessDay(c, d); d -= days{1}) {
        }
        return d;
    case RollAnchor::TenthBusinessDay: {
        int counted = businessDay(c, sys_days{ym / 1}) ? 1 : 0;
        for (d = sys_days{ym / 1}; counted < 10;) {
            d += days{1};
            counted += businessDay(c, d) ? 1 : 0;
        }
        return d;
    }
    }
    return sys_days{ym / 1};
}

// The last day the contract of `ym` is its root's front one.
sys_days rollDay(const FuturesContract& c, year_month ym) {
    sys_days d = anchorDay(c, ym + months{c.roll.monthOffset});
    if (!c.roll.businessDays)
        return d - days{c.roll.daysBefore};
    // A weekday anchor that falls on a holiday is taken the business day before.
    while (!businessDay(c, d))
        d -= days{1};
    for (int n = c.roll.daysBefore; n > 0; --n)
        for (d -= days{1}; !businessDay(c, d); d -= days{1}) {
        }
    return d;
}

// The contract month the root's prints belong to on a date: of the months of its cycle from a
// few before the date's (a rate contract stays front into its reference quarter) on, the first
// whose roll day is the date or later.
year_month frontMonth(const FuturesContract& c, const QDate& date) {
    if (!date.isValid())
        return year_month{};
    const sys_days today =
        sys_days(year_month_day(year(date.year()), month(unsigned(date.month())), day(unsigned(date.day()))));
    const year_month current{year(date.year()), month(unsigned(date.month()))};
    for (year_month ym = current - months{4}; ym <= current + months{30}; ym += months{1})
        if (((c.cycle >> (unsigned(ym.month()) - 1)) & 1u) && rollDay(c, ym) >= today)
            return ym;
    return year_month{};
}

const FuturesContract* exactRow(QStringView root) {
    for (const FuturesContract& c : futuresContracts())
        if (root.compare(QLatin1String(c.root), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

} // namespace

std::span<const char* const> futuresRoots() { return roots().all; }

bool isQuarterlyIndexRoot(QStringView root) {
    for (const char* r : kQuarterlyIndexRoots)
        if (root == QLatin1String(r))
            return true;
    return false;
}

QString frontContract(const QString& root, const QDate& date) {
    // Exact roots only: the text is sent to a trading plant as written.
    const FuturesContract* c = nullptr;
    for (const FuturesContract& row : futuresContracts())
        if (root == QLatin1String(row.root)) {
            c = &row;
            break;
        }
    if (!c)
        return QString();
    const year_month ym = frontMonth(*c, date);
    if (!ym.ok())
        return QString();
    return root + futuresMonthCode(int(unsigned(ym.month()))) + QString::number(int(ym.year()) % 10);
}

QString frontQuarterlyContract(const QString& root, const QDate& date) {
    return isQuarterlyIndexRoot(root) ? frontContract(root, date) : QString();
}

bool isFrontContractOf(QStringView contract, QStringView root, const QDate& date) {
    // Root, letter and year are read before the date is asked: a print of any other symbol
    // costs a few comparisons.
    const qsizetype tail = contract.size() - root.size();
    if ((tail != 2 && tail != 3) || !contract.startsWith(root, Qt::CaseInsensitive))
        return false;
    int yearDigits = 0;
    for (qsizetype i = root.size() + 1; i < contract.size(); ++i) {
        if (contract[i] < QLatin1Char('0') || contract[i] > QLatin1Char('9'))
            return false;
        yearDigits = yearDigits * 10 + (contract[i].unicode() - u'0');
    }
    const int letterMonth = futuresMonthOfCode(contract[root.size()].toUpper());
    const FuturesContract* c = letterMonth != 0 ? exactRow(root) : nullptr;
    if (!c)
        return false;
    const year_month ym = frontMonth(*c, date);
    const int y = int(ym.year());
    return ym.ok() && int(unsigned(ym.month())) == letterMonth && yearDigits == (tail == 2 ? y % 10 : y % 100);
}

bool isEurexSymbol(const QString& symbol) {
    const QString s = symbol.trimmed().toUpper();
    for (const char* root : roots().eurex) {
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
    for (const char* root : roots().listed) {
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
    for (const char* root : roots().eurex) {
        const QLatin1String r(root);
        if (s.startsWith(r) && isContractTail(QStringView(s).mid(r.size())))
            return true;
    }
    if (!isFuturesRootSymbol(s))
        return false;
    for (const char* root : roots().listed) {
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
    // The coin in another currency (BTC-EUR for BTCUSDT) prints another price.
    return sameCryptoMarket(wanted, traded);
}

bool isFuturesSymbol(const QString& symbol) {
    const QString s = symbol.trimmed().toUpper();
    if (s.isEmpty())
        return false;
    for (const char* root : roots().eurex) {
        if (s == QLatin1String(root))
            return true;
    }
    // A root alone, or a root and a contract's month letter and year: "KE" and "KEH7" are
    // futures, the shares KEY and TNA are not.
    const qsizetype tail = contractTailLength(s);
    for (const char* root : roots().listed) {
        const QLatin1String r(root);
        if (s == r || (tail > 0 && s.size() - tail == r.size() && s.startsWith(r)))
            return true;
    }
    return false;
}

bool looksLikeDatedContract(const QString& symbol) {
    const QString s = symbol.trimmed().toUpper();
    if (s.size() < 3 || s.size() > 7 || isCryptoSymbol(s))
        return false;
    for (const QChar ch : s)
        if (!((ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) || (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))))
            return false;
    const qsizetype tail = contractTailLength(s);
    const QStringView root = QStringView(s).left(s.size() - tail);
    if (tail == 0 || root.size() > 4)
        return false;
    for (const QChar ch : root)
        if (ch.isLetter())
            return true;
    return false;
}

} // namespace quorvane
