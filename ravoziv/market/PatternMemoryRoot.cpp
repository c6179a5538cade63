// The pattern memory's root symbol; see PatternMemoryRoot.h.
#include "market/PatternMemoryRoot.h"

namespace quorvane {

namespace {

bool isMonthCode(QChar c) { return QStringLiteral("FGHJKMNQUVXZ").contains(c); }

struct RootRow {
    const char* symbol;
    const char* root;
};

constexpr RootRow kRoots[] = {
    {"ES", "ES"},  {"NQ", "NQ"},  {"YM", "YM"},  {"RTY", "RTY"},
    {"MES", "ES"}, {"MNQ", "NQ"}, {"MYM", "YM"}, {"M2K", "RTY"},
};

} // namespace

QString patternMemoryRoot(const QString& symbol) {
    QString s = symbol.trimmed().toUpper();
    if (s.startsWith(QLatin1Char('/')))
        s.remove(0, 1);
    const qsizetype n = s.size();
    if (n > 3 && s.at(n - 1).isDigit() && s.at(n - 2).isDigit() && isMonthCode(s.at(n - 3)))
        s.chop(3);
    else if (n > 2 && s.at(n - 1).isDigit() && isMonthCode(s.at(n - 2)))
        s.chop(2);
    for (const RootRow& row : kRoots)
        if (s == QLatin1String(row.symbol))
            return QString::fromLatin1(row.root);
    return QString();
}

} // namespace quorvane
