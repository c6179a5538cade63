// The pattern memory's root symbol; see PatternMemoryRoot.h.
#include "market/PatternMemoryRoot.h"

#include "market/FuturesMonthCodes.h"

namespace quorvane {

namespace {

struct RootRow {
    const char* symbol;
    const char* root;
};

// Full-size roots map to themselves because the table is also the filter: a symbol without a row
// gets the empty result.
constexpr RootRow kRoots[] = {
    {"ES", "ES"},  {"NQ", "NQ"},  {"YM", "YM"},  {"RTY", "RTY"},
    {"MES", "ES"}, {"MNQ", "NQ"}, {"MYM", "YM"}, {"M2K", "RTY"},
};

} // namespace

QString patternMemoryRoot(const QString& symbol) {
    QString s = symbol.trimmed().toUpper();
    if (s.startsWith(QLatin1Char('/')))
        s.remove(0, 1);
    // Rows match whole strings, so the slash and the contract tail must go first: "/mesz5" becomes
    // "MESZ5", then "MES", and yields "ES".
    s.chop(contractTailLength(s));
    for (const RootRow& row : kRoots)
        if (s == QLatin1String(row.symbol))
            return QString::fromLatin1(row.root);
    return QString();
}

} // namespace quorvane
