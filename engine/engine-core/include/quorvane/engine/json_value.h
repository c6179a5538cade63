// A JSON value tree for the inputs that are taken as "any JSON value" (broker stream frames,
// market-data snapshots) rather than bound to a record. Read with the strict reader, so the
// same syntax rules hold; numbers keep whether they were integers, so an integer that does
// not fit a double exactly is not silently rounded when written back.
#pragma once

#include "quorvane/engine/json_reader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvane_engine_core::json {

class Value {
public:
    enum class Type : std::uint8_t { Null, Bool, Int, UInt, Double, String, Array, Object };
    using Member = std::pair<std::string, Value>;

    Value() = default;
    static Value null() { return Value(); }
    static Value boolean(bool b);
    static Value integer(std::int64_t v);
    static Value number(double v);
    static Value string(std::string s);
    static Value array(std::vector<Value> items = {});
    static Value object(std::vector<Member> members = {});

    Type type() const { return type_; }
    bool is_null() const { return type_ == Type::Null; }
    bool is_bool() const { return type_ == Type::Bool; }
    bool is_number() const { return type_ == Type::Int || type_ == Type::UInt || type_ == Type::Double; }
    // A JSON integer within the signed 64-bit range.
    bool is_i64() const { return type_ == Type::Int; }
    bool is_string() const { return type_ == Type::String; }
    bool is_array() const { return type_ == Type::Array; }
    bool is_object() const { return type_ == Type::Object; }

    bool as_bool() const { return b_; }
    std::int64_t as_i64() const { return i_; }
    double as_double() const; // any number
    const std::string& as_string() const { return s_; }
    const std::vector<Value>& items() const { return items_; }
    std::vector<Value>& items() { return items_; }
    // Members in received order; a key given twice keeps its last value in place of the first.
    const std::vector<Member>& members() const { return members_; }

    // The member's value, or null when this is not an object or has no such key.
    const Value* find(std::string_view key) const;
    void set(std::string key, Value v);

    // Compact JSON; `sorted` writes object keys in ascending byte order at every level.
    std::string dump(bool sorted = false) const;
    void dump_to(std::string& out, bool sorted = false) const;

private:
    Type type_ = Type::Null;
    bool b_ = false;
    std::int64_t i_ = 0;
    std::uint64_t u_ = 0;
    double d_ = 0;
    std::string s_;
    std::vector<Value> items_;
    std::vector<Member> members_;
};

// Reads the whole text as one JSON value; only white space may surround it.
bool parse_value(std::string_view text, Value& out, Error& error);

} // namespace quorvane_engine_core::json
