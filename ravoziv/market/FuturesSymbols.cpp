// Futures root recognition; see FuturesSymbols.h.
#include "market/FuturesSymbols.h"

#include "market/CryptoSymbols.h"

#include <array>
#include <cstring>

namespace quorvane {
namespace {

constexpr std::array<const char*, 5> kEurexRoots{"FDAX", "FESX", "FGBL", "FDXM", "FDXS"};

constexpr std::array<const char*, 46> kFuturesRoots{
    "ES", "NQ", "YM", "RTY", "MES", "MNQ", "MYM", "M2K", "CL", "MCL", "QM", "GC", "MGC", "SI", "SIL", "HG",
    "PL", "PA", "NG", "QG",  "RB",  "HO",  "ZB",  "ZN",  "ZF", "ZT",  "UB", "ZC", "ZS",  "ZW", "ZL",  "ZM",
    "ZO", "HE", "LE", "GF",  "6E",  "6B",  "6J",  "6A",  "6C", "6S",  "6M", "6N", "DX",  "VX"};

constexpr const char* kMonthCodes = "FGHJKMNQUVXZ";

// A month code followed by one or two decimal digits.
bool isContractTail(QStringView rest) {
    if (rest.size() < 2 || rest.size() > 3)
        return false;
    if (rest.front().unicode() > 0x7F || !std::strchr(kMonthCodes, char(rest.front().unicode())))
        return false;
    for (qsizetype i = 1; i < rest.size(); ++i) {
        if (!rest[i].isDigit())
            return false;
    }
    return true;
}

} // namespace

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
