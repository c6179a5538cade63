#include "market/SymbolMatch.h"

#include "market/CryptoSymbols.h"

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

bool tradeSymbolMatches(const QString& requested, const QString& candidate) {
    if (requested.isEmpty() || candidate.isEmpty())
        return false;
    if (requested.compare(candidate, Qt::CaseInsensitive) == 0)
        return true;
    if (candidate.size() > requested.size() && candidate.startsWith(requested, Qt::CaseInsensitive) &&
        symbolMatchContractRest(QStringView(candidate).mid(requested.size())))
        return true;
    if (isCryptoSymbol(requested) && isCryptoSymbol(candidate))
        return cryptoBaseAsset(requested) == cryptoBaseAsset(candidate);
    return false;
}

bool ladderSymbolMatches(const QString& ladderSymbol, const QString& feedSymbol) {
    if (feedSymbol.isEmpty() || ladderSymbol.isEmpty())
        return false;
    if (feedSymbol == ladderSymbol)
        return true;
    if (isCryptoSymbol(feedSymbol) && isCryptoSymbol(ladderSymbol) &&
        cryptoBaseAsset(feedSymbol) == cryptoBaseAsset(ladderSymbol))
        return true;
    if (feedSymbol.size() <= ladderSymbol.size() || !feedSymbol.startsWith(ladderSymbol, Qt::CaseSensitive))
        return false;
    return symbolMatchContractRest(QStringView(feedSymbol).mid(ladderSymbol.size()));
}

bool isEurexSymbol(const QString& symbol) {
    const QString s = symbol.trimmed().toUpper();
    return s == QLatin1String("FDAX") || s == QLatin1String("FESX") || s == QLatin1String("FGBL") ||
           s == QLatin1String("FDXM") || s == QLatin1String("FDXS");
}

} // namespace quorvane
