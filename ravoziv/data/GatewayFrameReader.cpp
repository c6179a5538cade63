// The two gateway frame readers: one pass of simdjson's on-demand API for the live path, and
// QJsonDocument as the reference it defers to for anything unusual.
#include "data/GatewayFrameReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStringEncoder>
#include <cmath>
#include <cstring>
#include <simdjson.h>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <vector>

#include "data/WireTime.h"

namespace quorvane {
namespace {

namespace od = simdjson::ondemand;

// Deeper nesting than any frame has is left to the reference reader and its own limit.
constexpr int kGfrMaxDepth = 64;

using GfrRoute = GatewayFrame::Route;

GatewayFrameClass gfrClassify(std::string_view channel, std::string_view event, std::string_view type,
                              std::string_view message) {
    if (channel.starts_with("depth:"))
        return GatewayFrameClass::Depth;
    if (channel.starts_with("trades:"))
        return GatewayFrameClass::Trades;
    if (channel == "_system")
        return event == "session_expired" ? GatewayFrameClass::AuthRejected : GatewayFrameClass::Other;
    if (type == "error") {
        // Rare; Qt's case folding decides, exactly as for the reference reader.
        const QString text = QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
        return text.contains(QLatin1String("expired token"), Qt::CaseInsensitive) ? GatewayFrameClass::AuthRejected
                                                                                  : GatewayFrameClass::Other;
    }
    if (type == "authenticated")
        return GatewayFrameClass::AuthOk;
    return GatewayFrameClass::Other;
}

GfrRoute gfrRoute(std::string_view channel) {
    if (channel.starts_with("depth:"))
        return GfrRoute::Depth;
    if (channel.starts_with("user:"))
        return GfrRoute::User;
    if (channel.starts_with("trades:"))
        return GfrRoute::Trades;
    return GfrRoute::None;
}

// A raw member name (after its opening quote) equal to `name`; the closing quote is part of
// the comparison, and the padded buffer makes reading past a shorter name safe.
template <size_t N>
inline bool gfrKeyIs(const char* raw, const char (&name)[N]) noexcept {
    return std::memcmp(raw, name, N - 1) == 0 && raw[N - 1] == '"';
}

// The members of a trade's data, each its own bit of the set already met. The first letter
// settles all but the three starting with 's', so a member costs one or two comparisons.
constexpr unsigned kGfrSymbol = 1, kGfrPrice = 2, kGfrSize = 4, kGfrSide = 8, kGfrTimestamp = 16;

inline unsigned gfrTradeKey(const char* k) noexcept {
    switch (k[0]) {
    case 's':
        return gfrKeyIs(k, "symbol") ? kGfrSymbol : gfrKeyIs(k, "size") ? kGfrSize : gfrKeyIs(k, "side") ? kGfrSide : 0;
    case 'p':
        return gfrKeyIs(k, "price") ? kGfrPrice : 0;
    case 't':
        return gfrKeyIs(k, "timestamp") ? kGfrTimestamp : 0;
    default:
        return 0;
    }
}

// Escaped member names could spell a known name; those frames go to the reference reader.
inline bool gfrKeyHasEscape(const char* raw) noexcept {
    for (;; ++raw) {
        if (*raw == '"')
            return false;
        if (*raw == '\\')
            return true;
    }
}

// A number that simdjson read as zero: false when its text has a nonzero digit before any
// exponent, a number too small for a double that Qt refuses while simdjson reads it as zero.
// The token stays where it was after the read, so only a zero pays for looking at it.
inline bool gfrZeroAsQtReadsIt(od::value& v) noexcept {
    for (const char c : v.raw_json_token()) {
        if (c == 'e' || c == 'E')
            break;
        if (c >= '1' && c <= '9')
            return false;
    }
    return true;
}

// A number as Qt's JSON reads it; such text as Qt refuses is left to the reference.
[[gnu::always_inline]] inline bool gfrDouble(od::value& v, double& out) noexcept {
    if (v.get_double().get(out))
        return false;
    return out != 0.0 || gfrZeroAsQtReadsIt(v);
}

// Results are used in place (`value_unsafe` after the error check) and records are handed to
// inlined helpers by reference: a copy reads a record back whole right after it was written
// in parts, and those stalls were a large share of a trade frame. The walker below takes its
// value by copy all the same: it is called out of line, and a reference to a loop's member
// would pin the loop's iterator to memory for every member, not just the rare skipped one.

// Walks a value to its end, checking it as strictly as a full parse does.
bool gfrSkip(od::value v, int depth) noexcept {
    od::json_type t;
    if (v.type().get(t))
        return false;
    switch (t) {
    case od::json_type::object: {
        if (depth >= kGfrMaxDepth)
            return false;
        auto objectResult = v.get_object();
        if (objectResult.error())
            return false;
        auto&& o = std::move(objectResult).value_unsafe();
        for (auto fr : o) {
            if (fr.error())
                return false;
            auto&& f = std::move(fr).value_unsafe();
            if (gfrKeyHasEscape(f.key().raw()) || !gfrSkip(f.value(), depth + 1))
                return false;
        }
        return true;
    }
    case od::json_type::array: {
        if (depth >= kGfrMaxDepth)
            return false;
        auto arrayResult = v.get_array();
        if (arrayResult.error())
            return false;
        auto&& a = std::move(arrayResult).value_unsafe();
        for (auto er : a) {
            if (er.error())
                return false;
            auto&& e = std::move(er).value_unsafe();
            if (!gfrSkip(e, depth + 1))
                return false;
        }
        return true;
    }
    case od::json_type::string: {
        std::string_view s;
        return !v.get_string().get(s);
    }
    case od::json_type::number: {
        double d;
        return gfrDouble(v, d);
    }
    case od::json_type::boolean: {
        bool b;
        return !v.get_bool().get(b);
    }
    case od::json_type::null: {
        bool n = false;
        return !v.is_null().get(n) && n;
    }
    }
    return false;
}

// A text member as QJsonValue::toString reads it: empty when it is not a text.
// Asking for a text straight away spares a look at the type first; a value that is not one
// is refused untouched and then checked like any other.
[[gnu::always_inline]] inline bool gfrText(od::value& v, std::string_view& out, int depth) noexcept {
    const simdjson::error_code e = v.get_string().get(out);
    if (e == simdjson::SUCCESS)
        return true;
    if (e != simdjson::INCORRECT_TYPE)
        return false;
    out = {};
    return gfrSkip(v, depth);
}

// A number member as QJsonValue::toDouble(0) reads it; `isNumber` tells which it was.
// Like a text, a number is asked for straight away; a value that is not one is refused
// untouched and then checked like any other.
[[gnu::always_inline]] inline bool gfrNumber(od::value& v, double& out, bool& isNumber, int depth) noexcept {
    const simdjson::error_code e = v.get_double().get(out);
    isNumber = e == simdjson::SUCCESS;
    if (isNumber)
        return out != 0.0 || gfrZeroAsQtReadsIt(v);
    if (e != simdjson::INCORRECT_TYPE)
        return false;
    out = 0.0;
    return gfrSkip(v, depth);
}

bool gfrLevels(od::value& v, QVector<DepthBook::Level>& out, int& count, uint32_t& rejected) noexcept {
    od::json_type t;
    if (v.type().get(t))
        return false;
    if (t != od::json_type::array)
        return gfrSkip(v, 2);
    auto arrayResult = v.get_array();
    if (arrayResult.error())
        return false;
    auto&& arr = std::move(arrayResult).value_unsafe();
    for (auto er : arr) {
        if (er.error())
            return false;
        auto&& e = std::move(er).value_unsafe();
        ++count;
        if (e.type().get(t))
            return false;
        if (t != od::json_type::object) {
            if (!gfrSkip(e, 3))
                return false;
            continue;
        }
        auto levelResult = e.get_object();
        if (levelResult.error())
            return false;
        auto&& level = std::move(levelResult).value_unsafe();
        double price = 0.0, size = 0.0;
        bool priceIsNumber = false, sizeIsNumber = false;
        unsigned seen = 0;
        for (auto fr : level) {
            if (fr.error())
                return false;
            auto&& f = std::move(fr).value_unsafe();
            const char* k = f.key().raw();
            if (gfrKeyIs(k, "price")) {
                if ((seen & 1) || !gfrNumber(f.value(), price, priceIsNumber, 4))
                    return false;
                seen |= 1;
            } else if (gfrKeyIs(k, "size")) {
                if ((seen & 2) || !gfrNumber(f.value(), size, sizeIsNumber, 4))
                    return false;
                seen |= 2;
            } else if (gfrKeyHasEscape(k) || !gfrSkip(f.value(), 4)) {
                return false;
            }
        }
        if (!(price > 0.0) || !std::isfinite(price))
            continue;
        uint32_t stored = 0;
        if (!depthLevelSize(sizeIsNumber, size, stored)) {
            ++rejected;
            continue;
        }
        out.append({price, stored});
    }
    return true;
}

// Frames are ASCII nearly always, and then UTF-8 is the UTF-16 text narrowed unit by unit.
// False when a unit is beyond ASCII; what was written is then to be written again.
bool gfrNarrowAscii(const char16_t* src, size_t n, char* dst) noexcept {
#if defined(__SSE2__)
    if (n >= 16) {
        __m128i seen = _mm_setzero_si128();
        auto block = [&](size_t i) {
            const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 8));
            seen = _mm_or_si128(seen, _mm_or_si128(lo, hi));
            // Saturation cannot hide a wide unit: `seen` keeps its high bits for the check below.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
        };
        size_t i = 0;
        for (; i + 16 <= n; i += 16)
            block(i);
        // The last block overlaps the one before rather than running a unit-by-unit tail.
        if (i < n)
            block(n - 16);
        return _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(seen, _mm_set1_epi16(static_cast<short>(0xFF80))),
                                                 _mm_setzero_si128())) == 0xFFFF;
    }
#endif
    char16_t seen = 0;
    for (size_t i = 0; i < n; ++i) {
        seen |= src[i];
        dst[i] = static_cast<char>(src[i]);
    }
    return seen < 0x80;
}

} // namespace

struct GatewayFrameReader::Impl {
    od::parser parser;
    std::vector<char> buffer;
    QStringEncoder encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    Rfc3339DayCache tradeDays;

    bool readData(od::value& v, GfrRoute route, GatewayFrame& out);
    bool readTrade(od::object& data, GatewayFrame& out);
    bool readDepth(od::object& data, GatewayFrame& out);
    bool readUser(od::object& data, GatewayFrame& out);
};

bool GatewayFrameReader::Impl::readData(od::value& v, GfrRoute route, GatewayFrame& out) {
    if (route == GfrRoute::None)
        return gfrSkip(v, 1);
    // A value that is not an object is refused untouched, and then only checked.
    auto dataResult = v.get_object();
    if (dataResult.error() == simdjson::INCORRECT_TYPE)
        return gfrSkip(v, 1);
    if (dataResult.error())
        return false;
    auto&& data = std::move(dataResult).value_unsafe();
    switch (route) {
    case GfrRoute::Trades:
        return readTrade(data, out);
    case GfrRoute::Depth:
        return readDepth(data, out);
    case GfrRoute::User:
        return readUser(data, out);
    case GfrRoute::None:
        break;
    }
    return false;
}

bool GatewayFrameReader::Impl::readTrade(od::object& data, GatewayFrame& out) {
    // Fields are gathered in locals and stored once: stores through `out` could alias the
    // iterator's own state, which would make the compiler reload it after every member.
    std::string_view symbol, side, ts;
    double price = 0.0, size = 0.0;
    unsigned seen = 0;
    for (auto fr : data) {
        if (fr.error())
            return false;
        auto&& f = std::move(fr).value_unsafe();
        const char* k = f.key().raw();
        const unsigned bit = gfrTradeKey(k);
        bool ok;
        bool isNumber;
        switch (bit) {
        case kGfrSymbol:
            ok = gfrText(f.value(), symbol, 2);
            break;
        case kGfrPrice:
            ok = gfrNumber(f.value(), price, isNumber, 2);
            break;
        case kGfrSize:
            // A negative zero is the one number whose reading the readers might not share.
            ok = gfrNumber(f.value(), size, isNumber, 2) && !(size == 0.0 && std::signbit(size));
            break;
        case kGfrSide:
            ok = gfrText(f.value(), side, 2);
            break;
        case kGfrTimestamp:
            // Anything but a text reads as no text, which the time reader refuses.
            ok = gfrText(f.value(), ts, 2);
            break;
        default:
            ok = !gfrKeyHasEscape(k) && gfrSkip(f.value(), 2);
            break;
        }
        if (!ok || (seen & bit))
            return false;
        seen |= bit;
    }
    out.symbol = symbol;
    out.price = price;
    out.size = size;
    out.side = side == "buy" ? GatewayFrame::Buy : side == "sell" ? GatewayFrame::Sell : GatewayFrame::NoSide;
    out.tradeTimeUs = parseRfc3339Us(ts, tradeDays);
    return true;
}

bool GatewayFrameReader::Impl::readDepth(od::object& data, GatewayFrame& out) {
    // The book is the one part of a frame that costs to reset, so only depth frames pay it.
    out.book = DepthBook{};
    out.bidCount = out.askCount = 0;
    unsigned seen = 0;
    double seq = 0.0;
    bool seqIsNumber = false;
    od::json_type tsType = od::json_type::null;
    std::string_view tsText;
    double tsNumber = 0.0;
    for (auto fr : data) {
        if (fr.error())
            return false;
        auto&& f = std::move(fr).value_unsafe();
        const char* k = f.key().raw();
        unsigned bit;
        bool ok;
        if (gfrKeyIs(k, "symbol")) {
            bit = 1;
            ok = gfrText(f.value(), out.symbol, 2);
        } else if (gfrKeyIs(k, "bids")) {
            bit = 2;
            ok = gfrLevels(f.value(), out.book.bids, out.bidCount, out.book.rejectedLevels);
        } else if (gfrKeyIs(k, "asks")) {
            bit = 4;
            ok = gfrLevels(f.value(), out.book.asks, out.askCount, out.book.rejectedLevels);
        } else if (gfrKeyIs(k, "seq")) {
            bit = 8;
            ok = gfrNumber(f.value(), seq, seqIsNumber, 2);
        } else if (gfrKeyIs(k, "timestamp")) {
            bit = 16;
            ok = !f.value().type().get(tsType);
            if (ok && tsType == od::json_type::string)
                ok = !f.value().get_string().get(tsText);
            else if (ok && tsType == od::json_type::number)
                ok = gfrDouble(f.value(), tsNumber);
            else if (ok)
                ok = gfrSkip(f.value(), 2);
        } else {
            bit = 0;
            ok = !gfrKeyHasEscape(k) && gfrSkip(f.value(), 2);
        }
        if (!ok || (seen & bit))
            return false;
        seen |= bit;
    }
    DepthBook& book = out.book;
    finishDepthBook(book);
    int64_t key = 0;
    if (seqIsNumber && depthSequenceKey(seq, key)) {
        book.orderKeyKind = DepthBook::KeySequence;
        book.orderKey = key;
    } else if (tsType == od::json_type::string || tsType == od::json_type::number) {
        const QJsonValue ts = tsType == od::json_type::number
                                  ? QJsonValue(tsNumber)
                                  : QJsonValue(QString::fromUtf8(tsText.data(), static_cast<qsizetype>(tsText.size())));
        if (const int64_t ms = parseWireTimestampMs(ts); ms >= 1) {
            book.orderKeyKind = DepthBook::KeyTimestampMs;
            book.orderKey = ms;
        }
    }
    return true;
}

bool GatewayFrameReader::Impl::readUser(od::object& data, GatewayFrame& out) {
    unsigned seen = 0;
    std::string_view type, oldRole, newRole, source;
    for (auto fr : data) {
        if (fr.error())
            return false;
        auto&& f = std::move(fr).value_unsafe();
        const char* k = f.key().raw();
        unsigned bit;
        bool ok;
        if (gfrKeyIs(k, "type")) {
            bit = 1;
            ok = gfrText(f.value(), type, 2);
        } else if (gfrKeyIs(k, "old_role")) {
            bit = 2;
            ok = gfrText(f.value(), oldRole, 2);
        } else if (gfrKeyIs(k, "new_role")) {
            bit = 4;
            ok = gfrText(f.value(), newRole, 2);
        } else if (gfrKeyIs(k, "source")) {
            bit = 8;
            ok = gfrText(f.value(), source, 2);
        } else if (gfrKeyIs(k, "symbol")) {
            bit = 16;
            ok = gfrText(f.value(), out.symbol, 2);
        } else {
            bit = 0;
            ok = !gfrKeyHasEscape(k) && gfrSkip(f.value(), 2);
        }
        if (!ok || (seen & bit))
            return false;
        seen |= bit;
    }
    out.roleChanged = type == "role_changed";
    if (out.roleChanged) {
        auto text = [](std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); };
        out.oldRole = text(oldRole);
        out.newRole = text(newRole);
        out.source = text(source);
    }
    return true;
}

GatewayFrameReader::GatewayFrameReader() : d(std::make_unique<Impl>()) {}

GatewayFrameReader::~GatewayFrameReader() = default;

bool GatewayFrameReader::read(QStringView text, GatewayFrame& out) {
    Impl& m = *d;
    const size_t units = static_cast<size_t>(text.size());
    if (m.buffer.size() < units + simdjson::SIMDJSON_PADDING)
        m.buffer.resize(units + simdjson::SIMDJSON_PADDING);
    size_t length = units;
    if (!gfrNarrowAscii(text.utf16(), units, m.buffer.data())) {
        const size_t need = static_cast<size_t>(m.encoder.requiredSpace(text.size())) + simdjson::SIMDJSON_PADDING;
        if (m.buffer.size() < need)
            m.buffer.resize(need);
        length = static_cast<size_t>(m.encoder.appendToBuffer(m.buffer.data(), text) - m.buffer.data());
        if (m.encoder.hasError()) {
            // A lone surrogate: QString::toUtf8 writes it differently from the encoder.
            m.encoder.resetState();
            return false;
        }
    }
    // The padding is what a longer frame left there, often a '}', and simdjson answers a '}'
    // just past the text by scanning the whole frame for balance. Blank padding spares that.
    std::memset(m.buffer.data() + length, 0, simdjson::SIMDJSON_PADDING);

    out.cls = GatewayFrameClass::Other;
    out.route = GfrRoute::None;
    out.sessionExpiredEvent = false;
    out.symbol = {};
    out.price = out.size = 0.0;
    out.side = GatewayFrame::NoSide;
    out.tradeTimeUs = 0;
    out.roleChanged = false;
    out.haveData = false;

    auto docResult = m.parser.iterate(m.buffer.data(), length, m.buffer.size());
    if (docResult.error())
        return false;
    auto&& doc = std::move(docResult).value_unsafe();
    auto topResult = doc.get_object();
    if (topResult.error())
        return false;
    auto&& top = std::move(topResult).value_unsafe();
    std::string_view channel, type, event, message;
    unsigned seen = 0;
    bool dataDeferred = false;
    for (auto fr : top) {
        if (fr.error())
            return false;
        auto&& f = std::move(fr).value_unsafe();
        const char* k = f.key().raw();
        unsigned bit;
        bool ok;
        // "data" right after "channel": the order nearly every frame has.
        if (gfrKeyIs(k, "channel")) {
            bit = 1;
            ok = gfrText(f.value(), channel, 1);
        } else if (gfrKeyIs(k, "data")) {
            bit = 16;
            if (seen & 1) {
                ok = m.readData(f.value(), gfrRoute(channel), out);
            } else {
                // The channel comes later: check the data now, read it once the channel is known.
                dataDeferred = true;
                ok = gfrSkip(f.value(), 1);
            }
        } else if (gfrKeyIs(k, "type")) {
            bit = 2;
            ok = gfrText(f.value(), type, 1);
        } else if (gfrKeyIs(k, "event")) {
            bit = 4;
            ok = gfrText(f.value(), event, 1);
        } else if (gfrKeyIs(k, "message")) {
            bit = 8;
            ok = gfrText(f.value(), message, 1);
        } else {
            bit = 0;
            ok = !gfrKeyHasEscape(k) && gfrSkip(f.value(), 1);
        }
        if (!ok || (seen & bit))
            return false;
        seen |= bit;
    }
    // Anything after the object makes the text invalid JSON.
    const char* trailing = nullptr;
    if (!doc.current_location().get(trailing))
        return false;

    out.cls = gfrClassify(channel, event, type, message);
    out.route = gfrRoute(channel);
    out.sessionExpiredEvent = channel == "_system" && event == "session_expired";
    if (dataDeferred && out.route != GfrRoute::None) {
        // Rewinding reuses the parser's string space, so nothing read so far may be needed.
        doc.rewind();
        auto again = doc.get_object();
        if (again.error())
            return false;
        for (auto fr : std::move(again).value_unsafe()) {
            if (fr.error())
                return false;
            auto&& f = std::move(fr).value_unsafe();
            if (gfrKeyIs(f.key().raw(), "data"))
                return m.readData(f.value(), out.route, out);
        }
        return false;
    }
    return true;
}

bool GatewayFrameReader::readReference(const QString& text, GatewayFrame& out) {
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return false;
    const QJsonObject frame = doc.object();
    out = GatewayFrame{};
    auto text8 = [&frame](const char* key) { return frame.value(QLatin1String(key)).toString().toUtf8(); };
    const QByteArray channel = text8("channel"), event = text8("event"), type = text8("type"),
                     message = text8("message");
    const std::string_view channelView(channel.constData(), static_cast<size_t>(channel.size()));
    const std::string_view eventView(event.constData(), static_cast<size_t>(event.size()));
    if (channelView.starts_with("depth:"))
        out.cls = GatewayFrameClass::Depth;
    else if (channelView.starts_with("trades:"))
        out.cls = GatewayFrameClass::Trades;
    else if (channelView == "_system")
        out.cls = eventView == "session_expired" ? GatewayFrameClass::AuthRejected : GatewayFrameClass::Other;
    else if (type == "error")
        out.cls = frame.value(QLatin1String("message"))
                          .toString()
                          .contains(QLatin1String("expired token"), Qt::CaseInsensitive)
                      ? GatewayFrameClass::AuthRejected
                      : GatewayFrameClass::Other;
    else if (type == "authenticated")
        out.cls = GatewayFrameClass::AuthOk;
    out.route = gfrRoute(channelView);
    out.sessionExpiredEvent = channelView == "_system" && eventView == "session_expired";

    out.data = frame.value(QLatin1String("data")).toObject();
    out.haveData = true;
    const QJsonObject& data = out.data;
    out.symbolText = data.value(QLatin1String("symbol")).toString();
    out.holder = out.symbolText.toUtf8();
    out.symbol = std::string_view(out.holder.constData(), static_cast<size_t>(out.holder.size()));
    switch (out.route) {
    case GfrRoute::Trades: {
        out.price = data.value(QLatin1String("price")).toDouble(0.0);
        out.size = data.value(QLatin1String("size")).toDouble(0.0);
        const QString side = data.value(QLatin1String("side")).toString();
        out.side = side == QLatin1String("buy")    ? GatewayFrame::Buy
                   : side == QLatin1String("sell") ? GatewayFrame::Sell
                                                   : GatewayFrame::NoSide;
        const QJsonValue ts = data.value(QLatin1String("timestamp"));
        out.tradeTimeUs = ts.isString() ? parseRfc3339Us(QStringView(ts.toString())) : 0;
        break;
    }
    case GfrRoute::Depth:
        out.book = parseDepthBookFromJson(data);
        out.bidCount = static_cast<int>(data.value(QLatin1String("bids")).toArray().size());
        out.askCount = static_cast<int>(data.value(QLatin1String("asks")).toArray().size());
        break;
    case GfrRoute::User:
        out.roleChanged = data.value(QLatin1String("type")).toString() == QLatin1String("role_changed");
        if (out.roleChanged) {
            out.oldRole = data.value(QLatin1String("old_role")).toString();
            out.newRole = data.value(QLatin1String("new_role")).toString();
            out.source = data.value(QLatin1String("source")).toString();
        }
        break;
    case GfrRoute::None:
        break;
    }
    return true;
}

} // namespace quorvane
