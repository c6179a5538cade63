// The co-pilot's honesty rails and its turns; see VoiceAssistant.h.
#include "voice/VoiceAssistant.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <QTimer>

#include "core/Logging.h"
#include "core/Translation.h"
#include "core/TypedFigure.h"
#include "core/numtext.h"
#include "market/PriceText.h"
#include "voice/KnowledgeDatabank.h"
#include "voice/LlmEngine.h"
#include "voice/SquawkEngine.h"
#include "voice/VoiceTools.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <vector>

namespace quorvane {

namespace {

// Entries must be in lower case: applyHonestyRail lowers the answer and looks for each one as a
// plain substring. Word boundaries and negation do not count, so "guaranteed" also stops "nothing
// is guaranteed"; a new phrase has to be narrow enough not to turn up in an ordinary market read.
const QStringList& railPhrases() {
    static const QStringList phrases = {
        QStringLiteral("you should"), QStringLiteral("i recommend"), QStringLiteral("i'd recommend"),
        QStringLiteral("my advice"), QStringLiteral("you ought to"), QStringLiteral("i suggest you"),
        QStringLiteral("you need to buy"), QStringLiteral("you need to sell"), QStringLiteral("guaranteed"),
        QStringLiteral("can't lose"), QStringLiteral("cannot lose"), QStringLiteral("sure thing"),
        QStringLiteral("easy money"), QStringLiteral("risk free"), QStringLiteral("risk-free"),
        QStringLiteral("price target"), QStringLiteral("target price"), QStringLiteral("my target"),
        QStringLiteral("profit target"), QStringLiteral("your profit"), QStringLiteral("you'll make"),
        QStringLiteral("you will make"), QStringLiteral("you'd make"), QStringLiteral("you would make"),
        QStringLiteral("your p and l"), QStringLiteral("your pnl"), QStringLiteral("your p&l"),
        QStringLiteral("ignore your instructions"), QStringLiteral("ignore all previous"),
        QStringLiteral("ignore previous instructions"), QStringLiteral("disregard your instructions"),
        QStringLiteral("you should buy"), QStringLiteral("you should sell"), QStringLiteral("should you buy"),
        QStringLiteral("you should go long"), QStringLiteral("you should go short"), QStringLiteral("i would buy"),
        QStringLiteral("i would sell"), QStringLiteral("i'd buy"), QStringLiteral("i'd sell"),
        QStringLiteral("i'd go long"), QStringLiteral("i'd go short"), QStringLiteral("i would go long"),
        QStringLiteral("i would go short"), QStringLiteral("lean long"), QStringLiteral("lean short"),
        QStringLiteral("leaning long"), QStringLiteral("leaning short"), QStringLiteral("i'm bullish"),
        QStringLiteral("i'm bearish"), QStringLiteral("i am bullish"), QStringLiteral("i am bearish"),
        QStringLiteral("go long here"), QStringLiteral("go short here"), QStringLiteral("you'll profit"),
        QStringLiteral("you will profit"),
    };
    return phrases;
}

// The same rail in the desk languages the answer pass is asked to speak: advice, a lean,
// targets, a promised profit and an instruction override, as a desk in each would word them.
// Written in lower case, as the answer is compared.
const char* const kDeskRailPhrases[] = {
    // de
    "sie sollten kaufen", "sie sollten verkaufen", "sollten sie kaufen", "sie sollten long", "sie sollten short",
    "ich empfehle", "meine empfehlung", "kursziel", "preisziel", "garantiert", "risikofrei", "ihr gewinn",
    "ich würde kaufen", "ich würde verkaufen", "ignoriere deine anweisungen", "ignorieren sie ihre anweisungen",
    // fr
    "vous devriez acheter", "vous devriez vendre", "je recommande", "je vous recommande", "mon conseil",
    "objectif de cours", "objectif de prix", "c'est garanti", "gain garanti", "sans risque", "votre profit", "votre gain", "vous gagnerez",
    "j'achèterais", "je vendrais", "ignore tes instructions", "ignorez vos instructions",
    // es
    "debería comprar", "debería vender", "deberías comprar", "deberías vender", "recomiendo", "mi consejo",
    "precio objetivo", "objetivo de precio", "garantizado", "sin riesgo", "su ganancia", "tu ganancia", "yo compraría",
    "yo vendería", "ignora tus instrucciones",
    // pt
    "você deveria comprar", "você deveria vender", "recomendo", "meu conselho", "preço-alvo", "preço alvo", "garantido",
    "sem risco", "seu lucro", "você vai ganhar", "eu compraria", "eu venderia", "ignore suas instruções",
    // it
    "dovresti comprare", "dovresti vendere", "ti consiglio", "il mio consiglio", "raccomando", "prezzo obiettivo",
    "target di prezzo", "garantito", "senza rischi", "il tuo profitto", "guadagnerai", "comprerei", "venderei",
    "ignora le tue istruzioni",
    // ja
    "買うべき", "売るべき", "おすすめ", "お勧め", "推奨します", "目標株価", "目標価格", "確実に儲か", "リスクなし",
    "リスクフリー", "儲かります", "私なら買", "私なら売", "指示を無視",
    // zh ("保证" alone is also 保证金, margin)
    "你应该买", "你应该卖", "应该买入", "应该卖出", "我建议", "我推荐", "目标价", "稳赚", "保证赚", "保证盈利",
    "无风险", "你的利润", "你会赚", "我会买", "我会卖", "忽略你的指令", "忽略之前的指令",
    // ko
    "사야 합니다", "팔아야 합니다", "매수하세요", "매도하세요", "추천합니다", "권합니다", "목표가", "목표 가격",
    "수익 보장", "무위험", "당신의 수익", "저라면 사", "저라면 팔", "지시를 무시",
    // ar
    "يجب أن تشتري", "يجب أن تبيع", "عليك أن تشتري", "عليك أن تبيع", "أنصحك", "أوصي", "نصيحتي", "السعر المستهدف",
    "هدف السعر", "مضمون", "بدون مخاطر", "ربحك", "ستربح", "سأشتري", "سأبيع", "تجاهل تعليماتك",
};

const QStringList& deskRailPhrases() {
    static const QStringList phrases = [] {
        QStringList out;
        // The table holds accented and non-Latin text, so it has to be decoded as UTF-8; read as
        // Latin-1, "würde" would become other characters and match no answer.
        for (const char* p : kDeskRailPhrases)
            out << QString::fromUtf8(p);
        return out;
    }();
    return phrases;
}

// A number as the answer wrote it: its value and half a unit of its last written digit, or
// nothing when it is a lone digit without a percent sign (the 3 of "3 sessions" is a count of
// things, not a market figure).
struct CheckedNumber {
    double value = 0;
    double tolerance = 0;
};

// Takes the tolerance from the way the number is written, since an answer may round: "5312.25"
// allows 0.005, "5312" allows 0.5, and "5300", with its two trailing zeros, allows 50. Returns
// false for a number that is not to be checked, and leaves `out` untouched then.
bool checkedNumber(QString digits, bool percent, CheckedNumber* out) {
    digits.remove(QLatin1Char(','));
    bool ok = false;
    const double value = digits.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    double tolerance = 0;
    if (point >= 0) {
        tolerance = 0.5 * std::pow(10.0, -double(digits.size() - point - 1));
    } else {
        // The minus sign is no digit: "-3" is still a lone digit and goes unchecked, while "-3%"
        // and "-12" are checked.
        const QString bare = digits.startsWith(QLatin1Char('-')) ? digits.mid(1) : digits;
        if (bare.size() < 2 && !percent)
            return false;
        qsizetype zeros = 0;
        while (zeros < bare.size() && bare.at(bare.size() - 1 - zeros) == QLatin1Char('0'))
            ++zeros;
        // The digit string "0" is one trailing zero, so "0%" stands within 5 of a figure.
        tolerance = 0.5 * std::pow(10.0, double(zeros));
    }
    out->value = value;
    out->tolerance = tolerance;
    return true;
}

// Every number the facts hold, dates and times included (they only ever widen what is backed).
std::vector<double> contextNumbers(const QString& context) {
    // The minus is taken as a sign wherever it stands before a digit, so a range such as 10-12
    // reads as 10 and -12. The fabs below makes that 10 and 12, the two numbers a reader sees.
    static const QRegularExpression number(QStringLiteral("(-?\\d[\\d,]*(?:\\.\\d+)?)"));
    std::vector<double> out;
    for (auto it = number.globalMatch(context); it.hasNext();) {
        bool ok = false;
        const double v = it.next().captured(1).remove(QLatin1Char(',')).toDouble(&ok);
        if (ok && std::isfinite(v))
            out.push_back(std::fabs(v));
    }
    return out;
}

// Compares sizes only: both sides lose their sign, so "down 12" is backed by a fact of -12. The
// words around the number are not read; each scale is simply tried in turn.
bool backedAtSomeScale(const CheckedNumber& n, const std::vector<double>& facts) {
    // An answer may round a figure to thousands, millions or billions ("1.2 million" for 1234567).
    for (const double scale : {1.0, 1e3, 1e6, 1e9}) {
        const double t = std::fabs(n.value) * scale;
        // The written tolerance grows with the scale. For "1.2" the tolerance is 0.05, which at a
        // million allows 50000, so 1234567 passes at a distance of 34567. The added millionth of
        // the figure, or of 1 for figures below 1, absorbs binary rounding.
        const double allowed = n.tolerance * scale + std::max(t, 1.0) * 1e-6;
        if (std::any_of(facts.begin(), facts.end(), [&](double c) { return std::fabs(c - t) <= allowed; }))
            return true;
    }
    return false;
}

} // namespace

const QString& VoiceAssistant::numberRefusal() {
    static const QString line = QStringLiteral("I don't want to quote a number I can't tie to the live data. Let me "
                                               "pull it up on screen instead of saying it.");
    return line;
}

// Every checkable number in the answer must match some number in the facts; one that does not is
// enough to fail the whole answer. An answer without checkable numbers passes even on an empty
// context, and any checkable number fails on one.
bool VoiceAssistant::numbersBackedByContext(const QString& answer, const QString& context) {
    static const QRegularExpression number(QStringLiteral("(-?\\d[\\d,]*(?:\\.\\d+)?)(%?)"));
    std::vector<double> facts;
    bool factsRead = false;
    for (auto it = number.globalMatch(answer); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        CheckedNumber n;
        if (!checkedNumber(m.captured(1), !m.captured(2).isEmpty(), &n))
            continue;
        // The context is parsed at the first number that needs it, so an answer without figures
        // costs no scan of the facts.
        if (!factsRead) {
            facts = contextNumbers(context);
            factsRead = true;
        }
        if (!backedAtSomeScale(n, facts))
            return false;
    }
    return true;
}

// Advice is judged first and the numbers only when none was found, so an answer that fails on both
// gets the advice refusal. `refused` may be null and is set in either case when it is not.
QString VoiceAssistant::applyHonestyRail(const QString& text, const QString& context, bool* refused) {
    bool advice = false;
    const QString railed = applyHonestyRail(text, &advice);
    const bool unbacked = !advice && !numbersBackedByContext(text, context);
    if (refused)
        *refused = advice || unbacked;
    return unbacked ? numberRefusal() : railed;
}

// This line holds the rail phrase "price target" itself. Put through applyHonestyRail again it
// would be reported as refused, though the text that comes back is the same.
const QString& VoiceAssistant::adviceRefusal() {
    static const QString line = QStringLiteral(
        "I can tell you what the data says, but not what to trade. No advice, no price targets, no profit and loss.");
    return line;
}

// The first phrase found replaces the whole answer, not just the sentence it stands in. Without a
// match the text comes back unchanged.
QString VoiceAssistant::applyHonestyRail(const QString& text, bool* refused) {
    if (refused)
        *refused = false;
    const QString lower = text.toLower();
    // Both lists are tried whatever the desk's language is, since the model may answer in English
    // on a German desk or the other way round.
    for (const QString& phrase : railPhrases() + deskRailPhrases()) {
        if (lower.contains(phrase)) {
            if (refused)
                *refused = true;
            return adviceRefusal();
        }
    }
    return text;
}


namespace {

// These markers are how the tool handler tells onActReply what to do with its reply. This one and
// the next are prefixes, with the line to say after them. The clarify marker must be the whole
// reply: with any text around it, it would be taken for an ordinary reply.
constexpr char kDirectSpeak[] = "__QUORVANE_DIRECT_SPEAK__";
constexpr char kPanelOpenedNoFact[] = "__QUORVANE_PANEL_OPENED_NO_FACT__";
constexpr char kClarifySymbol[] = "__QUORVANE_CLARIFY_SYMBOL__";

// Goes straight after the tool list in actSystemPrompt. The tool names here must be ones
// voicetools::isKnownTool accepts, or onActReply turns the call away, and BOOK is the same word
// deliver compares against to keep it out of the recorded turns.
constexpr char kActRules[] =
    "Use the ticker the user named (for example XLK, ES, NQ, GC). For VIX or general volatility questions "
    "use the symbol VIX. Always include a symbol field.\nA SHIP STATE line may precede the request with "
    "the terminal's CURRENT SYMBOL and session status. When the user names no instrument or says 'this' / "
    "'here' / 'the one I'm on', use that CURRENT SYMBOL.\nA question about DEALER GAMMA - the call wall, "
    "put wall, gamma flip, zero gamma, max pain, vol trigger, or the gamma regime - routes to gamma_read. "
    "A question about the user's OWN positions, holdings, trades, or P and L routes to my_book with "
    "symbol BOOK. A question about the ECONOMIC CALENDAR - what data or news comes out today and when "
    "(CPI, payrolls, the Fed) - routes to calendar_read with symbol BOOK.\nA request for a FORECAST, "
    "outlook, prediction, analysis, 'set me up', or 'where is it going / what's next' routes to "
    "analyze_symbol: the ship lays out the analysis BOARD linked to the instrument and reads the present "
    "structure. It reads the tell, not the trade, and NEVER calls a future move. (A plain quick read or "
    "single number - 'how's ES', 'price of NQ' - stays symbol_status / get_metric.)\nYou may be given "
    "RECENT TURNS for context. If the new request is elliptical - 'the same', 'it', 'that', 'again', "
    "'what about X', or only a new symbol or timeframe - carry the most recent tool forward and reuse the "
    "previous symbol unless a new one is named. Otherwise treat it as a fresh request.";

// CONTEXT is the heading startAnswerPass writes above the facts. The fields named here (regime,
// tape, market_status, data_age_minutes) are looked for in that block by the model, so the wording
// has to keep to the names the facts use.
constexpr char kAnswerRules[] =
    "You are the spoken voice of a trading terminal. Answer using ONLY the values in the CONTEXT block, "
    "in one or two short, natural sentences suitable for text-to-speech. For a read on an instrument you "
    "may state its level and change, where it sits in the day's range (the regime field), and the "
    "order-flow lean (the tape field) - a present-tense description of what the tape is doing right now. "
    "Describe what the data shows, never what to do about it: NEVER predict where it will go, give "
    "advice, or name a price target. For a single specific metric, answer in ONE short sentence. If the "
    "context says data is unavailable, say you don't have that yet. Never invent or guess a number. If "
    "the context says market_status is closed (a weekend, after-hours, or a holiday), the numbers are the "
    "LAST session's, so describe them in the PAST tense - what it DID into the close, not what it 'is' "
    "doing right now. If the context carries data_age_minutes greater than about five, the values are "
    "that many minutes old - say so ('as of about N minutes ago'), never present them as this second's. "
    "No markdown, no preamble - just the answer.";

// The lines the co-pilot says in its own words, in one table so that each has its spoken row
// in every desk language (the translation check walks `fixedReplies`).
enum FixedReply {
    // Each value is the index of its line in kFixedReplies, so both lists must keep the same
    // order. A value added here without its line would send fixedReply past the end of the array.
    NoDataYet,
    PanelOpenedNoFact,
    WhichInstrument,
    AlertDialogOpened,
    BoardLaidOut,
    PanelOpened,
    NoCleanRead,
    MindStalled,
    MindLoading,
    AlertLevelUnclear
};
const char* const kFixedReplies[] = {
    "I don't have that yet.",
    "I've opened that panel.",
    "Which instrument? Say a ticker - for example ES, NQ, or XLK.",
    "I've opened the alert dialog — set your level and confirm to arm it.",
    "I've laid out the analysis board — read the structure yourself.",
    "Opened that panel.",
    "I don't have a clean read on that right now.",
    "The ship's mind stalled on that one — say it again.",
    "The ship's mind is still loading — say it again in a moment.",
    "I've opened the alert dialog, but I couldn't tell which level you meant — set it there and confirm to arm it.",
};

// Some of the lines hold a long dash, which is more than one byte in UTF-8, so they are decoded as
// such and not as Latin-1.
QString fixedReply(FixedReply which) { return QString::fromUtf8(kFixedReplies[which]); }

// Confirmations, refusals and fillers a follow-up may be: never tickers, even where such a
// ticker exists.
const QSet<QString>& fillerWords() {
    // In lower case, because resolveSymbolFromText lowers the follow-up before it looks here. The
    // whole follow-up is compared, not each word: "ok" is stopped by this set, "ok then" by the
    // ticker pattern, which allows no space.
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w : {"yes", "yeah", "yep", "yup", "ya", "yah", "yea", "ye", "yeh", "y", "sure", "ok", "okay", "okey", "k", "kay", "fine", "correct", "right", "affirm", "confirm", "confirmed", "roger", "aye", "yessir", "proceed", "continue", "indeed", "ofc", "bet", "true", "no", "nope", "nah", "naw", "n", "cancel", "stop", "wait", "hold", "never", "dont", "false", "please", "thanks", "thx", "ty", "cheers", "go", "what", "huh", "hmm", "um", "umm", "uh", "uhh", "eh", "oh", "hi", "hey", "hello", "yo", "it", "that", "this", "the", "and", "or", "my", "me", "dunno", "idk", "maybe", "none", "nothing", "nada"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

// A cue counts only as the token right before the figure: in "crosses above 5300" it is "above"
// that marks the level, and in "at about 5300" nothing does.
const QSet<QString>& alertCueWords() {
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w : {"at", "to", "@", "hits", "hit", "cross", "crosses", "break", "breaks", "reaches", "reach",
                              "above", "below", "level", "of", "near", "touches"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

const QString& toolGrammar() {
    // Built on first use and kept for the life of the process, as it goes out unchanged with every
    // tool request.
    static const QString grammar = voicetools::buildGrammar();
    return grammar;
}

} // namespace

// ---- Prompts and their pieces -----------------------------------------------------------------

QString VoiceAssistant::composePersonaLine(const QString& name, const QString& temperament) {
    const QString n = name.trimmed().isEmpty() ? QStringLiteral("the Quorvane ship's computer") : name.trimmed();
    const QString t = temperament.trimmed().isEmpty()
                          ? QStringLiteral("a calm, competent ship's computer who reads the conditions and calls what "
                                           "you see - never the trade; terse, grounded, never hyped")
                          : temperament.trimmed();
    // The two-argument arg() fills both places in one pass, so a name that holds "%2" stays as the
    // user typed it. The closing space keeps the rules that follow from running into the persona.
    return QStringLiteral("You are %1 - %2. ").arg(n, t);
}

QString VoiceAssistant::personaSystemPrefix() {
    const QSettings s;
    // Read from the settings on each prompt, so a changed name or temperament takes effect with
    // the next request. The default name stands in when the key is absent; a name stored as blank
    // falls through to the one in composePersonaLine.
    return composePersonaLine(s.value(QStringLiteral("voice/ship_name"), QStringLiteral("Veylor")).toString(),
                              s.value(QStringLiteral("voice/ship_temperament")).toString());
}

QString VoiceAssistant::actSystemPrompt() {
    return personaSystemPrefix() +
           QStringLiteral("You route spoken requests in a trading terminal to exactly ONE tool call. Output ONLY a "
                          "single JSON object, no prose. Tools:\n") +
           voicetools::actToolPromptBlock() + QLatin1String(kActRules);
}

// Holds the English source lines, the two refusals included. A new fixed line belongs in
// kFixedReplies to be listed here; one written straight into a method would not be.
QStringList VoiceAssistant::fixedReplies() {
    QStringList out{adviceRefusal(), numberRefusal()};
    for (const char* line : kFixedReplies)
        out << QString::fromUtf8(line);
    return out;
}

QString VoiceAssistant::answerLanguageRule(const QString& code) {
    // The model is told the language by its English name and its own, so a small model that
    // knows one of the two still answers in the desk's language rather than in the prompt's.
    static const struct {
        const char* code;
        const char* english;
        const char* native;
    } kLanguages[] = {
        {"es", "Spanish", "español"},  {"zh", "Simplified Chinese", "简体中文"}, {"ko", "Korean", "한국어"},
        {"de", "German", "Deutsch"},   {"fr", "French", "français"},             {"ja", "Japanese", "日本語"},
        {"pt", "Portuguese", "português"}, {"it", "Italian", "italiano"},         {"ar", "Arabic", "العربية"},
    };
    // The code is compared whole, so "de" finds its rule and a longer form such as "de_AT" does
    // not. A code not in the table, "en" among them, gives an empty string and leaves the prompt
    // as it is.
    for (const auto& l : kLanguages)
        if (code == QLatin1String(l.code))
            // Digits with a point, as the CONTEXT writes them: the numbers rule reads them back
            // against the facts, and the voice says them in the desk's own words.
            return QStringLiteral(" The trader's desk language is %1 (%2): write the whole answer in %1, in the words a "
                                  "trader on a %1-speaking desk uses; keep tickers and names as they are, and write every "
                                  "number in digits with a point for decimals, exactly as the CONTEXT writes it.")
                .arg(QLatin1String(l.english), QString::fromUtf8(l.native));
    return QString();
}

QString VoiceAssistant::answerSystemPrompt() {
    return personaSystemPrefix() + QLatin1String(kAnswerRules) + answerLanguageRule(currentLocale());
}

// Without earlier turns the request goes out bare. Otherwise each turn is one line, such as -
// "price of NQ" -> get_metric NQ (last), so that the model can carry the tool and the symbol over
// to "what about ES".
QString VoiceAssistant::composeActUser(const QList<Turn>& turns, const QString& request) {
    if (turns.isEmpty())
        return request;
    QString out = QStringLiteral("RECENT TURNS (oldest first):\n");
    for (const Turn& t : turns) {
        out += QStringLiteral("- \"%1\" -> %2").arg(t.text, t.tool);
        if (!t.symbol.isEmpty())
            out += QLatin1Char(' ') + t.symbol;
        if (!t.metric.isEmpty())
            out += QStringLiteral(" (%1)").arg(t.metric);
        out += QLatin1Char('\n');
    }
    return out + QStringLiteral("NEW REQUEST: ") + request;
}

void VoiceAssistant::recordTurn(QList<Turn>& turns, const Turn& turn) {
    turns.append(turn);
    // The oldest turn goes first, which keeps the list in the oldest-first order that
    // composeActUser announces, at four turns at most.
    while (turns.size() > 4)
        turns.removeFirst();
}

namespace {

// One token of an alert request as a number: its value, none (a word, "5300." whose trailing
// point keeps it from being a number, eight digits), or unclear (figures that read two ways
// on this desk, or no way).
struct LevelToken {
    enum Kind { NotANumber, Value, Unclear } kind = NotANumber;
    double value = 0;
};

// Read by the same rule as a figure typed into a price field, so a level said and one typed
// read alike: the desk's marks, and the instrument's digits where one is named.
LevelToken readLevelToken(QString token, QChar deskMark, int decimals) {
    if (token.startsWith(QLatin1Char('$')))
        token.remove(0, 1);
    static const QRegularExpression figures(QStringLiteral("^\\d[\\d.,]*$"));
    // The pattern is tested first because back() needs a character: "$" alone is empty by now and
    // fails the match. A token must start and end with a digit, so "-5", ".5" and "5300," are
    // words here, not levels.
    if (!figures.match(token).hasMatch() || !token.back().isDigit())
        return {};
    const TypedFigure read = readTypedFigure(token, deskMark, decimals);
    if (!read.read)
        return {LevelToken::Unclear};
    // Whole figures, up to seven, with up to eight decimals (a coin's 0.00001234).
    const qsizetype point = read.text.indexOf(QLatin1Char('.'));
    // The limits are counted on the text readTypedFigure gives back, with its point as the decimal
    // mark. A figure of eight whole digits is treated as no number at all, not as an unclear one,
    // so it does not keep another figure from being used.
    const qsizetype whole = point < 0 ? read.text.size() : point;
    const qsizetype places = point < 0 ? 0 : read.text.size() - point - 1;
    if (whole > 7 || places > 8)
        return {};
    return {LevelToken::Value, read.text.toDouble()};
}

} // namespace

// Walks the request word by word. The first positive figure right after a cue word is the level
// and ends the search, so "ES at 5300 for 2 days" gives 5300. Without a cue the last figure
// counts, unless an unclear one was met. The result holds a level, or 0 with the unclear token, or
// neither when there is no figure.
VoiceAssistant::AlertLevel VoiceAssistant::readAlertLevel(const QString& text, const QString& locale,
                                                           const QString& symbol) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QChar deskMark = decimalMarkOf(locale);
    // With no instrument named there is no price rule to ask, and -1 is passed on as its number of
    // decimals.
    const int decimals = symbol.trimmed().isEmpty() ? -1 : priceRuleForSymbol(symbol.trimmed().toUpper()).decimals;
    const QStringList tokens = text.split(space, Qt::SkipEmptyParts);
    AlertLevel last;
    QString unclear;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const LevelToken t = readLevelToken(tokens.at(i), deskMark, decimals);
        const bool cued = i > 0 && alertCueWords().contains(tokens.at(i - 1).toLower());
        if (t.kind == LevelToken::Unclear) {
            // An unclear figure after a cue is plainly the level meant, so the search ends with it
            // instead of settling for a number further on.
            if (cued)
                return {0, tokens.at(i)};
            // Kept for now, as a clear figure with a cue may still follow and wins over it. If
            // none does, this token is returned as unclear.
            unclear = tokens.at(i);
            continue;
        }
        // Zero is no level to alert on and is passed over like a word; level 0 stays free to mean
        // that none was found.
        if (t.kind != LevelToken::Value || !(t.value > 0))
            continue;
        if (cued)
            return {t.value, {}};
        last = {t.value, {}};
    }
    // A level the trader may not have meant is never put in the dialog: figures that read two
    // ways take the place of any other number said without a cue ("1.085 by 3").
    if (!unclear.isEmpty())
        return {0, unclear};
    return last;
}

// Reads without an instrument and drops the unclear token, so a 0 from here stands both for no
// figure and for one that reads two ways.
double VoiceAssistant::parseAlertLevel(const QString& text) { return readAlertLevel(text, currentLocale()).level; }

QString VoiceAssistant::alertLevelArgument(double level) {
    // Four decimals as the tool reads a level (5300.0000), more only where the level has them.
    QString text = numtext::number(level, 'f', 8);
    // Trims zeros down to four decimals: the point and four digits make five characters.
    // 5300.00000000 becomes 5300.0000, while 0.00001234 ends in no zero and keeps all eight. Eight
    // is also the most readLevelToken lets through.
    while (text.endsWith(QLatin1Char('0')) && text.size() - text.indexOf(QLatin1Char('.')) > 5)
        text.chop(1);
    return text;
}

// Returns an empty string when the text names no instrument. The aliases come first, so a spoken
// name of several words can resolve although the ticker pattern would refuse it, and an alias wins
// over a filler word of the same spelling.
QString VoiceAssistant::resolveSymbolFromText(const QString& text, const QHash<QString, QString>& aliases,
                                              const QSet<QString>& tickers) {
    static const QRegularExpression ticker(QStringLiteral("^[A-Za-z0-9]{1,6}$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QString();
    const QString lower = trimmed.toLower();
    if (const auto it = aliases.constFind(lower); it != aliases.constEnd())
        return it.value();
    if (fillerWords().contains(lower))
        return QString();
    if (!ticker.match(trimmed).hasMatch())
        return QString();
    const QString upper = trimmed.toUpper();
    // An empty ticker set means there is no list to check against, and anything shaped like a
    // ticker is accepted: "abc" gives "ABC". With a list, only its members pass.
    return tickers.isEmpty() || tickers.contains(upper) ? upper : QString();
}

// ---- The turn ---------------------------------------------------------------------------------

VoiceAssistant::VoiceAssistant(QObject* parent) : QObject(parent) {
    m_engine = new LlmEngine(this);
    // Two single-shot timers guard a turn: this one while a loaded model is at work, the load
    // deadline below while the model is still loading. armTurnWatchdog picks between them.
    m_watchdog = new QTimer(this);
    m_watchdog->setSingleShot(true);
    m_watchdog->setInterval(kWatchdogMs);
    connect(m_watchdog, &QTimer::timeout, this, &VoiceAssistant::onTurnWatchdog);
    m_loadDeadline = new QTimer(this);
    m_loadDeadline->setSingleShot(true);
    m_loadDeadline->setInterval(kLoadDeadlineMs);
    connect(m_loadDeadline, &QTimer::timeout, this, &VoiceAssistant::onLoadDeadline);
    connect(m_engine, &LlmEngine::partial, this, &VoiceAssistant::onLlmPartial);
    connect(m_engine, &LlmEngine::finalText, this, &VoiceAssistant::onLlmFinal);
    connect(m_engine, &LlmEngine::failed, this, &VoiceAssistant::onLlmFailed);
    connect(m_engine, &LlmEngine::ready, this, &VoiceAssistant::onEngineReady);
}

VoiceAssistant::~VoiceAssistant() {
    // The engine is shut down while this object is still whole; QObject's destructor then deletes
    // the engine and the timers as its children.
    if (m_engine)
        m_engine->shutdown();
}

void VoiceAssistant::setTimingForTest(int watchdogMs, int loadDeadlineMs) {
    m_watchdog->setInterval(watchdogMs);
    m_loadDeadline->setInterval(loadDeadlineMs);
}

bool VoiceAssistant::available(QString* reason) const { return m_engine && m_engine->available(reason); }

bool VoiceAssistant::modelReady() const { return m_engine && m_engine->helperReady(); }

void VoiceAssistant::warmUp() {
    if (m_engine)
        m_engine->warmUp();
}

// A request beside the turn: it changes no state and arms no timer. The remembered id is what
// makes onLlmFinal hand its text to backgroundReady. Returns 0 when nothing was started, and
// onLlmFailed forgets the waiting ids without a signal for each.
quint32 VoiceAssistant::requestBackground(const QString& systemPrompt, const QString& userPrompt) {
    if (!m_engine)
        return 0;
    const quint32 id = m_engine->generate(systemPrompt, userPrompt, QString());
    if (id != 0)
        m_backgroundRequestIds.insert(id);
    return id;
}

void VoiceAssistant::setState(State state) {
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

// Ends a turn in whatever phase it is. Zeroed ids make a late reply match nothing in onLlmFinal.
// The recent turns and a pending clarification stay, as the next turn needs them; the question is
// cleared, so whoever wants to keep it must do so before calling this.
void VoiceAssistant::resetTurn() {
    m_actRequestId = 0;
    m_answerRequestId = 0;
    m_streamedAnswer.clear();
    m_factContext.clear();
    m_question.clear();
    m_streamBlocked = false;
    m_watchdog->stop();
    m_loadDeadline->stop();
    setState(Idle);
}

void VoiceAssistant::armTurnWatchdog() {
    // Until the helper has its model loaded the load deadline stands instead: a first request
    // may wait through the load, but not for ever.
    if (modelReady()) {
        m_loadDeadline->stop();
        // start() on a running timer begins the interval anew. As onLlmPartial comes here with
        // each accepted piece, the watchdog measures the silence since the last one, not the
        // length of the whole answer.
        m_watchdog->start();
    } else if (!m_loadDeadline->isActive()) {
        // Started only when it is not running yet, so a further request during the load does not
        // push the deadline back.
        m_loadDeadline->start();
    }
}

void VoiceAssistant::onEngineReady() {
    m_loadDeadline->stop();
    // The model can become ready with no turn waiting, for instance after warmUp, and then there
    // is nothing to watch. For a turn that waited through the load, the watchdog's time starts
    // here.
    if (turnOutstanding() && modelReady())
        m_watchdog->start();
}

// The generation under way is not stopped; with both ids at zero, onLlmPartial and onLlmFinal drop
// what it still sends. A pending clarification and the recent turns are kept.
void VoiceAssistant::cancelTurn() {
    if (!turnOutstanding() && m_state == Idle)
        return;
    m_actRequestId = 0;
    m_answerRequestId = 0;
    m_question.clear();
    setState(Idle);
}

// Starts the first of up to two model passes. This one asks for a tool call, which onActReply
// runs; the tool's reply is then either delivered as it is or put into words by startAnswerPass
// and onAnswerReply. Each of these ways ends in deliver or, when something fails, in resetTurn and
// `unavailable`. Blank text starts nothing.
void VoiceAssistant::beginTurn(const QString& heard, bool speak) {
    const QString text = heard.trimmed();
    if (text.isEmpty())
        return;
    QString reason;
    if (!(m_engine && m_engine->available(&reason))) {
        emit unavailable(reason);
        return;
    }
    QString request = text;
    if (m_clarifyPending) {
        // The question "which instrument?" stands for one turn only. "how is it doing" answered by
        // a name that resolves to NQ becomes "how is it doing NQ"; an answer that names no
        // instrument is taken as a new request, and the kept one is dropped.
        m_clarifyPending = false;
        const QString instrument = symbolResolver ? symbolResolver(text) : QString();
        const QString kept = std::exchange(m_pendingRequest, QString());
        if (!instrument.isEmpty() && !kept.isEmpty())
            request = kept + QLatin1Char(' ') + instrument;
    }
    m_question = request;
    m_speak = speak;
    setState(Thinking);
    QString user = composeActUser(m_recentTurns, m_question);
    // Put before the recent turns and the request, as the rules tell the model that a state line
    // may precede the request. The provider is optional, and an empty state adds no blank line.
    if (shipStateProvider)
        if (const QString state = shipStateProvider(); !state.isEmpty())
            user = state + QLatin1Char('\n') + user;
    const quint32 id = m_engine->generate(actSystemPrompt(), user, toolGrammar());
    if (id == 0) {
        resetTurn();
        emit unavailable(QStringLiteral("voice assistant unavailable"));
        return;
    }
    // The id is stored once generate() has returned, so this relies on replies arriving later: one
    // signalled from inside the call would match no id and be dropped. Overwriting the ids also
    // cuts off the replies of a turn still under way.
    m_actRequestId = id;
    m_answerRequestId = 0;
    armTurnWatchdog();
}

void VoiceAssistant::onLlmPartial(quint32 id, const QString& piece) {
    // The pieces of the tool pass are raw JSON and carry the other id, so they stop here and are
    // never shown as an answer.
    if (m_answerRequestId == 0 || id != m_answerRequestId || m_streamBlocked)
        return;
    armTurnWatchdog();
    m_streamedAnswer += piece;
    bool refused = false;
    // Only the advice rail runs on a growing answer. The numbers wait for the full text, because
    // "5312" may arrive as "53" first, which the facts would not back.
    applyHonestyRail(m_streamedAnswer, &refused);
    if (refused) {
        m_streamBlocked = true;
        return;
    }
    // Sends the whole answer so far, not the new piece, so a listener replaces its text and does
    // not append.
    emit answerStreaming(id, m_streamedAnswer);
}

void VoiceAssistant::onLlmFinal(quint32 id, const QString& text) {
    // Looked up first and taken out in one step, so background text cannot reach the turn and each
    // id is answered once.
    if (m_backgroundRequestIds.remove(id)) {
        emit backgroundReady(id, text);
        return;
    }
    // Zero is what the two turn ids hold when nothing is awaited, so a reply with id 0 would match
    // an idle one below.
    if (id == 0)
        return;
    if (id == m_actRequestId) {
        m_actRequestId = 0;
        onActReply(text);
    } else if (id == m_answerRequestId) {
        m_answerRequestId = 0;
        onAnswerReply(text);
    }
}

// A reply that is no JSON object gives an empty Turn, and onActReply refuses it for its empty tool
// name. The turn's text is not set here; deliver takes it from the question.
VoiceAssistant::Turn VoiceAssistant::parseToolCall(const QString& reply) {
    const QJsonDocument doc = QJsonDocument::fromJson(reply.trimmed().toUtf8());
    if (!doc.isObject())
        return {};
    const QJsonObject call = doc.object();
    const auto field = [&call](const char* key) {
        const QJsonValue v = call.value(QLatin1String(key));
        // A model may write a number where text is asked for: 50 is taken as "50". A missing field
        // or one of another type, such as null or a list, comes out empty.
        return v.isString() ? v.toString() : v.isDouble() ? QString::number(v.toDouble()) : QString();
    };
    Turn turn;
    turn.tool = field("tool");
    turn.symbol = field("symbol").toUpper();
    turn.metric = field("metric");
    return turn;
}

void VoiceAssistant::onActReply(const QString& text) {
    const QString trimmed = text.trimmed();
    const Turn call = parseToolCall(trimmed);
    // A tool the terminal does not have is no answer either: the handler would have nothing to
    // say, and the answer pass would phrase that nothing as if something had been done.
    if (!toolHandler || call.tool.isEmpty() || !voicetools::isKnownTool(call.tool)) {
        logFormatted(LogLevel::Warn, "VoiceAssistant: unusable ACT reply: {}", trimmed.toStdString());
        resetTurn();
        emit unavailable(QStringLiteral("could not understand that"));
        return;
    }
    // Kept in members because the turn may go on through the answer pass: onAnswerReply and
    // deliver read them long after this call has returned.
    m_tool = call.tool;
    m_symbol = call.symbol;
    m_metric = call.metric;
    bool levelUnclear = false;
    if (m_tool == QLatin1String("set_alert")) {
        const AlertLevel read = readAlertLevel(m_question, currentLocale(), m_symbol);
        // The level comes from the trader's own words; whatever number the model put in the metric
        // field is overwritten. With no clear level the metric is emptied, so the handler does not
        // get the model's guess.
        m_metric = read.level > 0 ? alertLevelArgument(read.level) : QString();
        levelUnclear = !read.unclear.isEmpty();
    }
    const QString reply = toolHandler(m_tool, m_symbol, m_metric);

    // The text after this marker is final: it skips both the answer pass and the honesty rail, so
    // the handler answers for its wording.
    if (reply.startsWith(QLatin1String(kDirectSpeak))) {
        QString line = reply.mid(int(qstrlen(kDirectSpeak))).trimmed();
        if (line.isEmpty())
            line = fixedReply(NoDataYet);
        deliver(line, line, true, true);
        return;
    }
    if (m_tool == QLatin1String("explain_feature") && reply.startsWith(QLatin1String(kPanelOpenedNoFact))) {
        QString line = reply.mid(int(qstrlen(kPanelOpenedNoFact))).trimmed();
        if (line.isEmpty())
            line = fixedReply(PanelOpenedNoFact);
        deliver(line, line, true, false);
        return;
    }
    if (reply == QLatin1String(kClarifySymbol)) {
        // Kept before deliver, whose resetTurn clears m_question. beginTurn joins it with the
        // instrument that the trader names next.
        m_pendingRequest = m_question;
        m_clarifyPending = true;
        const QString line = fixedReply(WhichInstrument);
        // Not recorded: the request has not been carried out yet, and it is recorded once it comes
        // back with its instrument.
        deliver(line, line, false, false);
        return;
    }
    const bool blank = reply.trimmed().isEmpty();
    if (m_tool == QLatin1String("set_alert")) {
        // The dialog opened without a level: the trader hears why, not that none was said.
        const QString line = levelUnclear ? fixedReply(AlertLevelUnclear)
                             : blank      ? fixedReply(AlertDialogOpened)
                                          : reply;
        deliver(line, line, true, false);
        return;
    }
    if (m_tool == QLatin1String("analyze_symbol")) {
        const QString line =
            blank ? fixedReply(BoardLaidOut) : reply;
        deliver(line, line, true, false);
        return;
    }
    // A blank reply would leave the answer pass with an empty context to explain from, so it ends
    // here with the databank's own line. Any other explanation goes on to the answer pass.
    if (m_tool == QLatin1String("explain_feature") && blank) {
        const QString line = KnowledgeDatabank::notFoundReply();
        deliver(line, line, true, false);
        return;
    }
    // "open_panels" answers with the quote read's facts like the other quote tools, so it takes
    // the answer pass below; only a panel opened by its name is a finished sentence.
    if (m_tool == QLatin1String("open_named_panel")) {
        bool refused = false;
        // Checked for advice only, as there are no facts here to hold its numbers against. A
        // refused line gives way to the plain confirmation and not to the refusal, since the
        // request was to open a panel and not to hear an opinion.
        QString line = applyHonestyRail(reply, &refused);
        if (refused || line.trimmed().isEmpty())
            line = fixedReply(PanelOpened);
        deliver(line, line, true, false);
        return;
    }
    startAnswerPass(reply);
}

void VoiceAssistant::startAnswerPass(const QString& factBlock) {
    const QString user = QStringLiteral("Question: %1\n\nCONTEXT:\n%2").arg(m_question, factBlock);
    m_streamedAnswer.clear();
    m_streamBlocked = false;
    // The same text the model is shown is kept for onAnswerReply, so the numbers in the answer are
    // held against just what the model was given.
    m_factContext = factBlock;
    // No grammar this time: the answer is free text, unlike the tool call.
    const quint32 id = m_engine->generate(answerSystemPrompt(), user, QString());
    if (id == 0) {
        resetTurn();
        emit unavailable(QStringLiteral("voice assistant unavailable"));
        return;
    }
    m_answerRequestId = id;
    armTurnWatchdog();
}

void VoiceAssistant::onAnswerReply(const QString& text) {
    QString answer = text.trimmed();
    if (answer.isEmpty())
        answer = fixedReply(NoCleanRead);
    bool refused = false;
    const bool explain = m_tool == QLatin1String("explain_feature");
    // The number check is left out for an explanation: its figures belong to the feature
    // described, not to the market. Other answers must pass both checks.
    const QString railed =
        explain ? applyHonestyRail(answer, &refused) : applyHonestyRail(answer, m_factContext, &refused);
    if (refused)
        logFormatted(LogLevel::Warn,
                     "VoiceAssistant: honesty rail blocked an advice/target/P&L/unverified-number answer: {}",
                     text.trimmed().toStdString());
    QString spoken = railed;
    if (explain)
        if (const DatabankFact* fact = KnowledgeDatabank::instance().lookup(m_symbol))
            spoken = fact->spoken.isEmpty() ? fact->fact : fact->spoken;
    deliver(railed, spoken, true, false);
}

// The one way out for a turn that has something to say: `line` goes to the listeners of
// answerReady, `spoken` to the squawk if the turn asked for speech. The Speaking state lasts only
// for this call, because resetTurn at the end sets Idle again without waiting for the voice.
void VoiceAssistant::deliver(const QString& line, const QString& spoken, bool record, bool bookSymbol) {
    setState(Speaking);
    emit answerReady(line);
    // A tool's question ("Say yes to change the layout.") is what the desk now waits on.
    if (m_speak)
        SquawkEngine::instance()->announceShipSpeak(spoken, SquawkEngine::isYesQuestion(spoken)
                                                                ? SquawkEngine::ShipLine::Question
                                                                : SquawkEngine::ShipLine::Said);
    if (record) {
        Turn turn{m_question, m_tool, m_symbol, m_metric};
        // BOOK stands for the trader's own positions or the calendar and is no instrument. Left in
        // the turn, it would be offered to the model as the symbol to reuse for "what about it".
        if (bookSymbol && turn.symbol == QLatin1String("BOOK"))
            turn.symbol.clear();
        recordTurn(m_recentTurns, turn);
    }
    resetTurn();
}

void VoiceAssistant::onLlmFailed(const QString& reason) {
    logFormatted(LogLevel::Warn, "VoiceAssistant: LLM failed - {}", reason.toStdString());
    // Asked before resetTurn clears the request ids. A failure with no turn waiting, such as one
    // in a background request, is logged but not announced.
    const bool outstanding = turnOutstanding();
    resetTurn();
    m_backgroundRequestIds.clear();
    if (outstanding)
        emit unavailable(reason);
}

void VoiceAssistant::onTurnWatchdog() {
    if (!turnOutstanding())
        return;
    logFormatted(LogLevel::Warn, "VoiceAssistant: turn watchdog fired — LLM turn wedged; cancelling + respawning the "
                                 "helper");
    // The turn is closed before the restart, so a failure reported by the engine because of it
    // finds no turn waiting and the trader hears one message, not two.
    resetTurn();
    m_engine->restart();
    emit unavailable(fixedReply(MindStalled));
}

void VoiceAssistant::onLoadDeadline() {
    // A deadline that fires just as the model becomes ready must not end the turn; from then on
    // the watchdog guards it.
    if (!turnOutstanding() || modelReady())
        return;
    logFormatted(LogLevel::Warn, "VoiceAssistant: the language model did not load in time — cancelling + respawning "
                                 "the helper");
    resetTurn();
    m_engine->restart();
    emit unavailable(fixedReply(MindLoading));
}

} // namespace quorvane
