// Chart-open intents; see ChartOpenIntent.h.
//
// Everything is matched on whole words: a substring test would read "45 minute" as five
// minutes, "today" as a daily chart and "reopen" as a request.
#include "shell/ChartOpenIntent.h"

#include "market/CryptoSymbols.h"
#include "market/SymbolUniverse.h"
#include "voice/VoiceEngine.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace quorvane {
namespace {

constexpr const char* kVerbPhrases[] = {"open", "show", "pull up", "bring up", "display", "go to", "let me see"};

struct TimeframeRow {
    const char* result;
    const char* phrases[3];
    const char* token;
    const char* fallback; // a bare word that names the unit alone ("hour chart")
};

constexpr TimeframeRow kTimeframes[] = {
    {"30m", {"30 minute", "thirty minute", "30 min"}, "30m", nullptr},
    {"15m", {"15 minute", "fifteen minute", "15 min"}, "15m", nullptr},
    {"5m", {"5 minute", "five minute", "5 min"}, "5m", nullptr},
    {"1m", {"1 minute", "one minute", "1 min"}, "1m", nullptr},
    {"4h", {"4 hour", "four hour", nullptr}, "4h", nullptr},
    {"1h", {"hourly", "1 hour", "one hour"}, "1h", "hour"},
    {"1W", {"weekly", "1 week", "one week"}, "1w", nullptr},
    {"1D", {"daily", "1 day", "one day"}, "1d", "day"},
};

const QSet<QString>& knownSymbols() {
    static const QSet<QString> set = [] {
        const QStringList& all = symbolUniverse();
        return QSet<QString>(all.begin(), all.end());
    }();
    return set;
}

// A word equals the expected one, or is its plural ("minutes", "mins", "hours").
bool wordMatches(const QString& word, QLatin1String expected, bool allowPlural) {
    if (word == expected)
        return true;
    return allowPlural && word.size() == expected.size() + 1 && word.endsWith(u's') &&
           QStringView(word).left(expected.size()) == expected;
}

// The phrase's words appear one after another among the words; the last may be plural.
bool containsPhrase(const QStringList& words, const char* phrase, bool allowPlural) {
    const QList<QByteArrayView> parts = [&] {
        QList<QByteArrayView> out;
        QByteArrayView rest(phrase);
        while (!rest.isEmpty()) {
            const qsizetype blank = rest.indexOf(' ');
            out << (blank < 0 ? rest : rest.first(blank));
            rest = blank < 0 ? QByteArrayView() : rest.sliced(blank + 1);
        }
        return out;
    }();
    const qsizetype n = parts.size();
    for (qsizetype i = 0; i + n <= words.size(); ++i) {
        bool all = true;
        for (qsizetype k = 0; k < n && all; ++k) {
            const QLatin1String expected(parts[k].data(), parts[k].size());
            all = wordMatches(words[i + k], expected, allowPlural && k == n - 1);
        }
        if (all)
            return true;
    }
    return false;
}

bool isNumber(const QString& word) {
    if (word.isEmpty())
        return false;
    for (const QChar c : word) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

// "hour chart" names the unit; "24 hour chart" names a timeframe the terminal lacks.
bool bareUnit(const QStringList& words, const char* unit) {
    const QLatin1String u(unit);
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (wordMatches(words[i], u, true) && (i == 0 || !isNumber(words[i - 1])))
            return true;
    }
    return false;
}

QString findTimeframe(const QStringList& lower) {
    for (const TimeframeRow& row : kTimeframes) {
        for (const char* phrase : row.phrases) {
            if (phrase && containsPhrase(lower, phrase, true))
                return QString::fromLatin1(row.result);
        }
        if (lower.contains(QLatin1String(row.token)))
            return QString::fromLatin1(row.result);
        if (row.fallback && bareUnit(lower, row.fallback))
            return QString::fromLatin1(row.result);
    }
    return {};
}

QString findSymbol(const QStringList& typed, const QStringList& lower) {
    const QHash<QString, QString>& aliases = VoiceEngine::symbolAliases();
    const QSet<QString>& known = knownSymbols();
    const qsizetype count = typed.size();
    for (qsizetype i = 0; i < count; ++i) {
        for (qsizetype n = std::min<qsizetype>(3, count - i); n >= 1; --n) {
            QString phrase = lower[i];
            for (qsizetype k = 1; k < n; ++k)
                phrase += u' ' + lower[i + k];
            const auto it = aliases.constFind(phrase);
            if (it != aliases.constEnd())
                return it.value();
        }
        // Lower-case words become symbols only through the alias table, so "es" in a
        // sentence is never read as the S&P future.
        if (typed[i] == typed[i].toUpper() && known.contains(typed[i]))
            return typed[i];
    }
    return {};
}

} // namespace

ChartOpenIntent parseChartOpenIntent(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[^A-Za-z0-9]+"));
    const QStringList typed = text.split(separators, Qt::SkipEmptyParts);
    QStringList lower;
    lower.reserve(typed.size());
    for (const QString& t : typed)
        lower << t.toLower();

    bool verb = false;
    for (const char* phrase : kVerbPhrases)
        verb = verb || containsPhrase(lower, phrase, false);
    bool chart = false;
    for (const QString& w : lower)
        chart = chart || w.startsWith(QLatin1String("chart"));
    if (!verb || !chart)
        return {};

    ChartOpenIntent intent;
    intent.open = true;
    intent.symbol = findSymbol(typed, lower);
    intent.timeframe = findTimeframe(lower);
    return intent;
}

} // namespace quorvane
