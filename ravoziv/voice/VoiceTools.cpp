#include "voice/VoiceTools.h"

#include <QDateTime>
#include <QTimeZone>

#include "market/SessionClock.h"

#include <algorithm>
#include <cmath>

namespace quorvane::voicetools {

namespace {

struct VtTool {
    const char* id;
    const char* description;
};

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

const char* const kMetrics[] = {"price",     "change_pct", "change_abs",     "trend",     "day_range",
                                "day_range_position", "net_delta", "session_volume", "vix_level", "vix_term_structure"};

const char* const kKindField[] = {"call_wall",          "put_wall",          "gamma_flip",  "max_pain",   "vol_trigger",
                                  "expected_move_high", "expected_move_low", "vanna_level", "charm_level"};

const char kHead[] = "root      ::= \"{\" ws \"\\\"tool\\\"\" ws \":\" ws toolname ws \",\" ws \"\\\"symbol\\\"\" ws \":\" ws "
                     "sym ( ws \",\" ws \"\\\"metric\\\"\" ws \":\" ws metric )? ws \"}\"\ntoolname  ::= ";
const char kTail[] = "\nsym       ::= \"\\\"\" [A-Za-z0-9_ .-]+ \"\\\"\"\nws        ::= [ \\t\\n]*\n";

QString vtAlternatives(const QStringList& ids) {
    QStringList out;
    for (const QString& id : ids)
        out << QStringLiteral("\"\\\"%1\\\"\"").arg(id);
    return out.join(QStringLiteral(" | "));
}

QString vtTrimmedPrice(double price) {
    QString s = QString::number(price, 'f', 2);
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

bool isKnownTool(const QString& id) { return toolIds().contains(id); }

QString priceStr(double value) { return vtTrimmedPrice(value); }

QString buildGrammar() {
    return QLatin1String(kHead) + vtAlternatives(toolIds()) + QStringLiteral("\nmetric    ::= ") +
           vtAlternatives(metricIds()) + QLatin1String(kTail);
}

QString actToolPromptBlock() {
    QString out;
    for (const VtTool& t : kTools)
        out += QStringLiteral("- %1: %2\n")
                   .arg(QLatin1String(t.id), QString::fromLatin1(t.description).replace(QStringLiteral("<METRICS>"), metricCsv()));
    return out;
}

QString spokenMinutes(qint64 m) {
    if (m <= 0)
        return QStringLiteral("under a minute");
    if (m == 1)
        return QStringLiteral("a minute");
    if (m < 60)
        return QStringLiteral("%1 minutes").arg(m);
    const QString hours = m < 120 ? QStringLiteral("an hour") : QStringLiteral("%1 hours").arg(m / 60);
    if (m % 60 == 0)
        return hours;
    return QStringLiteral("%1 %2 minutes").arg(hours).arg(m % 60);
}

QString spokenDollars(double amount) {
    const double a = std::isfinite(amount) ? std::abs(amount) : 0.0;
    const qint64 whole = qint64(std::min(a + 0.5, 9.0e15));
    if (whole == 0)
        return a < 0.005 ? QStringLiteral("flat") : QStringLiteral("about flat");
    return QStringLiteral("%1 %2 %3")
        .arg(amount > 0 ? QStringLiteral("up") : QStringLiteral("down"))
        .arg(whole)
        .arg(whole == 1 ? QStringLiteral("dollar") : QStringLiteral("dollars"));
}

QString spokenLeg(const VoiceBookLeg& leg) {
    return QStringLiteral("%1 %2 %3 from %4")
        .arg(leg.qty < 1 ? QStringLiteral("short") : QStringLiteral("long"))
        .arg(std::abs(leg.qty))
        .arg(leg.symbol, vtTrimmedPrice(leg.avgPrice));
}

QString composeCalendarLine(QList<VoiceCalEvent> events, qint64 nowMs) {
    if (events.isEmpty())
        return QStringLiteral("Nothing high-impact on the calendar today.");
    std::stable_sort(events.begin(), events.end(),
                     [](const VoiceCalEvent& a, const VoiceCalEvent& b) { return a.timeMs < b.timeMs; });
    QStringList upcoming, out;
    qint64 firstUpcoming = 0;
    for (const VoiceCalEvent& e : events) {
        // New York's wall clock by the exchange-time rule every panel shares.
        const qint64 offsetMs = qint64(easternOffsetSec(e.timeMs / 1000)) * 1000;
        const QString when =
            QDateTime::fromMSecsSinceEpoch(e.timeMs + offsetMs, QTimeZone::utc()).toString(QStringLiteral("h:mm ap"));
        const QString item = QStringLiteral("%1 at %2").arg(e.title, when);
        if (e.timeMs > nowMs) {
            if (upcoming.isEmpty())
                firstUpcoming = e.timeMs;
            upcoming << item;
        } else {
            out << item;
        }
    }
    QString text;
    if (!upcoming.isEmpty()) {
        text = QStringLiteral("Next: %1, in %2.").arg(upcoming.front(), spokenMinutes((firstUpcoming - nowMs) / 60000));
        if (upcoming.size() >= 2)
            text += QStringLiteral(" Then %1.").arg(upcoming.mid(1).join(QStringLiteral(", ")));
    }
    if (!out.isEmpty()) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += (upcoming.isEmpty() ? QStringLiteral("Nothing else today. Already out: %1.")
                                    : QStringLiteral("Already out: %1."))
                    .arg(out.join(QStringLiteral(", ")));
    }
    return text;
}

QString composeGammaReadContext(const QString& symbol, const VoiceGammaSnapshot& g) {
    if (g.levels.isEmpty())
        return QStringLiteral("No dealer gamma data is loaded yet for %1.").arg(symbol);
    if (!g.marketClosed && g.dataAgeMinutes > 15)
        return QString::fromUtf8("The dealer gamma feed for %1 is stale — the last update was %2 minutes ago. The gamma "
                                 "panel keeps the last known walls; they should not be quoted as current.")
            .arg(symbol, QString::number(g.dataAgeMinutes, 'f', 0));
    QString out = QStringLiteral("symbol=%1\nmarket_status=%2\n")
                      .arg(symbol, g.marketClosed ? QStringLiteral("closed") : QStringLiteral("open"));
    if (!g.regime.isEmpty())
        out += QStringLiteral("gamma_regime=%1\n").arg(g.regime);
    if (g.zeroDtePct >= 0)
        out += QStringLiteral("zero_dte_pct=%1\n").arg(QString::number(g.zeroDtePct, 'f', 0));
    if (g.dataAgeMinutes >= 0)
        out += QStringLiteral("data_age_minutes=%1\n").arg(QString::number(g.dataAgeMinutes, 'f', 0));
    if (g.spot > 0)
        out += QStringLiteral("spot=%1\n").arg(vtTrimmedPrice(g.spot));
    bool written[9] = {};
    for (const RavozivGexLevel& level : g.levels) {
        if (level.kind < 0 || level.kind > 8 || written[level.kind] || !(level.price > 0))
            continue;
        written[level.kind] = true;
        const QString key = QLatin1String(kKindField[level.kind]);
        out += QStringLiteral("%1=%2\n").arg(key, vtTrimmedPrice(level.price));
        if (g.spot > 0)
            out += QStringLiteral("%1_distance=%2 points %3 spot\n")
                       .arg(key, QString::number(std::abs(level.price - g.spot), 'f', 2),
                            level.price - g.spot >= 0 ? QStringLiteral("above") : QStringLiteral("below"));
    }
    return out;
}

QString composeMyBookLine(const QList<VoiceBookLeg>& legs, double openPnl, double realizedToday, int tradesToday,
                          bool liveBrokerPositionOpen) {
    QStringList spoken;
    for (const VoiceBookLeg& leg : legs)
        if (leg.qty != 0)
            spoken << spokenLeg(leg);
    QString text;
    if (!spoken.isEmpty()) {
        text = QStringLiteral("You're ") + spoken.mid(0, 4).join(QStringLiteral(", "));
        if (spoken.size() > 4)
            text += QStringLiteral(", and %1 more on the Positions panel").arg(spoken.size() - 4);
        text += QStringLiteral(". Open P and L: %1.").arg(spokenDollars(openPnl));
    } else {
        text = liveBrokerPositionOpen
                   ? QString::fromUtf8("The paper book is flat — but a live broker position is open, and I only track the "
                                       "paper ladder for positions right now.")
                   : QStringLiteral("You're flat.");
    }
    if (tradesToday >= 1)
        text += QStringLiteral(" Realized today across %1 %2: %3.")
                    .arg(tradesToday)
                    .arg(tradesToday == 1 ? QStringLiteral("trade") : QStringLiteral("trades"))
                    .arg(spokenDollars(realizedToday));
    else if (!liveBrokerPositionOpen && spoken.isEmpty())
        text += QStringLiteral(" No trades on the book today.");
    return text;
}

QString composeMyPositionLine(const QString& symbol, const QList<VoiceBookLeg>& legs, double openPnl) {
    QStringList spoken;
    for (const VoiceBookLeg& leg : legs)
        if (leg.qty != 0)
            spoken << spokenLeg(leg);
    if (spoken.isEmpty())
        return QStringLiteral("You're flat on %1.").arg(symbol);
    return QStringLiteral("You're %1. Open P and L on it: %2.").arg(spoken.join(QStringLiteral(", ")), spokenDollars(openPnl));
}

} // namespace quorvane::voicetools
