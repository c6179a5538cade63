// Transcript routing; see TranscriptRouter.h.
#include "voice/TranscriptRouter.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <rapidfuzz/fuzz.hpp>

#include "voice/VoiceCommands.h"
#include "voice/VoiceEngine.h"

namespace quorvane {
namespace {

struct Synonym {
    const char* spoken;
    const char* replacement;
};
constexpr Synonym kSynonyms[] = {
    {"pull up", "open"},         {"bring up", "open"},    {"show me", "open"},      {"show", "open"},
    {"display", "open"},         {"launch", "open"},      {"hide", "close"},        {"dismiss", "close"},
    {"switch to", "focus"},      {"jump to", "focus"},    {"floating", "detached"}, {"watch lists", "watchlists"},
    {"watch list", "watchlist"}, {"heat map", "heatmap"},
};

// Words the recogniser hears for others: "dom" comes back as "dollar" in about one clean command
// of twenty, "pound" as "bonds" and "bonds" as "pound". Heard, the first may have been the second.
struct NearPair {
    const char* heard;
    const char* mayBe;
};
constexpr NearPair kNearPairs[] = {{"dollar", "dom"}, {"bonds", "pound"}, {"pound", "bonds"}};

const QSet<QString>& fillers() {
    static const QSet<QString> words = {"uh",  "um",   "er",    "ah",    "please", "the", "a",   "an",
                                        "can", "you",  "could", "would", "on",     "to",  "for", "me",
                                        "let", "lets", "go",    "ahead", "now",    "up"};
    return words;
}

const QSet<QString>& verbs() {
    static const QSet<QString> words = {"open", "focus"};
    return words;
}
const QSet<QString>& ladderWords() {
    static const QSet<QString> words = {"trading", "trade", "dom", "depth", "ladder", "book", "orderflow"};
    return words;
}
const QSet<QString>& panelWords() {
    static const QSet<QString> words = {"panel", "panels", "window", "windows", "view", "screen", "chart"};
    return words;
}

QStringList wordsOf(const QString& text) { return text.split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// Multi-word aliases longest first, so "s and p five hundred" goes before "s and p" and the
// deletion never leaves "five hundred" behind to be scored; equal lengths alphabetically.
const QList<QPair<QString, QString>>& multiWordAliases() {
    static const QList<QPair<QString, QString>> list = [] {
        QList<QPair<QString, QString>> out;
        const QHash<QString, QString>& aliases = VoiceEngine::symbolAliases();
        for (auto it = aliases.cbegin(); it != aliases.cend(); ++it)
            if (it.key().contains(QLatin1Char(' ')))
                out.append({it.key(), it.value()});
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
            return a.first.size() != b.first.size() ? a.first.size() > b.first.size() : a.first < b.first;
        });
        return out;
    }();
    return list;
}

bool containsWords(const QString& text, const QString& phrase) {
    return text == phrase || text.startsWith(phrase + QLatin1Char(' ')) || text.endsWith(QLatin1Char(' ') + phrase) ||
           text.contains(QLatin1Char(' ') + phrase + QLatin1Char(' '));
}

} // namespace

TranscriptRouter::TranscriptRouter(const VoiceEngine* engine, QObject* parent) : QObject(parent), m_engine(engine) {}

void TranscriptRouter::setFuzzyThreshold(double threshold) {
    m_threshold = std::isnan(threshold) ? 0.0 : std::clamp(threshold, 0.0, 100.0);
}

namespace {

// Lower case, "&" as "and", only ASCII letters and digits, single-spaced.
QString plainWords(const QString& input) {
    QString text = input.toLower().replace(QLatin1Char('&'), QLatin1String(" and "));
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')))
            c = QLatin1Char(' ');
    }
    return text.simplified();
}

QString withoutFillers(const QString& text) {
    QStringList words = wordsOf(text);
    words.removeIf([](const QString& w) { return fillers().contains(w); });
    return words.join(QLatin1Char(' '));
}

// The words in order, so that two phrases of the same words in another order compare equal
// ("save workspace" and "workspace save").
QStringList sortedWords(const QString& text) {
    QStringList words = wordsOf(text);
    std::sort(words.begin(), words.end());
    return words;
}

} // namespace

QString TranscriptRouter::normalize(const QString& input) {
    QString text = plainWords(input);
    for (const Synonym& s : kSynonyms) {
        const QString from = QLatin1Char(' ') + QLatin1String(s.spoken) + QLatin1Char(' ');
        const QString to = QLatin1Char(' ') + QLatin1String(s.replacement) + QLatin1Char(' ');
        text = QString(QLatin1Char(' ') + text + QLatin1Char(' ')).replace(from, to).simplified();
    }
    return withoutFillers(text);
}

bool TranscriptRouteResult::waitsForYes() const {
    return matched && (!soundsLike.isEmpty() ||
                       voicecommands::isDestructiveCommand(commandId, args.value(QStringLiteral("action")).toString()));
}

TranscriptRouteResult TranscriptRouter::resolve(const QString& transcript) const {
    TranscriptRouteResult result = resolveWords(transcript);
    // The same request with the word the recogniser may have heard for another: when that is
    // another command, the trader may have asked for it.
    const QStringList words = wordsOf(plainWords(transcript));
    for (const NearPair& pair : kNearPairs) {
        const qsizetype at = words.indexOf(QLatin1String(pair.heard));
        if (at < 0)
            continue;
        QStringList other = words;
        other[at] = QLatin1String(pair.mayBe);
        const QString otherSaid = other.join(QLatin1Char(' '));
        TranscriptRouteResult alt = resolveWords(otherSaid);
        if (!alt.matched || (result.matched && alt.commandId == result.commandId && alt.args == result.args))
            continue;
        // The words as heard name nothing, or only what scoring found, while the other reading
        // is a phrase or the pattern: that is the request the yes is asked for.
        if (!result.matched || (result.scored && !alt.scored)) {
            alt.soundsLike = words.join(QLatin1Char(' '));
            return alt;
        }
        result.soundsLike = otherSaid;
        break;
    }
    return result;
}

TranscriptRouteResult TranscriptRouter::resolveWords(const QString& transcript) const {
    TranscriptRouteResult result;
    const VoiceEngine* engine = m_engine.data();
    if (!engine)
        return result;
    result.normalized = normalize(transcript);
    if (result.normalized.isEmpty())
        return result;

    const QHash<QString, VoiceBinding>& table = engine->phraseTable();
    // The words as said come first: a command's own name may hold a word the synonyms rewrite
    // ("show hotkey cheat sheet" is a title, not "open" and something that sounds like it) or a
    // word that is filler elsewhere ("go to symbol", "reset to defaults").
    const QString asSaid = plainWords(transcript);
    for (const QString& key : {asSaid, withoutFillers(asSaid), result.normalized}) {
        const auto hit = table.constFind(key);
        if (hit == table.constEnd())
            continue;
        result.matched = true;
        result.commandId = hit->commandId;
        result.args = hit->args;
        result.matchedPhrase = key;
        result.score = 100;
        return result;
    }

    // The symbol and the timeframe the request names, taken out of its words.
    const QStringList& universe = engine->symbolUniverse();
    const QHash<QString, QString>& aliases = VoiceEngine::symbolAliases();
    QString symbol, timeframe;
    QString working = result.normalized;
    for (const auto& [alias, target] : multiWordAliases()) {
        if (!containsWords(working, alias))
            continue;
        symbol = target;
        working.remove(alias);
        working = working.simplified();
        break;
    }
    QStringList words = wordsOf(working);
    for (qsizetype i = 0; symbol.isEmpty() && i < words.size(); ++i) {
        const QString& w = words.at(i);
        if (universe.contains(w.toUpper())) {
            symbol = w.toUpper();
        } else if (const auto a = aliases.constFind(w.toLower()); a != aliases.constEnd()) {
            symbol = a.value();
        } else {
            continue;
        }
        words.removeAt(i);
    }
    QString remainder = words.join(QLatin1Char(' '));
    for (const auto& [spoken, code] : VoiceEngine::spokenTimeframes()) {
        const QString padded = QLatin1Char(' ') + remainder + QLatin1Char(' ');
        const QString needle = QLatin1Char(' ') + spoken + QLatin1Char(' ');
        if (!padded.contains(needle))
            continue;
        timeframe = code;
        remainder = QString(padded).replace(needle, QStringLiteral(" ")).simplified();
        break;
    }
    words = wordsOf(remainder);

    if (!symbol.isEmpty()) {
        QString verb;
        bool ladder = false, chart = false, pattern = true;
        for (const QString& w : std::as_const(words)) {
            if (verbs().contains(w))
                verb = w;
            else if (ladderWords().contains(w))
                ladder = true;
            else if (panelWords().contains(w))
                chart = chart || w == QLatin1String("chart");
            else {
                pattern = false;
                break;
            }
        }
        if (pattern) {
            result.matched = true;
            result.commandId =
                ladder && !chart ? QStringLiteral("view.panel.domV2") : QStringLiteral("view.panel.chartCanvas");
            result.args.insert(QStringLiteral("action"),
                               verb == QLatin1String("focus") ? verb : QStringLiteral("open"));
            result.args.insert(QStringLiteral("symbol"), symbol);
            if (!timeframe.isEmpty())
                result.args.insert(QStringLiteral("timeframe"), timeframe);
            result.matchedPhrase = QStringLiteral("<default-panel>");
            result.score = 100;
            return result;
        }
    }

    const bool extracted = !symbol.isEmpty() || !timeframe.isEmpty();
    const QString query = extracted ? remainder : result.normalized;
    if (query.isEmpty())
        return result;
    // Only a phrase of exactly the query's words runs (in any order): the nearest phrase to a
    // sentence that names no command ("close the door" and "close dom") is still no command.
    const QStringList queryWords = sortedWords(query);
    const std::string q = query.toStdString();
    const rapidfuzz::fuzz::CachedTokenSetRatio<char> primary(q);
    const rapidfuzz::fuzz::CachedRatio<char> secondary(q);
    const QString* best = nullptr;
    const VoiceBinding* bestBinding = nullptr;
    double bestPrimary = -1, bestSecondary = -1;
    bool bestWhole = false;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        const QString& phrase = it.key();
        if (extracted) {
            const QStringList phraseWords = wordsOf(phrase);
            if (std::any_of(phraseWords.cbegin(), phraseWords.cend(),
                            [&universe](const QString& w) { return universe.contains(w.toUpper()); }))
                continue;
        }
        const std::string p = phrase.toStdString();
        const double s1 = primary.similarity(p, 0);
        const bool whole = s1 == 100 && sortedWords(phrase) == queryWords;
        if (bestWhole && !whole)
            continue;
        if (s1 < bestPrimary && !(whole && !bestWhole))
            continue;
        const double s2 = secondary.similarity(p, 0);
        bool better = (whole && !bestWhole) || s1 > bestPrimary;
        if (!better && s1 == bestPrimary) {
            if (s2 != bestSecondary)
                better = s2 > bestSecondary;
            else if (phrase.size() != best->size())
                better = phrase.size() < best->size();
            else
                better = phrase < *best;
        }
        if (better) {
            best = &phrase;
            bestBinding = &it.value();
            bestPrimary = s1;
            bestSecondary = s2;
            bestWhole = whole;
        }
    }
    if (!best)
        return result;
    result.score = bestPrimary;
    if (!bestWhole || bestPrimary < m_threshold || engine->isTradeCommandId(bestBinding->commandId))
        return result;
    result.matched = true;
    result.scored = true;
    result.commandId = bestBinding->commandId;
    result.args = bestBinding->args;
    if (!symbol.isEmpty())
        result.args.insert(QStringLiteral("symbol"), symbol);
    if (!timeframe.isEmpty())
        result.args.insert(QStringLiteral("timeframe"), timeframe);
    result.matchedPhrase = *best;
    return result;
}

void TranscriptRouter::routeTranscript(const QString& transcript) {
    const TranscriptRouteResult result = resolve(transcript);
    if (result.matched) {
        emit commandRecognized(result.commandId, result.args);
        return;
    }
    const QString heard = transcript.simplified();
    if (wordsOf(normalize(transcript)).size() < 2)
        emit lowConfidence(heard);
    else
        emit escalateToLlm(heard);
}

} // namespace quorvane
