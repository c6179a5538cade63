/*
 * Builds the list of clips, each a key with the text it says, and the list of lines those clips
 * have to cover. The clip list is put together in one pass from the constant tables here and from
 * the phrase sources in bootvoice, arcvoice and xmvoice; slug makes keys out of phrase text where
 * a source gives none. Order matters in that pass, since the first source to offer a text usually
 * fixes its key. The symbol table serves two ends: it yields clips, and the engine searches it for
 * the name to speak. Neither list is cached, so every call builds it anew.
 */
#include "voice/SquawkVocabulary.h"

#include <QSet>
#include <QStringList>

#include "voice/BootVoice.h"
#include "voice/VoiceLines.h"

namespace quorvane {

namespace {

// The engine upper-cases a symbol, drops its contract tail and wants an exact match, so roots have
// to be upper case and MES never falls to the ES row. Rows may share a spoken name: SI and SIL
// both say "silver", and the earlier row gives the clip its key, sym_si, with no sym_sil made.
// Swapping such rows renames the clip.
const SpokenSymbolName kSpokenSymbols[] = {
    {"ES", "the S and P"},     {"MES", "the Micro S and P"},  {"NQ", "the Nasdaq"},
    {"MNQ", "the Micro Nasdaq"}, {"RTY", "the Russell"},      {"M2K", "the Micro Russell"},
    {"YM", "the Dow"},         {"MYM", "the Micro Dow"},      {"GC", "gold"},
    {"MGC", "Micro Gold"},     {"SI", "silver"},              {"SIL", "silver"},
    {"CL", "crude"},           {"MCL", "Micro Crude"},        {"QM", "crude"},
    {"NG", "natural gas"},     {"QG", "natural gas"},         {"HG", "copper"},
    {"ZB", "the long bond"},   {"UB", "the ultra bond"},      {"ZN", "the ten year"},
    {"ZF", "the five year"},   {"ZT", "the two year"},        {"6E", "the euro"},
    {"6J", "the yen"},         {"6B", "the pound"},           {"6A", "the Aussie"},
    {"6C", "the loonie"},      {"FDAX", "the DAX"},           {"FESX", "the Euro Stoxx"},
    {"FGBL", "the Bund"},      {"DXY", "the dollar index"},   {"BTC", "Bitcoin"},
    {"ETH", "Ethereum"},       {"SPY", "the spy"},            {"QQQ", "the Q's"},
    {"IWM", "the small caps"}, {"DIA", "the diamonds"},       {"AAPL", "Apple"},
    {"NVDA", "Nvidia"},        {"TSLA", "Tesla"},             {"META", "Meta"},
    {"MSFT", "Microsoft"},     {"GOOGL", "Google"},           {"AMZN", "Amazon"},
    {"AMD", "A M D"},          {"COIN", "Coinbase"},          {"NFLX", "Netflix"},
};

// Position carries meaning for the first 28 entries: zero to nineteen stand at their own value,
// and the tens from twenty to ninety follow at 20 to 27, reached as 18 plus the tens digit. New
// words belong after "ninety"; one put earlier would shift the number clips onto wrong words.
const char* const kNumberWords[] = {"zero",    "one",     "two",       "three",    "four",     "five",   "six",
                                    "seven",   "eight",   "nine",      "ten",      "eleven",   "twelve", "thirteen",
                                    "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty",
                                    "thirty",  "forty",   "fifty",     "sixty",    "seventy",  "eighty", "ninety",
                                    "hundred", "thousand", "oh",       "point",    "minus",    "plus",   "tick",
                                    "ticks",   "even",    "through",  "flat",     "the",      "down"};

// Phrases of the call-outs, their acknowledgements and the persona's fixed lines.
const std::pair<const char*, const char*> kCalloutPhrases[] = {
    {"ack_clean_fill", "Clean fill."},
    {"ack_size_on", "Size is on."},
    {"ack_youre_out", "You're out."},
    {"ack_scratched", "Scratched that one."},
    {"ph_goodmorning", "Good morning."},
    {"ph_opensin", "The cash session opens in"},
    {"ph_minutes", "minutes"},
    {"ph_minute", "minute"},
    {"ph_up", "up"},
    {"ph_at", "at"},
    {"num_percent", "percent"},
    {"ph_vixat", "VIX at"},
    {"ph_calm", "calm"},
    {"ph_filled_dash", "Filled —"},
    {"call_stop", "Stop"},
    {"call_target", "Target"},
    {"call_flat", "Flat"},
    {"call_rejected", "Rejected"},
    {"call_order_rejected", "Order rejected."},
    {"call_alert_set", "Alert set"},
    {"call_dropped", "dropped"},
    {"call_reconnected", "reconnected"},
    {"call_connected", "connected"},
    {"sess_premarket", "Pre-market."},
    {"sess_cashopen", "Cash open."},
    {"sess_lunch", "Lunch."},
    {"sess_lasthour", "Last hour."},
    {"sess_cashclose", "Cash close."},
    {"sess_settlement", "Settlement."},
    {"sess_holiday", "US markets are closed today."},
    {"ship_squawk_online", "Squawk online. Fills, stops and alert breaks are spoken."},
    {"ship_on_watch", "I am on watch. I will call the levels and what is moving your market."},
    {"ship_drill_armed", "Drill armed. Simulated session."},
    {"boot_overview_offer", "The overview is standing by — say market overview when you want it."},
};

// The knowledge databank's spoken lines, each recorded whole under "fact_" and the fact's id, so
// a fact the co-pilot says is one clip. A spoken line edited away from its recording no longer
// resolves to it and is said by the synthesised voice instead.
const std::pair<const char*, const char*> kFactPhrases[] = {
    {"fact_dom", "The DOM is the live price ladder: resting bid and offer size at every price, updating tick by tick."},
    {"fact_footprint", "A footprint opens each bar to show the volume traded at every price, buyers and sellers apart."},
    {"fact_vwap", "VWAP is the session's average traded price, weighted by volume."},
    {"fact_gex", "GEX estimates where options dealers hold gamma by strike, and so where their hedging tends to gather."},
    {"fact_liquidity_heatmap", "The heatmap paints resting book depth over time: brighter where more size rests."},
    {"fact_macro_dashboard",
     "The macro dashboard gathers the headline economic series in one place: rates, inflation, growth and the dollar."},
};

// The tape reader's phrases, one clip each, so a tape line stitches from a handful of clips.
const std::pair<const char*, const char*> kTapePhrases[] = {
    {"tape_lot_buyer_lifted_the_offer_at", "lot buyer lifted the offer at"},
    {"tape_lot_seller_hit_the_bid_at", "lot seller hit the bid at"},
    {"tape_lot_buyer_swept", "lot buyer swept"},
    {"tape_lot_seller_swept", "lot seller swept"},
    {"tape_up_to_the", "up to the"},
    {"tape_down_to_the", "down to the"},
    {"tape_lots_hit_the_bid_at", "lots hit the bid at"},
    {"tape_lots_lifted_the_offer_at", "lots lifted the offer at"},
    {"tape_it_is_holding", "It is holding."},
};

// Words of the persona's narration lines that no phrase above covers.
const char* const kNarrationWords[] = {
    "is",     "drag",    "off",     "and",     "are",    "pulling", "apart",   "a",       "turn",     "could",
    "be",     "setting", "leading", "megacaps", "buyers", "lifting", "offer",  "lower",   "sellers",  "hitting",
    "bid",    "bids",    "outweigh", "offers", "to",     "third",   "push",    "into",    "call",     "wall",
    "it",     "has",     "not",     "gone",    "c",      "p",       "i",       "in",      "seconds",  "heads",
    "payrolls", "cash",  "session", "open",    "took",   "out",     "london",  "low",     "new",      "high",
    "these",  "disagree", "this",   "pass",    "they",   "agree",   "crossed", "above",   "below",    "put",
    // Book walls, prints, headlines, statements, moves, the group's reads.
    "large",  "resting", "heavy",   "print",   "buy",    "sell",    "headline", "kelvox", "ostrel",  "on",
    "the",    "day",     "flip",    "second",  "tech",   "lead",    "n",       "q",       "e",        "s",
    "up",     "down",    "percent", "at",      "point",  "through", "gamma",   "zero",    "wall",     "support"};

// The raw roots said in alert breaks and read-backs ("ES through ..."), and feed names.
const char* const kRawNames[] = {"ES", "NQ", "RTY", "YM", "GC", "SI", "CL", "NG", "HG", "ZB", "ZN", "ZF", "ZT",
                                 "6E", "6J", "6B", "MES", "MNQ", "SPY", "QQQ", "IBKR", "FIX", "CME", "RITHMIC"};

// Lower-cases the text, keeps ASCII letters and digits, and turns each run of anything else into
// one underscore, so "Volatility is" gives volatility_is. Punctuation is lost, so two phrases that
// differ by it alone get the same key; text with no ASCII letter or digit gives an empty string.
QString slug(const QString& text) {
    QString out;
    for (QChar c : text.toLower()) {
        // The code point test is needed because isLetterOrNumber also accepts accented and
        // non-Latin letters, which would otherwise land in keys.
        if (c.isLetterOrNumber() && c.unicode() < 128)
            out += c;
        else if (!out.isEmpty() && !out.endsWith(QLatin1Char('_')))
            out += QLatin1Char('_');
    }
    // A closing full stop leaves one underscore behind, as in "The cash session is open."; it goes
    // here, while a leading one is never written.
    while (out.endsWith(QLatin1Char('_')))
        out.chop(1);
    return out;
}

// Keys never begin with a language code: those name clips of another desk language.
QString englishKey(const QString& family, const QString& rest) { return family + QLatin1Char('_') + rest; }

} // namespace

// The span points into the constant table, so it stays valid for the whole run and callers need
// not copy it.
std::span<const SpokenSymbolName> spokenSymbolNames() { return kSpokenSymbols; }

QList<std::pair<QString, QString>> squawkClipPhrases() {
    QList<std::pair<QString, QString>> out;
    QSet<QString> texts;
    // Skips a text already recorded in the set, ignoring case and whatever key it comes with, so
    // the first key offered stands. Keys themselves are not compared: two different texts under
    // one key would both go in.
    auto add = [&](const QString& key, const QString& text) {
        const QString folded = text.toLower();
        if (texts.contains(folded))
            return;
        texts.insert(folded);
        out.append({key, text});
    };
    for (int n = 0; n < 100; ++n) {
        // 72 takes entry 18 + 7 = 25, "seventy", and entry 2, "two"; 40 takes entry 22 alone, so
        // "zero" is never said after a ten.
        const QString word = n < 20 ? QLatin1String(kNumberWords[n])
                                    : QLatin1String(kNumberWords[18 + n / 10]) +
                                          (n % 10 ? QLatin1Char(' ') + QLatin1String(kNumberWords[n % 10]) : QString());
        // Appended directly, so the set of texts does not learn of it: "seven" is listed both as
        // num_07 and, from the word table below, as w_seven. Sending these through add would make
        // the later w_ keys vanish.
        out.append({QStringLiteral("num_%1").arg(n, 2, 10, QLatin1Char('0')), word});
    }
    out.append({QStringLiteral("num_hundred"), QStringLiteral("hundred")});
    out.append({QStringLiteral("num_thousand"), QStringLiteral("thousand")});
    for (int d = 1; d <= 9; ++d)
        out.append({QStringLiteral("num_oh_%1").arg(d), QStringLiteral("oh %1").arg(QLatin1String(kNumberWords[d]))});
    out.append({QStringLiteral("num_point"), QStringLiteral("point")});
    for (const char* w : kNumberWords)
        add(englishKey(QStringLiteral("w"), QLatin1String(w)), QLatin1String(w));
    // These texts are decoded as UTF-8 because of the dash in "Filled —", which QLatin1String
    // would turn into three wrong characters.
    for (const auto& [key, text] : kCalloutPhrases)
        add(QLatin1String(key), QString::fromUtf8(text));
    for (const auto& [key, text] : kTapePhrases)
        add(QLatin1String(key), QLatin1String(text));
    for (const auto& [key, text] : kFactPhrases)
        add(QLatin1String(key), QString::fromUtf8(text));
    // Words covered by an earlier table keep their first key: "up" stays ph_up and "percent" stays
    // num_percent, so no w_up or w_percent is made.
    for (const char* w : kNarrationWords)
        add(englishKey(QStringLiteral("w"), QLatin1String(w)), QLatin1String(w));
    for (const SpokenSymbolName& s : kSpokenSymbols)
        add(englishKey(QStringLiteral("sym"), QString::fromLatin1(s.root).toLower()), QString::fromUtf8(s.spoken));
    for (const char* raw : kRawNames)
        add(englishKey(QStringLiteral("raw"), QString::fromLatin1(raw).toLower()), QLatin1String(raw));
    // The start-up clips under their own ids (the briefs among them are day-arc lines), then the
    // pieces of the spoken greeting and overview.
    const QStringList welcomeIds = bootvoice::welcomeClipIds();
    const QStringList welcomeTexts = bootvoice::welcomeVariants();
    // Ids and texts are paired by position and the shorter list ends the loop. An empty variant is
    // skipped but still uses up its id, which keeps the later pairs aligned.
    for (qsizetype i = 0; i < welcomeIds.size() && i < welcomeTexts.size(); ++i)
        if (!welcomeTexts.at(i).isEmpty())
            add(welcomeIds.at(i), welcomeTexts.at(i));
    // Removing the underscores matches the key style of the table above: "Good morning." becomes
    // ph_goodmorning.
    for (const QString& greeting : bootvoice::dayPartGreetings())
        add(QStringLiteral("ph_") + slug(greeting).remove(QLatin1Char('_')), greeting);
    // This key and the next also stand in kCalloutPhrases, added earlier. While the texts match,
    // ignoring case, these two calls add nothing; a wording changed in one place alone would list
    // a key twice with different texts, so change both together.
    add(QStringLiteral("boot_overview_offer"), bootvoice::standingByOffer());
    add(QStringLiteral("ship_on_watch"), bootvoice::onWatchOffer());
    for (const char* s : {"The market is closed for the weekend.", "The cash session is not open yet.",
                          "The cash session is open.", "The cash session is closed.", "The cash session closes in", "Volatility is", "steady",
                          "elevated", "stressed"})
        add(englishKey(QStringLiteral("sess"), slug(QLatin1String(s))), QLatin1String(s));
    for (const QString& phrase : bootvoice::movePhrases())
        add(englishKey(QStringLiteral("move"), slug(phrase)), phrase);
    const QStringList marks = arcvoice::dayArcMarkIds();
    for (const QString& mark : marks) {
        // The test reads the mark in its upper-case form, before slug lowers it for the key: the
        // second LONDON variant is offered as night_london_2.
        const bool night = mark.startsWith(QLatin1String("GLOBEX")) || mark == QLatin1String("ASIA") ||
                           mark == QLatin1String("LONDON") || mark == QLatin1String("US_PRE");
        const QStringList variants = arcvoice::dayArcVariants(mark);
        // The number is the variant's place in its list, counted from 1, and a variant whose text
        // is already listed leaves a gap. Reordering variants therefore ties existing keys to
        // other texts.
        for (qsizetype i = 0; i < variants.size(); ++i)
            add(englishKey(night ? QStringLiteral("night") : QStringLiteral("brief"),
                           QStringLiteral("%1_%2").arg(slug(mark)).arg(i + 1)),
                variants.at(i));
    }
    for (const QString& id : arcvoice::milestoneIds())
        add(id, arcvoice::milestoneLine(id));
    for (const QString& piece : xmvoice::allPieces())
        add(englishKey(QStringLiteral("xm"), slug(piece)), piece);
    return out;
}

// Repeats are kept here, unlike in the clip list. Of this file's tables only the call-outs take
// part; tape, fact and symbol phrases are left out.
QStringList squawkFixedLines() {
    QStringList out = arcvoice::allDayArcLines() + arcvoice::allMilestoneLines() + xmvoice::allPieces() +
                      bootvoice::allGreetOfferVariants() + bootvoice::allOverviewSentences();
    for (const QString& text : bootvoice::welcomeVariants())
        if (!text.isEmpty())
            out << text;
    for (const auto& [key, text] : kCalloutPhrases)
        out << QString::fromUtf8(text);
    return out;
}

} // namespace quorvane
