// The loopback feeds and the payload rules; see LocalFeeds.h.
#include "localfeed/LocalFeeds.h"

#include "data/TradeJournalStore.h"
#include "localfeed/LocalDataServer.h"
#include "localfeed/LocalMarketCache.h"
#include "market/NewYorkClock.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace quorvane {

namespace {

// The credential verdicts of the keys one walk meets: a payload repeats the same few keys on
// every row, and judging a key costs far more than looking its verdict up.
class KeyVerdicts {
public:
    // Judges a key the first time it is met and remembers the verdict. The lookup is by exact
    // text, so two spellings that differ in letter case are judged separately.
    bool credential(const QString& key) {
        const auto it = m_verdicts.constFind(key);
        if (it != m_verdicts.cend())
            return it.value();
        const bool verdict = LocalDataServer::isCredentialKey(key);
        m_verdicts.insert(key, verdict);
        return verdict;
    }

private:
    QHash<QString, bool> m_verdicts;
};

// Whether the walk would change anything below `value`: a credential-shaped key or a level
// deeper than the cut. A clean value is handed on as it is (shared, not copied).
bool needsCleaning(const QJsonValue& value, int depth, KeyVerdicts& keys) {
    // For a walk begun at depth 0, a value at depth 32 is still kept and one at 33 is cut.
    // Answering true here makes the ancestors rebuild themselves so that the null can be put in.
    if (depth > kRedactMaxDepth)
        return true;
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        // The key is judged before its value, so nothing under a credential-shaped key is walked.
        // The first hit ends the scan.
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            if (keys.credential(it.key()) || needsCleaning(it.value(), depth + 1, keys))
                return true;
        return false;
    }
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (const QJsonValue& element : array)
            if (needsCleaning(element, depth + 1, keys))
                return true;
    }
    // Scalars end here, as do arrays whose elements are clean.
    return false;
}

// Rebuilds just the branches that hold something to remove and returns clean subtrees as they are.
// The counter moves only where something is removed, never in needsCleaning, so the scan that runs
// again at each rebuilt level cannot count a removal twice.
QJsonValue cleaned(const QJsonValue& value, int& counter, int depth, KeyVerdicts& keys) {
    // This test must come before needsCleaning, which also answers true for a value that is too
    // deep. A scalar would then fall through to the array branch and come out as an empty array
    // instead of null. A whole subtree cut here counts as one removal.
    if (depth > kRedactMaxDepth) {
        ++counter;
        return QJsonValue::Null;
    }
    if (!needsCleaning(value, depth, keys))
        return value;
    if (value.isObject()) {
        const QJsonObject in = value.toObject();
        QJsonObject out;
        for (auto it = in.constBegin(); it != in.constEnd(); ++it) {
            if (keys.credential(it.key())) {
                // The key goes together with whatever is nested in its value, and that counts as
                // one.
                ++counter;
                continue;
            }
            out.insert(it.key(), cleaned(it.value(), counter, depth + 1, keys));
        }
        return out;
    }
    // What reaches this point is an array, because a scalar within the depth limit never needs
    // cleaning. Elements are not dropped, so positions hold; one that is too deep becomes null in
    // its place.
    QJsonArray out;
    for (const QJsonValue& element : value.toArray())
        out.append(cleaned(element, counter, depth + 1, keys));
    return out;
}

} // namespace

QJsonValue redactWalk(const QJsonValue& value, int& counter, int depth) {
    // The verdicts live for one walk. The counter is added to, not reset, so a caller can sum
    // several walks in it.
    KeyVerdicts keys;
    return cleaned(value, counter, depth, keys);
}

// With a limit of 15000, an age of 15000 is still fresh and 15001 is stale. Data stamped 200 ms
// ahead of now gets ageMs -200, stale true and clockDisagreement true. Without a limit no stale
// verdict is written at all, which differs from stale being false.
void stampAge(QJsonObject& object, int64_t asOfMs, int64_t nowMs, int staleAfterMs) {
    const int64_t age = nowMs - asOfMs;
    // The cast picks one QJsonValue constructor; where int64_t is a different type from qint64 the
    // call would be ambiguous without it.
    object.insert(QStringLiteral("asOfMs"), qint64(asOfMs));
    object.insert(QStringLiteral("ageMs"), qint64(age));
    if (staleAfterMs > 0) {
        object.insert(QStringLiteral("staleAfterMs"), staleAfterMs);
        // A negative age would pass the limit test as fresh, so it is tested on its own.
        object.insert(QStringLiteral("stale"), age < 0 || age > staleAfterMs);
    }
    if (age < 0)
        object.insert(QStringLiteral("clockDisagreement"), true);
}

void insertBestQuote(QJsonObject& object, const LocalQuote& q, const char* bidKey, const char* bidSizeKey,
                     const char* askKey, const char* askSizeKey) {
    // Size is written only along with its price. A missing side leaves both keys out rather than
    // showing a price of 0.
    if (q.bid > 0) {
        object.insert(QLatin1String(bidKey), q.bid);
        object.insert(QLatin1String(bidSizeKey), q.bidSize);
    }
    if (q.ask > 0) {
        object.insert(QLatin1String(askKey), q.ask);
        object.insert(QLatin1String(askSizeKey), q.askSize);
    }
}

// The order of the tests decides. A simulation mark on either argument wins first, then a
// non-empty source makes the fill imported even on the account "LIVE", and only a fill without a
// source can be live. Anything left over, an empty account included, is paper.
QString localFeedProvenanceClass(const QString& account, const QString& source) {
    if (source.compare(QLatin1String("SIM_THEO"), Qt::CaseInsensitive) == 0 ||
        account.compare(QLatin1String("SIM"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("simulated");
    if (!source.isEmpty())
        return QStringLiteral("imported");
    if (account.compare(QLatin1String("LIVE"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("live");
    return QStringLiteral("paper");
}

// Coarser than the class: paper counts as simulated here, while imported and live do not.
bool localFeedIsSimulated(const QString& account, const QString& source) {
    const QString kind = localFeedProvenanceClass(account, source);
    return kind == QLatin1String("simulated") || kind == QLatin1String("paper");
}

// Builds one row per symbol that has a print or a book, and dates the whole set by its oldest row.
// When there is nothing to show, available stays false and the reason tells which of two cases it
// is: no symbols at all, or symbols without usable data.
LocalFeedResult produceQuotesFeed(const LocalMarketCache& cache, int64_t now) {
    LocalFeedResult r;
    const QStringList symbols = cache.symbols();
    if (symbols.isEmpty()) {
        r.reason = QStringLiteral("No prints or depth have reached the terminal yet. Open a chart or a DOM on the "
                                  "symbols you want and they show up here.");
        return r;
    }
    QJsonArray rows;
    int64_t oldest = 0;
    for (const QString& symbol : symbols) {
        LocalQuote q;
        if (!cache.quote(symbol, &q))
            continue;
        QJsonObject row{{QStringLiteral("symbol"), q.symbol}};
        // Zero means no time yet. The row takes the later of its print and its book, so a print at
        // 1000 with a book at 9000 gives 9000. An old last price can therefore sit in a fresh row;
        // lastAtMs and bookAtMs tell the two apart.
        int64_t asOf = 0;
        if (q.hasTrade) {
            row.insert(QStringLiteral("last"), q.lastPrice);
            row.insert(QStringLiteral("lastSize"), q.lastSize);
            row.insert(QStringLiteral("lastAggressor"), q.lastBuy ? QStringLiteral("buy") : QStringLiteral("sell"));
            row.insert(QStringLiteral("lastAtMs"), qint64(q.lastTradeMs));
            asOf = std::max<int64_t>(q.lastTradeMs, 0);
        }
        if (q.hasBook) {
            insertBestQuote(row, q, "bid", "bidSize", "ask", "askSize");
            row.insert(QStringLiteral("bookAtMs"), qint64(q.bookMs));
            if (q.crossed)
                row.insert(QStringLiteral("crossedFrame"), true);
            asOf = std::max(asOf, q.bookMs);
        }
        // The running totals are read from the cache entry. Buys of 30 and sells of 12 give a
        // delta of 18. The window runs from the first counted print up to now, not to the last
        // print.
        if (const LocalMarketCache::Entry* e = cache.entry(symbol); e && e->tapeStarted && e->prints > 0)
            row.insert(QStringLiteral("tape"),
                       QJsonObject{{QStringLiteral("delta"), e->buyVolume - e->sellVolume},
                                   {QStringLiteral("buyVolume"), e->buyVolume},
                                   {QStringLiteral("sellVolume"), e->sellVolume},
                                   {QStringLiteral("prints"), qint64(e->prints)},
                                   {QStringLiteral("sinceMs"), qint64(e->tapeSinceMs)},
                                   {QStringLiteral("windowMs"), qint64(now - e->tapeSinceMs)}});
        if (asOf != 0) {
            stampAge(row, asOf, now, kQuotesStaleAfterMs);
            // Zero stands for unset, so the first dated row sets the value and later ones can only
            // lower it: 5000, 3000, 8000 ends at 3000.
            oldest = oldest == 0 ? asOf : std::min(oldest, asOf);
        }
        rows.append(row);
    }
    // A symbol can be known and still give no row, for instance after a depth frame that left no
    // usable level on either side.
    if (rows.isEmpty()) {
        r.reason = QStringLiteral("Nothing has printed on the symbols the terminal is watching yet.");
        return r;
    }
    r.available = true;
    r.count = int(rows.size());
    r.data = rows;
    r.asOfMs = oldest;
    if (oldest > 0)
        r.asOfBasis = QStringLiteral("The OLDEST row in this set. The envelope reads fresh only when every symbol "
                                     "does; each row carries its own asOfMs, ageMs and stale verdict, so judge a "
                                     "symbol by its row.");
    return r;
}

// The time bound selects trips, not single fills: a trip chosen for one fill today brings its
// older fills along, and produceFillsFeed must drop those itself. Open trips are included so that
// the entries of a position still held are reported.
TradeFilter fillsFeedFilter(int64_t windowStartMs) {
    TradeFilter f;
    f.fillsSinceMs = windowStartMs;
    f.excludeAccount = QStringLiteral("SIM");
    f.excludeSource = QStringLiteral("SIM_THEO");
    f.includeOpen = true;
    return f;
}

namespace {

// A string as QJsonDocument writes it: quote, backslash and control characters escaped (the
// usual short forms, else a four-digit hex escape), everything else as UTF-8, an unpaired surrogate as a
// hex escape too.
void appendJsonString(QByteArray& out, const QString& text) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        // Text outside ASCII is written as UTF-8 one code point at a time. A surrogate pair such
        // as D83D DE00 is joined into U+1F600, and the ++i consumes the low half so that the loop
        // does not meet it again.
        if (u >= 0x80) {
            char32_t code = u;
            const bool high = QChar::isHighSurrogate(u);
            if (high && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
                code = QChar::surrogateToUcs4(u, text.at(++i).unicode());
            } else if (high || QChar::isLowSurrogate(u)) {
                out += "\\u";
                for (int shift = 12; shift >= 0; shift -= 4)
                    out += hex[(u >> shift) & 0xf];
                continue;
            }
            out += QString::fromUcs4(&code, 1).toUtf8();
            continue;
        }
        switch (u) {
        case u'"':
            out += "\\\"";
            break;
        case u'\\':
            out += "\\\\";
            break;
        case 0x08:
            out += "\\b";
            break;
        case 0x0c:
            out += "\\f";
            break;
        case 0x0a:
            out += "\\n";
            break;
        case 0x0d:
            out += "\\r";
            break;
        case 0x09:
            out += "\\t";
            break;
        default:
            if (u < 0x20) {
                out += "\\u00";
                out += hex[u >> 4];
                out += hex[u & 0xf];
            } else {
                out += char(u);
            }
        }
    }
    out += '"';
}

// A double as QJsonDocument writes one: the shortest form that reads back, null when not finite.
void appendJsonDouble(QByteArray& out, double value) {
    // JSON has no NaN or infinity, and writing one out would make the whole document unreadable to
    // a parser.
    if (std::isfinite(value))
        out += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    else
        out += "null";
}

// The keys of a "fills" row in the order QJsonDocument writes them (sorted).
enum FillsKey {
    // These values index both the key texts and the writer's verdicts, so a new key needs its
    // place here, in kFillsKeys and in write(), in the same order. The count must stay last
    // because it sizes the arrays.
    kAccount,
    kFee,
    kFeeBasis,
    kIntentPrice,
    kLeg,
    kMultiplier,
    kOrderId,
    kPrice,
    kProvenance,
    kQty,
    kSide,
    kSimulated,
    kSource,
    kSymbol,
    kTradeId,
    kTripOpen,
    kUnixMs,
    kFillsKeyCount
};
// Must match the enumerators position by position. The size is fixed by the count, so a text left
// out still compiles and leaves a null pointer at the end.
constexpr const char* kFillsKeys[kFillsKeyCount] = {
    "account", "fee",  "feeBasis",  "intentPrice", "leg",    "multiplier", "orderId",  "price", "provenance",
    "qty",     "side", "simulated", "source",      "symbol", "tradeId",    "tripOpen", "unixMs"};

// Writes the day's rows straight into compact JSON text: a thousand rows built as objects, then
// copied by the redaction walk and written out again, cost a request over 15 ms. The redaction
// rule still holds: a key it would strip is never written, and each one is counted.
class FillsRowWriter {
public:
    // The keys are fixed, so each is judged once here instead of on every row.
    FillsRowWriter() {
        for (int k = 0; k < kFillsKeyCount; ++k)
            m_allowed[k] = !LocalDataServer::isCredentialKey(QLatin1String(kFillsKeys[k]));
    }

    // Appends one row as an object. A value is written only after key() has returned true, since a
    // value without its key would break the JSON. For optional fields the value's own condition
    // comes first in the test: key() writes text or counts a removal, and neither may happen for a
    // field the fill lacks.
    void write(QByteArray& out, const RoundTripTrade& trip, const TradeFill& fill, bool entry) {
        m_first = true;
        if (key(out, kAccount))
            appendJsonString(out, trip.account);
        if (key(out, kFee)) {
            // An unverified fee becomes null, so its stored number is not passed on as a cost. A
            // reported fee of 0 is still written as 0.
            if (fill.feeSource == FeeSource::Unverified)
                out += "null";
            else
                appendJsonDouble(out, fill.fee);
        }
        if (key(out, kFeeBasis))
            out += fill.feeSource == FeeSource::Reported    ? "\"reported\""
                   : fill.feeSource == FeeSource::Estimated ? "\"estimated\""
                                                            : "\"unknown\"";
        if (fill.intentPrice > 0 && key(out, kIntentPrice))
            appendJsonDouble(out, fill.intentPrice);
        if (key(out, kLeg))
            out += entry ? "\"entry\"" : "\"exit\"";
        if (key(out, kMultiplier))
            appendJsonDouble(out, trip.multiplier);
        if (!fill.orderId.isEmpty() && key(out, kOrderId))
            appendJsonString(out, fill.orderId);
        if (key(out, kPrice))
            appendJsonDouble(out, fill.price);
        // The account comes from the trip and the source from the fill, so two fills of one trip
        // can fall into different classes.
        if (key(out, kProvenance))
            appendJsonString(out, localFeedProvenanceClass(trip.account, fill.source));
        // The sign of the quantity is the side: -3 is written as qty 3 with side "sell".
        if (key(out, kQty))
            out += QByteArray::number(std::abs(fill.qty));
        if (key(out, kSide))
            out += fill.qty < 0 ? "\"sell\"" : "\"buy\"";
        if (key(out, kSimulated))
            out += localFeedIsSimulated(trip.account, fill.source) ? "true" : "false";
        if (key(out, kSource)) {
            if (fill.source.isEmpty())
                out += "null";
            else
                appendJsonString(out, fill.source);
        }
        if (key(out, kSymbol))
            appendJsonString(out, trip.symbol);
        if (key(out, kTradeId))
            out += QByteArray::number(trip.id);
        // This describes the trip, not the fill: a trip without a close time marks its exit fills
        // as open too.
        if (key(out, kTripOpen))
            out += trip.closeMs < 1 ? "true" : "false";
        if (key(out, kUnixMs))
            out += QByteArray::number(fill.unixMs);
        // If no key was written, the opening brace was not either, so an empty object keeps the
        // array valid.
        out += m_first ? "{}" : "}";
    }
    int redacted() const { return m_redacted; }

private:
    // Writes the separator and the key, and answers whether the value may follow. The first key
    // written gives {"account": and later ones start with a comma, so a refused first key leaves
    // no stray comma.
    bool key(QByteArray& out, FillsKey k) {
        if (!m_allowed[k]) {
            // Counted per row: two refused keys over 100 rows add 200.
            ++m_redacted;
            return false;
        }
        out += m_first ? "{\"" : ",\"";
        m_first = false;
        out += kFillsKeys[k];
        out += "\":";
        return true;
    }

    bool m_allowed[kFillsKeyCount] = {};
    bool m_first = true;
    // Runs across the rows of one writer; write() resets m_first but not this.
    int m_redacted = 0;
};

} // namespace

// Collects the day's fills from both legs, sorts them by time, keeps the newest up to the cap and
// writes them as text. Unlike the quotes feed it is available even when empty: a day without fills
// is a valid answer with count 0.
LocalFeedResult produceFillsFeed(const TradeJournalStore& store, int64_t now) {
    const int64_t windowStart = futuresTradeDayStartMs(now);
    struct Row {
        int64_t unixMs;
        // These pointers lead into the local trips list, which must stay alive and unchanged until
        // the last row is written.
        const RoundTripTrade* trip;
        const TradeFill* fill;
        bool entry;
    };
    // Only the trips with a fill in the day are copied out of the journal.
    const QList<RoundTripTrade> trips = store.trades(fillsFeedFilter(windowStart));
    std::vector<Row> rows;
    for (const RoundTripTrade& trip : trips) {
        // Entries go in before exits, and the stable sort keeps that order when both legs of a
        // trip share a millisecond.
        for (const bool entry : {true, false}) {
            for (const TradeFill& fill : entry ? trip.entryFills : trip.exitFills) {
                if (fill.unixMs >= windowStart)
                    rows.push_back({fill.unixMs, &trip, &fill, entry});
            }
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.unixMs < b.unixMs; });
    // The rows are in ascending time, so cutting at the front drops the oldest: of 1203 rows the
    // first 203 go. The flag is kept because the size no longer shows the cut afterwards.
    const bool cut = rows.size() > size_t(kFillsRowCap);
    if (cut)
        rows.erase(rows.begin(), rows.end() - kFillsRowCap);
    FillsRowWriter writer;
    QByteArray text;
    // The room per row is an estimate that saves regrowth; a longer row still fits because the
    // array grows. The 2 is for the brackets.
    text.reserve(qsizetype(rows.size()) * 320 + 2);
    text += '[';
    int64_t latest = 0;
    for (const Row& row : rows) {
        // A length above 1 means that a row already follows the bracket, since even an empty row
        // writes two characters.
        if (text.size() > 1)
            text += ',';
        writer.write(text, *row.trip, *row.fill, row.entry);
        latest = std::max(latest, row.unixMs);
    }
    text += ']';
    LocalFeedResult r;
    r.available = true;
    // Even an empty day gives "[]", so the text is never empty and payload() does not fall back to
    // the unused data field.
    r.dataJson = text;
    r.redacted = writer.redacted();
    r.count = int(rows.size());
    r.asOfMs = latest;
    if (latest > 0)
        r.asOfBasis = QStringLiteral("The most recent fill in the window. A quiet market and a dead feed look the "
                                     "same on this endpoint — check /quotes for a live tape.");
    r.excluded = {QStringLiteral("Sim Gym drill fills (account \"SIM\")."),
                  QStringLiteral("Synthetic option legs (fill source \"SIM_THEO\") — simulation, not fills."),
                  QStringLiteral("Any fill before this trade day started (windowStartMs %1).").arg(windowStart)};
    if (cut)
        r.excluded.append(QStringLiteral("This day ran past my cap: only the newest %1 fills are here.").arg(kFillsRowCap));
    return r;
}

} // namespace quorvane
