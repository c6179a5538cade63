// The voice command phrase table, the spoken aliases and timeframes; see VoiceEngine.h.
#include "voice/VoiceEngine.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>

#include <cmath>
#include <iterator>
#include <mutex>

#include "core/Translation.h"
#include "voice/ShownReason.h"
#include "voice/VoiceCommands.h"
#include "voice/WakeWord.h"
#include "voice/desknumbers.h"

namespace quorvane {
namespace {

// The platform recogniser's one reason here, kept English where it is made.
constexpr const char* kSapiOnly = QT_TR_NOOP("SAPI is Windows-only");

struct Alias {
    const char* phrase;
    const char* symbol;
};

// What a recogniser writes for the desk's usual names: lower case, a ticker's letters often
// apart ("e s"), and the mis-hearings met in practice ("mascot", "mass that's" for "Nasdaq").
constexpr Alias kAliases[] = {
    {"nasdaq", "NQ"},      {"the nasdaq", "NQ"},    {"nasdaq one hundred", "NQ"},
    {"n q", "NQ"},         {"marquee", "NQ"},       {"mascot", "NQ"},
    {"nasdack", "NQ"},     {"nas dack", "NQ"},      {"nasdaq's", "NQ"},
    {"mass that's", "NQ"}, {"s and p", "ES"},       {"s and p five hundred", "ES"},
    {"spoo", "ES"},        {"spooz", "ES"},         {"e s", "ES"},
    {"dow", "YM"},         {"the dow", "YM"},       {"y m", "YM"},
    {"russell", "RTY"},    {"the russell", "RTY"},  {"r t y", "RTY"},
    {"crude", "CL"},       {"crude oil", "CL"},     {"oil", "CL"},
    {"c l", "CL"},         {"gold", "GC"},          {"g c", "GC"},
    {"silver", "SI"},      {"s i", "SI"},           {"bonds", "ZB"},
    {"long bond", "ZB"},   {"the long bond", "ZB"}, {"z b", "ZB"},
    {"tens", "ZN"},        {"ten year", "ZN"},      {"ten years", "ZN"},
    {"z n", "ZN"},         {"euro", "6E"},          {"pound", "6B"},
    {"yen", "6J"},         {"q q q", "QQQ"},        {"s p y", "SPY"},
};

constexpr const char* kCore[] = {"open",  "close",     "focus",  "show",      "hide",   "chart",   "dom",
                                 "depth", "watchlist", "alerts", "positions", "orders", "account", "flatten"};

struct SpokenTimeframe {
    const char* spoken;
    const char* code;
};
constexpr SpokenTimeframe kTimeframes[] = {{"one minute", "1m"},     {"five minute", "5m"}, {"fifteen minute", "15m"},
                                           {"thirty minute", "30m"}, {"hourly", "1h"},      {"four hour", "4h"},
                                           {"daily", "1d"},          {"weekly", "1w"}};

bool asciiAlnum(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

bool allDigits(const QString& word) {
    for (QChar c : word)
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
    return !word.isEmpty();
}

// "V2", "v10": a version tag, never something a trader says.
bool versionTag(const QString& word) {
    return word.size() >= 2 && word.at(0) == QLatin1Char('v') && allDigits(word.mid(1));
}

// The parenthesised pieces of a title ("Toggle DOM (Depth ladder / Book)" -> "Depth ladder / Book").
QStringList parenthesised(const QString& title) {
    QStringList out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = title.indexOf(QLatin1Char('('), from);
        if (open < 0 || open == title.size() - 1)
            break;
        const qsizetype close = title.indexOf(QLatin1Char(')'), open + 1);
        if (close < 0)
            break;
        out << title.mid(open + 1, close - open - 1);
        from = close + 1;
    }
    return out;
}

QStringList& warnedCollisions() {
    static QStringList warned;
    return warned;
}

std::mutex& warnedLock() {
    static std::mutex lock;
    return lock;
}

// The argument maps every command phrase carries, one of each for the process: a binding
// holds a shared copy, so the table's thousands of phrases cost no map apiece.
struct ArgForms {
    QVariantMap open, exec, detached, close, focus;
};

QVariantMap argsOf(const char* action, bool detached) {
    return {{QStringLiteral("detached"), detached}, {QStringLiteral("action"), QString::fromLatin1(action)}};
}

const ArgForms& argForms() {
    static const ArgForms forms{argsOf("open", false), argsOf("exec", false), argsOf("open", true),
                                argsOf("close", false), argsOf("focus", false)};
    return forms;
}

const QVariantMap& baseArgs(bool panel) { return panel ? argForms().open : argForms().exec; }

// A bracket piece such as "S-1" cleans down to a lone letter ("s"): nobody says that as a name,
// and as a phrase it would take any line holding "'s" ("where's the call wall on ES") away from
// the co-pilot at a full fuzzy score. An alias keeps a word of two characters or more.
bool aliasHasASpokenWord(const QString& alias) {
    const QStringList words = alias.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return std::any_of(words.cbegin(), words.cend(), [](const QString& w) { return w.size() >= 2; });
}

// Commands told apart only by their figures ("Trade: Qty preset 3 — 3 lots (focused ladder)"):
// cleaning drops figures, which are no name in most titles ("DOM V2"), and leaves the five
// presets one phrase that only the first could keep. Each such command is named instead by what
// its title says before the dash that describes it, the figures said as words ("qty preset
// three"), and with a written short form said whole ("quantity preset three"). Empty for a
// title without figures there, or with one no trader says as a word.
QStringList numberedNames(const QString& title) {
    static const QHash<QString, QString> kSaidWhole = {{QStringLiteral("qty"), QStringLiteral("quantity")}};
    QString name = title;
    if (const qsizetype colon = name.indexOf(QLatin1String(": ")); colon >= 0)
        name = name.mid(colon + 2);
    name = name.left(name.indexOf(QLatin1Char('('))).section(QStringLiteral(" \u2014 "), 0, 0);
    QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool figures = false;
    for (QString& word : words)
        if (allDigits(word)) {
            const int n = word.size() <= 2 ? word.toInt() : -1;
            if (n < 0 || n > 20)
                return {};
            word = desknumbers::cardinal(n, QStringLiteral("en"));
            figures = true;
        }
    if (!figures)
        return {};
    const QString written = VoiceEngine::cleanPhrase(words.join(QLatin1Char(' ')));
    QStringList said = written.split(QLatin1Char(' '));
    for (QString& word : said)
        word = kSaidWhole.value(word, word);
    QStringList out{written};
    if (const QString whole = said.join(QLatin1Char(' ')); whole != written)
        out << whole;
    return out;
}

} // namespace

VoiceEngine::VoiceEngine(QObject* parent) : QObject(parent) {}

QString VoiceEngine::cleanPhrase(const QString& input) {
    QString text = input;
    const qsizetype colon = text.indexOf(QLatin1String(": "));
    if (colon >= 0)
        text = text.mid(colon + 2);
    const qsizetype paren = text.indexOf(QLatin1Char('('));
    if (paren >= 0)
        text = text.left(paren);
    if (text.startsWith(QLatin1String("Toggle "), Qt::CaseInsensitive))
        text = text.mid(7);
    text = text.toLower().replace(QLatin1Char('&'), QLatin1String(" and "));
    for (QChar& c : text)
        if (!asciiAlnum(c))
            c = QLatin1Char(' ');
    QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    words.removeIf([](const QString& w) { return allDigits(w) || versionTag(w); });
    if (words.size() > 1 && words.last() == QLatin1String("panel"))
        words.removeLast();
    return words.join(QLatin1Char(' '));
}

QList<QPair<QString, QString>> VoiceEngine::spokenTimeframes() {
    QList<QPair<QString, QString>> out;
    for (const SpokenTimeframe& t : kTimeframes)
        out.append({QString::fromLatin1(t.spoken), QString::fromLatin1(t.code)});
    return out;
}

const QHash<QString, QString>& VoiceEngine::symbolAliases() {
    static const QHash<QString, QString> aliases = [] {
        QHash<QString, QString> map;
        for (const Alias& a : kAliases)
            map.insert(QString::fromLatin1(a.phrase), QString::fromLatin1(a.symbol));
        return map;
    }();
    return aliases;
}

void VoiceEngine::setSymbolUniverse(const QStringList& symbols) {
    QStringList cleaned;
    for (const QString& s : symbols) {
        const QString sym = s.trimmed().toUpper();
        if (!sym.isEmpty() && !cleaned.contains(sym))
            cleaned << sym;
    }
    if (cleaned == m_universe)
        return;
    m_universe = cleaned;
    m_stale = true;
}

void VoiceEngine::setTradeVerbsEnabled(bool enabled) {
    if (enabled == m_tradeVerbs)
        return;
    m_tradeVerbs = enabled;
    m_stale = true;
}

void VoiceEngine::setConfidenceThreshold(double threshold) {
    m_confidence = std::isnan(threshold) ? 0.0 : std::clamp(threshold, 0.0, 1.0);
}

void VoiceEngine::ensurePhraseTableBuilt() const {
    if (m_stale)
        const_cast<VoiceEngine*>(this)->rebuildPhraseTable();
}

const QHash<QString, VoiceBinding>& VoiceEngine::phraseTable() const {
    ensurePhraseTableBuilt();
    return m_table;
}

const QStringList& VoiceEngine::collisions() const {
    ensurePhraseTableBuilt();
    return m_collisions;
}

void VoiceEngine::addPhrase(const QString& phrase, const QString& commandId, const QVariantMap& args) {
    const QString key = phrase.simplified();
    if (key.isEmpty())
        return;
    const auto it = m_table.constFind(key);
    if (it == m_table.constEnd()) {
        m_table.insert(key, VoiceBinding{commandId, args});
        return;
    }
    if (it->commandId == commandId)
        return;
    const QString text = QStringLiteral("'%1': %2 shadows %3").arg(key, it->commandId, commandId);
    m_collisions << text;
    std::lock_guard<std::mutex> guard(warnedLock());
    if (!warnedCollisions().contains(text)) {
        warnedCollisions() << text;
        qWarning("voice: phrase collision %s", qUtf8Printable(text));
    }
}

void VoiceEngine::rebuildPhraseTable() {
    m_stale = false;
    m_table.clear();
    m_collisions.clear();
    m_categories.clear();
    QList<QPair<QString, QString>> panels; // (cleaned title, id), in display order

    // Every command's phrases are offered first and bound after: a phrase that two commands
    // would say names neither by itself alone, so each of them also gets it with its own
    // category before it (the first in display order keeps the bare phrase as well).
    struct Offer {
        QString phrase;
        QString id;
        QVariantMap args;
        QString category; // cleaned
        bool panelTitle = false;
        bool alias = false; // a bracketed name of a panel, not its title
        QString title;      // a command's cleaned title (not a panel's)
        QString lead;       // the cleaned text before the title's colon
    };
    QList<Offer> offers;
    // Two panels of one cleaned title ("CP Rate (Fin)", "CP Rate (Nonfin)"): the later is told
    // apart by the first name in its brackets, else by its category, in every form of its title.
    const QList<VoiceCommand> commands = voicecommands::all();
    QHash<QString, QString> titleOwner; // the first panel of each cleaned title keeps it bare
    for (const VoiceCommand& command : commands)
        if (voicecommands::isPanelCommand(command.id))
            titleOwner.insert(cleanPhrase(command.title), titleOwner.value(cleanPhrase(command.title), command.id));
    const auto ownTitle = [&titleOwner](const VoiceCommand& command, const QString& title) {
        if (titleOwner.value(title) == command.id)
            return title;
        for (const QString& inner : parenthesised(command.title))
            for (const QString& piece : inner.split(QLatin1String(" / "), Qt::SkipEmptyParts))
                if (const QString word = cleanPhrase(piece); !word.isEmpty() && word != title)
                    return title + QLatin1Char(' ') + word;
        const QString category = cleanPhrase(command.category);
        return category.isEmpty() ? title : category + QLatin1Char(' ') + title;
    };
    for (const VoiceCommand& command : commands) {
        if (command.id.isEmpty())
            continue;
        m_categories.insert(command.id, command.category);
        if (!m_tradeVerbs && voicecommands::isTradeCommand(command.id, command.category))
            continue;
        const bool panel = voicecommands::isPanelCommand(command.id);
        const QString cleaned = cleanPhrase(command.title);
        if (cleaned.isEmpty())
            continue;
        const QString title = panel ? ownTitle(command, cleaned) : cleaned;
        const QVariantMap& base = baseArgs(panel);
        const QString category = cleanPhrase(command.category);
        // What the title says before its colon ("DOM: Toggle gamma (GEX) overlay"): the one word
        // that tells apart commands of one category and one name.
        const qsizetype colon = command.title.indexOf(QLatin1String(": "));
        const QString lead = colon > 0 ? cleanPhrase(command.title.left(colon)) : QString();
        const auto offer = [&](const QString& phrase, const QVariantMap& args, bool panelTitle = false,
                               bool alias = false) {
            offers.append(Offer{phrase.simplified(), command.id, args, category, panelTitle, alias,
                                panel ? QString() : cleaned, lead});
        };
        if (!panel) {
            // Without its figures the title names none of its kind ("qty preset lots").
            if (const QStringList numbered = numberedNames(command.title); !numbered.isEmpty()) {
                for (const QString& name : numbered)
                    offer(name, base);
                continue;
            }
            QString qualified;
            if (!category.isEmpty() && !title.startsWith(category + QLatin1Char(' ')))
                qualified = category + QLatin1Char(' ') + title;
            if (title.contains(QLatin1Char(' ')) || qualified.isEmpty())
                offer(title, base);
            if (!qualified.isEmpty())
                offer(qualified, base);
            continue;
        }
        offer(title, base, true);
        offer(QStringLiteral("open ") + title, base);
        QStringList aliases;
        for (const QString& inner : parenthesised(command.title))
            for (const QString& piece : inner.split(QLatin1String(" / "), Qt::SkipEmptyParts)) {
                const QString alias = cleanPhrase(piece);
                if (!alias.isEmpty() && alias.count(QLatin1Char(' ')) <= 2 && !aliases.contains(alias) &&
                    aliasHasASpokenWord(alias))
                    aliases << alias;
            }
        for (const QString& alias : std::as_const(aliases)) {
            if (alias == title || alias == cleaned)
                continue;
            offer(alias, base, false, true);
            offer(QStringLiteral("open ") + alias, base, false, true);
        }
        offer(QStringLiteral("open %1 detached").arg(title), argForms().detached);
        offer(QStringLiteral("open %1 floating").arg(title), argForms().detached);
        offer(QStringLiteral("close ") + title, argForms().close);
        offer(QStringLiteral("focus ") + title, argForms().focus);
    }
    QHash<QString, QString> firstClaim;
    QHash<QString, bool> shared;
    for (const Offer& o : std::as_const(offers)) {
        const auto it = firstClaim.constFind(o.phrase);
        if (it == firstClaim.constEnd())
            firstClaim.insert(o.phrase, o.id);
        else if (*it != o.id)
            shared.insert(o.phrase, true);
    }
    // The category goes after the verb of a verb phrase ("open options table"), else in front.
    const auto distinguished = [](const Offer& o) {
        if (!o.title.isEmpty() && !o.lead.isEmpty() && o.lead != o.category && !o.title.startsWith(o.lead))
            return o.lead + QLatin1Char(' ') + o.title; // "dom gamma", "tpo gamma"
        if (o.category.isEmpty() || o.phrase.startsWith(o.category + QLatin1Char(' ')))
            return o.phrase;
        for (const char* verb : {"open ", "close ", "focus "}) {
            const QLatin1String v(verb);
            if (o.phrase.startsWith(v)) {
                const QString rest = o.phrase.mid(v.size());
                return rest.startsWith(o.category + QLatin1Char(' '))
                           ? o.phrase
                           : QString(v) + o.category + QLatin1Char(' ') + rest;
            }
        }
        return o.category + QLatin1Char(' ') + o.phrase;
    };
    // A bracketed name that even the category does not tell apart ("(table)" on a dozen panels
    // of one category) is no name of the later panels: each keeps its own title.
    QHash<QString, QString> aliasClaim;
    QSet<QString> aliasShared;
    for (const Offer& o : std::as_const(offers))
        if (o.alias && shared.contains(o.phrase)) {
            const QString d = distinguished(o);
            const auto it = aliasClaim.constFind(d);
            if (it == aliasClaim.constEnd())
                aliasClaim.insert(d, o.id);
            else if (*it != o.id)
                aliasShared.insert(d);
        }
    for (const Offer& o : std::as_const(offers)) {
        const bool first = firstClaim.value(o.phrase) == o.id;
        QString spoken = o.phrase;
        if (shared.contains(o.phrase)) {
            if (first)
                addPhrase(o.phrase, o.id, o.args);
            spoken = distinguished(o);
            if (spoken == o.phrase && first)
                spoken.clear(); // bound above
            if (o.alias && aliasShared.contains(spoken) && aliasClaim.value(spoken) != o.id)
                spoken.clear();
        }
        if (!spoken.isEmpty())
            addPhrase(spoken, o.id, o.args);
        if (o.panelTitle)
            panels.append({first || !shared.contains(o.phrase) ? o.phrase : distinguished(o), o.id});
    }

    const QSet<QString> commandPhrases(m_table.keyBegin(), m_table.keyEnd());
    for (const QString& symbol : std::as_const(m_universe)) {
        // One map for the symbol's phrases of every panel: each binding shares it.
        QVariantMap args = baseArgs(true);
        args.insert(QStringLiteral("symbol"), symbol);
        for (const auto& [title, id] : std::as_const(panels)) {
            // A command's own name ("ES Producer Prices") stays the command's: the symbol and
            // panel reading of the same words is not one more name for it to shadow.
            const QString phrase = symbol.toLower() + QLatin1Char(' ') + title;
            if (commandPhrases.contains(phrase))
                continue;
            addPhrase(phrase, id, args);
        }
    }

    const QPair<QString, QString>* chart = nullptr;
    for (const auto& entry : std::as_const(panels))
        if (entry.first == QLatin1String("chart")) {
            chart = &entry;
            break;
        }
    if (!chart)
        for (const auto& entry : std::as_const(panels))
            if (entry.first.startsWith(QLatin1String("chart "))) {
                chart = &entry;
                break;
            }
    if (!chart)
        return;
    for (const QString& symbol : std::as_const(m_universe))
        for (const SpokenTimeframe& tf : kTimeframes) {
            QVariantMap args = baseArgs(true);
            args.insert(QStringLiteral("symbol"), symbol);
            args.insert(QStringLiteral("timeframe"), QString::fromLatin1(tf.code));
            addPhrase(QStringLiteral("chart %1 %2").arg(symbol.toLower(), QLatin1String(tf.spoken)), chart->second,
                      args);
        }
}

bool VoiceEngine::resolvePhrase(const QString& phrase, QString* commandId, QVariantMap* args) const {
    ensurePhraseTableBuilt();
    const auto it = m_table.constFind(phrase.toLower().simplified());
    if (it == m_table.constEnd())
        return false;
    if (commandId)
        *commandId = it->commandId;
    if (args)
        *args = it->args;
    return true;
}

bool VoiceEngine::isTradeCommandId(const QString& commandId) const {
    ensurePhraseTableBuilt();
    const auto it = m_categories.constFind(commandId);
    return voicecommands::isTradeCommand(commandId, it == m_categories.constEnd() ? QString() : *it);
}

QStringList VoiceEngine::hotwordPhrases() const {
    QStringList out;
    const auto offer = [&out](const QString& text) {
        const QString t = text.trimmed().toLower();
        if (!t.isEmpty() && !out.contains(t))
            out << t;
    };
    for (const QString& s : m_universe)
        offer(s);
    for (auto it = symbolAliases().cbegin(); it != symbolAliases().cend(); ++it)
        offer(it.key());
    for (const char* word : kCore)
        offer(QLatin1String(word));
    for (const SpokenTimeframe& tf : kTimeframes)
        offer(QLatin1String(tf.spoken));
    return out;
}

QStringList VoiceEngine::recognitionPhrases() const {
    ensurePhraseTableBuilt();
    QStringList out;
    QSet<QString> seen;
    const auto offer = [&out, &seen](const QString& text) {
        const QString t = text.simplified();
        if (!t.isEmpty() && !seen.contains(t.toLower())) {
            seen.insert(t.toLower());
            out << t;
        }
    };
    const QString name = WakeWord::acceptedNameForms().constFirst();
    for (const QString& lead : WakeWord::leadWords())
        offer(lead + QLatin1Char(' ') + name);
    const QSet<QString> symbols(m_universe.cbegin(), m_universe.cend());
    const auto capitals = [&symbols](const QString& phrase) {
        QStringList words = phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (QString& w : words)
            if (symbols.contains(w.toUpper()))
                w = w.toUpper();
        return words.join(QLatin1Char(' '));
    };
    QStringList keys = m_table.keys();
    std::sort(keys.begin(), keys.end());
    for (const QString& key : keys) {
        const QString phrase = capitals(key);
        const VoiceBinding& binding = m_table.constFind(key).value();
        const bool symbolPhrase =
            binding.args.contains(QStringLiteral("symbol")) && !key.startsWith(QLatin1String("chart "));
        // A symbol before any panel but the chart and the ladder is heard only after its verb:
        // the bare pairs are thousands of short phrases ("si replay", "cl eur aud") that ordinary
        // speech falls onto.
        const bool chartOrLadder = binding.commandId == QLatin1String("view.panel.chartCanvas") ||
                                   binding.commandId == QLatin1String("view.panel.domV2");
        if (!symbolPhrase || chartOrLadder)
            offer(phrase);
        if (symbolPhrase)
            for (const char* verb : {"open ", "focus "})
                offer(QLatin1String(verb) + phrase);
    }
    QStringList spoken;
    for (const QString& s : m_universe)
        spoken << s;
    for (auto it = symbolAliases().cbegin(); it != symbolAliases().cend(); ++it)
        spoken << it.key();
    std::sort(spoken.begin(), spoken.end());
    for (const QString& s : spoken) {
        const QString said = capitals(s);
        for (const char* verb : {"", "open ", "focus "}) {
            // A name alone is a word of ordinary speech as often as a request ("marquee"): the
            // recogniser hears it only with a verb or a panel word.
            if (*verb)
                offer(QLatin1String(verb) + said);
            for (const char* panel : {" chart", " dom", " depth", " ladder"})
                offer(QLatin1String(verb) + said + QLatin1String(panel));
        }
    }
    for (const QString& word : hotwordPhrases())
        if (!symbols.contains(word.toUpper()) && !symbolAliases().contains(word))
            offer(capitals(word));
    // The answers to "Say yes to …", which a destructive command waits on.
    for (const char* answer : {"yes", "no", "cancel"})
        offer(QLatin1String(answer));
    return out;
}

QString VoiceEngine::shownReason(const QString& reason) {
    static const char* const kReasons[] = {kSapiOnly};
    return quorvane::shownReason(reason, kReasons);
}

bool VoiceEngine::probeSapiGrammar(QString* error) {
    m_grammarProbed = true;
    m_grammarError = QString::fromUtf8(kSapiOnly);
    if (error)
        *error = m_grammarError;
    return false;
}

bool VoiceEngine::beginListening() {
    m_lastError = QString::fromUtf8(kSapiOnly);
    m_listening = false;
    setState(Unavailable);
    return false;
}

void VoiceEngine::endListening() {
    m_listening = false;
    if (m_state == Listening || m_state == Hearing)
        setState(Idle);
}

void VoiceEngine::setState(int state) {
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}

} // namespace quorvane
