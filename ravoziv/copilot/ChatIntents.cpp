// The chat intents' vocabulary; see ChatIntents.h.
#include "copilot/ChatIntents.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <vector>

#include "core/WorkspacePresets.h"
#include "market/FuturesSymbols.h"

namespace quorvane::chatintents {

namespace {

// The functions here read a typed request by matching it against fixed tables of phrases, words
// and symbols. Most of them lower-case the text first; phrases are then sought as substrings,
// while single words go through latinWords and the bounded edit distance of levenshteinWithin, so
// small misspellings still match. Where a table is ordered, its first matching row wins, so moving
// a row can change an answer. No call leaves anything behind for the next, so they can be called
// in any order.
struct TopicRow {
    const char* key;
    const char* preset;
    const char* label;
};

// Searched in this order: the phrases come first, so "yield curve" wins before "yields".
constexpr TopicRow kTopics[] = {
    {"yield curve", "rates-desk", "Rates desk"},
    {"central bank", "policydesk", "Policy desk"},
    {"smart money", "smart-money", "Smart Money desk"},
    {"pre market", "morning-brief", "Morning Brief prep board"},
    {"pre-market", "morning-brief", "Morning Brief prep board"},
    {"market pulse", "market-pulse", "Market Pulse board"},
    {"natural gas", "energy-desk", "Energy desk"},
    {"emerging markets", "em-desk", "EM Macro desk"},
    {"crude", "oil-desk", "Oil & Energy desk"},
    {"brent", "oil-desk", "Oil & Energy desk"},
    {"gasoline", "oil-desk", "Oil & Energy desk"},
    {"petroleum", "oil-desk", "Oil & Energy desk"},
    {"oil", "oil-desk", "Oil & Energy desk"},
    {"natgas", "energy-desk", "Energy desk"},
    {"electricity", "energy-desk", "Energy desk"},
    {"power", "energy-desk", "Energy desk"},
    {"energy", "energy-desk", "Energy desk"},
    {"treasuries", "rates-desk", "Rates desk"},
    {"yields", "rates-desk", "Rates desk"},
    {"rates", "rates-desk", "Rates desk"},
    {"bonds", "rates-desk", "Rates desk"},
    {"credit", "credit-desk", "Credit desk"},
    {"spreads", "credit-desk", "Credit desk"},
    {"currencies", "fx-desk", "FX desk"},
    {"currency", "fx-desk", "FX desk"},
    {"forex", "fx-desk", "FX desk"},
    {"dollar", "fx-desk", "FX desk"},
    {"liquidity", "liquidity-desk", "Liquidity desk"},
    {"volatility", "voldesk", "Volatility desk"},
    {"options", "options-desk", "Options desk"},
    {"greeks", "options-desk", "Options desk"},
    {"payrolls", "labor-desk", "Labor desk"},
    {"employment", "labor-desk", "Labor desk"},
    {"labor", "labor-desk", "Labor desk"},
    {"jobs", "labor-desk", "Labor desk"},
    {"earnings", "earnings-desk", "Earnings desk"},
    {"crypto", "crypto-desk", "Crypto desk"},
    {"bitcoin", "crypto-desk", "Crypto desk"},
    {"inflation", "inflation-board", "Inflation board"},
    {"consumer", "consumer-desk", "Consumer Health desk"},
    {"policy", "policydesk", "Policy desk"},
    {"systemic", "systemic-risk", "Systemic Risk board"},
    {"positioning", "smart-money", "Smart Money desk"},
    {"insider", "smart-money", "Smart Money desk"},
    {"sovereign", "sovereign-desk", "Sovereign Debt board"},
    {"fiscal", "fiscal-desk", "Federal Money desk"},
    {"grains", "ag-desk", "Ag Balance desk"},
    {"soybean", "ag-desk", "Ag Balance desk"},
    {"geopolitical", "geo-risk-desk", "Geo Risk desk"},
    {"sanctions", "geo-risk-desk", "Geo Risk desk"},
    {"macro", "global-macro", "Global Macro board"},
};

// Sought as substrings of lower-cased text, so an entry must itself be lower case or it can never
// match.
constexpr const char* kForecastPhrases[] = {"set me up",          "set up my",   "where is it going",
                                            "where's it going",   "where is it headed", "what's next",
                                            "whats next",         "break it down",      "break down"};
// An entry's length sets how much misspelling it allows in isForecastIntent: of these only "setup"
// is under seven letters and gets one edit, the rest get two.
constexpr const char* kForecastWords[] = {"forecast", "outlook", "analysis", "analyze", "analyse", "prediction", "setup"};
// These match inside longer words too, so "desk" also answers to "desktop". "set me up" is a
// forecast phrase as well, so one request can pass both tests.
constexpr const char* kOverviewCues[] = {"overview", "show me", "pull up",   "bring up", "desk",     "board",
                                         "dashboard", "macro",  "look at", "give me an overview", "set me up"};

// The roots decide whether an instrument belongs to the complex, the members are what its basket
// lists. MCL is a root but no member, so its basket is MCL, CL, NG, RB, HO.
struct Complex {
    std::vector<const char*> roots;
    std::vector<const char*> members;
};

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const std::vector<Complex>& complexes() {
    static const std::vector<Complex> table = {
        {{"CL", "MCL", "QM", "NG", "QG", "RB", "HO", "BZ"}, {"CL", "NG", "RB", "HO"}},
        {{"GC", "MGC", "SI", "SIL", "HG", "PL", "PA"}, {"GC", "SI", "HG", "PL"}},
        {{"ZB", "ZN", "ZF", "ZT", "UB"}, {"ZB", "ZN", "ZF", "ZT"}},
        {{"ZC", "ZS", "ZW", "ZL", "ZM", "ZO"}, {"ZC", "ZS", "ZW"}},
        {{"6E", "6B", "6J", "6A", "6C", "6S", "DX"}, {"6E", "6B", "6J", "DX"}},
    };
    return table;
}

// Lower-case words of letters a to z only.
QStringList latinWords(const QString& lower) {
    // Anything outside a to z ends a word, so "what's" gives "what" and "s". Text must be
    // lower-cased first: "Oil" would come out as "il".
    static const QRegularExpression split(QStringLiteral("[^a-z]+"));
    return lower.split(split, Qt::SkipEmptyParts);
}

} // namespace

bool levenshteinWithin(const QString& a, const QString& b, int k) {
    const int n = int(a.size()), m = int(b.size());
    // Each insertion or deletion changes the length by one, so the distance is at least the
    // difference in length. A negative k also ends here.
    if (std::abs(n - m) > k)
        return false;
    if (n == 0)
        return m <= k;
    if (m == 0)
        return n <= k;
    // Two rows are enough: prev[j] is the distance from the first i - 1 characters of a to the
    // first j of b, and cur is the row being filled.
    std::vector<int> prev(size_t(m) + 1), cur(size_t(m) + 1);
    for (int j = 0; j <= m; ++j)
        prev[size_t(j)] = j;
    for (int i = 1; i <= n; ++i) {
        cur[0] = i;
        int rowMin = cur[0];
        for (int j = 1; j <= m; ++j) {
            const int cost = a.at(i - 1) == b.at(j - 1) ? 0 : 1;
            // The cheapest of a deletion, an insertion and a substitution (free when the
            // characters agree). Swapped neighbours count as two edits, so "setpu" is not within
            // one of "setup".
            cur[size_t(j)] = std::min({prev[size_t(j)] + 1, cur[size_t(j) - 1] + 1, prev[size_t(j) - 1] + cost});
            rowMin = std::min(rowMin, cur[size_t(j)]);
        }
        // Values on the way to the last cell never fall, so once a whole row is above k the result
        // must be too.
        if (rowMin > k)
            return false;
        // The finished row becomes prev, which is why the answer is read from prev after the loop.
        std::swap(prev, cur);
    }
    return prev[size_t(m)] <= k;
}

bool isForecastIntent(const QString& text) {
    const QString lower = text.toLower();
    for (const char* phrase : kForecastPhrases)
        if (lower.contains(QLatin1String(phrase)))
            return true;
    for (const QString& word : latinWords(lower)) {
        // With the present words this only saves work: the shortest target has five letters and
        // allows one edit, so three letters could not reach it. A shorter target would make it
        // matter.
        if (word.size() <= 3)
            continue;
        for (const char* w : kForecastWords) {
            const QString target = QLatin1String(w);
            // "setups" is one edit from "setup" and passes; "analysts" is one from "analysis" and
            // passes too.
            if (levenshteinWithin(word, target, target.size() < 7 ? 1 : 2))
                return true;
        }
    }
    return false;
}

QString extractForecastSymbol(const QString& text, const QHash<QString, QString>& aliases,
                              const QStringList& universe) {
    static const QRegularExpression split(QStringLiteral("[^\\p{L}\\p{N}]+"));
    // Tested on the word as typed, so a lower-case ticker must come from the aliases or the
    // universe, as must one that begins with a digit, such as 6E.
    static const QRegularExpression capitals(QStringLiteral("^[A-Z]{2,5}[0-9]?$"));
    const QStringList words = text.split(split, Qt::SkipEmptyParts);
    QString result;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words.at(i);
        const QString upper = word.toUpper();
        QString candidate;
        // An alias wins over the other two tests, even when its value is empty: the word is then
        // passed over. Alias keys need to be lower case and universe entries upper case to be
        // found.
        if (const auto it = aliases.constFind(word.toLower()); it != aliases.constEnd())
            candidate = it.value();
        else if (universe.contains(upper))
            candidate = upper;
        else if (capitals.match(word).hasMatch())
            candidate = upper;
        if (candidate.isEmpty())
            continue;
        // Overwritten by each later candidate, so the last one stands unless a preposition ends
        // the search. With both tables empty, "NQ outlook for ES after CPI" stops at ES and never
        // reaches CPI.
        result = candidate;
        if (i > 0) {
            const QString before = words.at(i - 1).toLower();
            if (before == QLatin1String("for") || before == QLatin1String("on") || before == QLatin1String("of"))
                break;
        }
    }
    return result;
}

QString routeTopicPreset(const QString& text, QString* label) {
    const QString lower = text.toLower();
    const QStringList words = latinWords(lower);
    // The table's order decides, not the order of words in the text: "liquidity in the dollar"
    // gives fx-desk, because the "dollar" row comes before "liquidity".
    for (const TopicRow& row : kTopics) {
        const QString key = QLatin1String(row.key);
        bool match = false;
        if (key.contains(QLatin1Char(' '))) {
            match = lower.contains(key);
        } else {
            // Short keys get less slack, since one edit turns them into other words: "oil" must be
            // exact, "bond" reaches "bonds" by one edit, and keys of six letters or more allow
            // two.
            const int tolerance = key.size() <= 3 ? 0 : key.size() <= 5 ? 1 : 2;
            match = std::any_of(words.begin(), words.end(),
                                [&](const QString& w) { return levenshteinWithin(w, key, tolerance); });
        }
        if (!match)
            continue;
        // Written only on a match; when no row matches, the caller's string keeps what it held.
        if (label)
            *label = QString::fromUtf8(row.label);
        return QLatin1String(row.preset);
    }
    return QString();
}

bool hasOverviewCue(const QString& text) {
    const QString lower = text.toLower();
    return std::any_of(std::begin(kOverviewCues), std::end(kOverviewCues),
                       [&](const char* cue) { return lower.contains(QLatin1String(cue)); });
}

bool isFuturesSymbol(const QString& symbol) { return isFuturesRootSymbol(symbol); }

QStringList correlatedBasket(const QString& instrument) {
    const QString upper = instrument.toUpper();
    // The basket for an instrument that begins with none of the roots.
    std::vector<const char*> members = {"ES", "NQ", "YM", "RTY", "VIX"};
    for (const Complex& c : complexes())
        if (std::any_of(c.roots.begin(), c.roots.end(),
                        [&](const char* root) { return upper.startsWith(QLatin1String(root)); })) {
            // Roots are prefixes, so a contract code finds its complex: CLZ5 begins with CL and
            // gives CLZ5, CL, NG, RB, HO.
            members = c.members;
            break;
        }
    // The instrument leads and is skipped among the members, so NG gives NG, CL, RB, HO without a
    // repeat. An empty instrument still takes the first place, as an empty string.
    QStringList out{upper};
    for (const char* m : members)
        if (upper != QLatin1String(m))
            out << QLatin1String(m);
    return out;
}

bool isWorkspacePresetKey(const QString& key) {
    const auto& presets = workspacePresets();
    // The comparison is exact, case included, and an empty key is never a preset.
    return !key.isEmpty() && std::any_of(presets.begin(), presets.end(), [&](const WorkspacePresetDef& p) {
        return key == QLatin1String(p.id);
    });
}

QString instrumentPrepBoard(const QString& instrument, const QString& forecastPreset) {
    // A preference that names no current preset is ignored rather than returned, so the choice
    // falls to the kind of instrument.
    if (isWorkspacePresetKey(forecastPreset))
        return forecastPreset;
    return isFuturesRootSymbol(instrument) ? QStringLiteral("pre-market-prep") : QStringLiteral("analysis");
}

} // namespace quorvane::chatintents
