// The panel code table. Two codes may share one command; a lookup by command finds the first.
#include "render/mnemonics.h"

namespace quorvane::mnemonics {

// Built on the first call and kept until the program ends, so the reference and the rows stay
// valid for callers. Both lookups scan from the top, which makes row order part of the behaviour:
// BRD stands before EUB, so "view.panel.marketBoard" gives BRD, while either code leads to that
// command. A code entered twice would leave its second row out of reach of commandIdFor().
const std::vector<PanelCode>& table() {
    static const std::vector<PanelCode> rows = {
        {"ACCT", "view.panel.account", "Account"},
        {"POS", "view.panel.positions", "Positions"},
        {"ORD", "view.panel.orders", "Orders"},
        {"RISK", "view.panel.risk", "Risk"},
        {"WL", "view.panel.watchlist", "Watchlist"},
        {"OVW", "view.panel.overview", "Overview"},
        {"CVD", "view.panel.cvd", "Cumulative Volume Delta"},
        {"SCAN", "view.panel.scanner", "Scanner"},
        {"NEWS", "view.panel.news", "News"},
        {"GRK", "view.panel.greeks", "Greeks"},
        {"RPLY", "view.panel.replay", "Replay"},
        {"BT", "view.panel.backtest", "Backtest"},
        {"MACD", "view.panel.macd", "MACD"},
        {"STOCH", "view.panel.stochastic", "Stochastic"},
        {"ICHI", "view.panel.ichimoku", "Ichimoku"},
        {"FIB", "view.panel.fibonacci", "Fibonacci"},
        {"DONCH", "view.panel.donchian", "Donchian"},
        {"OBV", "view.panel.obv", "On-Balance Volume"},
        {"SQZ", "view.panel.squeeze", "Squeeze"},
        {"CHOP", "view.panel.choppiness", "Choppiness"},
        {"CORR", "view.panel.correlation", "Correlation"},
        {"COINT", "view.panel.cointegration", "Cointegration"},
        {"GRNG", "view.panel.granger", "Granger Causality"},
        {"CUSUM", "view.panel.cusum", "CUSUM"},
        {"MON", "view.panel.marketMonitor", "Market Monitor"},
        {"BRD", "view.panel.marketBoard", "Market Board"},
        {"EUB", "view.panel.marketBoard", "Market Board"},
        {"FA", "view.panel.fundamentals", "Fundamentals"},
        {"INSD", "view.panel.insiderActivity", "Insider Activity"},
        {"OWN", "view.panel.institutionalOwnership", "Institutional Ownership"},
        {"ANR", "view.panel.analystRatings", "Analyst Ratings"},
        {"BP", "view.panel.corporateBlueprint", "Corporate Blueprint"},
        {"SECM", "view.panel.securityMaster", "Security Master"},
        {"FINS", "view.panel.financialsSheet", "Financials Sheet"},
        {"SCOR", "view.panel.stockScorecard", "Stock Scorecard"},
        {"SCRN", "view.panel.stockScreener", "Stock Screener"},
        {"CAPR", "view.panel.capitalReturns", "Capital Returns"},
        {"JRNL", "view.panel.journal", "Journal"},
        {"NOTE", "view.panel.notes", "Notes"},
        {"PLAY", "view.panel.playbook", "Playbook"},
        {"ALRT", "view.panel.alerts", "Alerts"},
        {"CDX", "view.panel.codex", "Codex"},
        {"LITE", "view.theme.toggle", "Toggle light / dark"},
    };
    return rows;
}

// Finds the code for a full command id. The view's length is passed on, so the text need not end
// in a null. Surrounding spaces are ignored but case is not: " view.panel.orders " gives ORD,
// "View.Panel.Orders" gives an empty string, as does an unknown or blank key.
QString codeFor(std::string_view panelKey) {
    const QString key = QString::fromUtf8(panelKey.data(), static_cast<qsizetype>(panelKey.size())).trimmed();
    if (key.isEmpty())
        return {};
    for (const PanelCode& row : table()) {
        if (key == QLatin1String(row.commandId))
            return QString::fromLatin1(row.code);
    }
    return {};
}

// The reverse lookup, tolerant of how a code is typed: " pos " gives "view.panel.positions". The
// whole code has to match, so "PO" finds nothing, and blank or unknown input returns an empty
// string that callers must check for.
QString commandIdFor(QStringView code) {
    // Trimming a view copies nothing; it still points into the caller's text.
    const QStringView trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return {};
    for (const PanelCode& row : table())
        if (trimmed.compare(QLatin1String(row.code), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(row.commandId);
    return {};
}

} // namespace quorvane::mnemonics
