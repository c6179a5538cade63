// Built-in symbol table and symbol search; see SymbolUniverse.h.
#include "market/SymbolUniverse.h"

#include <QHash>

#include <algorithm>

namespace quorvane {

namespace {

// Ranks a fixed table of symbols against a query and adds what remote searches supplied while the
// process runs. searchSymbols scores the table rows with scoreOf, sorts the hits, then appends the
// stored remote answer if it belongs to the same query; symbolDescription asks the table first and
// the learned map second. mergeRemoteSymbols and setRemoteResults fill that shared state
// separately, so a remote symbol can be listed without a description. The state has no lock, so a
// call that changes it must not overlap with another that uses it.
struct SymbolRow {
    const char* symbol;
    const char* description;
};

constexpr SymbolRow kSymbols[] = {
    {"ES", "E-mini S&P 500"},
    {"NQ", "E-mini Nasdaq-100"},
    {"RTY", "E-mini Russell 2000"},
    {"YM", "E-mini Dow"},
    {"GC", "Gold"},
    {"SI", "Silver"},
    {"CL", "Crude Oil"},
    {"NG", "Natural Gas"},
    {"ZB", "30-Year T-Bond"},
    {"ZN", "10-Year T-Note"},
    {"6E", "Euro FX"},
    {"6J", "Japanese Yen"},
    {"6B", "British Pound"},
    {"FDAX", "DAX Index"},
    {"FESX", "Euro Stoxx 50"},
    {"FGBL", "Euro-Bund"},
    {"AAPL", "Apple"},
    {"MSFT", "Microsoft"},
    {"GOOGL", "Alphabet (Google)"},
    {"AMZN", "Amazon"},
    {"META", "Meta Platforms"},
    {"NVDA", "NVIDIA"},
    {"TSLA", "Tesla"},
    {"BRK.B", "Berkshire Hathaway"},
    {"JPM", "JPMorgan Chase"},
    {"V", "Visa"},
    {"MA", "Mastercard"},
    {"JNJ", "Johnson & Johnson"},
    {"WMT", "Walmart"},
    {"PG", "Procter & Gamble"},
    {"UNH", "UnitedHealth"},
    {"HD", "Home Depot"},
    {"BAC", "Bank of America"},
    {"XOM", "Exxon Mobil"},
    {"CVX", "Chevron"},
    {"PFE", "Pfizer"},
    {"DIS", "Disney"},
    {"ADBE", "Adobe"},
    {"CRM", "Salesforce"},
    {"NFLX", "Netflix"},
    {"INTC", "Intel"},
    {"AMD", "Advanced Micro Devices"},
    {"QCOM", "Qualcomm"},
    {"AVGO", "Broadcom"},
    {"ORCL", "Oracle"},
    {"CSCO", "Cisco"},
    {"IBM", "IBM"},
    {"SPY", "S&P 500 ETF"},
    {"QQQ", "Nasdaq-100 ETF"},
    {"IWM", "Russell 2000 ETF"},
    {"DIA", "Dow ETF"},
    {"GLD", "Gold ETF"},
    {"SLV", "Silver ETF"},
    {"USO", "Crude Oil ETF"},
    {"TLT", "20+ Year Treasury ETF"},
    {"HYG", "High-Yield Bond ETF"},
    {"XLF", "Financials Sector"},
    {"XLK", "Technology Sector"},
    {"XLE", "Energy Sector"},
    {"XLV", "Health Care Sector"},
    {"XLI", "Industrials Sector"},
    {"XLY", "Consumer Discretionary Sector"},
    {"XLP", "Consumer Staples Sector"},
    {"XLU", "Utilities Sector"},
    {"XLB", "Materials Sector"},
    {"COIN", "Coinbase"},
    {"MSTR", "MicroStrategy"},
    {"MARA", "Marathon Digital"},
    {"RIOT", "Riot Platforms"},
};

struct Learned {
    QHash<QString, QString> descriptions; // trimmed, upper-cased symbol -> description
    QString lastQuery;                    // trimmed, upper-cased
    QStringList lastSymbols;
};

Learned& learned() {
    static Learned state;
    return state;
}

// 0 exact, 1 symbol prefix, 2 description word prefix, 3 symbol substring, 4 description
// substring, 5 subsequence of the symbol; -1 no hit.
int scoreOf(const QString& q, const QString& s, const QString& d) {
    // Tested before the prefix rule, which an exact match would also pass.
    if (s == q)
        return 0;
    if (s.startsWith(q))
        return 1;
    // Words are cut at spaces only, so "(GOOGLE)" starts with its bracket: the query GOOGLE misses
    // GOOGL here and scores 4 through the description.
    for (const QString& word : d.split(u' ', Qt::SkipEmptyParts))
        if (word.startsWith(q))
            return 2;
    if (s.contains(q))
        return 3;
    if (d.contains(q))
        return 4;
    // The query's characters must occur in order, gaps allowed: NDA against NVDA matches N, skips
    // V, then matches D and A, so qi reaches 3 and the score is 5.
    if (q.size() >= 2) {
        qsizetype qi = 0;
        for (qsizetype i = 0; i < s.size() && qi < q.size(); ++i)
            if (s.at(i) == q.at(qi))
                ++qi;
        if (qi == q.size())
            return 5;
    }
    return -1;
}

} // namespace

// Built and sorted on the first call; later calls return a reference to the same list.
const QStringList& symbolUniverse() {
    static const QStringList universe = [] {
        QStringList all;
        all.reserve(std::size(kSymbols));
        for (const SymbolRow& row : kSymbols)
            all << QString::fromLatin1(row.symbol);
        std::sort(all.begin(), all.end(),
                  [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
        return all;
    }();
    return universe;
}

QString typedSymbol(const QString& text) {
    // simplified() leaves single blanks between words and none at the ends, so more than two
    // blanks means more than three words, and padding does not count towards the length.
    const QString s = text.simplified().toUpper();
    if (s.isEmpty() || s.size() > kTypedSymbolMaxLength || s.count(QLatin1Char(' ')) > 2)
        return {};
    // Tickers are written in plain ASCII everywhere a feed or broker takes them; an accented
    // company name ("Nestlé") or another script is a search, not a symbol.
    for (const QChar c : s)
        if (!c.isPrint() || c.unicode() > 0x7E)
            return {};
    return s;
}

QStringList searchSymbols(const QString& query) {
    const QString q = query.trimmed().toUpper();
    if (q.isEmpty())
        return symbolUniverse();
    struct Hit {
        int score;
        QString symbol;
    };
    QList<Hit> hits;
    hits.reserve(std::size(kSymbols));
    for (const SymbolRow& row : kSymbols) {
        const QString symbol = QString::fromLatin1(row.symbol);
        const int score = scoreOf(q, symbol.toUpper(), QString::fromUtf8(row.description).toUpper());
        if (score >= 0)
            hits.append({score, symbol});
    }
    // std::sort is not stable, so the symbol breaks ties: for GOLD both GC and GLD score 2, and GC
    // comes first.
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.score != b.score)
            return a.score < b.score;
        return QString::compare(a.symbol, b.symbol, Qt::CaseSensitive) < 0;
    });
    QStringList out;
    out.reserve(hits.size());
    for (const Hit& h : hits)
        out << h.symbol;
    const Learned& state = learned();
    // Remote symbols keep the order they were given in, after the ranked hits; one already listed
    // is skipped.
    if (!state.lastSymbols.isEmpty() && state.lastQuery == q)
        for (const QString& s : state.lastSymbols)
            if (!out.contains(s))
                out << s;
    return out;
}

// A table description wins over a learned one for the same symbol; a symbol known to neither gives
// an empty string.
QString symbolDescription(const QString& symbol) {
    for (const SymbolRow& row : kSymbols)
        if (QString::compare(symbol, QLatin1String(row.symbol), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(row.description);
    return learned().descriptions.value(symbol.trimmed().toUpper());
}

// Adds to what earlier calls taught; a repeated symbol takes the newer description, and a blank
// one is dropped.
void mergeRemoteSymbols(const QList<QPair<QString, QString>>& rows) {
    for (const auto& [symbol, description] : rows) {
        const QString key = symbol.trimmed().toUpper();
        if (!key.isEmpty())
            learned().descriptions.insert(key, description);
    }
}

// Replaces the previous answer whole. The query is normalised as in searchSymbols, or the
// comparison there would fail on case or padding.
void setRemoteResults(const QString& query, const QStringList& symbols) {
    learned().lastQuery = query.trimmed().toUpper();
    learned().lastSymbols = symbols;
}

// Counts distinct symbols with a learned description, not those of the last remote answer.
qint64 remoteSymbolCount() { return learned().descriptions.size(); }

void symbol_testing::resetLearned() { learned() = Learned{}; }

} // namespace quorvane
