// The engine's strict JSON reader: a pull cursor over the text plus typed binding of
// records declared once as field tables. Every engine JSON input goes through it, so the
// rules live here only: exact, case-sensitive keys; unlisted keys skipped (but still
// checked for syntax); a listed key given twice fails; listed keys optional unless marked
// required; a JSON array accepted in place of a record, fields in declaration order; only
// white space after the root. Descriptions end with "at line L column C".
//
// Declaring a record:
//     struct Level { double p = 0; double bv = 0; std::uint32_t tc = 0; };
//     const json::RecordDesc& json_record(Level*) {          // found by ADL
//         static const json::FieldDesc f[] = {
//             json::field<&Level::p>("p", json::required),
//             json::field<&Level::bv>("bv"),
//             json::field<&Level::tc>("tc"),
//         };
//         static const json::RecordDesc d("Level", f);
//         return d;
//     }
// then `Level v; json::Error e; json::read_document(text, v, e);`. Defaults are the
// member initialisers. Fields may be double, float, the integer types, bool,
// std::string, std::optional<X> (null or absent = empty), std::vector<X>, json::Ignored
// (any value) or another record.
#pragma once

#include <cstddef>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace quorvane_engine_core::json {

struct Error {
    std::size_t offset = 0;  // byte offset of the fault in the text
    std::size_t line = 0;    // 1-based
    std::size_t column = 0;  // 1-based, in bytes
    std::string description; // full text, ending with " at line L column C"
    bool failed() const { return !description.empty(); }
};

// What the next value is, without consuming it.
enum class Kind : std::uint8_t { End, Object, Array, String, Number, True, False, Null, Invalid };

class Reader {
public:
    static constexpr int kMaxDepth = 128;

    explicit Reader(std::string_view text);

    // --- Pull interface. Every call returns false once an error is recorded. ---
    Kind peek(); // skips white space
    std::size_t offset() const { return pos_; }
    bool failed() const { return failed_; }
    const Error& error() const { return error_; }
    Error take_error() { return std::move(error_); }

    // Records the first error at the current position (or at `offset`); returns false.
    bool fail(std::string_view message);
    bool fail_at(std::size_t offset, std::string_view message);
    // "invalid type: <what is here>, expected <expected>" at the value about to be read.
    bool invalid_type(std::string_view expected);
    // "invalid value: <what is here>, expected <expected>".
    bool invalid_value(std::string_view found, std::string_view expected);

    // Objects: begin_object consumes '{'; next_member yields each key (a view valid until
    // the next call) and consumes the ':'; `done` turns true at '}'.
    bool begin_object();
    bool next_member(std::string_view& key, bool& done);
    // The common case of next_member when the caller knows which key most likely comes next:
    // true, with the cursor past its ':', when the text there is exactly `"<key>":` (after the
    // `,` unless this is the object's first member). `key` must be plain (no quote, backslash,
    // control or non-ASCII byte), `lo`/`hi` its packed words (see RecordDesc::key_words).
    // False, with nothing consumed, for anything else, which next_member then reads.
    bool member_is(std::string_view key, std::uint64_t lo, std::uint64_t hi);
    // Arrays: begin_array consumes '['; next_element positions on the next element or sets
    // `done` at ']'.
    bool begin_array();
    bool next_element(bool& done);
    std::size_t depth() const { return static_cast<std::size_t>(depth_); }

    bool read_string(std::string& out);
    bool read_string_view(std::string_view& out); // view valid until next read
    bool read_double(double& out, std::string_view expected = "f64");
    bool read_i64(std::int64_t& out, std::string_view expected = "i64");
    bool read_u64(std::uint64_t& out, std::string_view expected = "u64");
    bool read_bool(bool& out);
    bool read_null();  // true and consumed when the value is null
    bool skip_value(); // any value, fully checked

    // After the root: only white space may remain.
    bool finish();

private:
    bool fail_at_raw(std::size_t offset, std::string message);
    bool scan_number(std::size_t& begin, std::size_t& end, bool& integral);
    // An integer token for read_i64 / read_u64: a number without fraction or exponent.
    bool scan_integer(std::size_t& begin, std::size_t& end, std::string_view expected);
    bool invalid_integer(std::size_t begin, std::string_view token, std::string_view expected);
    bool parse_string(std::string_view& out, bool build);
    bool expect_literal(std::string_view word);
    std::string describe_here();
    bool enter();

    const char* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    bool failed_ = false;
    bool first_ = false; // just inside '{' or '['
    Error error_;
    std::string scratch_;
};

// Inline: called once per value.
inline Kind Reader::peek() {
    if (failed_)
        return Kind::Invalid;
    while (pos_ < size_) {
        const char c = data_[pos_];
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            ++pos_;
            continue;
        }
        switch (c) {
        case '{':
            return Kind::Object;
        case '[':
            return Kind::Array;
        case '"':
            return Kind::String;
        case 't':
            return Kind::True;
        case 'f':
            return Kind::False;
        case 'n':
            return Kind::Null;
        case '-':
            return Kind::Number;
        default:
            return (c >= '0' && c <= '9') ? Kind::Number : Kind::Invalid;
        }
    }
    return Kind::End;
}

// ---------------------------------------------------------------------------------------
// Records. Reading allocates (strings, vectors) and may throw std::bad_alloc; the C
// frame catches it, everything else is reported through the Reader.

struct FieldDesc {
    std::string_view key;
    bool required;
    bool (*read)(Reader&, void* record);
};

struct RecordDesc {
    template <std::size_t N>
    RecordDesc(std::string_view record_name, const FieldDesc (&f)[N]) : RecordDesc(record_name, f, N) {}
    RecordDesc(std::string_view record_name, const FieldDesc* f, std::size_t n);

    std::string_view name; // "ChartJsonBar"; messages say "struct ChartJsonBar"
    const FieldDesc* fields;
    std::size_t count;         // at most 64
    std::size_t min_array_len; // fields up to the last required one
    std::uint64_t required_mask;
    std::string expected; // "struct <name>"
    // Two words per field, its key packed for matching by integer compares (keys of up to 16
    // bytes; longer ones are matched as text).
    std::vector<std::uint64_t> key_words;
    // Fields whose key is plain and packed, which Reader::member_is can look for in place.
    std::uint64_t plain_key_mask = 0;
};

enum Need : bool { optional = false, required = true };

// Any value, read and dropped ("array of any JSON values").
struct Ignored {};

// Reads one record (object or positional array) into `record`.
bool read_record(Reader& r, const RecordDesc& desc, void* record);

template <class T>
concept Record = requires(T* p) {
    { json_record(p) } -> std::same_as<const RecordDesc&>;
};

template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

// Reads an array value, calling `element()` with the reader at each element's value; the
// element must consume it or fail. A value that is not an array fails as "a sequence".
template <class F>
bool read_array(Reader& r, F&& element) {
    if (r.peek() != Kind::Array)
        return r.invalid_type("a sequence");
    if (!r.begin_array())
        return false;
    for (;;) {
        bool done = false;
        if (!r.next_element(done))
            return false;
        if (done)
            return true;
        if (!element())
            return false;
    }
}

template <class T>
constexpr std::string_view int_name() {
    if constexpr (std::is_same_v<T, std::int8_t>)
        return "i8";
    else if constexpr (std::is_same_v<T, std::int16_t>)
        return "i16";
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return "i32";
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return "i64";
    else if constexpr (std::is_same_v<T, std::uint8_t>)
        return "u8";
    else if constexpr (std::is_same_v<T, std::uint16_t>)
        return "u16";
    else if constexpr (std::is_same_v<T, std::uint32_t>)
        return "u32";
    else
        return "u64";
}

template <class T>
bool read_into(Reader& r, T& out) {
    if constexpr (std::is_same_v<T, double>) {
        return r.read_double(out);
    } else if constexpr (std::is_same_v<T, float>) {
        double d;
        r.peek();
        const std::size_t at = r.offset();
        if (!r.read_double(d, "f32"))
            return false;
        // Beyond the float range is an overflow, as beyond the double range is.
        if (d > static_cast<double>(std::numeric_limits<float>::max()) ||
            d < -static_cast<double>(std::numeric_limits<float>::max()))
            return r.fail_at(at, "number out of range");
        out = static_cast<float>(d);
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        return r.read_bool(out);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        std::int64_t v;
        r.peek();
        const std::size_t at = r.offset();
        if (!r.read_i64(v, int_name<T>()))
            return false;
        if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
            return r.fail_at(at, "invalid value: integer `" + std::to_string(v) + "`, expected " +
                                     std::string(int_name<T>()));
        out = static_cast<T>(v);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        std::uint64_t v;
        r.peek();
        const std::size_t at = r.offset();
        if (!r.read_u64(v, int_name<T>()))
            return false;
        if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
            return r.fail_at(at, "invalid value: integer `" + std::to_string(v) + "`, expected " +
                                     std::string(int_name<T>()));
        out = static_cast<T>(v);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return r.read_string(out);
    } else if constexpr (std::is_same_v<T, Ignored>) {
        return r.skip_value();
    } else if constexpr (is_optional<T>::value) {
        if (r.peek() == Kind::Null)
            return out.reset(), r.read_null();
        if (!out)
            out.emplace();
        return read_into(r, *out);
    } else if constexpr (is_vector<T>::value) {
        out.clear();
        return read_array(r, [&] { return read_into(r, out.emplace_back()); });
    } else {
        static_assert(Record<T>, "no JSON binding for this field type");
        return read_record(r, json_record(static_cast<T*>(nullptr)), &out);
    }
}

namespace detail {
template <class C, class V>
C class_of(V C::*);
}

// One field of a record, bound to a data member.
template <auto Member>
constexpr FieldDesc field(std::string_view key, Need need = optional) {
    using C = decltype(detail::class_of(Member));
    return FieldDesc{key, need == required,
                     [](Reader& r, void* obj) { return read_into(r, static_cast<C*>(obj)->*Member); }};
}

// Reads the whole text as one value of T; only white space may follow it.
template <class T>
bool read_document(std::string_view text, T& out, Error& error) {
    Reader r(text);
    if (read_into(r, out) && r.finish())
        return true;
    error = r.take_error();
    return false;
}

} // namespace quorvane_engine_core::json
