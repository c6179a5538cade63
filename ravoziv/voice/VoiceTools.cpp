/*
 * Turns fixed tables and the caller's data into text for the voice assistant. The tool and metric
 * tables feed both the grammar and the prompt block, so the names a model is told about are the
 * ones it can produce. The composers build short pieces (a leg, an amount, a time, a wait) and
 * join them with vtList and vtThen, which choose the punctuation of the desk language. The gamma
 * block is different: it is English key=value text whatever the desk language. Nothing is kept
 * between calls, and the language is read anew through currentLocale().
 */
#include "voice/VoiceTools.h"

#include <QDateTime>

#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "market/NewYorkClock.h"
#include "market/SessionClock.h"

#include <algorithm>
#include <cmath>

namespace quorvane::voicetools {

namespace {

// The id goes into the grammar and is what isKnownTool compares. The description goes only into
// the prompt and is read as Latin-1, so it must hold no other characters.
struct VtTool {
    const char* id;
    const char* description;
};

// A row added here appears in the ids, the grammar and the prompt alike. The grammar demands a
// symbol in every call, which is why the tools that need no ticker ask for the filler BOOK. The
// mark <METRICS> is replaced when the prompt is built.
const VtTool kTools[] = {
    {"symbol_status", "a quick read on an instrument. args: symbol."},
    {"get_metric", "one specific number. args: symbol, metric (one of <METRICS>)."},
    {"open_panels", "the user wants the quote/overview panel opened for an instrument. args: symbol (a ticker)."},
    {"open_named_panel",
     "the user wants a SPECIFIC named panel or window opened by its name (NOT a price question), e.g. 'open the "
     "liquidity heatmap', 'show gamma exposure', 'pull up the economic calendar', 'open order flow'. args: symbol = the "
     "panel NAME the user said (a short noun phrase, not a ticker). Prefer this whenever the user names a tool/panel "
     "rather than asks about an instrument."},
    {"explain_feature",
     "the user ASKS ABOUT / what-is / how-does a panel, feature, or trading concept (NOT a request to OPEN it, and NOT a "
     "price question about an instrument), e.g. 'what is a footprint', 'how does GEX work', 'what does the DOM do', "
     "'explain value area'. args: symbol = the feature or concept NAME the user is asking about (a short noun phrase, "
     "not a ticker). Use this for definitional/explanatory questions; use open_named_panel only when the user wants the "
     "panel OPENED."},
    {"macro_outlook", "a market or volatility overview. args: symbol, metric."},
    {"set_alert",
     "the user wants to SET A PRICE ALERT on an instrument, e.g. 'set an alert on ES at 5300', 'alert me when NQ hits "
     "18500', 'ping me if gold breaks 2400'. args: symbol (a ticker). Use ONLY for creating a price alert; it opens a "
     "pre-filled alert dialog the user confirms (never auto-set)."},
    {"analyze_symbol",
     "the user wants a FORECAST, analysis, outlook, or 'set me up / where's it going / what's the setup' on an "
     "instrument (a full look, NOT one number and NOT just its price). Lays out the analysis BOARD workspace linked to "
     "that instrument. args: symbol (a ticker). The ship sets up the board and reads present structure; it NEVER "
     "predicts the move."},
    {"gamma_read",
     "the user asks about DEALER GAMMA / options positioning on an instrument: the call wall, put wall, gamma flip / "
     "zero gamma, max pain, vol trigger, the expected move, net gamma or the gamma regime, or how far price is from one "
     "of those levels - e.g. 'where's the call wall on ES', 'what's the gamma flip', 'are we in positive gamma', 'am I in "
     "positive gamma', 'what's the expected move today', 'how far to the put wall'. args: symbol (a ticker)."},
    {"my_book",
     "the user asks about THEIR OWN account, positions, or trading day: 'am I long', 'what am I holding', 'do I have a "
     "position', 'what's my P and L today', 'how many trades have I made', 'how's my ES position'. NOT questions about "
     "the market, dealer gamma, or an instrument's price. args: symbol = the ticker the user named, else BOOK."},
    {"calendar_read",
     "the user asks about the ECONOMIC CALENDAR: what data or news comes out today and when - e.g. 'anything on the "
     "calendar today', 'when is CPI', 'what's out this morning', 'is there news before the open', 'when's the Fed'. NOT "
     "a price, gamma or position question. args: symbol = BOOK."},
};

// These ids are both the grammar's metric choices and the list put in place of <METRICS>.
const char* const kMetrics[] = {"price",     "change_pct", "change_abs",     "trend",     "day_range",
                                "day_range_position", "net_delta", "session_volume", "vix_level", "vix_term_structure"};

// Indexed by a gamma level's kind, so the order is fixed: kind 0 is call_wall, kind 2 is
// gamma_flip, kind 8 is charm_level. A new entry also needs the bound and the written array in
// composeGammaReadContext raised.
const char* const kKindField[] = {"call_wall",          "put_wall",          "gamma_flip",  "max_pain",   "vol_trigger",
                                  "expected_move_high", "expected_move_low", "vanna_level", "charm_level"};

// The root rule allows one object with tool, symbol and an optional metric, in that order. The
// text stops in the middle of the toolname rule, so the tool alternatives must follow it directly.
const char kHead[] = "root      ::= \"{\" ws \"\\\"tool\\\"\" ws \":\" ws toolname ws \",\" ws \"\\\"symbol\\\"\" ws \":\" ws "
                     "sym ( ws \",\" ws \"\\\"metric\\\"\" ws \":\" ws metric )? ws \"}\"\ntoolname  ::= ";
// A symbol is one or more letters, digits, underscores, blanks, points or hyphens. Quotes and
// backslashes are excluded, so the JSON string never needs escaping; a slash cannot appear either.
const char kTail[] = "\nsym       ::= \"\\\"\" [A-Za-z0-9_ .-]+ \"\\\"\"\nws        ::= [ \\t\\n]*\n";

// Each id becomes a grammar literal that contains the JSON quotes as well, so the model has to
// write the name as a JSON string. Ids are inserted unescaped and must hold no quote or backslash.
QString vtAlternatives(const QStringList& ids) {
    QStringList out;
    for (const QString& id : ids)
        out << QStringLiteral("\"\\\"%1\\\"\"").arg(id);
    return out.join(QStringLiteral(" | "));
}

// The composers speak in the desk language: every piece is a spoken row of its own, so the
// trader's book and the calendar are said whole in that language, never an English sentence
// with translated names in it. An English desk reads the rows' English, which is the line
// exactly as the composers always wrote it.
bool vtEnglishDesk() { return currentLocale() == QLatin1String("en"); }

// Items of a spoken list, joined as the desk language writes a list.
QString vtList(const QStringList& items) {
    const QString code = currentLocale();
    if (code == QLatin1String("ja") || code == QLatin1String("zh"))
        return items.join(QStringLiteral("\u3001"));
    // The Arabic comma brings its own blank, while the ideographic comma above stands without one.
    if (code == QLatin1String("ar"))
        return items.join(QStringLiteral("\u060c "));
    return items.join(QStringLiteral(", "));
}

// Sentences one after another: Japanese and Chinese put no blank after their full stop.
QString vtThen(const QString& text, const QString& sentence) {
    // Lets a caller start from an empty text and add sentences without a leading blank, as
    // composeCalendarLine does when nothing is upcoming.
    if (text.isEmpty())
        return sentence;
    const QString code = currentLocale();
    const bool closeUp = code == QLatin1String("ja") || code == QLatin1String("zh");
    return closeUp ? text + sentence : text + QLatin1Char(' ') + sentence;
}

// New York's wall clock of an item as the desk says a time: "8:30 am" on an English desk, the
// 24-hour clock in the words of the others ("8 Uhr 30", "8時30分"), said whole without a "00".
QString vtClock(qint64 utcMs) {
    const QDateTime at = newYorkDateTime(utcMs);
    if (vtEnglishDesk())
        return at.toString(QStringLiteral("h:mm ap"));
    const int minute = at.time().minute();
    if (minute == 0)
        return tr_("%1 o'clock").arg(at.time().hour());
    // The minute is padded to two digits, so five past eight fills the row with 8 and 05.
    return tr_("%1:%2 o'clock").arg(at.time().hour()).arg(minute, 2, 10, QLatin1Char('0'));
}

QString vtTrimmedPrice(double price) {
    // Below 1 a coin keeps four figures, up to the fifteenth decimal as its price text does: with
    // two, PEPE's 0.00000899 was "0", a position "from 0" and a quote whose last and change were
    // all 0; with eight, a coin at 0.0000000015 was still "0".
    const double a = std::abs(price);
    // The floor of log10 gives the place of the first significant digit, and three more places
    // make four figures. For 0.0123456 it is -2, so 5 decimals and "0.01235"; for 0.00000899 it is
    // -6, so 9 decimals. Zero is kept away from log10 and gets two decimals, as do prices of 1 and
    // more.
    const int decimals = a > 0 && a < 1 ? std::clamp(3 - int(std::floor(std::log10(a))), 2, 15) : 2;
    QString s = numtext::number(price, 'f', decimals);
    // Zeros are cut only while a point is present, so 5300.00 shrinks to "5300." and the zeros of
    // 5300 itself survive. The point goes last.
    while (s.contains(QLatin1Char('.')) && s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

} // namespace

QStringList toolIds() {
    QStringList out;
    for (const VtTool& t : kTools)
        out << QLatin1String(t.id);
    return out;
}

QStringList metricIds() {
    QStringList out;
    for (const char* m : kMetrics)
        out << QLatin1String(m);
    return out;
}

QString metricCsv() { return metricIds().join(QStringLiteral(", ")); }

// An exact, case-sensitive match against the table.
bool isKnownTool(const QString& id) { return toolIds().contains(id); }

QString priceStr(double value) { return vtTrimmedPrice(value); }

// The parts fit only in this order: the head ends inside the toolname rule, the metric rule starts
// on its own line, and the tail adds sym and ws. The grammar does not tie metric to a tool, so a
// get_metric call may come without one, and another tool may bring one.
QString buildGrammar() {
    return QLatin1String(kHead) + vtAlternatives(toolIds()) + QStringLiteral("\nmetric    ::= ") +
           vtAlternatives(metricIds()) + QLatin1String(kTail);
}

QString actToolPromptBlock() {
    QString out;
    // Both values go into a single arg call, so a percent mark in a description would not be taken
    // for a placeholder.
    for (const VtTool& t : kTools)
        out += QStringLiteral("- %1: %2\n")
                   .arg(QLatin1String(t.id), QString::fromLatin1(t.description).replace(QStringLiteral("<METRICS>"), metricCsv()));
    return out;
}

QString spokenMinutes(qint64 m) {
    // Zero and negative waits end here, so the divisions below only see positive minutes.
    if (m <= 0)
        return tr_("under a minute");
    if (m == 1)
        return tr_("a minute");
    if (m < 60)
        // Never a count of one here ("a minute" above): the plural's row and its forms.
        return trCount("%1 minutes", "%1 minutes", m).arg(m);
    // Whole hours first, then the rest: 135 gives "2 hours" and 15, said as "2 hours 15 minutes"
    // on an English desk. From 60 to 119 the hour is "an hour", and a rest of 0 leaves the hours
    // alone.
    const qint64 h = m / 60;
    const QString hours = m < 120 ? tr_("an hour") : trCount("%1 hours", "%1 hours", h).arg(h);
    if (m % 60 == 0)
        return hours;
    // English says "minutes" here whatever the count ("an hour 1 minutes"); another desk
    // language says its own form of the remaining minutes.
    if (vtEnglishDesk())
        return QStringLiteral("%1 %2 minutes").arg(hours).arg(m % 60);
    if (m % 60 == 1)
        return tr_("%1 and a minute").arg(hours);
    // The count that picks the plural form is that of the remaining minutes; the hours were
    // already put in their own form above.
    return trCount("%1 and %2 minutes", "%1 and %2 minutes", m % 60).arg(hours).arg(m % 60);
}

QString spokenDollars(double amount) {
    // An amount that is not finite is treated as zero and so spoken as flat.
    const double a = std::isfinite(amount) ? std::abs(amount) : 0.0;
    // Adding a half and truncating rounds to the nearest dollar, halves upward. The cap keeps a
    // huge amount within what qint64 can hold, since converting a larger double would be
    // undefined.
    const qint64 whole = qint64(std::min(a + 0.5, 9.0e15));
    // Amounts under 50 cents round to zero: 0.003 is "flat", 0.30 is "about flat", and 0.50 is
    // already "up 1 dollar".
    if (whole == 0)
        // "flat" of a P and L is no word for a book without positions (zh 空仓).
        return a < 0.005 ? trSense(QStringLiteral("flat"), QStringLiteral("P and L, flat")) : tr_("about flat");
    // The word carries the sign and the number is the rounded size, so -12.6 becomes "down 13
    // dollars".
    return (amount > 0 ? trCount("up %1 dollar", "up %1 dollars", whole) : trCount("down %1 dollar", "down %1 dollars", whole))
        .arg(whole);
}

QString spokenMoney(const VoiceMoney& money) {
    QStringList parts;
    const bool foreignHeld = money.foreignHeld();
    // Without another currency the dollars are said even when flat, so the answer has an amount.
    // Beside another currency they need at least half a cent.
    if (!foreignHeld || std::abs(money.dollars) >= 0.005)
        parts << spokenDollars(money.dollars);
    for (auto it = money.foreign.cbegin(); it != money.foreign.cend(); ++it) {
        const double amount = it.value();
        // Written as a negated test so that values that are not finite are skipped together with
        // those under half a cent.
        if (!(std::isfinite(amount) && std::abs(amount) >= 0.005))
            continue;
        if (it.key() != QLatin1String("EUR")) {
            // No spoken words are kept for this currency: the figure with its code.
            parts << numtext::money(numtext::signedFixed(amount, 2), it.key());
            continue;
        }
        // The same rounding and cap as in spokenDollars; 0.30 euros is "about flat", with no
        // currency named.
        const qint64 whole = qint64(std::min(std::abs(amount) + 0.5, 9.0e15));
        parts << (whole == 0 ? tr_("about flat")
                             : (amount > 0 ? trCount("up %1 euro", "up %1 euros", whole)
                                           : trCount("down %1 euro", "down %1 euros", whole))
                                   .arg(whole));
    }
    return vtList(parts);
}

QString spokenLeg(const VoiceBookLeg& leg) {
    // The side is in the word, so the quantity is said without its sign: -2 ES at 5300.50 is
    // "short 2 ES from 5300.5". A quantity of 0 would be called short, which is why the composers
    // drop such legs first.
    return (leg.qty < 1 ? tr_("short %1 %2 from %3") : tr_("long %1 %2 from %3"))
        .arg(std::abs(leg.qty))
        .arg(leg.symbol, vtTrimmedPrice(leg.avgPrice));
}

// The list is taken by value, so sorting leaves the caller's order alone. No date is checked here:
// the caller must pass only today's events, since the sentences say "today".
QString composeCalendarLine(QList<VoiceCalEvent> events, qint64 nowMs) {
    if (events.isEmpty())
        return tr_("Nothing high-impact on the calendar today.");
    // Stable, so events released at the same time are read out in the order they were given.
    std::stable_sort(events.begin(), events.end(),
                     [](const VoiceCalEvent& a, const VoiceCalEvent& b) { return a.timeMs < b.timeMs; });
    QStringList upcoming, out;
    qint64 firstUpcoming = 0;
    for (const VoiceCalEvent& e : events) {
        // An event's name has its spoken row ("Jobless claims"); one without is said as it is.
        const QString item = tr_("%1 at %2").arg(tr_(e.title), vtClock(e.timeMs));
        // An event due exactly now counts as already out.
        if (e.timeMs > nowMs) {
            // The events are sorted, so the first one to land here is the nearest, and its time
            // gives the wait spoken below.
            if (upcoming.isEmpty())
                firstUpcoming = e.timeMs;
            upcoming << item;
        } else {
            out << item;
        }
    }
    QString text;
    if (!upcoming.isEmpty()) {
        // The division drops the seconds: 90 seconds ahead is "a minute", and 59 seconds is "under
        // a minute".
        text = tr_("Next: %1, in %2.").arg(upcoming.front(), spokenMinutes((firstUpcoming - nowMs) / 60000));
        if (upcoming.size() >= 2)
            text = vtThen(text, tr_("Then %1.").arg(vtList(upcoming.mid(1))));
    }
    // With nothing upcoming this is the whole answer, so it opens by saying that nothing else
    // comes today. One of the two lists is always filled, because an empty calendar returned at
    // the top.
    if (!out.isEmpty())
        text = vtThen(text, (upcoming.isEmpty() ? tr_("Nothing else today. Already out: %1.") : tr_("Already out: %1."))
                                .arg(vtList(out)));
    return text;
}

// Gives either one plain sentence, when there is nothing current to quote, or a block with one
// fact per line. The caller has to cope with both forms.
QString composeGammaReadContext(const QString& symbol, const VoiceGammaSnapshot& g) {
    if (g.levels.isEmpty())
        return QStringLiteral("No dealer gamma data is loaded yet for %1.").arg(symbol);
    // Age matters only while the market is open; after the close the last levels still stand.
    // Exactly 15 minutes passes, and so does the default -1 for an unknown age.
    if (!g.marketClosed && g.dataAgeMinutes > 15)
        return QString::fromUtf8(
                   "The dealer gamma feed for %1 is stale — the last update was %2 minutes ago. The gamma "
                   "panel keeps the last known walls; they should not be quoted as current.")
            .arg(symbol, numtext::number(g.dataAgeMinutes, 'f', 0));
    QString out = QStringLiteral("symbol=%1\nmarket_status=%2\n")
                      .arg(symbol, g.marketClosed ? QStringLiteral("closed") : QStringLiteral("open"));
    if (!g.regime.isEmpty())
        out += QStringLiteral("gamma_regime=%1\n").arg(g.regime);
    // The default -1 means unknown and leaves the line out, while a real 0 is written. The age
    // below follows the same rule.
    if (g.zeroDtePct >= 0)
        out += QStringLiteral("zero_dte_pct=%1\n").arg(numtext::number(g.zeroDtePct, 'f', 0));
    if (g.dataAgeMinutes >= 0)
        out += QStringLiteral("data_age_minutes=%1\n").arg(numtext::number(g.dataAgeMinutes, 'f', 0));
    // A spot of 0 counts as unknown: this line and all distances are then left out, but the levels
    // are still listed.
    if (g.spot > 0)
        out += QStringLiteral("spot=%1\n").arg(vtTrimmedPrice(g.spot));
    // One flag per kind, so the first usable level of a kind wins and no key appears twice.
    bool written[9] = {};
    for (const RavozivGexLevel& level : g.levels) {
        // The range test must come before the flag is read, because kind is the index. Negating
        // the price test also drops a price that is not a number.
        if (level.kind < 0 || level.kind > 8 || written[level.kind] || !(level.price > 0))
            continue;
        written[level.kind] = true;
        const QString key = QLatin1String(kKindField[level.kind]);
        out += QStringLiteral("%1=%2\n").arg(key, vtTrimmedPrice(level.price));
        // A call wall at 5350 with spot at 5312.25 gives "call_wall_distance=37.75 points above
        // spot". A level exactly at spot is written as 0.00 above.
        if (g.spot > 0)
            out += QStringLiteral("%1_distance=%2 points %3 spot\n")
                       .arg(key, numtext::number(std::abs(level.price - g.spot), 'f', 2),
                            level.price - g.spot >= 0 ? QStringLiteral("above") : QStringLiteral("below"));
    }
    return out;
}

// For a book held in dollars alone: both amounts are wrapped with no foreign currency and passed
// on, so the wording lives in one place.
QString composeMyBookLine(const QList<VoiceBookLeg>& legs, double openPnl, double realizedToday, int tradesToday,
                          bool liveBrokerPositionOpen) {
    return composeMyBookLine(legs, VoiceMoney{openPnl, {}}, VoiceMoney{realizedToday, {}}, tradesToday,
                             liveBrokerPositionOpen);
}

// The open result is the total passed in; the openPnl of the single legs is not read, so the
// caller must keep the two in step.
QString composeMyBookLine(const QList<VoiceBookLeg>& legs, const VoiceMoney& openPnl, const VoiceMoney& realizedToday,
                          int tradesToday, bool liveBrokerPositionOpen) {
    QStringList spoken;
    for (const VoiceBookLeg& leg : legs)
        if (leg.qty != 0)
            spoken << spokenLeg(leg);
    QString text;
    if (!spoken.isEmpty()) {
        // At most four legs are read out. With six, the first four are named and the sentence ends
        // with 2 more on the Positions panel.
        QString held = vtList(spoken.mid(0, 4));
        if (spoken.size() > 4)
            held = trCount("%1, and %2 more on the Positions panel", "%1, and %2 more on the Positions panel",
                           spoken.size() - 4)
                       .arg(held)
                       .arg(spoken.size() - 4);
        text = vtThen(tr_("You're %1.").arg(held), tr_("Open P and L: %1.").arg(spokenMoney(openPnl)));
    } else {
        // An open broker position must not be answered with a bare "flat", because the legs cover
        // only the paper book.
        text = liveBrokerPositionOpen ? tr_("The paper book is flat — but a live broker position is open, and I only "
                                               "track the paper ladder for positions right now.")
                                      : tr_("You're flat.");
    }
    // The realized result is said only when there were trades. "No trades" is said only with no
    // leg and no broker position open, so it never stands beside a position.
    if (tradesToday >= 1)
        text = vtThen(text, trCount("Realized today across %1 trade: %2.", "Realized today across %1 trades: %2.",
                                    tradesToday)
                                .arg(tradesToday)
                                .arg(spokenMoney(realizedToday)));
    else if (!liveBrokerPositionOpen && spoken.isEmpty())
        text = vtThen(text, tr_("No trades on the book today."));
    return text;
}

QString composeMyPositionLine(const QString& symbol, const QList<VoiceBookLeg>& legs, double openPnl) {
    return composeMyPositionLine(symbol, legs, VoiceMoney{openPnl, {}});
}

// The legs are not filtered by symbol, which is used only in the flat answer, so the caller must
// pass the legs of that instrument. Unlike the book line, this one reads out every leg.
QString composeMyPositionLine(const QString& symbol, const QList<VoiceBookLeg>& legs, const VoiceMoney& openPnl) {
    QStringList spoken;
    for (const VoiceBookLeg& leg : legs)
        if (leg.qty != 0)
            spoken << spokenLeg(leg);
    if (spoken.isEmpty())
        return tr_("You're flat on %1.").arg(symbol);
    return vtThen(tr_("You're %1.").arg(vtList(spoken)), tr_("Open P and L on it: %1.").arg(spokenMoney(openPnl)));
}

} // namespace quorvane::voicetools
