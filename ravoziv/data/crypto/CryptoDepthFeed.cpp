// Venue parsers, book store and sequence checks of the depth stream; see CryptoDepthFeed.h.
#include "data/crypto/CryptoDepthFeed.h"

#include "core/Logging.h"
#include "data/crypto/CryptoSubscribe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLatin1String>

#include <cmath>
#include <limits>

namespace quorvane {

using namespace cryptodepth;
using V = CryptoDepthVenues;

namespace {

// Turns the depth frames of one venue into a current book per symbol and hands each changed book
// to the sink as JSON. Frames enter through onText or onObject, which pick the venue's parser; a
// parser filters out errors, extracts levels, checks sequence marks and converts contract sizes
// where its venue needs it, then applies and emits. A break in the marks clears the books and sets
// m_resyncing, after which both entries drop frames until reset. Contract sizes have to be loaded
// before the frames they concern, because levels are converted on their way into the book. The
// small readers here give an empty value for a missing key or a wrong type, so parsers test for
// emptiness.
QString cdfText(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toString(); }
QJsonObject cdfObj(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toObject(); }
QJsonArray cdfArr(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toArray(); }
bool cdfHas(const QJsonObject& o, const char* key) { return o.contains(QLatin1String(key)); }
// A sequence mark: a whole JSON number strictly inside the 64-bit range, so that the checks'
// one-step arithmetic on it cannot overflow. Fractions, texts, nulls and numbers such as 1e300
// give false.
bool cdfMark(const QJsonObject& o, const char* key, qint64& out) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return false;
    // The minimum doubles as the failure answer of toInteger, so one comparison refuses both a
    // fraction such as 1.5 and a genuine minimum. The output is written only on success.
    constexpr qint64 kOff = std::numeric_limits<qint64>::min();
    const qint64 n = v.toInteger(kOff);
    if (n == kOff || n == std::numeric_limits<qint64>::max())
        return false;
    out = n;
    return true;
}
// A Coinbase book level must carry a positive finite price and a finite quantity of at least
// zero, both as numeric texts; the first level that does not is returned as its JSON text.
bool cdfNumberText(const QJsonValue& v, bool positive) {
    // Qt's text conversion accepts "nan" and "inf", so ok alone does not prove a usable number. A
    // value that is not a text converts as an empty one and fails as well.
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    return v.isString() && ok && std::isfinite(d) && (positive ? d > 0 : d >= 0);
}
// Empty means that each level was readable, or that there was none. An element that is no object
// reads as an empty object and comes back as "{}", so the caller's test for emptiness still
// catches it.
QString coinbaseUnreadableLevel(const QJsonObject& f) {
    for (const QJsonValue& ev : cdfArr(f, "events"))
        for (const QJsonValue& uv : cdfArr(ev.toObject(), "updates")) {
            const QJsonObject u = uv.toObject();
            if (!cdfNumberText(u.value(QLatin1String("price_level")), true) ||
                !cdfNumberText(u.value(QLatin1String("new_quantity")), false))
                return QString::fromUtf8(QJsonDocument(u).toJson(QJsonDocument::Compact));
        }
    return {};
}
// The one sequence mark of a venue that numbers its whole connection rather than each symbol.
constexpr const char* kCdfConnectionMark = "connection";

} // namespace

// Prepares for a new connection: it alone reopens the feed after a resync. Channel numbers and
// contract sizes go too, so sizes must be loaded again afterwards; until then convertSizes leaves
// levels as they are.
void CryptoDepthFeed::reset() {
    resetBooks();
    m_resyncing = false;
    m_bitfinexChannels.clear();
    m_contractSizes.clear();
}

// These four belong together: a mark left behind without its book would make the first frame of a
// new stream look like a gap. Channels, contract sizes and the resync flag stay.
void CryptoDepthFeed::resetBooks() {
    m_books.clear();
    m_lastSeq.clear();
    m_heldUpdates.clear();
    m_snapshotMark.clear();
}

// Stores without emitting, for callers that lay several pieces into a book before showing it. A
// symbol seen for the first time gets an empty book, so a change that arrives before a snapshot
// starts one.
void CryptoDepthFeed::applyParsed(const QString& symbol, const Levels& bids, const Levels& asks, bool snapshot,
                                  int depth) {
    m_books[symbol].apply(bids, asks, snapshot, depth);
}

void CryptoDepthFeed::emitBook(const QString& symbol) {
    const auto it = m_books.constFind(symbol);
    if (it == m_books.cend())
        return;
    if (m_sink.book)
        m_sink.book(symbol, it->toJson());
}

void CryptoDepthFeed::applyAndEmit(const QString& symbol, const Levels& bids, const Levels& asks, bool snapshot,
                                   int depth) {
    applyParsed(symbol, bids, asks, snapshot, depth);
    emitBook(symbol);
}

// True tells the parser to stop, whether or not the sink has an error handler.
bool CryptoDepthFeed::reportError(const QJsonObject& f) {
    const QString text = venueErrorText(m_venue, f);
    if (text.isEmpty())
        return false;
    const CryptoDepthVenueRow* row = cryptovenue::depthVenue(m_venue);
    logFormatted(LogLevel::Warn, "CryptoDepthSession: {} rejected: {}", row ? row->slug : "?", text.toStdString());
    if (m_sink.error)
        m_sink.error(text);
    return true;
}

// Judges one mark against the last one applied for the key. Plain numbering expects the next
// number: after 10, 11 applies, 10 is dropped as a repeat, and 13 or 9 starts a resync. With
// linked marks the number may jump, as long as prev names the last mark.
CryptoDepthFeed::SeqVerdict CryptoDepthFeed::checkSequence(const QString& symbol, bool snapshot, qint64 seq,
                                                           qint64 prev, bool linked) {
    auto it = m_lastSeq.find(symbol);
    // A snapshot or the first frame is accepted whatever its number and becomes the base for later
    // ones.
    if (snapshot || it == m_lastSeq.end()) {
        m_lastSeq.insert(symbol, seq);
        return SeqVerdict::Apply;
    }
    const qint64 last = *it;
    // The link is tested before the repeat, so a linked frame still applies when its own number
    // stays equal or falls: after 15, prev 15 with seq 3 applies and 3 becomes the mark.
    if (linked ? prev == last : seq == last + 1) {
        *it = seq;
        return SeqVerdict::Apply;
    }
    if (seq == last)
        return SeqVerdict::Drop;
    const CryptoDepthVenueRow* row = cryptovenue::depthVenue(m_venue);
    const QString why =
        QStringLiteral("%1 %2: sequence %3 after %4")
            .arg(QLatin1String(row ? row->slug : "?"), symbol, QString::number(seq), QString::number(last));
    // This clears m_lastSeq and leaves the iterator invalid, which is why the text above uses the
    // copied value.
    startResync(why);
    return SeqVerdict::Resync;
}

// The feed is already cleared and closed when the sink hears of the break, so a handler that calls
// reset at once is not undone afterwards.
void CryptoDepthFeed::startResync(const QString& why) {
    logFormatted(LogLevel::Warn, "CryptoDepthSession: resync, {}", why.toStdString());
    startResyncQuietly();
    if (m_sink.resync)
        m_sink.resync(why);
}

void CryptoDepthFeed::startResyncQuietly() {
    resetBooks();
    // Frames already on their way belong to the broken stream: none may seed a new book, and
    // the break is reported once, until the new connection's reset.
    m_resyncing = true;
}

// Reads the marks out of a frame and passes them to checkSequence. Callers go on only with Apply.
// A frame without seqKey is applied unjudged and leaves the stored mark alone.
CryptoDepthFeed::SeqVerdict CryptoDepthFeed::judgeMarks(const QString& symbol, bool snapshot, const QJsonObject& o,
                                                        const char* seqKey, const char* prevKey, bool linked,
                                                        qint64 prevBias) {
    if (!cdfHas(o, seqKey))
        return SeqVerdict::Apply;
    // A snapshot starts a new base, so its link (which Deribit leaves out) is not read.
    const bool readPrev = prevKey && !snapshot;
    qint64 seq = 0, prev = -1;
    // A refused frame does not move the mark either, so in a plainly numbered stream the next
    // frame shows the gap: after 10, an unreadable mark is refused and 12 then starts the resync.
    if (!cdfMark(o, seqKey, seq) || (readPrev && !cdfMark(o, prevKey, prev))) {
        const CryptoDepthVenueRow* row = cryptovenue::depthVenue(m_venue);
        logFormatted(LogLevel::Warn, "CryptoDepthSession: {} {}: frame refused, sequence mark out of range",
                     row ? row->slug : "?", symbol.toStdString());
        return SeqVerdict::Refuse;
    }
    // The bias turns a first id into a previous one: Backpack's U of 101 with a bias of -1 becomes
    // 100, to be compared with the last id applied.
    return checkSequence(symbol, snapshot, seq, readPrev ? prev + prevBias : prev, linked);
}

// Multiplies contract counts by the contract's size: 250 contracts of 0.01 become 2.5. A size of 0
// stays 0, so a level that removes a price still does. A symbol without a known size passes
// unchanged.
void CryptoDepthFeed::convertSizes(const QString& symbol, Levels& bids, Levels& asks) const {
    const auto it = m_contractSizes.constFind(symbol);
    if (it == m_contractSizes.cend() || *it == 1.0)
        return;
    for (Level& l : bids)
        l.second *= *it;
    for (Level& l : asks)
        l.second *= *it;
}

void CryptoDepthFeed::onText(const QString& text) {
    if (m_resyncing)
        return;
    // Bitfinex book frames are JSON arrays, which the object conversion below would turn into an
    // empty object, so the raw text goes to its parser.
    if (m_venue == V::Bitfinex) {
        parseBitfinex(text);
        return;
    }
    if (m_venue == V::Htx)
        return; // HTX speaks only in compressed binary frames
    // Text that is not a JSON object arrives as an empty object.
    onObject(QJsonDocument::fromJson(text.toUtf8()).object());
}

// Takes frames that are already decoded. It tests the flag itself because it can be called without
// onText, and it is the one way in for HTX frames.
void CryptoDepthFeed::onObject(const QJsonObject& f) {
    if (m_resyncing)
        return;
    switch (m_venue) {
    case V::Binance:
        parseBinance(f);
        break;
    case V::Bybit:
        parseBybit(f);
        break;
    case V::Okx:
        parseOkx(f);
        break;
    case V::Kraken:
        parseKraken(f);
        break;
    case V::Hyperliquid:
        parseHyper(f);
        break;
    case V::Deribit:
        parseDeribit(f);
        break;
    case V::Bitget:
        parseBitget(f);
        break;
    case V::CryptoCom:
        parseCryptoCom(f);
        break;
    case V::Bitstamp:
        parseBitstamp(f);
        break;
    case V::Gemini:
        parseGemini(f);
        break;
    case V::Coinbase:
        parseCoinbase(f);
        break;
    case V::KrakenFutures:
        parseKrakenFutures(f);
        break;
    case V::Dydx:
        parseDydx(f);
        break;
    case V::Bitfinex:
        // The parser wants text because it also reads arrays; an object coming this way can only
        // be an event, not book levels.
        parseBitfinex(QString::fromUtf8(QJsonDocument(f).toJson(QJsonDocument::Compact)));
        break;
    case V::Gate:
        parseGate(f);
        break;
    case V::Mexc:
        parseMexc(f);
        break;
    case V::KuCoin:
        parseKuCoin(f);
        break;
    case V::Htx:
        parseHtx(f);
        break;
    case V::Backpack:
        parseBackpack(f);
        break;
    case V::Woo:
        parseWoo(f);
        break;
    case V::Bitmex:
        parseBitmex(f);
        break;
    }
}

void CryptoDepthFeed::parseBinance(const QJsonObject& f) {
    if (reportError(f))
        return;
    // The book may be wrapped in "data" or be the frame itself; both forms are read alike.
    const QJsonObject book = cdfHas(f, "data") ? cdfObj(f, "data") : f;
    const QString sym = cdfText(book, "s");
    // Each frame replaces the whole book, so no sequence check is needed. A frame without a symbol
    // is ignored.
    if (!sym.isEmpty())
        applyAndEmit(sym, arrPairs(cdfArr(book, "b")), arrPairs(cdfArr(book, "a")), true);
}

void CryptoDepthFeed::parseBybit(const QJsonObject& f) {
    if (reportError(f) || !cdfHas(f, "topic"))
        return;
    const QJsonObject book = cdfObj(f, "data");
    const QString sym = cdfText(book, "s");
    if (sym.isEmpty())
        return;
    const bool snapshot = cdfText(f, "type") == QLatin1String("snapshot");
    // "u" counts the frames of one symbol's book stream; a snapshot (also the one after a venue
    // restart, which starts again at 1) sets a new base.
    if (judgeMarks(sym, snapshot, book, "u", nullptr, false) != SeqVerdict::Apply)
        return;
    applyAndEmit(sym, arrPairs(cdfArr(book, "b")), arrPairs(cdfArr(book, "a")), snapshot);
}

void CryptoDepthFeed::parseOkx(const QJsonObject& f) {
    if (reportError(f) || !cdfHas(f, "data"))
        return;
    const QString sym = cdfText(cdfObj(f, "arg"), "instId");
    if (sym.isEmpty())
        return;
    const bool snapshot = cdfText(f, "action") == QLatin1String("snapshot");
    // Each element carries its own link, so elements are judged and applied in order, and the book
    // goes out once after the last.
    for (const QJsonValue& e : cdfArr(f, "data")) {
        const QJsonObject el = e.toObject();
        if (judgeMarks(sym, snapshot, el, "seqId", "prevSeqId", true) != SeqVerdict::Apply)
            return;
        Levels b = arrPairs(cdfArr(el, "bids")), a = arrPairs(cdfArr(el, "asks"));
        convertSizes(sym, b, a);
        applyParsed(sym, b, a, snapshot);
    }
    emitBook(sym);
}

void CryptoDepthFeed::parseKraken(const QJsonObject& f) {
    if (reportError(f) || cdfText(f, "channel") != QLatin1String("book"))
        return;
    const bool snapshot = cdfText(f, "type") == QLatin1String("snapshot");
    // Each element names its own symbol and is therefore emitted on its own; one without a name is
    // skipped and the rest still count.
    for (const QJsonValue& e : cdfArr(f, "data")) {
        const QJsonObject el = e.toObject();
        const QString sym = cdfText(el, "symbol");
        if (sym.isEmpty())
            continue;
        // Cut at the subscribed depth, as Kraken cuts its own without saying so.
        applyAndEmit(sym, objPairs(cdfArr(el, "bids"), QLatin1String("price"), QLatin1String("qty")),
                     objPairs(cdfArr(el, "asks"), QLatin1String("price"), QLatin1String("qty")), snapshot,
                     cryptosub::kKrakenBookDepth);
    }
}

void CryptoDepthFeed::parseHyper(const QJsonObject& f) {
    if (reportError(f) || cdfText(f, "channel") != QLatin1String("l2Book"))
        return;
    const QJsonObject book = cdfObj(f, "data");
    const QString sym = cdfText(book, "coin");
    // Element 0 holds the bids and element 1 the asks. With fewer than two sides the frame is
    // ignored, since it would replace the full book with half of one.
    const QJsonArray levels = cdfArr(book, "levels");
    if (sym.isEmpty() || levels.size() < 2)
        return;
    applyAndEmit(sym, objPairs(levels.at(0).toArray(), QLatin1String("px"), QLatin1String("sz")),
                 objPairs(levels.at(1).toArray(), QLatin1String("px"), QLatin1String("sz")), true);
}

void CryptoDepthFeed::parseDeribit(const QJsonObject& f) {
    if (reportError(f) || cdfText(f, "method") != QLatin1String("subscription"))
        return;
    const QJsonObject book = cdfObj(cdfObj(f, "params"), "data");
    const QString sym = cdfText(book, "instrument_name");
    if (sym.isEmpty())
        return;
    const bool snapshot = cdfText(book, "type") == QLatin1String("snapshot");
    // Only the link is compared, as change ids may jump: after 500, a frame with change_id 507 and
    // prev_change_id 500 applies.
    if (judgeMarks(sym, snapshot, book, "change_id", "prev_change_id", true) != SeqVerdict::Apply)
        return;
    applyAndEmit(sym, deribitPairs(cdfArr(book, "bids")), deribitPairs(cdfArr(book, "asks")), snapshot);
}

void CryptoDepthFeed::parseBitget(const QJsonObject& f) {
    if (reportError(f))
        return;
    QString sym;
    Levels b, a;
    if (bitgetExtract(f, sym, b, a))
        applyAndEmit(sym, b, a, true);
}

void CryptoDepthFeed::parseCryptoCom(const QJsonObject& f) {
    // Answered ahead of all else with the heartbeat's own id; it carries no levels.
    if (cdfText(f, "method") == QLatin1String("public/heartbeat")) {
        if (m_sink.send)
            m_sink.send(cryptosub::cryptoComHeartbeatAnswer(f.value(QLatin1String("id"))));
        return;
    }
    if (reportError(f))
        return;
    QString sym;
    Levels b, a;
    if (cryptoComExtract(f, sym, b, a))
        applyAndEmit(sym, b, a, true);
}

void CryptoDepthFeed::parseBitstamp(const QJsonObject& f) {
    if (reportError(f))
        return;
    QString sym;
    Levels b, a;
    if (bitstampExtract(f, sym, b, a))
        applyAndEmit(sym, b, a, true);
}

void CryptoDepthFeed::parseGemini(const QJsonObject& f) {
    if (reportError(f))
        return;
    QString sym;
    Levels b, a;
    // Passed on as changes, so a price the frame does not name keeps its size, and the first frame
    // fills an empty book.
    if (geminiExtract(f, sym, b, a))
        applyAndEmit(sym, b, a, false);
}

void CryptoDepthFeed::parseCoinbase(const QJsonObject& f) {
    // "sequence_num" numbers every message of the connection (book, heartbeats, subscription
    // answers), so the mark is kept for the connection; the first message sets the base.
    if (judgeMarks(QString::fromLatin1(kCdfConnectionMark), false, f, "sequence_num", nullptr, false) !=
        SeqVerdict::Apply)
        return;
    // Errors are looked at only after the mark is counted, because they use up a number too. If
    // message 7 were left uncounted, 8 would follow 6 and start a resync.
    if (reportError(f))
        return;
    QString sym;
    Levels b, a;
    bool snap = false;
    if (!coinbaseExtract(f, sym, b, a, snap))
        return;
    // A level whose price or quantity is not a number would be read as 0 and remove or invent
    // a level: the book could no longer be trusted, so it is rebuilt rather than patched.
    if (const QString bad = coinbaseUnreadableLevel(f); !bad.isEmpty()) {
        // Nothing of this frame has reached the book yet, so no partly applied update is emitted.
        startResync(QStringLiteral("coinbase %1: unreadable update %2").arg(sym, bad));
        return;
    }
    applyAndEmit(sym, b, a, snap);
}

void CryptoDepthFeed::parseKrakenFutures(const QJsonObject& f) {
    if (reportError(f))
        return;
    QString sym;
    Levels b, a;
    bool snap = false;
    if (!krakenFuturesExtract(f, sym, b, a, snap))
        return;
    // The extractor runs first because it supplies the symbol and the snapshot flag that the check
    // needs. Marks are kept per symbol here, and a frame the extractor turns away leaves them as
    // they were.
    if (judgeMarks(sym, snap, f, "seq", nullptr, false) != SeqVerdict::Apply)
        return;
    applyAndEmit(sym, b, a, snap);
}

void CryptoDepthFeed::parseDydx(const QJsonObject& f) {
    // "message_id" numbers every message of the connection, whatever its channel, so the mark is
    // kept for the connection rather than per symbol; the greeting starts the count.
    const bool greeting = cdfText(f, "type") == QLatin1String("connected");
    // The greeting goes in as a snapshot, so it sets the base whatever was stored: a greeting
    // numbered 0 makes 1 the next number to apply.
    if (judgeMarks(QString::fromLatin1(kCdfConnectionMark), greeting, f, "message_id", nullptr, false) !=
        SeqVerdict::Apply)
        return;
    if (greeting) {
        if (m_sink.greeting)
            m_sink.greeting();
        return;
    }
    if (reportError(f))
        return;
    QString sym;
    Levels b, a;
    bool snap = false;
    // Messages that are no book frame end here quietly, with their number already counted.
    if (dydxExtract(f, sym, b, a, snap))
        applyAndEmit(sym, b, a, snap);
}

void CryptoDepthFeed::parseBitfinex(const QString& text) {
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (doc.isObject()) {
        const QJsonObject f = doc.object();
        if (reportError(f))
            return;
        // Book frames carry only a channel number, so this answer is what ties them to a symbol.
        // Levels of a channel not yet announced are dropped.
        if (cdfText(f, "event") == QLatin1String("subscribed") && cdfText(f, "channel") == QLatin1String("book"))
            m_bitfinexChannels.insert(f.value(QLatin1String("chanId")).toInt(), cdfText(f, "symbol"));
        else if (cdfText(f, "event") == QLatin1String("info"))
            // The greeting says the platform's state: 0 is maintenance, as the code 20060 says later.
            bitfinexInfo(cdfObj(f, "platform").value(QLatin1String("status")) == QJsonValue(0)
                             ? 20060
                             : f.value(QLatin1String("code")).toInt());
        return;
    }
    const QJsonArray frame = doc.array();
    if (frame.size() < 2 || !frame.at(0).isDouble())
        return;
    const auto ch = m_bitfinexChannels.constFind(frame.at(0).toInt());
    // A text in second place, such as the heartbeat "hb", carries no levels.
    if (ch == m_bitfinexChannels.cend() || frame.at(1).isString() || ch->isEmpty())
        return;
    const QJsonArray payload = frame.at(1).toArray();
    // A snapshot is a list of levels and an update is one bare level: [[100,1,2],[99,1,3]] against
    // [100,1,2]. The first element tells them apart. An empty payload is not taken as a new book.
    const bool snapshot = !payload.isEmpty() && payload.at(0).isArray();
    Levels b, a;
    bitfinexLevels(payload, snapshot, b, a);
    applyAndEmit(*ch, b, a, snapshot);
}

void CryptoDepthFeed::bitfinexInfo(int code) {
    // Its heartbeats go on meanwhile, so nothing else would show the book as standing still.
    if (code == 20060) {
        // The feed stays open here: with m_resyncing set, the entries would drop the later 20061
        // that asks for a new connection.
        const QString text = QStringLiteral("Bitfinex is in maintenance: its book stands still until it is back");
        if (m_sink.halt)
            m_sink.halt(text);
        else if (m_sink.error)
            m_sink.error(text);
        return;
    }
    const char* why = code == 20051   ? "Bitfinex is restarting its stream"
                      : code == 20061 ? "Bitfinex is back from maintenance"
                                      : nullptr;
    // Other codes change nothing, among them the 0 read from a greeting that has no code.
    if (!why)
        return;
    logFormatted(LogLevel::Info, "CryptoDepthSession: bitfinex info {}, connecting again", code);
    // Frames of the old stream no longer build a book.
    startResyncQuietly();
    // A break the venue announces goes to reconnect instead of resync. The feed stays closed until
    // reset, with or without a handler.
    if (m_sink.reconnect)
        m_sink.reconnect(QStringLiteral("%1; the book is rebuilt on a new stream").arg(QLatin1String(why)));
}

void CryptoDepthFeed::parseGate(const QJsonObject& f) {
    if (reportError(f))
        return;
    QString sym;
    Levels b, a;
    bool snap = false;
    if (!gateExtract(f, sym, b, a, snap))
        return;
    // Has to come before the levels are applied, since the book holds converted sizes and mixing
    // in raw counts would spoil it.
    convertSizes(sym, b, a);
    applyAndEmit(sym, b, a, snap);
}

void CryptoDepthFeed::parseMexc(const QJsonObject& f) {
    if (reportError(f))
        return;
    QString sym;
    Levels b, a;
    bool snap = false;
    if (!mexcExtract(f, sym, b, a, snap))
        return;
    convertSizes(sym, b, a);
    applyAndEmit(sym, b, a, snap);
}

void CryptoDepthFeed::parseKuCoin(const QJsonObject& f) {
    // The greeting only tells the sink that the stream has opened; unlike dYdX's, it sets no mark.
    if (cdfText(f, "type") == QLatin1String("welcome")) {
        if (m_sink.greeting)
            m_sink.greeting();
        return;
    }
    if (reportError(f))
        return;
    QString sym;
    Levels b, a;
    if (!kucoinExtract(f, sym, b, a))
        return;
    convertSizes(sym, b, a);
    applyAndEmit(sym, b, a, true);
}

void CryptoDepthFeed::parseHtx(const QJsonObject& f) {
    // The ping is recognised by its key, and its value goes back as it came, whatever its type.
    if (f.contains(QLatin1String("ping"))) {
        if (m_sink.send)
            m_sink.send(cryptosub::htxPong(f.value(QLatin1String("ping"))));
        return;
    }
    if (reportError(f))
        return;
    QString sym;
    Levels b, a;
    if (!htxExtract(f, sym, b, a))
        return;
    convertSizes(sym, b, a);
    applyAndEmit(sym, b, a, true);
}

void CryptoDepthFeed::parseBackpack(const QJsonObject& f) {
    if (reportError(f))
        return;
    QString sym;
    Levels b, a;
    if (!backpackExtract(f, sym, b, a))
        return;
    // Each update names its first and last update id; the first must follow the last one applied.
    // The REST snapshot does not set the mark: stream continuity alone is judged.
    const QJsonObject book = cdfHas(f, "data") ? cdfObj(f, "data") : f;
    // With 100 applied last, an update from U 101 to u 105 fits and makes 105 the new mark; one
    // starting at 103 starts a resync.
    if (cdfHas(book, "U") && judgeMarks(sym, false, book, "u", "U", true, -1) != SeqVerdict::Apply)
        return;
    qint64 last = 0;
    if (cdfMark(book, "u", last)) {
        // The mark has three states: absent while no snapshot has come, -1 when the snapshot's id
        // is unknown, and otherwise the last update id the snapshot contains. While it is absent
        // the update is both applied and held, because the snapshot will replace the book and
        // newer changes must be laid over it again.
        const auto mark = m_snapshotMark.constFind(sym);
        if (mark == m_snapshotMark.cend())
            holdUpdate(sym, last, b, a);
        else if (*mark >= 0 && last <= *mark)
            return; // the snapshot already holds it; applied again it would undo what came after
    }
    applyAndEmit(sym, b, a, false);
}

// Keeps updates in arrival order for applySnapshotReply, up to a fixed number per symbol.
void CryptoDepthFeed::holdUpdate(const QString& symbol, qint64 last, const Levels& bids, const Levels& asks) {
    QList<HeldUpdate>& held = m_heldUpdates[symbol];
    if (held.size() >= kMaxHeldUpdates) {
        // A snapshot this late is taken as it comes, as when it names no update.
        m_heldUpdates.remove(symbol);
        // The -1 stops parseBackpack from holding further updates for this symbol. The removal
        // above has ended the life of the list that held refers to, so the method must return
        // here.
        m_snapshotMark.insert(symbol, -1);
        return;
    }
    held.append({last, bids, asks});
}

void CryptoDepthFeed::parseWoo(const QJsonObject& f) {
    if (reportError(f))
        return;
    QString sym;
    Levels b, a;
    // The stream brings changes only; the base of the book comes through applySnapshotReply.
    if (wooExtract(f, sym, b, a))
        applyAndEmit(sym, b, a, false);
}

void CryptoDepthFeed::parseBitmex(const QJsonObject& f) {
    if (reportError(f))
        return;
    QString sym;
    Levels b, a;
    if (!bitmexExtract(f, sym, b, a))
        return;
    convertSizes(sym, b, a);
    applyAndEmit(sym, b, a, true);
}

void CryptoDepthFeed::parseContractInfo(const QByteArray& body) { addContractSizes(readContractSizes(m_venue, body)); }

// Adds to the known sizes and replaces those of the same name. Levels already in a book are not
// converted again.
void CryptoDepthFeed::addContractSizes(const QHash<QString, double>& sizes) {
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
        m_contractSizes.insert(it.key(), it.value());
}

// Uses no state of the feed, so the result can be prepared apart from it and handed to
// addContractSizes. A venue without a contract list, or a body that cannot be read, gives an empty
// result.
QHash<QString, double> CryptoDepthFeed::readContractSizes(CryptoDepthVenues::Exchange venue, const QByteArray& body) {
    QHash<QString, double> sizes;
    const cryptovenue::ContractListRow* row = cryptovenue::contractList(venue);
    if (!row)
        return sizes;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const QJsonArray items = row->underData ? cdfArr(doc.object(), "data") : doc.array();
    for (const QJsonValue& e : items) {
        const QJsonObject o = e.toObject();
        if (row->onlyKey && o.value(QLatin1String(row->onlyKey)).toString() != QLatin1String(row->onlyValue))
            continue;
        const QJsonValue v = o.value(QLatin1String(row->sizeKey));
        // Zero stands for unreadable and is sorted out by the test below, so a bad entry costs
        // only its own symbol.
        double m = 0.0;
        if (row->sizeIsText) {
            bool ok = false;
            m = v.toString().toDouble(&ok);
            if (!ok)
                m = 0.0;
        } else if (v.isDouble()) {
            m = v.toDouble();
        }
        const QString name = o.value(QLatin1String(row->nameKey)).toString();
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // sizes.
        if (!(m > 0.0) || !std::isfinite(m) || name.isEmpty())
            continue;
        // An inverse list gives contracts per unit, so 1000 becomes a size of 0.001.
        sizes.insert(name, row->inverse ? 1.0 / m : m);
    }
    return sizes;
}

// Lays a requested snapshot under the stream. It is applied without emitting, so that the held
// Backpack updates can be laid over it and the sink sees one finished book.
void CryptoDepthFeed::applySnapshotReply(const QString& symbol, const QJsonObject& reply) {
    const QJsonObject book = m_venue == V::Woo ? cdfObj(reply, "data") : reply;
    applyParsed(symbol, arrPairs(cdfArr(book, "bids")), arrPairs(cdfArr(book, "asks")), true);
    if (m_venue == V::Backpack) {
        // "lastUpdateId" comes as a text of digits; a number is taken too.
        const QJsonValue id = book.value(QLatin1String("lastUpdateId"));
        bool ok = false;
        qint64 mark = id.isString() ? id.toString().toLongLong(&ok) : 0;
        if (!id.isString())
            ok = cdfMark(book, "lastUpdateId", mark);
        // A missing, unreadable or negative id becomes -1, with which parseBackpack skips no
        // update as already contained.
        if (!ok || mark < 0)
            mark = -1;
        // Taking the list also empties it, even when nothing is replayed.
        const QList<HeldUpdate> held = m_heldUpdates.take(symbol);
        // With a mark of 120, held updates ending at 118, 121 and 125 leave the last two to
        // replay, in their order. A mark already present means that holding has ended. The test
        // must come before the insert below, which would make it fail each time.
        if (mark >= 0 && !m_snapshotMark.contains(symbol))
            for (const HeldUpdate& h : held)
                if (h.last > mark)
                    applyParsed(symbol, h.bids, h.asks, false);
        m_snapshotMark.insert(symbol, mark);
    }
    emitBook(symbol);
}

} // namespace quorvane
