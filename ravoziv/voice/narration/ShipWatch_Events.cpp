// Event narration: release countdowns, macro headlines, the tracked public figure's statements
// (cut to the one market sentence, by keywords or by a verbatim copy the language model makes)
// and day moves.
#include "voice/narration/ShipWatch.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>

#include <cmath>

#include "core/Translation.h"
#include "core/numtext.h"
#include "voice/CalloutLog.h"
#include "voice/SoundEngine.h"
#include "voice/SquawkEngine.h"
#include "voice/TtsVoice.h"
#include "voice/VoiceAssistant.h"

namespace quorvane {

namespace {

// Decides which releases, headlines, public statements and day moves are worth saying, and builds
// the spoken line for each. The offer methods check a switch, call a feed method that remembers
// what it has seen, and ask the governor. Day moves go to railAndObserve; the others pass the
// honesty rail and then announceWithCommsSquelch, which logs and speaks them. A longer statement
// may first wait in pendingEnrich while the assistant picks its sentence.
const char* const kMacroWords[] = {"fed",       "fomc",          "brenwick",  "rate cut",      "rate hike",
                                   "interest rate", "cpi",       "inflation", "pce",           "payroll",
                                   "jobless",   "unemployment",  "gdp",       "ism",           "tariff",
                                   "ecb",       "treasury yield", "recession", "jobs report",  "retail sales"};
// Vetoes a macro match: a headline with both "fed" and "price target" stays silent.
const char* const kAnalystWords[] = {"upside",     "downside",    "price target", "upgrade",   "downgrade",
                                     "overweight", "underweight", "outperform",   "underperform", "recommend"};
// Used to score sentences. Entries are lower case because the text is lowered before the search,
// and some are stems: "econom" finds both economy and economic.
const char* const kStatementWords[] = {"tariff", "trade", "china",         "fed",  "brenwick", "rate",    "interest",
                                       "oil",    "opec",  "crude",         "tax",  "dollar",   "sanction", "semiconductor",
                                       "chip",   "inflation", "deficit",   "econom", "market", "stock",   "price"};

// The demand for a verbatim copy matters because faithfulExtractPure throws away a reply whose
// words do not occur in the source in the same order.
const char* const kStatementSystemPrompt =
    "You are a market news desk assistant. From a public statement you SELECT the single most market-relevant "
    "sentence and copy it VERBATIM. You never paraphrase, summarize, translate, add, or remove words. Output ONLY "
    "that one sentence, exactly as written.";
const char* const kStatementUserPrompt =
    "Statement:\n%1\n\nCopy the ONE sentence most relevant to financial markets (tariffs, the Fed, interest rates, "
    "trade, oil, taxes, sanctions, or a named company), exactly as written. Output only that sentence.";

// Lowers letters, keeps digits and turns each run of anything else into one space, so two texts
// can be compared by their words alone. "Rates -- UP 5%!" becomes "rates up 5".
QString normaliseWords(const QString& text) {
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (const QChar c : text) {
        const bool keep = c.unicode() < 128 ? (c.isDigit() || (c.toLatin1() >= 'a' && c.toLatin1() <= 'z') ||
                                               (c.toLatin1() >= 'A' && c.toLatin1() <= 'Z'))
                                            : c.isLetterOrNumber();
        if (keep) {
            out += c.toLower();
            blank = false;
        } else if (!blank) {
            out += QLatin1Char(' ');
            blank = true;
        }
    }
    return out.trimmed();
}

} // namespace

// An event can speak twice: once from 330 down to 76 seconds and once from 75 down to 21. An event
// first seen at 50 seconds gets just the second line.
QString ShipWatch::feedEconTminusPure(const QString& eventId, const QString& eventName, int secondsToRelease) {
    if (eventId.isEmpty() || secondsToRelease < 21 || secondsToRelease > 330)
        return QString();
    const bool sixty = secondsToRelease <= 75;
    const QString mark = eventId + (sixty ? QStringLiteral("#60") : QStringLiteral("#300"));
    if (econMarks.value(mark, false))
        return QString();
    // The mark is spent here, before the governor is asked, so a refused countdown line is not
    // tried again.
    econMarks.insert(mark, true);
    if (sixty)
        return QStringLiteral("%1 in sixty seconds.").arg(eventName);
    // Whole sentences, so the desk language says the count in its own order.
    if (secondsToRelease < 90)
        return QStringLiteral("Heads up. %1 in one minute.").arg(eventName);
    // Adding 30 rounds to the nearest minute: 149 seconds gives 2, 150 gives 3 and 330 gives 6.
    return QStringLiteral("Heads up. %1 in %2 minutes.").arg(eventName, QString::number((secondsToRelease + 30) / 60));
}

void ShipWatch::offerEconTminus(const QString& eventId, const QString& eventName, int secondsToRelease) {
    if (!switchesOn("squawk/shipwatch_econ_enabled"))
        return;
    const QString line = feedEconTminusPure(eventId, eventName, secondsToRelease);
    if (line.isEmpty() || !governorAllows(QStringLiteral("econ"), QString(), steadyMs()))
        return;
    bool refused = false;
    const QString railed = VoiceAssistant::applyHonestyRail(line, &refused);
    if (!refused)
        announceWithCommsSquelch(QStringLiteral("econ"), QString(), railed);
}

QString ShipWatch::feedNewsHeadlinePure(const QString& headlineId, const QString& headline) {
    if (headlineId.isEmpty() || seenNews.contains(headlineId))
        return QString();
    // The id is taken before the text is judged, so a later headline under the same id is ignored
    // even if its wording has changed.
    seenNews.insert(headlineId);
    const QString lower = headline.toLower();
    for (const char* w : kMacroWords) {
        // The first macro word found settles the headline, since the code below returns in either
        // case. Matching is by substring, so "fed" is also found in "federal".
        if (!lower.contains(QLatin1String(w)))
            continue;
        for (const char* a : kAnalystWords) {
            if (lower.contains(QLatin1String(a)))
                return QString();
        }
        return QStringLiteral("Headline. %1.").arg(headline.trimmed());
    }
    return QString();
}

void ShipWatch::offerNewsHeadline(const QString& headlineId, const QString& headline) {
    if (!switchesOn("squawk/shipwatch_news_enabled"))
        return;
    const QString line = feedNewsHeadlinePure(headlineId, headline);
    if (line.isEmpty() || !governorAllows(QStringLiteral("news"), QString(), steadyMs()))
        return;
    bool refused = false;
    const QString railed = VoiceAssistant::applyHonestyRail(line, &refused);
    if (!refused)
        announceWithCommsSquelch(QStringLiteral("news"), QString(), railed);
}

// Logs the line first, so the record exists whether the squelch plays or not. Categories other
// than econ are logged as news. If the squelch is off or does not start, the line is announced at
// once, without the delay.
void ShipWatch::announceWithCommsSquelch(const QString& category, const QString& symbol, const QString& line) {
    CalloutLog::instance()->record(category == QLatin1String("econ") ? QStringLiteral("econ") : QStringLiteral("news"),
                                   symbol, 0.0, line);
    const bool squelch = QSettings().value(QStringLiteral("squawk/comms_squelch"), true).toBool();
    if (!squelch || !TtsVoice::sound().play(SoundEngine::CommsIncoming)) {
        squawk().announceShipWatch(category, symbol, line, SquawkEngine::P1);
        return;
    }
    // The squelch plays first; the line follows it. No context object: the squawk outlives it.
    SquawkEngine* engine = &squawk();
    QTimer::singleShot(squelchDelayMs, Qt::PreciseTimer, [engine, category, symbol, line] {
        engine->announceShipWatch(category, symbol, line, SquawkEngine::P1);
    });
}

QString ShipWatch::formatKelvoxSpoken(const QString& sentence) {
    QString line = QStringLiteral("Kelvox on Ostrel. %1").arg(sentence);
    if (!line.endsWith(QLatin1Char('.')) && !line.endsWith(QLatin1Char('!')) && !line.endsWith(QLatin1Char('?')))
        line += QLatin1Char('.');
    return line;
}

QString ShipWatch::feedKelvoxStatementPure(const QString& statementId, const QString& text, const QString& verdict,
                                           qint64 postedMs, qint64 now) {
    if (statementId.isEmpty() || seenStatements.contains(statementId))
        return QString();
    // Taken before the verdict and age are checked, so a statement that fails them is not looked
    // at again under the same id.
    seenStatements.insert(statementId);
    const qint64 age = now - postedMs;
    // Accepts stamps from five minutes ahead of the local clock to fifteen minutes behind it. A
    // stamp of zero or less counts as missing.
    if (verdict != QLatin1String("SPEAK") || postedMs <= 0 || age < -300000 || age > 900000)
        return QString();
    const QString sentence = bestMarketSentencePure(text, 240);
    return sentence.isEmpty() ? QString() : formatKelvoxSpoken(sentence);
}

void ShipWatch::offerKelvoxStatement(const QString& statementId, const QString& text, const QString& verdict,
                                     qint64 postedMs) {
    if (!switchesOn("squawk/shipwatch_kelvox_enabled"))
        return;
    // The statement's age is read against its posted stamp on the wall clock; the gap between
    // statements said is a wait, on the steady one.
    const QString line = feedKelvoxStatementPure(statementId, text, verdict, postedMs, nowMs());
    if (line.isEmpty() || !governorAllows(QStringLiteral("kelvox"), QString(), steadyMs()))
        return;
    // Below 200 characters the text fits the 240-character limit and is already whole in the line,
    // so there is no sentence for the assistant to choose.
    if (!assistant || !assistant->available() || text.simplified().size() < 200) {
        speakKelvox(line);
        return;
    }
    const quint32 id = assistant->requestBackground(QLatin1String(kStatementSystemPrompt),
                                                    QString::fromLatin1(kStatementUserPrompt).arg(text));
    if (id == 0) {
        speakKelvox(line);
        return;
    }
    // The entry is what entitles a request to speak. Reply and timeout both look it up and remove
    // it, so whichever comes second finds nothing and the statement is said once.
    pendingEnrich.insert(id, PendingEnrich{line, text});
    // With this as its context the timer is dropped when the object is destroyed, so the lambda
    // cannot touch a dead one.
    QTimer::singleShot(enrichTimeoutMs, Qt::CoarseTimer, this, [this, id] {
        const auto it = pendingEnrich.find(id);
        if (it == pendingEnrich.end())
            return;
        const QString fallback = it->fallback;
        pendingEnrich.erase(it);
        speakKelvox(fallback);
    });
}

void ShipWatch::onEnrichmentReady(quint32 requestId, const QString& reply) {
    const auto it = pendingEnrich.find(requestId);
    if (it == pendingEnrich.end())
        return;
    const PendingEnrich p = *it;
    pendingEnrich.erase(it);
    // A reply that fails the check costs only the better choice of sentence: the keyword line made
    // earlier is spoken instead.
    const QString extract = faithfulExtractPure(p.source, reply);
    speakKelvox(extract.isEmpty() ? p.fallback : formatKelvoxSpoken(extract));
}

void ShipWatch::speakKelvox(const QString& line) {
    bool refused = false;
    const QString railed = VoiceAssistant::applyHonestyRail(line, &refused);
    if (!refused)
        announceWithCommsSquelch(QStringLiteral("kelvox"), QString(), railed);
}

// Prefers to end on a whole sentence, then on a whole word, and looks back no further than half
// the limit. With 240, a stop at index 200 keeps 201 characters. A stop at 80 is too early, so the
// last blank from 120 to 240 is used, or a hard cut at 240.
QString ShipWatch::truncateSpoken(const QString& text, int maxLength) {
    const QString s = text.simplified();
    if (s.size() <= maxLength)
        return s;
    const int half = maxLength / 2;
    int cut = -1;
    for (int i = std::min<int>(maxLength, int(s.size()) - 1); i >= half; --i) {
        const QChar c = s[i];
        if (c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?')) {
            cut = i + 1;
            break;
        }
    }
    if (cut < 0) {
        const int blank = s.lastIndexOf(QLatin1Char(' '), maxLength);
        cut = blank >= half ? blank : maxLength;
    }
    return s.left(cut).trimmed();
}

QString ShipWatch::bestMarketSentencePure(const QString& text, int maxLength) {
    const QString s = text.simplified();
    if (s.isEmpty() || s.size() <= maxLength)
        return s;
    QStringList pieces;
    int start = 0;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?')) {
            pieces << s.mid(start, i + 1 - start).trimmed();
            start = i + 1;
        }
    }
    pieces << s.mid(start).trimmed();
    pieces.removeAll(QString());
    if (pieces.isEmpty())
        return truncateSpoken(s, maxLength);
    int best = 0;
    // Starting below zero lets the first sentence win when no keyword is found, and the strict
    // comparison keeps the earlier one on a tie. "Great day. Tariffs on China rise. Oil is up."
    // scores 0, 2 and 1, so the second is taken.
    int bestScore = -1;
    for (int i = 0; i < pieces.size(); ++i) {
        const QString lower = pieces[i].toLower();
        int score = 0;
        for (const char* k : kStatementWords)
            score += lower.contains(QLatin1String(k)) ? 1 : 0;
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return truncateSpoken(pieces[best], maxLength);
}

// Accepts a reply only if its normalised text stands unbroken in the source, and returns it with
// its own case and punctuation. Seven characters or fewer are refused. For "We will RAISE tariffs
// -- today!", the reply "we will raise tariffs today." passes, while "We'll raise tariffs" gives
// an empty result.
QString ShipWatch::faithfulExtractPure(const QString& source, const QString& candidate) {
    const QString c = candidate.simplified();
    if (c.size() <= 7)
        return QString();
    const QString ns = normaliseWords(source);
    const QString nc = normaliseWords(c);
    if (nc.isEmpty() || nc.size() > ns.size() || !ns.contains(nc))
        return QString();
    return c;
}

QString ShipWatch::feedMovePure(const QString& symbol, const QString& spokenName, double percent) {
    if (!std::isfinite(percent))
        return QString();
    const int band = int(std::trunc(2.0 * percent));
    const QString key = symbol.toUpper();
    const auto it = moveBuckets.constFind(key);
    const bool had = it != moveBuckets.constEnd();
    const int old = had ? *it : 0;
    // Quiet readings are stored too. In half-point bands a first 1.6 speaks in band 3, 1.9 stays
    // silent and 2.0 speaks in band 4. After a dip to 1.2, band 2, a return to 1.5 speaks again.
    moveBuckets.insert(key, band);
    if (std::fabs(percent) < 1.5 || (had && old == band))
        return QString();
    // The focus market without a spoken name comes as its ticker, said as it is.
    return tr_(percent >= 0 ? "%1 up %2 percent on the day." : "%1 down %2 percent on the day.")
        .arg(spokenName == symbol ? spokenName : tr_(spokenName), numtext::number(std::fabs(percent), 'f', 1));
}

void ShipWatch::offerMove(const QString& symbol, const QString& spokenName, double percent) {
    if (!switchesOn("squawk/shipwatch_move_enabled"))
        return;
    const QString line = feedMovePure(symbol, spokenName, percent);
    if (line.isEmpty() || !governorAllows(QStringLiteral("move"), symbol, steadyMs()))
        return;
    railAndObserve(QStringLiteral("move"), symbol, line);
}

} // namespace quorvane
