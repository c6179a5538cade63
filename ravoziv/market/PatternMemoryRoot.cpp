// The pattern memory's root symbol; see PatternMemoryRoot.h.
#include "market/PatternMemoryRoot.h"

#include "market/FuturesSymbols.h"

namespace quorvane {

QString patternMemoryRoot(const QString& symbol) {
    QString s = symbol.trimmed().toUpper();
    if (s.startsWith(QLatin1Char('/')))
        s.remove(0, 1);
    s = s.trimmed();
    if (s.isEmpty() || !isFuturesContractSymbol(s))
        return s;
    // A contract: the root, then one month code and one or two year digits.
    int digits = 0;
    while (digits < 2 && digits < s.size() && s.at(s.size() - 1 - digits).isDigit())
        ++digits;
    const int month = s.size() - 1 - digits;
    if (digits == 0 || month < 1 || !QStringLiteral("FGHJKMNQUVXZ").contains(s.at(month)))
        return s;
    const QString root = s.left(month);
    return isFuturesContractSymbol(root) ? root : s;
}

} // namespace quorvane
