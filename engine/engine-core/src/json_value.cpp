// JSON value tree over the strict reader (see json_value.h).
#include "quorvane/engine/json_value.h"

#include "quorvane/engine/json_writer.h"

#include <algorithm>
#include <charconv>

namespace quorvane_engine_core::json {

// Builds a tree of JSON values from text and writes it back as compact text. Parsing starts at
// parse_value, which makes one Reader and walks down recursively; each level fills its out value
// through the factories and passes failure up as false, leaving the error in the shared Reader.
// Dumping is the mirror walk, with all levels appending to one string. Objects are vectors of
// pairs, so members keep insertion order and lookup is a linear scan.
Value Value::boolean(bool b) {
    Value v;
    v.type_ = Type::Bool;
    v.b_ = b;
    return v;
}
Value Value::integer(std::int64_t i) {
    Value v;
    v.type_ = Type::Int;
    v.i_ = i;
    return v;
}
Value Value::number(double d) {
    Value v;
    v.type_ = Type::Double;
    v.d_ = d;
    return v;
}
Value Value::string(std::string s) {
    Value v;
    v.type_ = Type::String;
    v.s_ = std::move(s);
    return v;
}
Value Value::array(std::vector<Value> items) {
    Value v;
    v.type_ = Type::Array;
    v.items_ = std::move(items);
    return v;
}
Value Value::object(std::vector<Member> members) {
    Value v;
    v.type_ = Type::Object;
    v.members_ = std::move(members);
    return v;
}

// Integers beyond 2^53 in magnitude may round. Non-numbers give 0, so a caller that must tell them
// from a real zero has to check the type first.
double Value::as_double() const {
    switch (type_) {
    case Type::Int:
        return static_cast<double>(i_);
    case Type::UInt:
        return static_cast<double>(u_);
    case Type::Double:
        return d_;
    default:
        return 0;
    }
}

// The pointer refers into members_, so a later set that adds a key can leave it dangling.
const Value* Value::find(std::string_view key) const {
    if (type_ != Type::Object)
        return nullptr;
    for (const auto& m : members_)
        if (m.first == key)
            return &m.second;
    return nullptr;
}

// Expects an object: type_ is not changed here, and find and dump_to look at members_ only for
// Type::Object. An existing key keeps its position and takes the new value.
void Value::set(std::string key, Value v) {
    for (auto& m : members_)
        if (m.first == key) {
            m.second = std::move(v);
            return;
        }
    members_.emplace_back(std::move(key), std::move(v));
}

void Value::dump_to(std::string& out, bool sorted) const {
    switch (type_) {
    case Type::Null:
        out += "null";
        return;
    case Type::Bool:
        out += b_ ? "true" : "false";
        return;
    case Type::Int:
        out += std::to_string(i_);
        return;
    case Type::UInt:
        out += std::to_string(u_);
        return;
    case Type::Double: {
        // The start offset limits the check below to this number, since out may already hold dots
        // from earlier values.
        const std::size_t at = out.size();
        write_double(out, d_);
        // A number read as a fraction stays one when written back.
        const std::string_view t(out.data() + at, out.size() - at);
        // 3.0 is written as "3" and becomes "3.0", so parsing it again gives a Double, not an Int.
        // The "null" test covers infinities and NaN.
        if (t != "null" && t.find_first_of(".eE") == std::string_view::npos)
            out += ".0";
        return;
    }
    case Type::String:
        write_string(out, s_);
        return;
    case Type::Array: {
        out.push_back('[');
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (i)
                out.push_back(',');
            items_[i].dump_to(out, sorted);
        }
        out.push_back(']');
        return;
    }
    case Type::Object: {
        // Sorting pointers leaves members_ untouched in this const method and avoids copying
        // subtrees. Keys compare bytewise, so "B" comes before "a".
        std::vector<const Member*> order;
        order.reserve(members_.size());
        for (const auto& m : members_)
            order.push_back(&m);
        if (sorted)
            std::sort(order.begin(), order.end(), [](const Member* a, const Member* b) { return a->first < b->first; });
        out.push_back('{');
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (i)
                out.push_back(',');
            write_string(out, order[i]->first);
            out.push_back(':');
            order[i]->second.dump_to(out, sorted);
        }
        out.push_back('}');
        return;
    }
    }
}

std::string Value::dump(bool sorted) const {
    std::string out;
    dump_to(out, sorted);
    return out;
}

namespace {

// Yields Int when the token has no fraction or exponent and fits in 64 signed bits, otherwise
// Double: 7 is Int, 7.0 and 9223372036854775808 are Double.
bool value_read_number(Reader& r, std::string_view text, Value& out) {
    r.peek();
    const std::size_t begin = r.offset();
    if (!r.skip_value())
        return false;
    const std::string_view tok = text.substr(begin, r.offset() - begin);
    if (tok.find_first_of(".eE") == std::string_view::npos) {
        std::int64_t i = 0;
        auto [p, ec] = std::from_chars(tok.data(), tok.data() + tok.size(), i);
        // Overflow is not an error at this point; it falls through to the double conversion.
        if (ec == std::errc() && p == tok.data() + tok.size()) {
            out = Value::integer(i);
            return true;
        }
    }
    double d = 0;
    auto [p, ec] = std::from_chars(tok.data(), tok.data() + tok.size(), d);
    // A token such as 1e400 fails here instead of turning into infinity.
    if (ec == std::errc::result_out_of_range)
        return r.fail_at(begin, "number out of range");
    if (ec != std::errc())
        return r.fail_at(begin, "invalid number");
    out = Value::number(d);
    return true;
}

bool value_read(Reader& r, std::string_view text, Value& out, int depth) {
    // Checked before any reading, so nesting is bounded and the recursion cannot exhaust the stack
    // on deep input. The top value has depth 0.
    if (depth > Reader::kMaxDepth)
        return r.fail("recursion limit exceeded");
    switch (r.peek()) {
    case Kind::Null:
        out = Value::null();
        return r.read_null();
    case Kind::True:
    case Kind::False: {
        bool b = false;
        if (!r.read_bool(b))
            return false;
        out = Value::boolean(b);
        return true;
    }
    case Kind::Number:
        return value_read_number(r, text, out);
    case Kind::String: {
        std::string s;
        if (!r.read_string(s))
            return false;
        out = Value::string(std::move(s));
        return true;
    }
    case Kind::Array: {
        std::vector<Value> items;
        // The reference from emplace_back stays valid during the nested read because deeper arrays
        // fill their own vectors.
        if (!read_array(r, [&] { return value_read(r, text, items.emplace_back(), depth + 1); }))
            return false;
        out = Value::array(std::move(items));
        return true;
    }
    case Kind::Object: {
        Value obj = Value::object();
        if (!r.begin_object())
            return false;
        for (;;) {
            std::string_view key;
            bool done = false;
            if (!r.next_member(key, done))
                return false;
            if (done)
                break;
            // Copied before the recursive call moves the Reader on, so the key does not depend on
            // the view staying valid.
            std::string k(key);
            Value v;
            if (!value_read(r, text, v, depth + 1))
                return false;
            // With duplicate keys the last value wins in the first one's place:
            // {"a":1,"b":2,"a":3} gives a=3, then b=2.
            obj.set(std::move(k), std::move(v));
        }
        out = std::move(obj);
        return true;
    }
    case Kind::End:
        return r.fail("EOF while parsing a value");
    default:
        return r.fail("expected value");
    }
}

} // namespace

// finish runs only after a complete value was read, and if it fails out has already been
// overwritten, so use out only when this returns true.
bool parse_value(std::string_view text, Value& out, Error& error) {
    Reader r(text);
    if (value_read(r, text, out, 0) && r.finish())
        return true;
    error = r.take_error();
    return false;
}

} // namespace quorvane_engine_core::json
