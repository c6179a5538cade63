// The chooser's picks; see OnboardingPicks.h.
#include "tools/OnboardingPicks.h"

#include "market/CryptoSymbols.h"

#include <QFile>
#include <QSettings>
#include <QTextStream>

namespace quorvane::onboarding {

// Exact, case-sensitive match against the untranslated tokens of the chooser's table: "US" is a
// region, "us" is not, so callers upper-case or pass the table's own spelling.
bool isStockRegion(const QString& s) {
    return s == QLatin1String("US") || s == QLatin1String("EUROPE") || s == QLatin1String("CHINA");
}

// Same exact matching for the second stock list. The chooser also uses both tests to decide which
// labels are translated.
bool isStockStyle(const QString& s) {
    return s == QLatin1String("MOMENTUM") || s == QLatin1String("VALUE") || s == QLatin1String("GROWTH") ||
           s == QLatin1String("GLOBAL");
}

QString presetForPicks(const QStringList& markets) {
    // A preset is tied to a single market. No pick, or two picks such as stocks and crypto, gives
    // an empty string, which deskTitleFor turns into "OPENING DESK".
    if (markets.size() != 1)
        return {};
    static const struct {
        const char* market;
        const char* preset;
    } kPresets[] = {
        {"options", "options-desk"}, {"stocks", "equity-research"}, {"crypto", "crypto-desk"}, {"forex", "fx-desk"}};
    for (const auto& p : kPresets)
        if (markets.first() == QLatin1String(p.market))
            return QLatin1String(p.preset);
    return {};
}

// The order of the list decides. {"US", "SOL", "BTC"} skips the region and gives "SOL-PERP";
// {"US", "VALUE"} runs to the end and gives an empty string.
QString openingSymbolFor(const QStringList& instruments) {
    for (const QString& i : instruments) {
        if (isStockRegion(i) || isStockStyle(i))
            continue;
        if (i == QLatin1String("BTC") || i == QLatin1String("ETH") || i == QLatin1String("SOL"))
            return i + QStringLiteral("-PERP");
        return i.contains(QLatin1Char('/')) ? canonicalUserSymbol(i) : i;
    }
    return {};
}

void rememberStockStyle(const QString& style) {
    QSettings settings;
    if (style.isEmpty())
        settings.remove(QStringLiteral("prefs/stock_style"));
    else
        settings.setValue(QStringLiteral("prefs/stock_style"), style);
}

// Splits one mixed list in two. Stock styles are not filtered out here, so they must not be in the
// list; the chooser hands its style over as a separate argument.
void rememberInstruments(const QStringList& instruments) {
    QStringList regions;
    QStringList marquee;
    for (const QString& i : instruments) {
        if (isStockRegion(i))
            regions.append(i);
        else
            marquee.append(i.contains(QLatin1Char('/')) ? canonicalUserSymbol(i) : i);
    }
    QSettings settings;
    if (!marquee.isEmpty())
        settings.setValue(QStringLiteral("prefs/marquee_symbols"), marquee.join(QLatin1Char(',')));
    // Order matters again: with US and CHINA picked, US is stored because it comes first.
    if (!regions.isEmpty())
        settings.setValue(QStringLiteral("prefs/board_region"), regions.first());
}

void traceAllocation(const QStringList& markets, const QStringList& instruments, const QString& style,
                     const QString& preset, const QString& symbol) {
    const QString path = QString::fromUtf8(qgetenv("QUORVANE_WELCOME_TRACE"));
    if (path.isEmpty())
        return;
    // Truncate replaces an earlier trace, so the file holds the latest call alone. A file that
    // cannot be opened is skipped silently.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    QTextStream out(&file);
    out << "picks=" << markets.join(QLatin1Char(',')) << '\n';
    out << "instruments=" << instruments.join(QLatin1Char(',')) << '\n';
    out << "style=" << style << '\n';
    out << "preset=" << preset << '\n';
    out << "symbol=" << symbol << '\n';
}

QString deskTitleFor(const QString& preset) {
    if (preset == QLatin1String("fx-desk"))
        return QStringLiteral("FX DESK");
    if (preset == QLatin1String("crypto-desk"))
        return QStringLiteral("CRYPTO DESK");
    if (preset == QLatin1String("options-desk"))
        return QStringLiteral("OPTIONS DESK");
    if (preset == QLatin1String("equity-research"))
        return QStringLiteral("EQUITY RESEARCH");
    // Reached for the empty preset and for a name not listed above. The titles are English keys;
    // the review page passes them through tr_.
    return QStringLiteral("OPENING DESK");
}

} // namespace quorvane::onboarding
