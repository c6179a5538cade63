// Strict JSON pull reader and record binding (see json_reader.h). Single pass over the
// text, no intermediate tree; strings without escapes are handed out as views.
#include "quorvane/engine/json_reader.h"

#include "quorvane/engine/utf8.h"
#include "short_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace quorvane_engine_core::json {

namespace {

// Reads JSON in one forward pass, with the caller asking for one value after another, and fills
// records from tables of fields. The reader keeps a cursor, a nesting depth and a flag for the
// first item of a container. A begin call opens a container, next_member() or next_element() steps
// through it until done is set, and the value at each step must be read or skipped before the next
// one. read_record() drives these calls from a RecordDesc. The first failure is the one kept, and
// finish() checks that nothing but whitespace follows.
inline bool is_ws(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Multiplying kOnes by a byte value repeats it in all eight bytes: 0x22 becomes
// 0x2222222222222222. kHighs picks the top bit of each byte, which serves as its flag.
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// Non-zero when any byte of w is '"', '\\', below 0x20 or above 0x7F (the start or middle of
// a multi-byte sequence, which the scanner checks as it passes). The lowest flagged byte is
// always a real one.
inline std::uint64_t string_stoppers(std::uint64_t w) {
    // The XOR turns bytes equal to the searched character into zero, so the search becomes one for
    // zero bytes.
    const std::uint64_t q = w ^ (kOnes * '"');
    const std::uint64_t b = w ^ (kOnes * '\\');
    // A zero byte less one is 0xFF, which sets its top bit. The borrow can also flag the byte
    // above it, as with a '#' right after a quote, so only the lowest flag may be relied on.
    const std::uint64_t has_q = (q - kOnes) & ~q;
    const std::uint64_t has_b = (b - kOnes) & ~b;
    // A byte below 0x20 wraps round and gets its top bit: 0x0A - 0x20 is 0xEA. The mask with ~w
    // removes bytes that had that bit from the start; they come in through w itself in the next
    // line.
    const std::uint64_t below = (w - kOnes * 0x20) & ~w;
    return (has_q | has_b | below | w) & kHighs;
}

// Must accept just the bytes that string_stoppers() lets pass, since parse_string() uses both in
// one scan. The cast is needed because a plain char may be negative.
inline bool plain_string_byte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
}

// Powers of ten up to 1e22 are exact doubles, so a single multiplication or division by one of
// them rounds only once. The callers keep the index within 22.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Returns -1 for anything that is not a hex digit, which read_hex takes as a broken escape.
int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Expects a finished code point: parse_string() has already joined or refused surrogates. 0x20AC
// takes the three-byte branch and becomes E2 82 AC.
void append_utf8(std::string& s, std::uint32_t cp) {
    if (cp < 0x80) {
        s.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        s.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        s.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        s.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        s.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Used for keys too long to be compared as packed words.
inline bool same_key(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

} // namespace

// The text is not copied. It must outlive the reader and the views that the reader hands out.
Reader::Reader(std::string_view text) : data_(text.data()), size_(text.size()) {}

// Reports at the cursor, so code that knows a better position moves pos_ there before it calls
// this.
bool Reader::fail(std::string_view message) { return fail_at(pos_, message); }

bool Reader::fail_at(std::size_t offset, std::string_view message) { return fail_at_raw(offset, std::string(message)); }

// Always returns false, so a caller can fail and return in one statement. Only the first error is
// recorded; later ones, often just its consequences, change nothing.
bool Reader::fail_at_raw(std::size_t offset, std::string message) {
    if (failed_)
        return false;
    failed_ = true;
    if (offset > size_)
        offset = size_;
    std::size_t line = 1, line_start = 0;
    // An empty text may come without any storage at all; memchr must not be handed a null.
    for (const char* p = data_; p && (p = static_cast<const char*>(std::memchr(p, '\n', data_ + offset - p))); ++p) {
        ++line;
        line_start = static_cast<std::size_t>(p - data_) + 1;
    }
    error_.offset = offset;
    error_.line = line;
    error_.column = offset - line_start + 1;
    error_.description = std::move(message);
    error_.description += " at line " + std::to_string(line) + " column " + std::to_string(error_.column);
    return false;
}

// A short, human description of the value at the cursor, for type errors.
std::string Reader::describe_here() {
    // Needs a byte at the cursor. invalid_type() ensures this by dealing with the end of the text
    // first.
    const char c = data_[pos_];
    switch (c) {
    case '{':
        return "map";
    case '[':
        return "sequence";
    case 'n':
        return "null";
    case 't':
        return "boolean `true`";
    case 'f':
        return "boolean `false`";
    case '"': {
        std::size_t e = pos_ + 1;
        // Long strings are cut at about 48 bytes to keep the message short. An escape is passed as
        // a pair, so an escaped quote does not end the text early.
        while (e < size_ && data_[e] != '"' && e - pos_ < 48) {
            if (data_[e] == '\\' && e + 1 < size_)
                ++e;
            ++e;
        }
        std::string s = "string \"";
        s.append(data_ + pos_ + 1, std::min(e, size_) - pos_ - 1);
        if (e < size_ && data_[e] != '"')
            s += "...";
        return s + "\"";
    }
    default:
        break;
    }
    std::size_t e = pos_;
    bool integral = true;
    if (e < size_ && data_[e] == '-')
        ++e;
    while (e < size_ && (is_digit(data_[e]) || data_[e] == '.' || data_[e] == 'e' || data_[e] == 'E' ||
                         data_[e] == '+' || data_[e] == '-')) {
        // A point, an exponent or an inner sign makes the number a floating point one in the
        // message.
        if (!is_digit(data_[e]))
            integral = false;
        ++e;
    }
    if (e - pos_ > 40)
        e = pos_ + 40;
    return std::string(integral ? "integer `" : "floating point `") + std::string(data_ + pos_, e - pos_) + "`";
}

// The end of the text and bytes that start no value get their own messages, since there is nothing
// to describe. Invalid can also stand for an earlier failure, whose error is then left in place.
bool Reader::invalid_type(std::string_view expected) {
    const Kind k = peek();
    if (k == Kind::End)
        return fail("EOF while parsing a value");
    if (k == Kind::Invalid)
        return failed_ ? false : fail("expected value");
    return fail_at_raw(pos_, "invalid type: " + describe_here() + ", expected " + std::string(expected));
}

bool Reader::invalid_value(std::string_view found, std::string_view expected) {
    return fail_at_raw(pos_, "invalid value: " + std::string(found) + ", expected " + std::string(expected));
}

// Depth is counted before the bracket is passed, and the matching close in next_member() or
// next_element() takes it back. The limit also bounds the recursion of skip_value().
bool Reader::enter() {
    if (++depth_ > kMaxDepth)
        return fail("recursion limit exceeded");
    ++pos_;
    // One flag serves all levels: when an inner container closes, the outer one already has an
    // item, and the flag has been cleared by then.
    first_ = true;
    return true;
}

bool Reader::begin_object() {
    if (peek() != Kind::Object)
        return invalid_type("a map");
    return enter();
}

bool Reader::begin_array() {
    if (peek() != Kind::Array)
        return invalid_type("a sequence");
    return enter();
}

// On success the cursor stands behind the colon, or behind the closing brace with done set and key
// unchanged. A key with escapes is a view into scratch_, so it holds only until another string
// with escapes is decoded.
bool Reader::next_member(std::string_view& key, bool& done) {
    done = false;
    if (failed_)
        return false;
    while (pos_ < size_ && is_ws(data_[pos_]))
        ++pos_;
    if (pos_ >= size_)
        return fail("EOF while parsing an object");
    if (first_) {
        // Only the first call in an object accepts a brace or a key without a comma before it.
        first_ = false;
        if (data_[pos_] == '}') {
            ++pos_;
            --depth_;
            done = true;
            return true;
        }
    } else if (data_[pos_] == ',') {
        ++pos_;
        while (pos_ < size_ && is_ws(data_[pos_]))
            ++pos_;
        if (pos_ >= size_)
            return fail("EOF while parsing an object");
        // A brace right after a comma is refused, as strict JSON demands.
        if (data_[pos_] == '}')
            return fail("trailing comma");
    } else if (data_[pos_] == '}') {
        ++pos_;
        --depth_;
        done = true;
        return true;
    } else {
        return fail("expected `,` or `}`");
    }
    if (data_[pos_] != '"')
        return fail("key must be a string");
    // Short keys, the usual case: the closing quote is the first stopper of the next sixteen
    // bytes, and the key is a view without a call into the general scanner.
    bool short_key = false;
    // One quote and sixteen more bytes must lie within the text, or the two loads would read past
    // its end.
    if (pos_ + 17 <= size_) {
        std::uint64_t w0, w1;
        std::memcpy(&w0, data_ + pos_ + 1, 8);
        std::memcpy(&w1, data_ + pos_ + 9, 8);
        const std::uint64_t m0 = string_stoppers(w0);
        const std::uint64_t m1 = string_stoppers(w1);
        if (m0 | m1) {
            // The lowest set bit divided by 8 is the index of the first stopper, with the first
            // text byte in the lowest place of the word. For a key "side" the closing quote is
            // byte 4, its flag is bit 39, and 39 / 8 gives k = 4.
            const std::size_t k = m0 ? static_cast<std::size_t>(__builtin_ctzll(m0)) / 8
                                     : 8 + static_cast<std::size_t>(__builtin_ctzll(m1)) / 8;
            // Any other stopper, such as a backslash or a non-ASCII byte, leaves the cursor on the
            // opening quote for parse_string().
            if (data_[pos_ + 1 + k] == '"') {
                key = std::string_view(data_ + pos_ + 1, k);
                // Passes the key and both of its quotes.
                pos_ += k + 2;
                short_key = true;
            }
        }
    }
    if (!short_key && !parse_string(key, true))
        return false;
    while (pos_ < size_ && is_ws(data_[pos_]))
        ++pos_;
    if (pos_ >= size_)
        return fail("EOF while parsing an object");
    if (data_[pos_] != ':')
        return fail("expected `:`");
    ++pos_;
    return true;
}

// Tests for one expected key without whitespace around it. A false result moves nothing and
// records no error, so next_member() can read the same place again; a true result has consumed the
// comma, key and colon. lo and hi must be the packed words of key, and the key must be one that
// short_text::pack() can hold.
bool Reader::member_is(std::string_view key, std::uint64_t lo, std::uint64_t hi) {
    if (failed_)
        return false;
    std::size_t p = pos_;
    // After the first member a comma has to come before the key.
    if (!first_) {
        if (p >= size_ || data_[p] != ',')
            return false;
        ++p;
    }
    const std::size_t n = key.size();
    // The three extra bytes are two quotes and the colon: for "qty" six bytes must remain. The
    // length test comes first, so the reads after it stay inside the text.
    if (size_ - p < n + 3 || data_[p] != '"' || data_[p + 1 + n] != '"' || data_[p + 2 + n] != ':')
        return false;
    const short_text::Words w = short_text::pack(data_ + p + 1, n);
    if (w.lo != lo || w.hi != hi)
        return false;
    // Changed only on a full match, because next_member() still needs the flag otherwise.
    first_ = false;
    pos_ = p + n + 3;
    return true;
}

// Moves to the next element but does not read it. Calling again without taking the value fails,
// because the cursor is then not at a comma or bracket.
bool Reader::next_element(bool& done) {
    done = false;
    if (failed_)
        return false;
    while (pos_ < size_ && is_ws(data_[pos_]))
        ++pos_;
    if (pos_ >= size_)
        return fail("EOF while parsing a list");
    if (first_) {
        first_ = false;
        if (data_[pos_] == ']') {
            ++pos_;
            --depth_;
            done = true;
        }
        return true;
    }
    if (data_[pos_] == ',') {
        ++pos_;
        while (pos_ < size_ && is_ws(data_[pos_]))
            ++pos_;
        // When the text ends after the comma this still returns true, and the read of the missing
        // value reports the end.
        if (pos_ < size_ && data_[pos_] == ']')
            return fail("trailing comma");
        return true;
    }
    if (data_[pos_] == ']') {
        ++pos_;
        --depth_;
        done = true;
        return true;
    }
    return fail("expected `,` or `]`");
}

// Cursor on the opening quote. With `build`, escapes are decoded into scratch_ when
// present; without it the string is only checked.
bool Reader::parse_string(std::string_view& out, bool build) {
    // The first byte of the content. Without escapes the result is a view from here into the text
    // itself.
    const std::size_t start = ++pos_;
    // Codes, symbols and ids are short: when the first stopper of the next sixteen bytes is the
    // closing quote, the text is a view with no loop at all.
    if (start + 16 <= size_) {
        // memcpy allows loads from any address, whatever its alignment.
        std::uint64_t w0, w1;
        std::memcpy(&w0, data_ + start, 8);
        std::memcpy(&w1, data_ + start + 8, 8);
        const std::uint64_t m0 = string_stoppers(w0);
        const std::uint64_t m1 = string_stoppers(w1);
        if (m0 | m1) {
            const std::size_t k = m0 ? static_cast<std::size_t>(__builtin_ctzll(m0)) / 8
                                     : 8 + static_cast<std::size_t>(__builtin_ctzll(m1)) / 8;
            // The first stopper being the quote proves that the bytes before it are plain ASCII
            // without escapes, so no further check is needed.
            if (data_[start + k] == '"') {
                out = std::string_view(data_ + start, k);
                pos_ = start + k + 1;
                return true;
            }
        }
    }
    std::size_t p = start;
    for (;;) {
        // Eight bytes at a time until one needs a closer look; the byte loop below covers a tail
        // shorter than eight and ends at once when a stopper was found.
        while (p + 8 <= size_) {
            std::uint64_t w;
            std::memcpy(&w, data_ + p, 8);
            const std::uint64_t m = string_stoppers(w);
            if (m) {
                p += static_cast<std::size_t>(__builtin_ctzll(m)) / 8;
                break;
            }
            p += 8;
        }
        while (p < size_ && plain_string_byte(data_[p]))
            ++p;
        // The cursor goes to the end of the text, so the error points there and not at the opening
        // quote.
        if (p >= size_) {
            pos_ = size_;
            return fail("EOF while parsing a string");
        }
        if (data_[p] == '"') {
            out = std::string_view(data_ + start, p - start);
            pos_ = p + 1;
            return true;
        }
        // p stays on the backslash, where the slow path starts; what lies before it is already
        // checked.
        if (data_[p] == '\\')
            break;
        if (static_cast<unsigned char>(data_[p]) >= 0x80) {
            // UTF-8 is checked here, in the one pass over the text.
            const std::size_t n = utf8_sequence_length(data_ + p, size_ - p);
            if (n == 0) {
                pos_ = p;
                return fail("invalid unicode code point");
            }
            // A valid multi-byte sequence is passed whole, and the fast scan resumes behind it.
            p += n;
            continue;
        }
        pos_ = p;
        return fail("control character (\\u0000-\\u001F) found while parsing a string");
    }
    // Slow path: escapes present.
    if (build)
        scratch_.assign(data_ + start, p - start);
    // From the first escape on, the text is read byte by byte, with the same checks as above.
    // scratch_ is filled only with build, but escapes are checked either way.
    while (true) {
        if (p >= size_) {
            pos_ = size_;
            return fail("EOF while parsing a string");
        }
        const char c = data_[p];
        if (c == '"') {
            pos_ = p + 1;
            // Without build the view shows the raw text with its escapes still in it, so it is no
            // use as a value.
            out = build ? std::string_view(scratch_) : std::string_view(data_ + start, p - start);
            return true;
        }
        if (static_cast<unsigned char>(c) < 0x20) {
            pos_ = p;
            return fail("control character (\\u0000-\\u001F) found while parsing a string");
        }
        if (static_cast<unsigned char>(c) >= 0x80) {
            const std::size_t n = utf8_sequence_length(data_ + p, size_ - p);
            if (n == 0) {
                pos_ = p;
                return fail("invalid unicode code point");
            }
            if (build)
                scratch_.append(data_ + p, n);
            p += n;
            continue;
        }
        if (c != '\\') {
            if (build)
                scratch_.push_back(c);
            ++p;
            continue;
        }
        if (p + 1 >= size_) {
            pos_ = size_;
            return fail("EOF while parsing a string");
        }
        const char e = data_[p + 1];
        char plain = 0;
        switch (e) {
        case '"':
            plain = '"';
            break;
        case '\\':
            plain = '\\';
            break;
        case '/':
            plain = '/';
            break;
        case 'b':
            plain = '\b';
            break;
        case 'f':
            plain = '\f';
            break;
        case 'n':
            plain = '\n';
            break;
        case 'r':
            plain = '\r';
            break;
        case 't':
            plain = '\t';
            break;
        case 'u':
            break;
        default:
            // The error points at the letter after the backslash.
            pos_ = p + 1;
            return fail("invalid escape");
        }
        if (plain) {
            if (build)
                scratch_.push_back(plain);
            p += 2;
            continue;
        }
        // Needs four hex digits inside the text. After a false result v may hold part of a number
        // and must not be used.
        auto read_hex = [&](std::size_t at, std::uint32_t& v) {
            if (at + 4 > size_)
                return false;
            v = 0;
            for (std::size_t k = 0; k < 4; ++k) {
                const int h = hex_value(data_[at + k]);
                if (h < 0)
                    return false;
                v = (v << 4) | static_cast<std::uint32_t>(h);
            }
            return true;
        };
        std::uint32_t cp;
        if (!read_hex(p + 2, cp)) {
            pos_ = p;
            return fail("invalid escape");
        }
        // Six bytes: the backslash, the u and four digits.
        p += 6;
        // The second half of a surrogate pair cannot come first.
        if (cp >= 0xDC00 && cp <= 0xDFFF) {
            pos_ = p;
            return fail("lone trailing surrogate in hex escape");
        }
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            std::uint32_t lo;
            // A first half must be followed directly by an escape with a second half. The bounds
            // test stands in front, so the later conditions never read beyond the text.
            if (p + 1 >= size_ || data_[p] != '\\' || data_[p + 1] != 'u' || !read_hex(p + 2, lo) || lo < 0xDC00 ||
                lo > 0xDFFF) {
                pos_ = p;
                return fail("lone leading surrogate in hex escape");
            }
            p += 6;
            // Each half carries ten bits. D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
        }
        if (build)
            append_utf8(scratch_, cp);
    }
}

// The view may point into scratch_, so a caller that reads more strings has to copy it first or
// use read_string().
bool Reader::read_string_view(std::string_view& out) {
    if (peek() != Kind::String)
        return invalid_type("a string");
    return parse_string(out, true);
}

bool Reader::read_string(std::string& out) {
    std::string_view v;
    if (!read_string_view(v))
        return false;
    // The copy is independent of both the text and scratch_.
    out.assign(v.data(), v.size());
    return true;
}

// Checks the strict number grammar without converting. The cursor must be on a minus or a digit.
// On success begin and end enclose the token; integral is false as soon as there is a point or an
// exponent, so 1.0 does not count as an integer.
bool Reader::scan_number(std::size_t& begin, std::size_t& end, bool& integral) {
    begin = pos_;
    std::size_t p = pos_;
    integral = true;
    if (data_[p] == '-')
        ++p;
    if (p >= size_) {
        pos_ = p;
        return fail("EOF while parsing a value");
    }
    // A zero may stand alone or before a point or exponent, but no digit may follow it: 01 is
    // refused at the 1.
    if (data_[p] == '0') {
        ++p;
        if (p < size_ && is_digit(data_[p])) {
            pos_ = p;
            return fail("invalid number");
        }
    } else if (is_digit(data_[p])) {
        while (p < size_ && is_digit(data_[p]))
            ++p;
    } else {
        pos_ = p;
        return fail("invalid number");
    }
    if (p < size_ && data_[p] == '.') {
        integral = false;
        ++p;
        if (p >= size_ || !is_digit(data_[p])) {
            pos_ = p;
            // A number cut off by the end of the text gets a different message from one with a
            // wrong byte in it.
            return fail(p >= size_ ? "EOF while parsing a value" : "invalid number");
        }
        while (p < size_ && is_digit(data_[p]))
            ++p;
    }
    if (p < size_ && (data_[p] == 'e' || data_[p] == 'E')) {
        integral = false;
        ++p;
        if (p < size_ && (data_[p] == '+' || data_[p] == '-'))
            ++p;
        if (p >= size_ || !is_digit(data_[p])) {
            pos_ = p;
            return fail(p >= size_ ? "EOF while parsing a value" : "invalid number");
        }
        while (p < size_ && is_digit(data_[p]))
            ++p;
    }
    // What follows the number is not looked at here; in 12x the x is left for the next step to
    // refuse.
    end = pos_ = p;
    return true;
}

// Tries a short form first, without moving the cursor until the number is accepted. Whatever that
// form declines is read again from the start by the strict scan, which also produces the errors.
bool Reader::read_double(double& out, std::string_view expected) {
    if (peek() != Kind::Number)
        return invalid_type(expected);
    // Prices and sizes are short decimals without an exponent: at most 19 digits cannot
    // overflow the mantissa, and when it and the power of ten are exact doubles one division
    // or none gives the correctly rounded value. Any other form is read again below.
    {
        std::size_t p = pos_;
        p += data_[p] == '-';
        const std::size_t int_begin = p;
        // May wrap on a very long run of digits; that does no harm, because more than 19 digits
        // are declined below and the value is then not used.
        std::uint64_t mant = 0;
        while (p < size_ && is_digit(data_[p]))
            mant = mant * 10 + static_cast<unsigned>(data_[p++] - '0');
        const std::size_t int_digits = p - int_begin;
        std::size_t frac_digits = 0;
        // A point without a digit behind it is not consumed, so ends comes out false and the
        // strict scan reports the error.
        if (p + 1 < size_ && data_[p] == '.' && is_digit(data_[p + 1])) {
            const std::size_t frac_begin = ++p;
            while (p < size_ && is_digit(data_[p]))
                mant = mant * 10 + static_cast<unsigned>(data_[p++] - '0');
            frac_digits = p - frac_begin;
        }
        const bool ends = p >= size_ || (data_[p] != '.' && data_[p] != 'e' && data_[p] != 'E');
        // Declines leading zeros, missing digits, an exponent and mantissas above 2^53, up to
        // which each whole number is an exact double. 4512.25 passes with mant 451225 and two
        // decimals, and becomes 451225 / 100.
        if (int_digits > 0 && (data_[int_begin] != '0' || int_digits == 1) && int_digits + frac_digits <= 19 &&
            frac_digits <= 22 && mant <= (1ULL << 53) && ends) {
            double v = static_cast<double>(mant);
            if (frac_digits)
                v /= kPow10[frac_digits];
            // The sign is applied last, so -0 keeps its negative zero.
            out = data_[pos_] == '-' ? -v : v;
            pos_ = p;
            return true;
        }
    }
    // One pass: check the grammar and gather the decimal mantissa and exponent together.
    const std::size_t b = pos_;
    const char* const base = data_;
    std::size_t p = pos_;
    const bool neg = base[p] == '-';
    if (neg)
        ++p;
    std::uint64_t mant = 0;
    int digits = 0;  // significant digits gathered into mant
    int dropped = 0; // integer digits beyond 19 (they scale by ten each)
    int exp10 = 0;
    if (p >= size_) {
        pos_ = p;
        return fail("EOF while parsing a value");
    }
    if (base[p] == '0') {
        ++p;
        if (p < size_ && is_digit(base[p])) {
            pos_ = p;
            return fail("invalid number");
        }
    } else if (is_digit(base[p])) {
        for (; p < size_ && is_digit(base[p]); ++p) {
            if (digits < 19) {
                mant = mant * 10 + static_cast<unsigned>(base[p] - '0');
                // Leading zeros do not use up the nineteen digits: 0.000123 has three significant
                // digits, while exp10 still goes to -6.
                digits += mant != 0;
            } else {
                // Skipped digits would make the mantissa inexact, so a non-zero count rules out
                // the fast result below.
                ++dropped;
            }
        }
    } else {
        pos_ = p;
        return fail("invalid number");
    }
    if (p < size_ && base[p] == '.') {
        ++p;
        if (p >= size_ || !is_digit(base[p])) {
            pos_ = p;
            return fail(p >= size_ ? "EOF while parsing a value" : "invalid number");
        }
        for (; p < size_ && is_digit(base[p]); ++p) {
            if (digits < 19) {
                mant = mant * 10 + static_cast<unsigned>(base[p] - '0');
                digits += mant != 0;
                --exp10;
            } else {
                ++dropped; // precision lost: take the exact path
            }
        }
    }
    if (p < size_ && (base[p] == 'e' || base[p] == 'E')) {
        ++p;
        bool eneg = false;
        if (p < size_ && (base[p] == '+' || base[p] == '-'))
            eneg = base[p++] == '-';
        if (p >= size_ || !is_digit(base[p])) {
            pos_ = p;
            return fail(p >= size_ ? "EOF while parsing a value" : "invalid number");
        }
        // The exponent stops growing at six digits, so it cannot overflow an int. One that large
        // is far outside the fast range, and the conversion below works from the text and not from
        // this number.
        int ev = 0;
        for (; p < size_ && is_digit(base[p]); ++p)
            if (ev < 100000)
                ev = ev * 10 + (base[p] - '0');
        // 1.5e3 has -1 from its decimal and +3 from the exponent, so exp10 is 2 and the result is
        // 15 * 100.
        exp10 += eneg ? -ev : ev;
    }
    pos_ = p;
    // Exact fast path: the mantissa and the power of ten are both exact doubles.
    if (dropped == 0 && mant <= (1ULL << 53) && exp10 >= -22 && exp10 <= 22) {
        double v = static_cast<double>(mant);
        v = exp10 >= 0 ? v * kPow10[exp10] : v / kPow10[-exp10];
        out = neg ? -v : v;
        return true;
    }
    double v = 0;
    // Reads the token itself, so digits that were not gathered in mant still count for the
    // rounding.
    const auto r = std::from_chars(base + b, base + p, v);
    if (r.ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is an error.
        const std::string copy(base + b, p - b);
        // from_chars gives one code for too large and too small, and strtod tells them apart: an
        // infinity for the first, zero or a tiny value for the second. It needs a terminated
        // string, hence the copy.
        v = std::strtod(copy.c_str(), nullptr);
        if (std::isinf(v))
            return fail_at(b, "number out of range");
    } else if (r.ec != std::errc()) {
        // The cursor is already behind the number, so the error names its start explicitly.
        return fail_at(b, "invalid number");
    }
    out = v;
    return true;
}

// The common first half of the integer readers. A number with a point or exponent is refused even
// when its value is whole, as with 1.0 or 1e3, and the error points at its first byte.
bool Reader::scan_integer(std::size_t& b, std::size_t& e, std::string_view expected) {
    if (peek() != Kind::Number)
        return invalid_type(expected);
    bool integral;
    if (!scan_number(b, e, integral))
        return false;
    if (!integral)
        return fail_at_raw(b, "invalid type: floating point `" + std::string(data_ + b, e - b) + "`, expected " +
                                  std::string(expected));
    return true;
}

// For integers that are well formed but do not fit the target type; the message quotes the token
// as written.
bool Reader::invalid_integer(std::size_t b, std::string_view tok, std::string_view expected) {
    return fail_at_raw(b, "invalid value: integer `" + std::string(tok) + "`, expected " + std::string(expected));
}

bool Reader::read_i64(std::int64_t& out, std::string_view expected) {
    // Times and counts are short plain integers: up to 18 digits cannot overflow, so they are
    // gathered in the one scan. Anything else (a fraction, an exponent, a leading zero, more
    // digits, no digits) is read again by the checked path below, which words every refusal.
    if (peek() == Kind::Number) {
        // A local cursor, so a declined number is read again from its first byte.
        std::size_t p = pos_;
        const bool neg = data_[p] == '-';
        p += neg;
        const std::size_t first = p;
        std::uint64_t v = 0;
        // Reads at most 19 digits, one more than is accepted, and that many still fit an unsigned
        // 64-bit value.
        while (p < size_ && p - first < 19 && is_digit(data_[p]))
            v = v * 10 + static_cast<unsigned>(data_[p++] - '0');
        const std::size_t n = p - first;
        const bool ends = p >= size_ || (!is_digit(data_[p]) && data_[p] != '.' && data_[p] != 'e' && data_[p] != 'E');
        if (n > 0 && n <= 18 && ends && (data_[first] != '0' || n == 1)) {
            pos_ = p;
            // With 18 digits the value stays below 10^18, so neither the cast nor the negation can
            // overflow.
            out = neg ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
            return true;
        }
    }
    std::size_t b, e;
    if (!scan_integer(b, e, expected))
        return false;
    const std::string_view tok(data_ + b, e - b);
    std::int64_t v = 0;
    const auto r = std::from_chars(data_ + b, data_ + e, v);
    // The grammar has been checked, so what remains is a value outside the range, such as
    // 9223372036854775808.
    if (r.ec != std::errc())
        return invalid_integer(b, tok, expected);
    out = v;
    return true;
}

bool Reader::read_u64(std::uint64_t& out, std::string_view expected) {
    std::size_t b, e;
    if (!scan_integer(b, e, expected))
        return false;
    const std::string_view tok(data_ + b, e - b);
    std::uint64_t v = 0;
    // A negative number is marked as out of range by hand, since from_chars takes no minus sign
    // for an unsigned type. The token is never empty after a successful scan.
    const auto r = tok[0] == '-' ? std::from_chars_result{nullptr, std::errc::result_out_of_range}
                                 : std::from_chars(data_ + b, data_ + e, v);
    if (r.ec != std::errc()) {
        // "-0" is still zero.
        if (tok == "-0") {
            out = 0;
            return true;
        }
        return invalid_integer(b, tok, expected);
    }
    out = v;
    return true;
}

// A text that ends inside the word is told apart from a wrong word: "tru" at the end reports the
// end of the text, "trux" a wrong identifier. The byte after a complete word is left for the next
// step to judge.
bool Reader::expect_literal(std::string_view word) {
    if (size_ - pos_ < word.size()) {
        if (std::memcmp(data_ + pos_, word.data(), size_ - pos_) == 0) {
            pos_ = size_;
            return fail("EOF while parsing a value");
        }
        return fail("expected ident");
    }
    if (std::memcmp(data_ + pos_, word.data(), word.size()) != 0)
        return fail("expected ident");
    pos_ += word.size();
    return true;
}

// out is set before the rest of the word is checked, so it means something only when the result is
// true.
bool Reader::read_bool(bool& out) {
    const Kind k = peek();
    if (k == Kind::True) {
        out = true;
        return expect_literal("true");
    }
    if (k == Kind::False) {
        out = false;
        return expect_literal("false");
    }
    return invalid_type("a boolean");
}

bool Reader::read_null() {
    if (peek() != Kind::Null)
        return invalid_type("unit");
    return expect_literal("null");
}

// A skipped value is checked as strictly as one that is read, so broken JSON in an unknown member
// still fails the document. It calls itself once per nesting level, which enter() limits. Keys
// inside are decoded on the way and may overwrite scratch_.
bool Reader::skip_value() {
    switch (peek()) {
    case Kind::Object: {
        if (!enter())
            return false;
        for (;;) {
            std::string_view key;
            bool done;
            if (!next_member(key, done))
                return false;
            if (done)
                return true;
            if (!skip_value())
                return false;
        }
    }
    case Kind::Array: {
        if (!enter())
            return false;
        for (;;) {
            bool done;
            if (!next_element(done))
                return false;
            if (done)
                return true;
            if (!skip_value())
                return false;
        }
    }
    case Kind::String: {
        std::string_view v;
        // Checked but not decoded, so the view is not used.
        return parse_string(v, false);
    }
    case Kind::Number: {
        std::size_t b, e;
        bool integral;
        return scan_number(b, e, integral);
    }
    case Kind::True:
        return expect_literal("true");
    case Kind::False:
        return expect_literal("false");
    case Kind::Null:
        return expect_literal("null");
    case Kind::End:
        return fail("EOF while parsing a value");
    case Kind::Invalid:
        return failed_ ? false : fail("expected value");
    }
    return false;
}

// To be called after the outermost value. Without it a second value or stray text behind the first
// would go unnoticed.
bool Reader::finish() {
    if (failed_)
        return false;
    while (pos_ < size_ && is_ws(data_[pos_]))
        ++pos_;
    if (pos_ != size_)
        return fail("trailing characters");
    return true;
}

// ---------------------------------------------------------------------------------------

RecordDesc::RecordDesc(std::string_view record_name, const FieldDesc* f, std::size_t n)
    : name(record_name), fields(f), count(n < 64 ? n : 64), min_array_len(0), required_mask(0),
      expected("struct " + std::string(record_name)), key_words(2 * count) {
    // Packs the keys once, so that reading a record compares two words per key and not its
    // characters. A key longer than short_text::kMax keeps zero words and is compared as text.
    for (std::size_t i = 0; i < count; ++i) {
        if (fields[i].key.size() <= short_text::kMax) {
            const short_text::Words w = short_text::pack(fields[i].key.data(), fields[i].key.size());
            key_words[2 * i] = w.lo;
            key_words[2 * i + 1] = w.hi;
            // member_is() compares raw bytes, so only keys of plain characters are marked for it.
            bool plain = true;
            for (const char c : fields[i].key)
                plain = plain && plain_string_byte(c);
            if (plain)
                plain_key_mask |= std::uint64_t(1) << i;
        }
        if (fields[i].required) {
            // In array form fields are matched by position, so everything up to the last required
            // field must be present: with fields 0 and 2 required the minimum is 3 and the mask is
            // binary 101.
            min_array_len = i + 1;
            required_mask |= std::uint64_t(1) << i;
        }
    }
}

// Accepts an object with keys in any order, or an array with the values in the order of the
// fields. Optional fields that are absent are not touched, so the record should hold its defaults
// beforehand. After a failure it may be partly filled.
bool read_record(Reader& r, const RecordDesc& desc, void* record) {
    const Kind k = r.peek();
    if (k == Kind::Object) {
        if (!r.begin_object())
            return false;
        // One bit per field, which is why a record description is capped at 64 fields.
        std::uint64_t seen = 0;
        // The field expected next: the one after the last match, or the first again after the last
        // field.
        std::size_t hint = 0;
        for (;;) {
            // Documents usually list keys in declaration order and write them compactly: the
            // next field's key is looked for in place first.
            if (hint < desc.count && (desc.plain_key_mask >> hint & 1) &&
                r.member_is(desc.fields[hint].key, desc.key_words[2 * hint], desc.key_words[2 * hint + 1])) {
                const std::uint64_t bit = std::uint64_t(1) << hint;
                // Tested before the value is read, so a repeated key cannot overwrite the first
                // value.
                if (seen & bit)
                    return r.fail("duplicate field `" + std::string(desc.fields[hint].key) + "`");
                seen |= bit;
                const std::size_t i = hint;
                hint = i + 1 < desc.count ? i + 1 : 0;
                if (!desc.fields[i].read(r, record))
                    return false;
                continue;
            }
            std::string_view key;
            bool done;
            if (!r.next_member(key, done))
                return false;
            if (done)
                break;
            // Stays at count when no field has this key.
            std::size_t i = desc.count;
            const bool packed = key.size() <= short_text::kMax;
            const short_text::Words w = packed ? short_text::pack(key.data(), key.size()) : short_text::Words{};
            // The search starts at the hint and wraps round: with five fields and hint 3 the order
            // is 3, 4, 0, 1, 2. Documents that leave out a few optional fields thus find their key
            // after a few steps.
            for (std::size_t n = 0; n < desc.count; ++n) {
                std::size_t c = hint + n;
                if (c >= desc.count)
                    c -= desc.count;
                if (desc.fields[c].key.size() != key.size())
                    continue;
                if (packed ? desc.key_words[2 * c] == w.lo && desc.key_words[2 * c + 1] == w.hi
                           : same_key(desc.fields[c].key, key)) {
                    i = c;
                    break;
                }
            }
            if (i == desc.count) {
                // Unknown keys are allowed. The hint stays as it is, so an extra member does not
                // disturb the guess for the next one.
                if (!r.skip_value())
                    return false;
                continue;
            }
            hint = i + 1 < desc.count ? i + 1 : 0;
            const std::uint64_t bit = std::uint64_t(1) << i;
            if (seen & bit)
                return r.fail("duplicate field `" + std::string(desc.fields[i].key) + "`");
            seen |= bit;
            if (!desc.fields[i].read(r, record))
                return false;
        }
        // Names the first missing field in declaration order, whatever the order in the document.
        if ((seen & desc.required_mask) != desc.required_mask) {
            for (std::size_t i = 0; i < desc.count; ++i)
                if ((desc.required_mask >> i & 1) && !(seen >> i & 1))
                    return r.fail("missing field `" + std::string(desc.fields[i].key) + "`");
        }
        return true;
    }
    if (k == Kind::Array) {
        if (!r.begin_array())
            return false;
        std::size_t i = 0;
        for (;; ++i) {
            bool done;
            if (!r.next_element(done))
                return false;
            if (done)
                break;
            // Checked before the table is indexed, so an array with too many values is refused and
            // not cut short.
            if (i >= desc.count)
                return r.fail("invalid length " + std::to_string(i + 1) + ", expected fewer elements in array");
            if (!desc.fields[i].read(r, record))
                return false;
        }
        // Only optional fields at the end may be left out of an array.
        if (i < desc.min_array_len)
            return r.fail("invalid length " + std::to_string(i) + ", expected " + desc.expected + " with " +
                          std::to_string(desc.count) + (desc.count == 1 ? " element" : " elements"));
        return true;
    }
    // Any other kind of value is refused here, as are a missing value and an earlier failure.
    return r.invalid_type(desc.expected);
}

} // namespace quorvane_engine_core::json
