// The two gateway frame readers: one pass of simdjson's on-demand API for the live path, and
// QJsonDocument as the reference it defers to for anything unusual.
#include "data/GatewayFrameReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStringEncoder>
#include <bit>
#include <charconv>
#include <algorithm>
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
// The levels a side a depth book is first sized for.
constexpr qsizetype kGfrMinLevels = 16;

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

// The N bytes at `p` equal those of `text`, in two overlapping loads of a word each: the C
// library's comparison is not always expanded in place, and a call per member name costs more
// than the name's whole reading.
template <size_t N>
[[gnu::always_inline]] inline bool gfrSameBytes(const char* p, const char* text) noexcept {
    static_assert(N >= 1 && N <= 16);
    auto differ = [&]<typename W>(W, size_t at) {
        W a, b;
        std::memcpy(&a, p + at, sizeof a);
        std::memcpy(&b, text + at, sizeof b);
        return a ^ b;
    };
    if constexpr (N >= 8)
        return (differ(uint64_t{}, 0) | differ(uint64_t{}, N - 8)) == 0;
    else if constexpr (N >= 4)
        return (differ(uint32_t{}, 0) | differ(uint32_t{}, N - 4)) == 0;
    else if constexpr (N >= 2)
        return (differ(uint16_t{}, 0) | differ(uint16_t{}, N - 2)) == 0;
    else
        return *p == *text;
}

// A raw member name (after its opening quote) equal to `name`; the closing quote is part of
// the comparison, and the padded buffer makes reading past a shorter name safe.
template <size_t N>
inline bool gfrKeyIs(const char* raw, const char (&name)[N]) noexcept {
    return gfrSameBytes<N - 1>(raw, name) && raw[N - 1] == '"';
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

// One level as read: kept when it has a price (below zero too: the symbol's reader decides
// whether its market trades there), refused when its size is broken.
template <typename Levels>
[[gnu::always_inline]] inline void gfrAddLevel(Levels& out, double price, bool sizeIsNumber, double size,
                                               uint32_t& rejected) {
    if (!depthLevelPrice(price))
        return;
    double stored = 0.0;
    if (!depthLevelSize(sizeIsNumber, size, stored)) {
        ++rejected;
        return;
    }
    out.push_back({price, stored});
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
        gfrAddLevel(out, price, sizeIsNumber, size, rejected);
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

// Frames as the gateway writes them: members as plain text (no escapes), numbers that are not
// negative, data members that are texts or numbers. Such a frame is read in one pass over its
// text, without building simdjson's index of the structure first, which is most of the time a
// small frame takes. The reader only ever says "read" or "not mine": it reads exactly what the
// simdjson reader would (the same values, the same classification), and anything it does not
// recognise as plain, valid or not, goes to that reader unchanged.
class GfrPlain {
public:
    // `end` is followed by zero padding: the zero after the text stops every scan (it is no
    // space, digit, letter or quote), so no scan compares against `end` on each character.
    GfrPlain(const char* begin, const char* end) noexcept : m_p(begin), m_end(end) {}

    [[gnu::always_inline]] void space() noexcept {
        // Compact frames have none: one comparison, as every structural character is above it.
        while (static_cast<unsigned char>(*m_p) <= ' ' && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    [[gnu::always_inline]] bool take(char c) noexcept {
        space();
        if (*m_p == c) {
            ++m_p;
            return true;
        }
        return false;
    }
    [[gnu::always_inline]] bool atEnd() noexcept {
        space();
        return m_p == m_end;
    }
    [[gnu::always_inline]] char peek() noexcept {
        space();
        return *m_p;
    }

    // A text without escapes or control characters, quotes included.
    [[gnu::always_inline]] bool text(std::string_view& out) noexcept {
        if (!take('"'))
            return false;
        const char* const start = m_p;
        const char* q = m_p;
#if defined(__SSE2__)
        // Sixteen characters at a time to the first quote, backslash or control character; the
        // padding's zeros are control characters, so the scan stops at the end of the text.
        const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), below = _mm_set1_epi8(0x1f);
        for (;; q += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
            const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                                              _mm_cmpeq_epi8(_mm_max_epu8(v, below), below));
            if (const int mask = _mm_movemask_epi8(stop)) {
                q += __builtin_ctz(static_cast<unsigned>(mask));
                break;
            }
        }
#else
        while (*q != '"' && *q != '\\' && static_cast<unsigned char>(*q) >= 0x20)
            ++q;
#endif
        if (q >= m_end || *q != '"')
            return false;
        out = std::string_view(start, static_cast<size_t>(q - start));
        m_p = q + 1;
        return true;
    }
    // Carries on from where `other`, a copy of this reader, got to.
    [[gnu::always_inline]] void resumeAt(const GfrPlain& other) noexcept { m_p = other.m_p; }

    // A member's name and its colon.
    [[gnu::always_inline]] bool key(std::string_view& out) noexcept { return text(out) && take(':'); }

    // The next member's name, when it is `quoted` (both quotes and the colon, as compact text
    // writes it), taken in one comparison; false leaves the text to `key`.
    template <size_t N>
    [[gnu::always_inline]] bool name(const char (&quoted)[N]) noexcept {
        if (!gfrSameBytes<N - 1>(m_p, quoted))
            return false;
        m_p += N - 1;
        return true;
    }
    // The first letter of the next member's name, to choose the names to try.
    [[gnu::always_inline]] char nameLetter() noexcept {
        space();
        return m_p[1]; // past a quote at the end lies padding
    }

    // A number as JSON writes it, not negative (a minus sign, negative zero among them, is
    // left to the simdjson reader). Read to the nearest double, as simdjson and Qt read it.
    [[gnu::always_inline]] bool number(double& out) noexcept {
        space();
        if (shortNumber(out))
            return true;
        const char* const end = longNumber(m_p, out);
        if (!end)
            return false;
        m_p = end;
        return true;
    }

    // A level as compact text writes it, {"price":p,"size":s}, read in two comparisons and two
    // numbers; anything else leaves the cursor where it was, for the general reading.
    [[gnu::always_inline]] bool compactLevel(double& price, double& size) noexcept {
        const char* const start = m_p;
        if (gfrSameBytes<9>(m_p, R"({"price":)")) {
            m_p += 9;
            if (number(price) && gfrSameBytes<8>(m_p, R"(,"size":)")) {
                m_p += 8;
                if (number(size) && *m_p == '}') {
                    ++m_p;
                    return true;
                }
            }
        }
        m_p = start;
        return false;
    }

    // A value of a member nobody reads: a plain text, a number or a literal.
    [[gnu::always_inline]] bool skipScalar() noexcept {
        switch (peek()) {
        case '"': {
            std::string_view ignored;
            return text(ignored);
        }
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default: {
            double ignored;
            return number(ignored);
        }
        }
    }

    // After a member: true when another follows, false at the closing `close` (with `ok`
    // cleared when neither comes).
    [[gnu::always_inline]] bool next(char close, bool& ok) noexcept {
        if (take(','))
            return true;
        ok = take(close);
        return false;
    }

    // After an object's member of `bit` (0 for one no one keeps) whose value was read when `ok`:
    // false when the value was not, when the member is a kept one met before, or when neither a
    // comma nor the object's end follows; `more` says whether another member comes.
    [[gnu::always_inline]] bool afterMember(bool ok, unsigned bit, unsigned& seen, bool& more) noexcept {
        if (!ok || (seen & bit))
            return false;
        seen |= bit;
        bool closed = false;
        more = next('}', closed);
        return more || closed;
    }

private:
    // Any other number, digit by digit; the end of its text, or null when it is not one. Out of
    // line and free of the cursor, so that the cursor of a reader stays in a register.
    [[gnu::noinline]] static const char* longNumber(const char* const start, double& out) noexcept {
        const char* q = start;
        uint64_t mantissa = 0;
        int digits = 0;    // significant digits gathered in `mantissa`
        bool whole = true; // every significant digit is in `mantissa`
        int fraction = 0;  // digits after the point
        auto digit = [&q] { return *q >= '0' && *q <= '9'; };
        auto gather = [&](char c) {
            if (mantissa == 0 && c == '0')
                return;
            if (digits < 19) {
                mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
                ++digits;
            } else {
                whole = false;
            }
        };
        if (*q == '0') {
            ++q;
        } else if (digit()) {
            while (digit())
                gather(*q++);
        } else {
            return nullptr;
        }
        if (*q == '.') {
            ++q;
            if (!digit())
                return nullptr;
            while (digit()) {
                gather(*q++);
                ++fraction;
            }
        }
        int exponent = 0;
        if (*q == 'e' || *q == 'E') {
            ++q;
            bool negative = false;
            if (*q == '+' || *q == '-')
                negative = *q++ == '-';
            if (!digit())
                return nullptr;
            while (digit()) {
                if (exponent < 100000)
                    exponent = exponent * 10 + (*q - '0');
                ++q;
            }
            if (negative)
                exponent = -exponent;
        }
        // A mantissa of at most 53 bits times or over a power of ten up to 1e22: both exact, so
        // the one rounding of the multiplication or division is the correct one.
        static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const int scale = exponent - fraction;
        if (whole && mantissa <= (uint64_t(1) << 53) && scale >= -22 && scale <= 22) {
            const double m = static_cast<double>(mantissa);
            out = scale < 0 ? m / kPow10[-scale] : m * kPow10[scale];
            return q;
        }
        const std::from_chars_result r = std::from_chars(start, q, out);
        // Out of range either way (too large, or too small for anything but zero) is refused.
        const bool ok = r.ec == std::errc() && r.ptr == q && std::isfinite(out) && !(out == 0.0 && mantissa != 0);
        return ok ? q : nullptr;
    }

    // The digits that lead the eight characters from `q` (the padding after the text makes the
    // read safe): how many, and with `value` their value.
    [[gnu::always_inline]] static unsigned leadingDigits(const char* q, uint64_t& value) noexcept {
        constexpr uint64_t kZeros = 0x3030303030303030ull, kHigh = 0xF0F0F0F0F0F0F0F0ull;
        uint64_t w;
        std::memcpy(&w, q, sizeof w);
        if constexpr (std::endian::native == std::endian::big)
            w = __builtin_bswap64(w);
        // A character is a digit when it and the character six above it are both 0x3_; a carry
        // out of a character only reaches those after it, past the first that is not a digit.
        const uint64_t off = ((w & kHigh) ^ kZeros) | (((w + 0x0606060606060606ull) & kHigh) ^ kZeros);
        const unsigned n = off == 0 ? 8u : static_cast<unsigned>(std::countr_zero(off)) / 8;
        if (n == 0 || n == 8)
            return n;
        // The n digits moved to the end of the word behind zeros, then summed pairwise.
        uint64_t v = (w << (8 * (8 - n))) | (kZeros >> (8 * n));
        v -= kZeros;
        v = v * 10 + (v >> 8);
        v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
             (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
            32;
        value = v;
        return n;
    }

    // The usual number of a frame: at most seven digits, a point and at most seven more, no
    // exponent. Its digits, at most fourteen, are exact in a double, and so is the power of ten
    // it is divided by, so the one rounding of the division gives the nearest double, the value
    // the digit-by-digit reading below gives as well. False for anything else, cursor unmoved.
    [[gnu::always_inline]] bool shortNumber(double& out) noexcept {
        static constexpr uint64_t kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
        static constexpr double kTensD[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
        uint64_t whole = 0;
        const unsigned n = leadingDigits(m_p, whole);
        // A leading zero with digits after it is not JSON: the reading below refuses it.
        if (n == 0 || n == 8 || (n > 1 && *m_p == '0'))
            return false;
        const char* q = m_p + n;
        uint64_t mantissa = whole;
        unsigned fraction = 0;
        if (*q == '.') {
            uint64_t part = 0;
            fraction = leadingDigits(q + 1, part);
            if (fraction == 0 || fraction == 8)
                return false;
            mantissa = whole * kTens[fraction] + part;
            q += 1 + fraction;
        }
        if (*q == 'e' || *q == 'E')
            return false;
        // A whole number is not divided: a division by one still waits out a division's time.
        out = fraction != 0 ? static_cast<double>(mantissa) / kTensD[fraction] : static_cast<double>(mantissa);
        m_p = q;
        return true;
    }

    template <size_t N>
    [[gnu::always_inline]] bool literal(const char (&word)[N]) noexcept {
        // The padding after the text makes comparing past a short end safe; the letter after
        // the word must end it, which the caller's next comma or bracket checks.
        if (size_t(m_end - m_p) < N - 1 || !gfrSameBytes<N - 1>(m_p, word))
            return false;
        m_p += N - 1;
        return true;
    }

    const char* m_p;
    const char* const m_end;
};

} // namespace

struct GatewayFrameReader::Impl {
    od::parser parser;
    std::vector<char> buffer;
    QStringEncoder encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    Rfc3339DayCache tradeDays;
    // Levels a side in the last depth frame: the next frame's lists are sized for as many, so a
    // book of a hundred levels is one allocation a side instead of one per doubling.
    qsizetype lastBids = 0, lastAsks = 0;
    // The plain reader's levels of one side as read, before they become the book's.
    std::vector<DepthBook::Level> levels;

    // A depth frame's ordering members as read.
    struct DepthOrder {
        double seq = 0.0;
        bool seqIsNumber = false;
        od::json_type tsType = od::json_type::null;
        std::string_view tsText;
        double tsNumber = 0.0;
    };

    bool readPlain(const char* text, size_t length, GatewayFrame& out);
    bool readPlainTrade(GfrPlain& in, GatewayFrame& out);
    bool readPlainDepth(GfrPlain& in, GatewayFrame& out);
    // `sized`: the book's lists are sized for the levels of the last frame before they are read.
    void startDepth(GatewayFrame& out, bool sized);
    void finishDepth(GatewayFrame& out, const DepthOrder& order);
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

void GatewayFrameReader::Impl::startDepth(GatewayFrame& out, bool sized) {
    // The book is the one part of a frame that costs to reset, so only depth frames pay it.
    out.book = DepthBook{};
    if (sized) {
        out.book.bids.reserve(std::max<qsizetype>(lastBids, kGfrMinLevels));
        out.book.asks.reserve(std::max<qsizetype>(lastAsks, kGfrMinLevels));
    }
    out.bidCount = out.askCount = 0;
}

void GatewayFrameReader::Impl::finishDepth(GatewayFrame& out, const DepthOrder& order) {
    DepthBook& book = out.book;
    lastBids = book.bids.size();
    lastAsks = book.asks.size();
    finishDepthBook(book);
    int64_t key = 0;
    if (order.seqIsNumber && depthSequenceKey(order.seq, key)) {
        book.orderKeyKind = DepthBook::KeySequence;
        book.orderKey = key;
    } else if (order.tsType == od::json_type::string || order.tsType == od::json_type::number) {
        const QJsonValue ts =
            order.tsType == od::json_type::number
                ? QJsonValue(order.tsNumber)
                : QJsonValue(QString::fromUtf8(order.tsText.data(), static_cast<qsizetype>(order.tsText.size())));
        if (const int64_t ms = parseWireTimestampMs(ts); ms >= 1) {
            book.orderKeyKind = DepthBook::KeyTimestampMs;
            book.orderKey = ms;
        }
    }
}

bool GatewayFrameReader::Impl::readDepth(od::object& data, GatewayFrame& out) {
    startDepth(out, true);
    DepthOrder order;
    unsigned seen = 0;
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
            ok = gfrNumber(f.value(), order.seq, order.seqIsNumber, 2);
        } else if (gfrKeyIs(k, "timestamp")) {
            bit = 16;
            ok = !f.value().type().get(order.tsType);
            if (ok && order.tsType == od::json_type::string)
                ok = !f.value().get_string().get(order.tsText);
            else if (ok && order.tsType == od::json_type::number)
                ok = gfrDouble(f.value(), order.tsNumber);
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
    finishDepth(out, order);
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

bool GatewayFrameReader::Impl::readPlain(const char* text, size_t length, GatewayFrame& out) {
    GfrPlain in(text, text + length);
    if (!in.take('{'))
        return false;
    std::string_view channel, type, event, message;
    // Known as soon as the channel is read: it says how to read the data, and a trade or depth
    // channel settles the frame's class as well.
    GfrRoute route = GfrRoute::None;
    unsigned seen = 0;
    bool more = !in.take('}');
    bool ok = true;
    while (more) {
        // "channel" and "data" as compact text writes them are taken in one comparison each;
        // any other name is read whole and then told apart (its closing quote follows it).
        unsigned bit;
        const char letter = in.nameLetter();
        if (letter == 'c' && in.name(R"("channel":)")) {
            bit = 1;
        } else if (letter == 'd' && in.name(R"("data":)")) {
            bit = 16;
        } else {
            std::string_view k;
            if (!in.key(k))
                return false;
            const char* raw = k.data();
            bit = gfrKeyIs(raw, "channel") ? 1
                  : gfrKeyIs(raw, "data")  ? 16
                  : gfrKeyIs(raw, "type")  ? 2
                  : gfrKeyIs(raw, "event") ? 4
                  : gfrKeyIs(raw, "message") ? 8
                                             : 0;
        }
        switch (bit) {
        case 1:
            ok = in.text(channel);
            route = gfrRoute(channel);
            break;
        case 16:
            // The data is read only once the channel says what it is.
            if (!(seen & 1))
                return false;
            switch (route) {
            case GfrRoute::Trades:
                ok = readPlainTrade(in, out);
                break;
            case GfrRoute::Depth:
                ok = readPlainDepth(in, out);
                break;
            case GfrRoute::User:
            case GfrRoute::None:
                return false;
            }
            break;
        case 2:
            ok = in.text(type);
            break;
        case 4:
            ok = in.text(event);
            break;
        case 8:
            ok = in.text(message);
            break;
        default:
            ok = in.skipScalar();
            break;
        }
        if (!in.afterMember(ok, bit, seen, more))
            return false;
    }
    if (!in.atEnd())
        return false;
    out.route = route;
    switch (route) {
    // The channel's prefix decides before anything else does.
    case GfrRoute::Trades:
        out.cls = GatewayFrameClass::Trades;
        out.sessionExpiredEvent = false;
        break;
    case GfrRoute::Depth:
        out.cls = GatewayFrameClass::Depth;
        out.sessionExpiredEvent = false;
        break;
    case GfrRoute::User:
    case GfrRoute::None:
        out.cls = gfrClassify(channel, event, type, message);
        out.sessionExpiredEvent = channel == "_system" && event == "session_expired";
        break;
    }
    return true;
}

bool GatewayFrameReader::Impl::readPlainTrade(GfrPlain& in, GatewayFrame& out) {
    if (!in.take('{'))
        return false;
    std::string_view symbol, side, ts;
    double price = 0.0, size = 0.0;
    unsigned seen = 0;
    bool more = !in.take('}');
    bool ok = true;
    while (more) {
        constexpr unsigned kNotYet = ~0u;
        unsigned bit = kNotYet;
        switch (in.nameLetter()) {
        case 's':
            bit = in.name(R"("symbol":)") ? kGfrSymbol
                  : in.name(R"("size":)") ? kGfrSize
                  : in.name(R"("side":)") ? kGfrSide
                                          : kNotYet;
            break;
        case 'p':
            bit = in.name(R"("price":)") ? kGfrPrice : kNotYet;
            break;
        case 't':
            bit = in.name(R"("timestamp":)") ? kGfrTimestamp : kNotYet;
            break;
        default:
            break;
        }
        if (bit == kNotYet) {
            std::string_view k;
            if (!in.key(k))
                return false;
            bit = gfrTradeKey(k.data()); // the name's closing quote is still there
        }
        switch (bit) {
        case kGfrSymbol:
            ok = in.text(symbol);
            break;
        case kGfrPrice:
            ok = in.number(price);
            break;
        case kGfrSize:
            ok = in.number(size);
            break;
        case kGfrSide:
            ok = in.text(side);
            break;
        case kGfrTimestamp:
            ok = in.text(ts);
            break;
        default:
            ok = in.skipScalar();
            break;
        }
        if (!in.afterMember(ok, bit, seen, more))
            return false;
    }
    out.symbol = symbol;
    out.price = price;
    out.size = size;
    out.side = side == "buy" ? GatewayFrame::Buy : side == "sell" ? GatewayFrame::Sell : GatewayFrame::NoSide;
    out.tradeTimeUs = parseRfc3339Us(ts, tradeDays);
    return true;
}

namespace {

// One side's levels: an array of level objects with numeric prices and sizes, gathered in
// `levels` (kept by the reader, so its room outlasts the frame) and handed to `out` at once.
// The side is read with a copy of the cursor and counts of its own: the frame's cursor and
// counts live in memory that the stores of the levels could alias, which would make every
// character wait on a store and reload, at a cost that changes with where the heap lands.
// Levels written through a pointer of the reader's own: a call per level, or a size kept in
// the vector, would put the write position in memory.
struct GfrLevelSink {
    std::vector<DepthBook::Level>& room; // its size is the room there is
    DepthBook::Level* w;
    DepthBook::Level* end;

    explicit GfrLevelSink(std::vector<DepthBook::Level>& r) : room(r) {
        if (room.empty())
            room.resize(64);
        w = room.data();
        end = w + room.size();
    }
    [[gnu::always_inline]] void push_back(const DepthBook::Level& level) {
        if (w == end) [[unlikely]] {
            const size_t used = room.size();
            room.resize(used * 2);
            w = room.data() + used;
            end = room.data() + room.size();
        }
        *w++ = level;
    }
    const DepthBook::Level* begin() const { return room.data(); }
};

bool gfrPlainLevels(GfrPlain& frameIn, std::vector<DepthBook::Level>& room, QVector<DepthBook::Level>& out,
                    int& countOut, uint32_t& rejectedOut) {
    GfrPlain in = frameIn;
    GfrLevelSink levels(room);
    int count = 0;
    uint32_t rejected = 0;
    if (!in.take('['))
        return false;
    bool ok = true;
    for (bool another = !in.take(']'); another; another = in.next(']', ok)) {
        double price = 0.0, size = 0.0;
        if (in.compactLevel(price, size)) {
            ++count;
            gfrAddLevel(levels, price, true, size, rejected);
            continue;
        }
        if (!in.take('{'))
            return false;
        ++count;
        bool sizeIsNumber = false;
        unsigned seen = 0;
        bool more = !in.take('}');
        while (more) {
            const char letter = in.nameLetter();
            bool isPrice = letter == 'p' && in.name(R"("price":)");
            bool isSize = !isPrice && letter == 's' && in.name(R"("size":)");
            if (!isPrice && !isSize) {
                std::string_view k;
                if (!in.key(k))
                    return false;
                isPrice = gfrKeyIs(k.data(), "price");
                isSize = gfrKeyIs(k.data(), "size");
            }
            unsigned bit = 0;
            if (isPrice) {
                bit = 1;
                ok = in.number(price);
            } else if (isSize) {
                bit = 2;
                ok = sizeIsNumber = in.number(size);
            } else {
                ok = in.skipScalar();
            }
            if (!in.afterMember(ok, bit, seen, more))
                return false;
        }
        gfrAddLevel(levels, price, sizeIsNumber, size, rejected);
    }
    if (!ok)
        return false;
    frameIn.resumeAt(in);
    countOut += count;
    rejectedOut += rejected;
    // Exactly as many as were kept, in one allocation and one copy.
    out = QVector<DepthBook::Level>(levels.begin(), static_cast<const DepthBook::Level*>(levels.w));
    return true;
}

} // namespace

bool GatewayFrameReader::Impl::readPlainDepth(GfrPlain& in, GatewayFrame& out) {
    if (!in.take('{'))
        return false;
    startDepth(out, false);
    DepthOrder order;
    unsigned seen = 0;
    bool more = !in.take('}');
    bool ok = true;
    while (more) {
        std::string_view k;
        if (!in.key(k))
            return false;
        unsigned bit;
        const char* raw = k.data();
        if (gfrKeyIs(raw, "symbol")) {
            bit = 1;
            ok = in.text(out.symbol);
        } else if (gfrKeyIs(raw, "bids")) {
            bit = 2;
            ok = gfrPlainLevels(in, levels, out.book.bids, out.bidCount, out.book.rejectedLevels);
        } else if (gfrKeyIs(raw, "asks")) {
            bit = 4;
            ok = gfrPlainLevels(in, levels, out.book.asks, out.askCount, out.book.rejectedLevels);
        } else if (gfrKeyIs(raw, "seq")) {
            bit = 8;
            ok = order.seqIsNumber = in.number(order.seq);
        } else if (gfrKeyIs(raw, "timestamp")) {
            bit = 16;
            if (in.peek() == '"') {
                order.tsType = od::json_type::string;
                ok = in.text(order.tsText);
            } else {
                order.tsType = od::json_type::number;
                ok = in.number(order.tsNumber);
            }
        } else {
            bit = 0;
            ok = in.skipScalar();
        }
        if (!in.afterMember(ok, bit, seen, more))
            return false;
    }
    finishDepth(out, order);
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
    return readBuffer(length, out);
}

bool GatewayFrameReader::read(QByteArrayView utf8, GatewayFrame& out) {
    Impl& m = *d;
    const size_t length = static_cast<size_t>(utf8.size());
    if (m.buffer.size() < length + simdjson::SIMDJSON_PADDING)
        m.buffer.resize(length + simdjson::SIMDJSON_PADDING);
    if (length)
        std::memcpy(m.buffer.data(), utf8.data(), length);
    return readBuffer(length, out);
}

// The frame's UTF-8 is in the buffer's first `length` bytes, with room for the padding after it.
bool GatewayFrameReader::readBuffer(size_t length, GatewayFrame& out) {
    Impl& m = *d;
    // The padding is what a longer frame left there, often a '}', and simdjson answers a '}'
    // just past the text by scanning the whole frame for balance. Blank padding spares that.
    std::memset(m.buffer.data() + length, 0, simdjson::SIMDJSON_PADDING);

    auto reset = [&out] {
        out.cls = GatewayFrameClass::Other;
        out.route = GfrRoute::None;
        out.sessionExpiredEvent = false;
        out.symbol = {};
        out.price = out.size = 0.0;
        out.side = GatewayFrame::NoSide;
        out.tradeTimeUs = 0;
        out.roleChanged = false;
        out.haveData = false;
    };
    reset();
    if (m.readPlain(m.buffer.data(), length, out))
        return true;
    // Not a plain frame: what the plain reader wrote is forgotten.
    reset();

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
    return readReference(text.toUtf8(), out);
}

bool GatewayFrameReader::readReference(const QByteArray& utf8, GatewayFrame& out) {
    const QJsonDocument doc = QJsonDocument::fromJson(utf8);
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
