#include "market/SymbolMatch.h"

#include "market/CryptoSymbols.h"
#include "market/FuturesMonthCodes.h"

namespace quorvane {

namespace {

// The rest of a contract after its root: an optional letter, then only decimal digits,
// shorter than four characters in all; a lone letter is not a contract.
bool symbolMatchContractRest(QStringView rest) {
    if (rest.isEmpty() || rest.size() > 3)
        return false;
    qsizetype i = 0;
    if (rest.at(0).isLetter())
        i = 1;
    if (i >= rest.size())
        return false;
    for (; i < rest.size(); ++i)
        if (!rest.at(i).isDigit())
            return false;
    return true;
}

} // namespace

bool ladderSymbolMatches(const QString& ladderSymbol, const QString& feedSymbol) {
    if (feedSymbol.isEmpty() || ladderSymbol.isEmpty())
        return false;
    if (feedSymbol == ladderSymbol)
        return true;
    if (sameCryptoMarket(feedSymbol, ladderSymbol))
        return true;
    if (feedSymbol.size() <= ladderSymbol.size() || !feedSymbol.startsWith(ladderSymbol, Qt::CaseSensitive))
        return false;
    return symbolMatchContractRest(QStringView(feedSymbol).mid(ladderSymbol.size()));
}

bool sameInstrument(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
    const QString& longer = a.size() >= b.size() ? a : b;
    const QString& shorter = a.size() >= b.size() ? b : a;
    if (longer.size() <= shorter.size() || !longer.startsWith(shorter))
        return false;
    const QStringView rest = QStringView(longer).mid(shorter.size());
    return rest.front() == QLatin1Char('-') || isContractTail(rest);
}

} // namespace quorvane
