// The strict JSON reader: one table of documents against small records that use every
// binding kind, plus the pull interface and position reporting.
#include "quorvane/engine/json_reader.h"
#include "quorvane/engine/json_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace json = quorvane_engine_core::json;

namespace probe {

// Only p is required. The other members keep these zeros when the text leaves them out.
struct Level {
    double p = 0;
    double bv = 0;
    double sv = 0;
    std::uint32_t tc = 0;
};
// The pointer only selects the overload by type and is not read. Both tables are static because
// the function returns a reference that must outlive the call. Their order matters too: a record
// written as an array is filled by position, so [1.5,2,3] sets p, bv and sv.
const json::RecordDesc& json_record(Level*) {
    static const json::FieldDesc f[] = {
        json::field<&Level::p>("p", json::required),
        json::field<&Level::bv>("bv"),
        json::field<&Level::sv>("sv"),
        json::field<&Level::tc>("tc"),
    };
    // This name appears in messages such as "expected struct ProbeLevel", which the table below
    // compares against.
    static const json::RecordDesc d("ProbeLevel", f);
    return d;
}

// Each member stands for another kind of binding: optional text, 64-bit integer, boolean, list of
// records, list of texts, list of values of any type, and float. The initial values are what a
// reader finds when a key is absent.
struct Root {
    std::optional<std::string> symbol;
    std::int64_t time = 0;
    bool armed = false;
    std::vector<Level> levels;
    std::vector<std::string> tags;
    std::vector<json::Ignored> extra;
    float scale = 1.0f;
};
// The seven entries also give the positions of the array form. In [null, 5, true] the null goes to
// the optional symbol, 5 to time and true to armed, and the remaining fields keep their defaults.
// [null] alone is refused with length 1, since it ends before the required time. Moving an entry
// therefore changes which arrays are accepted and what they mean.
const json::RecordDesc& json_record(Root*) {
    static const json::FieldDesc f[] = {
        json::field<&Root::symbol>("symbol"), json::field<&Root::time>("time", json::required),
        json::field<&Root::armed>("armed"),   json::field<&Root::levels>("levels"),
        json::field<&Root::tags>("tags"),     json::field<&Root::extra>("extra"),
        json::field<&Root::scale>("scale"),
    };
    static const json::RecordDesc d("ProbeRoot", f);
    return d;
}

} // namespace probe

namespace {

// One document with its verdict. The name becomes part of the test's name, so it must stay
// distinct from the others even after punctuation is replaced.
struct Case {
    const char* name;
    std::string text;
    bool ok;
    const char* error_part; // substring of the description when !ok
};

// Number limits come in pairs: 4294967295 fits tc and 4294967296 does not, and 1e-400 is accepted
// while 1e400 is out of range. Unknown keys may repeat, listed ones may not, yet a skipped value
// must still be well formed. Columns count from 1: in {"time":1} x the object takes ten characters
// and the space one, so the stray x is at column 12. For a number out of range the column is where
// the number starts, 19 in the 1e39 case.
const Case kCases[] = {
    // Accepted forms.
    {"minimal", R"({"time":1})", true, nullptr},
    {"surrounding white space", " \t\r\n{\"time\":1} \n\t\r ", true, nullptr},
    {"unknown keys of every kind skipped", R"({"x":{"a":[1,2,{"b":null}]},"time":1,"y":"\u00e9","z":-1.5e3})", true,
     nullptr},
    {"unknown key repeated is skipped", R"({"x":1,"x":2,"time":1})", true, nullptr},
    {"listed keys in order, spaced or run into longer ones",
     R"({"symbol" :"A", "time":1,"armedX":1,"armed":true,"levels" : [],"tags":[],"extra":[],"scal":0,"scale":2})", true,
     nullptr},
    {"null for an optional text", R"({"symbol":null,"time":1})", true, nullptr},
    {"array in place of the record", R"([null, 5, true])", true, nullptr},
    {"array record with nested array records", R"([ "ES", 1, false, [[1.5], [2, 3, 4, 5]] ])", true, nullptr},
    {"integral number for a float field", R"({"time":1,"levels":[{"p":5}]})", true, nullptr},
    {"max u32 trade count", R"({"time":1,"levels":[{"p":1,"tc":4294967295}]})", true, nullptr},
    {"min i64 time", R"({"time":-9223372036854775808})", true, nullptr},
    {"extra any-values", R"({"time":1,"extra":[1,"a",[],{},null,true]})", true, nullptr},
    {"escaped key matches", R"({"ti\u006de":1})", true, nullptr},
    {"surrogate pair in text", R"({"time":1,"symbol":"\ud83d\ude00"})", true, nullptr},
    {"exponent forms", R"({"time":1,"levels":[{"p":1E+2},{"p":-0.0e-0},{"p":1e-400}]})", true, nullptr},
    {"multi-byte text in keys and values",
     "{\"time\":1,\"symbol\":\"\xc3\x84\xe2\x82\xac\xf0\x9f\x98\x80\",\"k\xc3\xa9\":\"\xf4\x8f\xbf\xbf\"}", true,
     nullptr},
    {"multi-byte text across word boundaries and beside escapes",
     "{\"time\":1,\"symbol\":\"abcdefg\xc3\xa9hijklm\xe2\x82\xac\\n\xf0\x9f\x98\x80xyz\"}", true, nullptr},

    // Malformed UTF-8 is found in the same pass, wherever it sits in a text.
    {"invalid lead byte", "{\"time\":1,\"symbol\":\"a\xff\"}", false, "invalid unicode code point"},
    {"stray continuation byte", "{\"time\":1,\"symbol\":\"abcdefgh\x80\"}", false, "invalid unicode code point"},
    {"overlong form", "{\"time\":1,\"symbol\":\"\xc0\x80\"}", false, "invalid unicode code point"},
    {"encoded surrogate", "{\"time\":1,\"symbol\":\"\xed\xa0\x80\"}", false, "invalid unicode code point"},
    {"beyond the last code point", "{\"time\":1,\"symbol\":\"\xf4\x90\x80\x80\"}", false, "invalid unicode code point"},
    {"sequence cut by the closing quote", "{\"time\":1,\"symbol\":\"\xe2\x82\"}", false, "invalid unicode code point"},
    {"sequence cut by the end of the text", "{\"time\":1,\"symbol\":\"\xe2\x82", false, "invalid unicode code point"},
    {"after an escape", "{\"time\":1,\"symbol\":\"\\n\xff\"}", false, "invalid unicode code point"},
    {"in a key", "{\"t\xffime\":1}", false, "invalid unicode code point"},
    {"in a short key", "{\"\xc3\":1,\"time\":1}", false, "invalid unicode code point"},
    {"in a skipped value", "{\"x\":[\"\xc3\x28\"],\"time\":1}", false, "invalid unicode code point"},

    // Rejected forms.
    {"empty text", "", false, "EOF while parsing a value at line 1 column 1"},
    {"only white space", "   ", false, "EOF while parsing a value"},
    {"missing required", R"({"symbol":"ES"})", false, "missing field `time`"},
    {"duplicate listed key", R"({"time":1,"time":2})", false, "duplicate field `time`"},
    {"duplicate nested key", R"({"time":1,"levels":[{"p":1,"bv":1,"bv":2}]})", false, "duplicate field `bv`"},
    {"duplicate key after every key in order",
     R"({"symbol":"A","time":1,"armed":true,"levels":[],"tags":[],"extra":[],"scale":2,"symbol":"B"})", false,
     "duplicate field `symbol` at line 1 column 89"},
    {"text cut after a key in order", R"({"symbol":"A","time":)", false, "EOF while parsing a value"},
    {"keys are case-sensitive", R"({"Time":1})", false, "missing field `time`"},
    {"trailing text", R"({"time":1} x)", false, "trailing characters at line 1 column 12"},
    {"second root", R"({"time":1}{"time":1})", false, "trailing characters"},
    {"wrong root type", R"("ES")", false, "invalid type: string \"ES\", expected struct ProbeRoot"},
    {"null root", "null", false, "invalid type: null, expected struct ProbeRoot"},
    {"number root", "12", false, "invalid type: integer `12`, expected struct ProbeRoot"},
    {"fractional integer", R"({"time":1.5})", false, "invalid type: floating point `1.5`, expected i64"},
    {"exponent integer", R"({"time":1e3})", false, "expected i64"},
    {"quoted number", R"({"time":"1"})", false, "invalid type: string \"1\", expected i64"},
    {"i64 overflow", R"({"time":9223372036854775808})", false,
     "invalid value: integer `9223372036854775808`, expected i64"},
    {"negative u32", R"({"time":1,"levels":[{"p":1,"tc":-1}]})", false, "invalid value: integer `-1`, expected u32"},
    {"u32 overflow", R"({"time":1,"levels":[{"p":1,"tc":4294967296}]})", false, "expected u32"},
    {"null number", R"({"time":1,"levels":[{"p":null}]})", false, "invalid type: null, expected f64"},
    {"string bool", R"({"time":1,"armed":"true"})", false, "expected a boolean"},
    {"null list", R"({"time":1,"levels":null})", false, "invalid type: null, expected a sequence"},
    {"record not object", R"({"time":1,"levels":[5]})", false, "expected struct ProbeLevel"},
    {"array record too short", R"([null])", false, "invalid length 1, expected struct ProbeRoot with 7 elements"},
    {"array record too long", R"([null,1,false,[],[],[],1,9])", false, "invalid length 8, expected fewer elements"},
    {"empty array record", R"({"time":1,"levels":[[]]})", false, "invalid length 0"},
    {"number overflow", R"({"time":1,"levels":[{"p":1e400}]})", false, "number out of range"},
    {"float overflow", R"({"time":1,"scale":1e39})", false, "number out of range at line 1 column 19"},
    {"leading zero", R"({"time":01})", false, "invalid number"},
    {"bare minus", R"({"time":-})", false, "invalid number"},
    {"dot without digits", R"({"time":1,"levels":[{"p":1.}]})", false, "invalid number"},
    {"NaN literal", R"({"time":1,"levels":[{"p":NaN}]})", false, "expected value"},
    {"trailing comma in object", R"({"time":1,})", false, "trailing comma"},
    {"trailing comma in array", R"({"time":1,"tags":["a",]})", false, "trailing comma"},
    {"missing colon", R"({"time" 1})", false, "expected `:`"},
    {"missing comma", R"({"time":1 "armed":true})", false, "expected `,` or `}`"},
    {"unquoted key", R"({time:1})", false, "key must be a string"},
    {"single quotes", R"({'time':1})", false, "key must be a string"},
    {"raw control character", "{\"time\":1,\"symbol\":\"a\tb\"}", false, "control character"},
    {"bad escape", R"({"time":1,"symbol":"\x"})", false, "invalid escape"},
    {"short unicode escape", R"({"time":1,"symbol":"\u12"})", false, "invalid escape"},
    {"lone surrogate", R"({"time":1,"symbol":"\ud800x"})", false, "lone leading surrogate"},
    {"unterminated string", R"({"time":1,"symbol":"abc)", false, "EOF while parsing a string"},
    {"unterminated object", R"({"time":1)", false, "EOF while parsing an object"},
    {"unterminated array", R"({"time":1,"tags":["a")", false, "EOF while parsing a list"},
    {"bad literal", R"({"time":1,"armed":tru})", false, "expected ident"},
    {"truncated literal", R"({"time":1,"armed":tru)", false, "EOF while parsing a value"},
    {"invalid skipped value", R"({"x":[1,2,}],"time":1})", false, "expected value"},
    {"comment", "{\"time\":1 /* c */}", false, "expected `,` or `}`"},
    {"too deep", R"({"time":1,"extra":)" + std::string(200, '[') + std::string(200, ']') + "}", false,
     "recursion limit exceeded"},
    {"too deep inside skipped key", R"({"x":)" + std::string(200, '[') + std::string(200, ']') + "}", false,
     "recursion limit exceeded"},
};

// Holds no state of its own; it only hands each test one Case.
class JsonReaderTable : public ::testing::TestWithParam<Case> {};

TEST_P(JsonReaderTable, AcceptsOrRejectsAsTheRulesSay) {
    const Case& c = GetParam();
    // A new record for each document, so no value from an earlier one can hide a missing field.
    probe::Root root;
    json::Error err;
    const bool ok = json::read_document(c.text, root, err);
    EXPECT_EQ(ok, c.ok) << err.description;
    if (!c.ok) {
        // Only a part of the message is compared, so a row can name the essential words and leave
        // out the position.
        EXPECT_NE(err.description.find(c.error_part), std::string::npos) << err.description;
        // Every refusal must say where it happened, even in rows whose expected part has no
        // position.
        EXPECT_NE(err.description.find(" at line "), std::string::npos) << err.description;
        // Equality is allowed because a text that ends too early has its fault just past the last
        // character; for the empty text both are 0.
        EXPECT_LE(err.offset, c.text.size());
    } else {
        // Success must leave no message behind, so the description alone also tells the outcome.
        EXPECT_TRUE(err.description.empty());
    }
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// unique. "keys are case-sensitive" becomes "keys_are_case_sensitive", so two names that differ
// only in punctuation would collide.
INSTANTIATE_TEST_SUITE_P(Documents, JsonReaderTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) {
                             std::string n = i.param.name;
                             // The cast matters because isalnum is undefined for negative values,
                             // which a plain char may hold.
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

// The two levels reach the same record by different ways. The object names p and tc and leaves bv
// at 0, while the array fills p, bv and sv by position and leaves tc at 0.
TEST(JsonReader, BindsValuesAndKeepsDefaults) {
    probe::Root r;
    json::Error e;
    ASSERT_TRUE(json::read_document(
        R"({"symbol":"ES\u00e9\n","time":-42,"levels":[{"p":5827.25,"tc":7},[1.5,2,3]],"tags":["a","b"],"scale":0.1})",
        r, e))
        << e.description;
    EXPECT_EQ(r.symbol, std::optional<std::string>("ES\xC3\xA9\n"));
    EXPECT_EQ(r.time, -42);
    // The document has no armed key, so this is the member's initial value.
    EXPECT_FALSE(r.armed);
    ASSERT_EQ(r.levels.size(), 2u);
    EXPECT_DOUBLE_EQ(r.levels[0].p, 5827.25);
    EXPECT_EQ(r.levels[0].bv, 0.0);
    EXPECT_EQ(r.levels[0].tc, 7u);
    EXPECT_DOUBLE_EQ(r.levels[1].p, 1.5);
    EXPECT_DOUBLE_EQ(r.levels[1].bv, 2);
    EXPECT_DOUBLE_EQ(r.levels[1].sv, 3);
    EXPECT_EQ(r.levels[1].tc, 0u);
    EXPECT_EQ(r.tags, (std::vector<std::string>{"a", "b"}));
    // 0.1 has no exact binary form, so the comparison is made at float precision against 0.1f.
    EXPECT_FLOAT_EQ(r.scale, 0.1f);
}

TEST(JsonReader, NumbersRoundTripExactly) {
    // Short forms take the fast path, long ones the full conversion; both must be exact.
    const char* texts[] = {"0.1",
                           "5827.25",
                           "-0.000123",
                           "1.7976931348623157e308",
                           "4.9e-324",
                           "123456789012345678901234567890",
                           "0.30000000000000004",
                           "9007199254740993",
                           "2.2250738585072014e-308",
                           "1e22",
                           "1e23",
                           "-12345678.87654321"};
    // The list picks hard roundings. 9007199254740993 is 2^53 + 1 and lies halfway between two
    // doubles, so it must go to the even one, 9007199254740992. 1e22 is the largest power of ten a
    // double holds exactly and 1e23 already needs rounding. 4.9e-324 is the smallest subnormal,
    // and 2.2250738585072014e-308 the smallest normal value.
    for (const char* t : texts) {
        json::Reader r(t);
        double v = 0;
        ASSERT_TRUE(r.read_double(v)) << t;
        // Compared for equality, not nearness, since an error in the last bit is what this test
        // looks for.
        EXPECT_EQ(v, std::strtod(t, nullptr)) << t;
    }
}

TEST(JsonReader, ReportsLineAndColumnOfTheFault) {
    probe::Root r;
    json::Error e;
    ASSERT_FALSE(json::read_document("{\n  \"time\": 1,\n  \"armed\": 3\n}", r, e));
    EXPECT_EQ(e.line, 3u);
    EXPECT_EQ(e.column, 12u);
    // The same position is repeated in words at the end of the description, so the fields and the
    // text must agree.
    EXPECT_EQ(e.description, "invalid type: integer `3`, expected a boolean at line 3 column 12");
}

// A text with no storage behind it (a default view) is refused as empty, at line 1, without
// handing a null pointer to the line count.
TEST(JsonReader, AnEmptyTextWithoutStorageIsRefusedAtItsStart) {
    // This goes through parse_value, which fills a general Value instead of a described record.
    json::Value v;
    json::Error e;
    EXPECT_FALSE(json::parse_value(std::string_view(), v, e));
    EXPECT_TRUE(e.failed());
    EXPECT_EQ(e.offset, 0u);
    EXPECT_EQ(e.line, 1u);
}

TEST(JsonReader, PullInterfaceWalksMaps) {
    // Maps keyed by free names (not records) are read through the cursor directly.
    json::Reader r(R"({"a":1,"b":[2,3],"a":4})");
    // The order of calls is fixed: begin_object once, then next_member and, unless done is set,
    // one call that consumes the member's value before the next key is asked for.
    ASSERT_TRUE(r.begin_object());
    std::vector<std::string> keys;
    for (;;) {
        std::string_view k;
        bool done;
        ASSERT_TRUE(r.next_member(k, done));
        if (done)
            break;
        // The view owns no characters, so the key is copied before the reader moves on.
        keys.emplace_back(k);
        // Skipping passes over the whole value, so the array under "b" counts as one step and its
        // elements never show up as members.
        ASSERT_TRUE(r.skip_value());
    }
    EXPECT_TRUE(r.finish());
    // "a" is reported twice. The cursor does not look for repeated names, unlike the record
    // binding, which refuses a listed key that comes again.
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "a"}));
}

TEST(JsonReader, FirstErrorWins) {
    json::Reader r("[1,2");
    // The first message is the one nearest the cause, so a later failure must not replace it.
    r.fail("first");
    r.fail("second");
    // rfind with position 0 tests only for a prefix, which leaves room for the text that may
    // follow the message.
    EXPECT_EQ(r.error().description.rfind("first", 0), 0u);
    bool done;
    // Once an error is set, reading stops: the text does hold an element, 1, yet the call returns
    // false. A loop that checks each result therefore ends at once.
    EXPECT_FALSE(r.next_element(done));
}

} // namespace
