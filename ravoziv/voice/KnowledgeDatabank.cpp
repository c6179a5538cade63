// The knowledge databank: loading, the compiled-in facts and the two lookups; see
// KnowledgeDatabank.h.
#include "voice/KnowledgeDatabank.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "core/Logging.h"
#include "core/UiPreferences.h"

namespace quorvane {

namespace {

// Answers questions about the terminal from a list of short facts, held in memory and searched
// either by the words of a question or by a panel key. The list is filled on the first lookup from
// "databank.json" or, when that yields nothing, from the compiled-in rows, which are never mixed
// with the file's. Panel lookups go through an index of list positions that is built when first
// needed, so whatever changes the list must also clear the index. The lookups return pointers into
// the list, which hold only until it is next changed or reloaded.
struct SeedRow {
    const char* id;
    const char* title;
    const char* aliases; // "; " between aliases
    const char* fact;
};

// The facts the terminal knows without a "databank.json", in the order they are searched.
constexpr SeedRow kSeeds[] = {
    {"dom", "DOM", "depth ladder; order book; depth of market; ladder; book; dom v2; price ladder; depth",
     "The DOM, or depth of market, is a live price ladder showing the resting bid and offer size queued at each price. It updates tick by tick so you can see where size is stacking or thinning in the order book."},
    {"footprint", "Footprint", "footprint chart; order flow footprint; bid ask footprint; cluster chart",
     "A footprint chart breaks each bar open to show the traded volume at every price inside it, split by buy and sell side. It reveals where trades actually filled within a candle rather than just the open and close."},
    {"tpo", "TPO", "market profile; time price opportunity; tpo chart; profile chart",
     "A TPO, or time-price-opportunity profile, builds a sideways distribution of how much time price spent at each level over a session. The widest part marks where the market spent the most time."},
    {"vwap", "VWAP", "volume weighted average price; v wap; vwap line",
     "VWAP is the volume-weighted average price - the average fill price across the session, weighted by traded volume. It is a common reference for where the bulk of volume has transacted."},
    {"gex", "GEX", "gamma exposure; gamma; gex levels; gamma levels; gamma exposure levels; dealer gamma",
     "GEX, or gamma exposure, estimates the aggregate options-dealer gamma positioning by strike. The levels mark prices where dealer hedging flows tend to concentrate, such as call and put walls."},
    {"liquidity_heatmap", "Liquidity Heatmap", "heatmap; liquidity map; book heatmap; bookmap; depth heatmap; liquidity",
     "The liquidity heatmap paints resting order-book depth over time as a colour field, brighter where more size rests. It shows how liquidity builds and pulls around price as the session moves."},
    {"options_chain", "Options Chain", "options; option chain; calls and puts; option chain panel",
     "The options chain lists the available calls and puts by strike and expiry, with their quotes and key figures. It is the reference grid for an instrument's listed options."},
    {"time_sales", "Time and Sales", "time and sales; tape; the tape; prints; trade tape; time & sales; recon tape",
     "Time and sales, also called the tape, is the running list of individual executed trades with their price, size and time. Reading the tape shows the raw sequence of prints as they happen."},
    {"volume_profile", "Volume Profile", "volume by price; vol profile; volume profile panel; value area; point of control; poc",
     "A volume profile shows traded volume distributed by price rather than time. The point of control is the most-traded price, and the value area is the band that contains the bulk of the session's volume."},
    {"watchlist", "Watchlist", "watch list; quote list; symbol list",
     "The watchlist is a configurable grid of instruments with their live quote, change and other columns at a glance. It is how you keep a set of symbols in view at once."},
    {"order_entry", "Order Entry", "order ticket; ticket; place an order; buy sell ticket",
     "The order entry ticket is where an order's symbol, side, size, type and price are set before it is sent. It is the manual ticket for submitting an order to the broker."},
    {"journal", "Journal Board", "trade journal; trading journal; journal board; trade log",
     "The journal board records your trades with their context and your notes, so a session can be reviewed afterward. It is the log you study to understand how you actually traded."},
    {"playbook", "Playbook", "play book; setups; setup tree; strategy playbook",
     "The playbook is a tree of your named trade setups. Linking a journaled trade to a playbook node lets the terminal group and review your results by setup."},
    {"alerts", "Alerts", "alert; price alert; alerts panel; set an alert",
     "The alerts panel manages conditions - such as a price level being crossed - that notify you when they trigger. It is how you watch a level without staring at the screen."},
    {"econ_calendar", "Economic Calendar", "economic calendar; econ calendar; data calendar; macro calendar; events calendar",
     "The economic calendar lists scheduled macro releases - such as employment, inflation and central-bank events - with their time and prior figures. It is the schedule of data that can move markets."},
    {"vol_term", "Vol Term Structure", "volatility term structure; vol term; term structure; vix term structure; contango backwardation",
     "The vol term structure plots implied volatility across maturities, such as the VIX nine-day, one-month and three-month. Its slope shows whether near-term volatility is priced above or below later dates."},
    {"greeks", "Greeks", "option greeks; delta gamma theta vega; the greeks",
     "The Greeks measure how an option's price responds to its inputs: delta to the underlying, gamma to delta's change, theta to time decay and vega to volatility. They describe an option position's risks."},
    {"correlation", "Correlation Network", "correlation; correlation matrix; correlation network; correlations",
     "The correlation panel shows how closely instruments move together over a chosen window. A high correlation means two instruments have been moving in step; a negative one means they moved opposite."},
    {"yield_curve", "Yield Curve", "yield curve; the curve; rates curve; treasury curve",
     "The yield curve plots government bond yields across maturities. Its shape - upward, flat or inverted - is a closely watched read on rate and growth expectations."},
    {"scanner", "Scanner", "market scanner; stock scanner; screener; scan",
     "The scanner filters a universe of instruments against your criteria - such as movers, volume or breakouts - to surface candidates. It is how you find names that meet a condition."},
    {"replay", "Replay", "market replay; session replay; playback",
     "Replay plays a recorded session back tick by tick at a speed you choose. It lets you re-watch how a move unfolded as if it were live. Game Film is the one to reach for: it replays the book and the tape together with your own actions on top."},
    {"gameFilm", "Game Film", "game film; film room; film; watch myself; review my session",
     "Game Film replays a stretch of a live session — the book, the tape and the chart together — with your own actions laid over it: what you armed, what you sent, where you hesitated. It is for watching yourself trade, not just watching the market."},
    {"simGym", "Sim Gym", "sim gym; gym; drill; practice session; rehearse",
     "Sim Gym deals you a past session and lets you trade it in sim, on real recorded tape. Fills land in the journal under the SIM account so a drill can never be mistaken for a live result."},
    {"backtest", "Backtest", "back test; backtesting; strategy backtest; walk forward",
     "A backtest runs a strategy's rules over historical data to report how it would have behaved. It is a study of past behaviour, which is not a promise of future results."},
    {"risk", "Risk", "risk panel; risk cockpit; position risk; risk dashboard",
     "The risk panel summarises your open exposure - position size, where your stops sit and your current drawdown. It is the at-a-glance read on how much is at stake right now."},
    {"delta", "Order-Flow Delta", "delta; net delta; cumulative delta; buy sell delta; order flow delta",
     "In order flow, delta is the difference between volume that traded on the offer (aggressive buying) and on the bid (aggressive selling). Cumulative delta sums it through the session to show net pressure."},
    {"value_area", "Value Area", "value area; value area high; value area low; the value area",
     "The value area is the price band that holds the bulk of a session's volume or time, conventionally about seventy percent. Its high and low are common reference edges for where most business was done."},
    {"liquidity", "Liquidity", "liquidity concept; resting liquidity; market liquidity; thin liquidity; deep liquidity",
     "Liquidity is how much resting size is available to trade against near the current price. Deep liquidity absorbs orders with little price move; thin liquidity lets price move more on the same size."},
    {"imbalance", "Imbalance", "imbalance; order flow imbalance; stacked imbalance; bid ask imbalance",
     "An imbalance is a lopsided amount of trade or resting size on one side of price versus the other. In a footprint, stacked diagonal imbalances mark where one side was clearly more aggressive."},
    {"how_arm", "Arming a Trade", "arm a trade; arm trading; click to trade; enable trading; how to arm; arm",
     "Arming is the explicit safety step that unlocks click-to-trade on the DOM or ticket, so an order is never sent by an accidental click. You arm first, then your clicks can stage and send orders."},
    {"how_alert", "Setting an Alert", "set an alert; create an alert; make an alert; add an alert; how to set an alert",
     "To set an alert you choose an instrument and a condition - typically a price level to cross - in the alerts panel, and it notifies you when that condition triggers. It watches the level so you don't have to."},
    {"how_paper", "Paper Trading", "paper trading; paper trade; simulated trading; sim gym; practice mode; demo trading",
     "Paper trading routes your orders to a simulated account instead of a live broker, so you can practise and test without real money at risk. Fills are simulated, so results are for practice only."},
};

// The words a question carries that say nothing about what it asks for.
const QSet<QString>& stopWords() {
    // Built once, on the first question. The words are compared after lowercasing, so a new entry
    // must be in lower case to have an effect.
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w : {"the",   "a",    "an",    "open",   "show", "my",    "panel",   "window", "view", "please",
                              "up",    "me",   "to",    "for",    "what", "whats", "is",      "are",    "how",  "does",
                              "do",    "of",   "about", "tell",   "explain", "work", "works", "mean",   "means", "and",
                              "in",    "this", "it",    "can",    "use",  "using", "on",      "with",   "that"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

// The one test of what belongs to a word, shared by the question splitter and normalizeKey. It
// takes letters and digits of any script; spaces, hyphens and underscores are not part of a word.
bool databankWordChar(QChar c) { return c.isLetterOrNumber(); }

// The question's content words, in order, repeats kept.
QStringList questionTokens(const QString& question) {
    const QString lower = question.toLower();
    QStringList tokens;
    QString word;
    // Ends the current word: a stop word is dropped and an empty one ignored, so several
    // separators in a row add no empty tokens.
    const auto flush = [&] {
        if (!word.isEmpty() && !stopWords().contains(word))
            tokens << word;
        word.clear();
    };
    // Each character outside a word ends one, so "Buy/sell ticket?" gives buy, sell and ticket.
    for (const QChar c : lower) {
        if (databankWordChar(c))
            word += c;
        else
            flush();
    }
    // A question that ends in a letter or digit has no separator after its last word, which would
    // be lost without this call.
    flush();
    return tokens;
}

// A missing member and one of another type both read as empty, so "title": 5 counts as no title.
QString jsonText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

} // namespace

// Built on first use and shared by the whole program. C++ makes that construction thread-safe, but
// loading and index building take no lock, so the calls belong on one thread.
KnowledgeDatabank& KnowledgeDatabank::instance() {
    static KnowledgeDatabank bank;
    return bank;
}

// Turns the compiled-in rows into facts, in table order, which matters because the earlier fact
// wins a full tie in matchIndexPure. Only id, title, aliases and fact are set, as the rows carry
// no panel key.
QList<DatabankFact> KnowledgeDatabank::seedFacts() {
    QList<DatabankFact> facts;
    facts.reserve(int(std::size(kSeeds)));
    for (const SeedRow& row : kSeeds) {
        DatabankFact f;
        f.id = QString::fromUtf8(row.id);
        f.title = QString::fromUtf8(row.title);
        // The separator is a semicolon with a space; without the space two aliases would stay
        // joined as one. The "dom" row gives eight aliases this way.
        f.aliases = QString::fromUtf8(row.aliases).split(QStringLiteral("; "), Qt::SkipEmptyParts);
        f.fact = QString::fromUtf8(row.fact);
        facts << f;
    }
    return facts;
}

QString KnowledgeDatabank::notFoundReply() { return QStringLiteral("I don't have information on that yet."); }

// Accepts either a bare array of facts or an object holding one under "facts". Bytes that do not
// parse, or have another shape, give an empty list, which the loaders take as the sign to use the
// seeds.
QList<DatabankFact> KnowledgeDatabank::parseJson(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return {};
    QJsonArray array;
    if (doc.isArray())
        array = doc.array();
    else if (doc.isObject() && doc.object().value(QStringLiteral("facts")).isArray())
        array = doc.object().value(QStringLiteral("facts")).toArray();
    else
        return {};
    QList<DatabankFact> facts;
    for (const QJsonValue& v : array) {
        // An entry that is no object is skipped by itself, so one bad entry does not cost the rest
        // of the file.
        if (!v.isObject())
            continue;
        const QJsonObject o = v.toObject();
        DatabankFact f;
        f.id = jsonText(o, "id");
        f.title = jsonText(o, "title");
        f.fact = jsonText(o, "fact");
        // Title and fact text are the two required members; an entry without either is left out.
        // An empty id is accepted, and repeated entries are all kept in file order.
        if (f.title.isEmpty() || f.fact.isEmpty())
            continue;
        f.spoken = jsonText(o, "spoken");
        f.panelKey = jsonText(o, "panelKey");
        f.commonTrap = jsonText(o, "common_trap");
        // A missing or non-array "aliases" reads as an empty array, so the loop does nothing and
        // the fact can still be found by its title.
        for (const QJsonValue& a : o.value(QStringLiteral("aliases")).toArray())
            if (a.isString())
                f.aliases << a.toString();
        facts << f;
    }
    return facts;
}

void KnowledgeDatabank::ensureLoaded() {
    if (m_loaded)
        return;
    // Set before the file is tried, so the load happens once: a file that is missing now is not
    // looked for again at each question. The flag also keeps a list emptied by clear() from being
    // refilled.
    m_loaded = true;
    QFile file(appResourceDir() + QStringLiteral("/databank.json"));
    if (file.exists() && file.open(QIODevice::ReadOnly))
        m_facts = parseJson(file.readAll());
    // Covers a missing file, one that cannot be opened, one that does not parse and one with no
    // usable entry alike. The seeds stand in for the whole list, not for single missing facts.
    if (m_facts.isEmpty()) {
        logFormatted(LogLevel::Warn,
                     "KnowledgeDatabank: databank.json not found/empty beside exe - using compiled-in seed facts");
        m_facts = seedFacts();
    }
}

// Replaces whatever was loaded, and marks the bank loaded so that the next lookup does not put the
// default file over it. When the path gives no facts, the seeds are used and their number is what
// is returned.
int KnowledgeDatabank::loadFromFile(const QString& path) {
    m_facts.clear();
    // The index holds positions in the old list, which would point at other facts in the new one.
    m_panelKeyIndex.clear();
    m_loaded = true;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        m_facts = parseJson(file.readAll());
    if (m_facts.isEmpty())
        m_facts = seedFacts();
    return int(m_facts.size());
}

// Makes differently written keys equal by keeping only letters and digits, in lower case:
// "time_sales", "Time Sales" and "timeSales" all become "timesales". A key made only of
// punctuation becomes empty, which stands for no key.
QString KnowledgeDatabank::normalizeKey(const QString& key) {
    QString out;
    out.reserve(key.size());
    for (const QChar c : key)
        if (databankWordChar(c))
            out += c.toLower();
    return out;
}

const DatabankFact* KnowledgeDatabank::factForPanelKey(const QString& panelKey) {
    ensureLoaded();
    const QString key = normalizeKey(panelKey);
    if (key.isEmpty())
        return nullptr;
    // An empty index means not built yet. When no fact has a panel key it stays empty, and the
    // list is simply scanned again on the next call.
    if (m_panelKeyIndex.isEmpty()) {
        for (int i = 0; i < m_facts.size(); ++i) {
            const QString k = normalizeKey(m_facts.at(i).panelKey);
            // The first fact with a key keeps it. setFactForPanelKey relies on this: it puts its
            // fact at the front, ahead of an older one with the same key.
            if (!k.isEmpty() && !m_panelKeyIndex.contains(k))
                m_panelKeyIndex.insert(k, i);
        }
    }
    const int at = m_panelKeyIndex.value(key, -1);
    return at >= 0 && at < m_facts.size() ? &m_facts.at(at) : nullptr;
}

// Scores each fact by how many of the question's tokens occur in its title or aliases, and returns
// the position of the best, or -1. It works on the list it is given and touches no member. For
// "What is the order book?" the tokens are order and book; the DOM seed holds both, scores 2 of 2
// and is chosen.
int KnowledgeDatabank::matchIndexPure(const QList<DatabankFact>& facts, const QString& question) {
    const QStringList tokens = questionTokens(question);
    // A question made only of stop words, such as "What is this?", leaves nothing to score.
    if (tokens.isEmpty())
        return -1;
    int best = -1, bestScore = 0;
    for (int i = 0; i < facts.size(); ++i) {
        const DatabankFact& f = facts.at(i);
        QString haystack = f.title.toLower();
        // The line break keeps the names apart: a token holds only letters and digits, so it
        // cannot match across the end of one name and the start of the next.
        for (const QString& alias : f.aliases)
            haystack += QLatin1Char('\n') + alias.toLower();
        int score = 0;
        // Tokens match anywhere inside a name, so "alert" also finds "alerts panel", but "ladders"
        // does not find "ladder". A token the question repeats counts each time, here and in the
        // total it is held against below.
        for (const QString& t : tokens)
            if (haystack.contains(t))
                ++score;
        // The highest score wins; a tie goes to the shorter title, then to the earlier fact.
        if (score > bestScore || (score == bestScore && score > 0 && f.title.size() < facts.at(best).title.size())) {
            // With the seeds, "value area" scores 2 for both Volume Profile and Value Area; the
            // second comes later but has the shorter title, 10 characters against 14, and wins. A
            // tie is looked at only for a score above zero, when `best` is already set, so the
            // list is not read at -1.
            best = i;
            bestScore = score;
        }
    }
    // Every token must have matched, or there is no answer: with the seeds, "dom settings" scores
    // 1 of 2 and gives -1. A partial match thus never passes for an answer to the whole question.
    return best >= 0 && bestScore == tokens.size() ? best : -1;
}

// Null means that no fact covers the whole question. The pointer leads into the list, so copy what
// is needed before the bank is changed.
const DatabankFact* KnowledgeDatabank::lookup(const QString& question) {
    ensureLoaded();
    const int at = matchIndexPure(m_facts, question);
    return at >= 0 ? &m_facts.at(at) : nullptr;
}

void KnowledgeDatabank::setFactForPanelKey(const QString& panelKey, const DatabankFact& fact) {
    // Loading comes first; otherwise the first lookup would still load the file and replace the
    // list, losing the fact added here.
    ensureLoaded();
    DatabankFact f = fact;
    f.panelKey = panelKey;
    // The title is what the question search reads besides the aliases, so a fact without one takes
    // its panel key as the name to be found by.
    if (f.title.isEmpty())
        f.title = panelKey;
    // At the front it takes over the panel key from an older fact, which stays in the list and can
    // still answer a question by its words.
    m_facts.prepend(f);
    // Each older fact has moved one place down, so the stored positions no longer fit.
    m_panelKeyIndex.clear();
}

void KnowledgeDatabank::clear() {
    m_facts.clear();
    m_panelKeyIndex.clear();
    // Counts as loaded, so the bank stays empty and lookups return null until a fact is set or a
    // file is loaded.
    m_loaded = true;
}

void KnowledgeDatabank::resetForTest() {
    m_facts.clear();
    m_panelKeyIndex.clear();
    // Unlike clear(), this lets the next lookup load the default file or the seeds again.
    m_loaded = false;
}

} // namespace quorvane
