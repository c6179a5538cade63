// Futures root recognition; see FuturesSymbols.h.
#include "market/FuturesSymbols.h"

#include <array>

namespace quorvane {
namespace {

constexpr std::array<const char*, 5> kEurexRoots{"FDAX", "FESX", "FGBL", "FDXM", "FDXS"};

constexpr std::array<const char*, 46> kFuturesRoots{
    "ES", "NQ", "YM", "RTY", "MES", "MNQ", "MYM", "M2K", "CL", "MCL", "QM", "GC", "MGC", "SI", "SIL", "HG",
    "PL", "PA", "NG", "QG",  "RB",  "HO",  "ZB",  "ZN",  "ZF", "ZT",  "UB", "ZC", "ZS",  "ZW", "ZL",  "ZM",
    "ZO", "HE", "LE", "GF",  "6E",  "6B",  "6J",  "6A",  "6C", "6S",  "6M", "6N", "DX",  "VX"};

} // namespace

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
