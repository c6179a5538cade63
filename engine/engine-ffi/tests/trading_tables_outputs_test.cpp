// Orders and time-and-sales results, every field of every record and the failure texts, held
// to the outputs they had before their readers were tuned for speed: the benchmark's documents
// (as digests of the full listing) and hostile ones (escaped and repeated keys, non-ASCII and
// malformed UTF-8, numbers at and beyond their limits), listed whole.
#include "engine_owned.h"
#include "quorvane_engine.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

#include "../../../bench/engine_orders/trading_docs.h"

namespace {

// Seventeen significant digits are enough to tell any two different doubles apart, so a last-bit
// change in a parsed number changes the listing: 0.1 comes out as 0.10000000000000001 and 1e23 as
// 9.9999999999999992e+22. The sign of zero shows too, as "-0" against "0".
void add_double(std::string& s, double v) {
    // The longest result of this format has 24 characters (sign, 17 digits, point and an exponent
    // such as e-308), so 40 bytes leave room for it and the terminator.
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    s += b;
}

// A fixed-width text field whole, so a change in cutting or filling shows: its bytes up to the
// trailing run of NULs, then "~" and the length of that run.
void add_field(std::string& s, const char* f, std::size_t width) {
    // Scans back from the full width instead of stopping at the first NUL, so a NUL inside the
    // text counts as content. The five bytes a, NUL, b, newline, tab in a 24-byte id give
    // "a\x00b\x0a\x09~19". A field of NULs alone gives "~24", and the test of end comes first so
    // that this case does not read before the field.
    std::size_t end = width;
    while (end > 0 && f[end - 1] == '\0')
        --end;
    for (std::size_t i = 0; i < end; ++i) {
        // Bytes above 0x7F are negative where plain char is signed. Without the cast they would be
        // sign-extended when passed to snprintf, and 0xC3 would print as ffffffc3 cut to the
        // buffer instead of c3.
        const auto c = static_cast<unsigned char>(f[i]);
        // Printable ASCII stands for itself, apart from the backslash, which is written as \x5c so
        // that a backslash in the data cannot be mistaken for the start of an escape made here.
        // Non-ASCII text is therefore listed byte by byte, which shows exactly where a multi-byte
        // character was cut.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            s += static_cast<char>(c);
        } else {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02x", c);
            s += b;
        }
    }
    // The run length proves both the zero filling and the terminator: "~1" is a text that fills
    // its field up to the last byte, and "~0" would mean that no NUL is left at all.
    s += '~' + std::to_string(width - end);
}

// Both listing functions call this straight after a null workspace, with no other engine call
// between, so the message belongs to that failure. It is copied into the returned string, and the
// prefix keeps a failure from looking like a listing.
std::string failure() { return "failed: " + std::string(quorvane_last_error_message()); }

// Turns one orders document into text that can be compared whole: a header with the counters, then
// one line for each row, or the failure text. Everything is copied into the string while the
// workspace is still owned here, so nothing returned points into engine memory.
std::string orders_listing(const char* doc) {
    using Orders = EngineOwned<QuorvaneOrdersV2Workspace, quorvane_orders_v2_free_workspace>;
    // The owner pairs the workspace with its matching free function, so it is released on each
    // return path, after the listing has been built.
    const Orders w(quorvane_orders_v2_compute_workspace_from_json(doc));
    if (!w)
        return failure();
    // The three status counters are listed beside the row count, so a row sorted into the wrong
    // group shows even when its own fields are right. A row without a known status counts as
    // working: one Rejected row and two rows with no status give "rows 3 working 2 filled 0 closed
    // 1". The bookkeeping words appear when the stored array length and the row count disagree,
    // and no expected text in the hostile cases holds them.
    std::string s = "rows " + std::to_string(w->row_count) + " working " + std::to_string(w->working_count) +
                    " filled " + std::to_string(w->filled_count) + " closed " + std::to_string(w->closed_count) +
                    (w->rows_length_ == w->row_count ? "" : " bookkeeping differs") + "\n";
    // The order of rows is part of the result, since each line is appended in index order. With no
    // rows the listing is the header line alone.
    for (std::size_t i = 0; i < w->row_count; ++i) {
        const QuorvaneOrdersV2Row& r = w->rows[i];
        // The width comes from the field's own array, so the "~" count follows its declared size.
        // In the expected texts an empty id reads "~24" and an empty symbol "~16"; resizing either
        // field changes the listings even if the parsing stays the same.
        add_field(s, r.id, sizeof r.id);
        s += '|';
        add_field(s, r.symbol, sizeof r.symbol);
        // The codes are side, status, type, tif, text_cut and reserved, in that order. BUY,
        // Filled, STP_LMT and GTC give "0,2,3,1,0,0", and 255 marks a missing or unknown word in
        // the first four. In text_cut a cut symbol adds 2 and a cut id adds 1, so both give 3. The
        // reserved bytes are joined with OR, so a stray bit in one of them makes the last number
        // nonzero.
        s += '|' + std::to_string(r.side) + ',' + std::to_string(r.status) + ',' + std::to_string(r.type) + ',' +
             std::to_string(r.tif) + ',' + std::to_string(r.text_cut) + ',' +
             std::to_string(r.reserved[0] | r.reserved[1] | r.reserved[2]) + '|';
        // This order is the listing's own and differs from that of a positional row, where the
        // type stands between filled and limit, and the status and tif stand before placed_ms. The
        // row ["A1","ES","S",2,1,"MKT",0,0,0,"Rejected","IOC",7] ends as "2,1,0,0,0,7".
        for (double v : {r.qty, r.filled, r.limit, r.stop, r.avg_fill}) {
            add_double(s, v);
            s += ',';
        }
        // The time is printed as an integer and does not pass through add_double, because a double
        // cannot hold every 64-bit value: 9223372036854775807 would come out rounded.
        s += std::to_string(r.placed_ms) + '\n';
    }
    return s;
}

// Does for a time-and-sales document what orders_listing does for orders. The symbol argument is
// the one used when the document gives none or null; a symbol in the document replaces it, so "ES"
// with "CL" in the document lists CL.
std::string tape_listing(const char* symbol, const char* doc) {
    using Tape = EngineOwned<QuorvaneTimeSalesV2Workspace, quorvane_time_sales_v2_free_workspace>;
    const Tape w(quorvane_time_sales_v2_compute_workspace_from_json(symbol, doc));
    if (!w)
        return failure();
    std::string s = "symbol ";
    // The width takes in one byte past the stored length, which must be the terminator, so a sound
    // symbol ends in "~1". A missing terminator would give "~0", and a length counted too long
    // over NULs would give a larger number.
    add_field(s, w->symbol, w->symbol_length_ + 1);
    s += " prints " + std::to_string(w->print_count);
    // Minimum, maximum, net delta and volume, in that order. Prices of zero or below are left out
    // of the range, which is 0 and 0 when no print has a usable price. A buy of 3 at 70.5 and a
    // sell of 1 at 70.25 give "70.25 70.5 2 4". A print of unknown side adds to the volume but not
    // to the delta.
    for (double v : {w->min_price, w->max_price, w->net_delta, w->total_volume}) {
        s += ' ';
        add_double(s, v);
    }
    s += w->rows_length_ == w->print_count ? "\n" : " bookkeeping differs\n";
    for (std::size_t i = 0; i < w->print_count; ++i) {
        const QuorvaneTimeSalesV2Print& p = w->prints[i];
        s += std::to_string(p.ts) + '|';
        add_double(s, p.price);
        // The whole-number size is rounded with halves going up and held at 4294967295, and
        // size_inexact is 1 when that changed the value: 2.5 lists as 3 with the flag set, and
        // 1e20 as 4294967295 with the flag set. The side is 0 for a buy, 1 for a sell and 2 for
        // anything else.
        s += '|' + std::to_string(p.size) + ',' + std::to_string(p.side) + ',' + std::to_string(p.size_inexact) + ',' +
             std::to_string(p.reserved[0] | p.reserved[1]) + '|';
        // The unrounded size sits in a separate array under the same index as its print. Listing
        // the two together shows if the arrays slip out of step, and keeps values the integer
        // cannot hold, such as 4294967295.5 or -0.
        add_double(s, w->exact_sizes[i]);
        s += '\n';
    }
    return s;
}

// This is the 64-bit FNV-1a hash: each byte is XORed in first and the product taken afterwards,
// starting from the standard offset basis. Swapping the two steps or changing a constant would
// invalidate every stored digest. It serves to notice changes, not to resist deliberate
// collisions.
std::string digest(const std::string& listing) {
    std::uint64_t h = 14695981039346656037ULL;
    // The loop variable is unsigned so that a byte above 0x7F would enter as 128 to 255 on every
    // platform and not sign-extended. The product wraps modulo 2^64, which is defined for unsigned
    // types and is part of the hash.
    for (unsigned char c : listing)
        h = (h ^ c) * 1099511628211ULL;
    char b[24];
    // Zero padding gives every digest 16 digits, so one with leading zeros still matches its
    // stored text. PRIx64 picks the right length modifier for the 64-bit type on each platform.
    std::snprintf(b, sizeof b, "%016" PRIx64, h);
    return b;
}

// These listings run to thousands of lines, so only their digests are stored. The generated
// documents are part of what is pinned: changing trading_docs can alter a digest even when the
// engine is untouched.
TEST(TradingTablesOutputs, BenchmarkDocumentsListTheSame) {
    struct Case {
        const char* table;
        int rows;
        const char* digest;
    };
    const Case cases[] = {
        {"orders", 1, "fb1c963b27a67ded"}, {"orders", 997, "a9df75d0b63b8a46"}, {"orders", 10000, "bd8608a68c5b74cf"},
        {"tape", 1, "f3c168b9f8bfd01b"},   {"tape", 997, "6dfeffbdeab7d410"},   {"tape", 10000, "3d1db165c8ad41e6"},
    };
    for (const Case& c : cases) {
        // Building a std::string makes this a comparison of text; comparing the two pointers would
        // depend on whether equal literals share an address.
        const bool orders = std::string(c.table) == "orders";
        // The temporary document string lives until the end of this whole statement, so the
        // pointer from c_str() stays valid while the engine reads it. The listing no longer refers
        // to it afterwards.
        const std::string listing = orders ? orders_listing(trading_docs::ordersDoc(c.rows).c_str())
                                           : tape_listing("ES", trading_docs::tapeDoc(c.rows).c_str());
        // Checks the record count apart from the digest, so a refused document or a wrong count is
        // told from a changed field. Orders must start with "rows N " and tapes contain " prints N
        // ". The space after the number matters: without it, a count of 1 would also match 10000.
        EXPECT_EQ(listing.rfind("rows " + std::to_string(c.rows) + " ", 0) == 0 ||
                      listing.find(" prints " + std::to_string(c.rows) + " ") != std::string::npos,
                  true)
            << c.table << " " << c.rows << "\n"
            << listing.substr(0, 400);
        // A digest cannot say what changed, so the first 400 characters go into the message. In a
        // failure that is normally the whole text; in a long listing it is the header and the
        // first few rows.
        EXPECT_EQ(digest(listing), c.digest) << c.table << " " << c.rows << "\n" << listing.substr(0, 400);
    }
}

// Failure texts are compared whole, with their line and column, so a reader that refuses the same
// document at another position fails here. The UTF-8 cases also fix the order of checks: bad bytes
// in a skipped value, after a wrong type or after the root are reported as bad UTF-8, ahead of any
// JSON fault.
TEST(TradingTablesOutputs, HostileOrdersListTheSame) {
    struct Case {
        const char* what;
        const char* doc;
        const char* listing;
    };
    const Case cases[] = {
        {"escaped keys and values",
         R"({"orders":[{"st\u0061tus":"F\u0069lled","\u0069d":"x\u00e9y\"q\\","side":"B\u0055Y","\u0074if":"G\u0054C",)"
         R"("type":"S\u0054P_LMT","sym\u0062ol":"E\/S"}]})",
         "rows 1 working 0 filled 1 closed 0\n"
         "x\\xc3\\xa9y\"q\\x5c~17|E/S~13|0,2,3,1,0,0|0,0,0,0,0,0\n"},
        {"repeated key", R"({"orders":[{"id":"a","qty":1,"id":"b"}]})",
         "failed: orders_v2: JSON parse failed: duplicate field `id` at line 1 column 35"},
        {"repeated key, once escaped", R"({"orders":[{"status":"Filled","st\u0061tus":"Open"}]})",
         "failed: orders_v2: JSON parse failed: duplicate field `status` at line 1 column 45"},
        {"repeated root key", R"({"orders":[],"orders":[{}]})",
         "failed: orders_v2: JSON parse failed: duplicate field `orders` at line 1 column 23"},
        {"non-ASCII texts cut inside a character",
         "{\"orders\":[{\"id\":\"\xd0\xbe\xd1\x80\xd0\xb4\xd0\xb5\xd1\x80-\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82"
         "\xac\xe2\x82\xac\",\"symbol\":\"\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\","
         "\"side\":\"\xf0\x9f\x98\x80\",\"note\":\"caf\xc3\xa9\"}]}",
         "rows 1 working 1 filled 0 closed 0\n"
         "\\xd0\\xbe\\xd1\\x80\\xd0\\xb4\\xd0\\xb5\\xd1\\x80-"
         "\\xe2\\x82\\xac\\xe2\\x82\\xac\\xe2\\x82\\xac\\xe2\\x82\\xac~1|"
         "\\xe2\\x82\\xac\\xe2\\x82\\xac\\xe2\\x82\\xac\\xe2\\x82\\xac\\xe2\\x82\\xac~1|255,255,255,0,3,0|0,0,0,0,0,"
         "0\n"},
        {"NUL and control escapes in texts", R"({"orders":[{"id":"a\u0000b\n\t","symbol":"\ud83d\ude00x"}]})",
         "rows 1 working 1 filled 0 closed 0\n"
         "a\\x00b\\x0a\\x09~19|\\xf0\\x9f\\x98\\x80x~11|255,255,255,0,0,0|0,0,0,0,0,0\n"},
        {"malformed UTF-8 in a text", "{\"orders\":[{\"id\":\"\xff\"}]}",
         "failed: orders_v2: orders_json pointer is null or not UTF-8"},
        {"malformed UTF-8 in a key", "{\"orders\":[{\"i\xc3\x28\":1}]}",
         "failed: orders_v2: orders_json pointer is null or not UTF-8"},
        {"malformed UTF-8 in a skipped value", "{\"orders\":[{\"x\":[\"\xed\xa0\x80\"]}]}",
         "failed: orders_v2: orders_json pointer is null or not UTF-8"},
        {"malformed UTF-8 after a syntax fault", "{\"orders\":[{\"id\":1}],\"x\":\"\xc0\x80\"}",
         "failed: orders_v2: orders_json pointer is null or not UTF-8"},
        {"malformed UTF-8 after the root", "{\"orders\":[]} \xe2\x82",
         "failed: orders_v2: orders_json pointer is null or not UTF-8"},
        {"overlong in a long text", "{\"orders\":[{\"id\":\"abcdefghijklmnop\xc1\xbf\"}]}",
         "failed: orders_v2: orders_json pointer is null or not UTF-8"},
        {"lone surrogate escape", R"({"orders":[{"id":"\ud800x"}]})",
         "failed: orders_v2: JSON parse failed: lone leading surrogate in hex escape at line 1 column 25"},
        {"numbers at their limits",
         R"({"orders":[{"qty":1.7976931348623157e308,"filled":-0,"limit":123456789012345678901234567890,)"
         R"("stop":1e-400,"avg_fill":0.30000000000000004441,"placed_ms":9223372036854775807},)"
         R"({"qty":4.9e-324,"limit":-1E+2,"avg_fill":12345678901234567890.5e-10,"placed_ms":-9223372036854775808},)"
         R"({"placed_ms":-0,"qty":9007199254740993,"limit":0.1,"stop":1e22,"avg_fill":1e23}]})",
         "rows 3 working 3 filled 0 closed 0\n"
         "~24|~16|255,255,255,0,0,0|1.7976931348623157e+308,-0,1.2345678901234568e+29,0,0.30000000000000004,"
         "9223372036854775807\n"
         "~24|~16|255,255,255,0,0,0|4.9406564584124654e-324,0,-100,0,1234567890.1234567,-9223372036854775808\n"
         "~24|~16|255,255,255,0,0,0|9007199254740992,0,0.10000000000000001,1e+22,9.9999999999999992e+22,0\n"},
        {"number beyond the double range", R"({"orders":[{"qty":1e309}]})",
         "failed: orders_v2: JSON parse failed: number out of range at line 1 column 19"},
        {"integer beyond i64", R"({"orders":[{"placed_ms":9223372036854775808}]})",
         "failed: orders_v2: JSON parse failed: invalid value: integer `9223372036854775808`, expected i64 at line 1 "
         "column 25"},
        {"integer below i64", R"({"orders":[{"placed_ms":-9223372036854775809}]})",
         "failed: orders_v2: JSON parse failed: invalid value: integer `-9223372036854775809`, expected i64 at line 1 "
         "column 25"},
        {"fraction where an integer goes", R"({"orders":[{"placed_ms":17.0}]})",
         "failed: orders_v2: JSON parse failed: invalid type: floating point `17.0`, expected i64 at line 1 column 25"},
        {"null where a number goes", R"({"orders":[{"qty":null}]})",
         "failed: orders_v2: JSON parse failed: invalid type: null, expected f64 at line 1 column 19"},
        {"string where a number goes", R"({"orders":[{"limit":"5000.25"}]})",
         "failed: orders_v2: JSON parse failed: invalid type: string \"5000.25\", expected f64 at line 1 column 21"},
        {"number where a text goes", R"({"orders":[{"status":2}]})",
         "failed: orders_v2: JSON parse failed: invalid type: integer `2`, expected a string at line 1 column 22"},
        {"leading zero", R"({"orders":[{"qty":01}]})",
         "failed: orders_v2: JSON parse failed: invalid number at line 1 column 20"},
        {"bare sign", R"({"orders":[{"qty":-}]})",
         "failed: orders_v2: JSON parse failed: invalid number at line 1 column 20"},
        {"positional rows and unknown keys",
         " {\"x\" : {\"orders\":[1]},\n \"orders\" : [ [\"A1\",\"ES\",\"S\",2,1,\"MKT\",0,0,0,\"Rejected\",\"IOC\",7] ,"
         "{ } , {\"extra\":[true,false,null,{\"a\":[]}],\"qty\":3} ] } ",
         "rows 3 working 2 filled 0 closed 1\n"
         "A1~22|ES~14|1,4,0,2,0,0|2,1,0,0,0,7\n"
         "~24|~16|255,255,255,0,0,0|0,0,0,0,0,0\n"
         "~24|~16|255,255,255,0,0,0|3,0,0,0,0,0\n"},
        {"positional row too long", R"({"orders":[["a","b","c",1,2,"d",3,4,5,"e","f",6,7]]})",
         "failed: orders_v2: JSON parse failed: invalid length 13, expected fewer elements in array at line 1 column "
         "49"},
        {"rows not an array", R"({"orders":{}})",
         "failed: orders_v2: JSON parse failed: invalid type: map, expected a sequence at line 1 column 11"},
        {"row not a record", R"({"orders":[7]})",
         "failed: orders_v2: JSON parse failed: invalid type: integer `7`, expected struct OrdersJsonRow at line 1 "
         "column 12"},
        {"trailing comma", R"({"orders":[{"id":"a",}]})",
         "failed: orders_v2: JSON parse failed: trailing comma at line 1 column 22"},
        {"cut document", R"({"orders":[{"id":"a")",
         "failed: orders_v2: JSON parse failed: EOF while parsing an object at line 1 column 21"},
        {"unterminated text", R"({"orders":[{"id":"abc)",
         "failed: orders_v2: JSON parse failed: EOF while parsing a string at line 1 column 22"},
        {"bad escape", R"({"orders":[{"id":"\q"}]})",
         "failed: orders_v2: JSON parse failed: invalid escape at line 1 column 20"},
        {"raw control character", "{\"orders\":[{\"id\":\"a\tb\"}]}",
         "failed: orders_v2: JSON parse failed: control character (\\u0000-\\u001F) found while parsing a string at "
         "line 1 column 20"},
        {"trailing characters", R"({"orders":[]} {})",
         "failed: orders_v2: JSON parse failed: trailing characters at line 1 column 15"},
        {"texts exactly fitting and one past",
         R"({"orders":[{"id":"01234567890123456789012","symbol":"0123456789012345"}]})",
         "rows 1 working 1 filled 0 closed 0\n"
         "01234567890123456789012~1|012345678901234~1|255,255,255,0,2,0|0,0,0,0,0,0\n"},
        {"integers in every plain form",
         R"({"orders":[{"placed_ms":123456789012345678},{"placed_ms":-123456789012345678},)"
         R"({"placed_ms":1234567890123456789},{"placed_ms":0},{"placed_ms":-1},["","","",0,0,"",0,0,0,"","",42]]})",
         "rows 6 working 6 filled 0 closed 0\n"
         "~24|~16|255,255,255,0,0,0|0,0,0,0,0,123456789012345678\n"
         "~24|~16|255,255,255,0,0,0|0,0,0,0,0,-123456789012345678\n"
         "~24|~16|255,255,255,0,0,0|0,0,0,0,0,1234567890123456789\n"
         "~24|~16|255,255,255,0,0,0|0,0,0,0,0,0\n"
         "~24|~16|255,255,255,0,0,0|0,0,0,0,0,-1\n"
         "~24|~16|255,255,255,0,0,0|0,0,0,0,0,42\n"},
        {"integer with a leading zero", R"({"orders":[{"placed_ms":007}]})",
         "failed: orders_v2: JSON parse failed: invalid number at line 1 column 26"},
        {"integer with an exponent", R"({"orders":[{"placed_ms":1E3}]})",
         "failed: orders_v2: JSON parse failed: invalid type: floating point `1E3`, expected i64 at line 1 column 25"},
        {"integer with a fraction of zeros", R"({"orders":[{"placed_ms":-5.000}]})",
         "failed: orders_v2: JSON parse failed: invalid type: floating point `-5.000`, expected i64 at line 1 column "
         "25"},
        {"bare minus before an integer", R"({"orders":[{"placed_ms":-}]})",
         "failed: orders_v2: JSON parse failed: invalid number at line 1 column 26"},
        {"integer run into a letter", R"({"orders":[{"placed_ms":12x}]})",
         "failed: orders_v2: JSON parse failed: expected `,` or `}` at line 1 column 27"},
        {"integer cut by the end of the text", R"({"orders":[{"placed_ms":12)",
         "failed: orders_v2: JSON parse failed: EOF while parsing an object at line 1 column 27"},
        {"repeated key after a whole row in order",
         R"({"orders":[{"id":"a","symbol":"b","side":"BUY","qty":1,"filled":0,"type":"LMT","limit":1,"stop":0,)"
         R"("avg_fill":0,"status":"New","tif":"DAY","placed_ms":1,"id":"c"}]})",
         "failed: orders_v2: JSON parse failed: duplicate field `id` at line 1 column 158"},
        {"keys in order with white space around them",
         "{\"orders\":[{ \"id\" :\"a\" ,\n\t\"symbol\":\"b\",\"side\" : \"S\",\r\n\"qty\"\n:\n2}]}",
         "rows 1 working 1 filled 0 closed 0\n"
         "a~23|b~15|1,255,255,0,0,0|2,0,0,0,0,0\n"},
        {"keys out of order",
         R"({"orders":[{"placed_ms":3,"tif":"IOC","id":"z","status":"Filled","qty":2,"side":"s"}]})",
         "rows 1 working 0 filled 1 closed 0\n"
         "z~23|~16|1,2,255,2,0,0|2,0,0,0,0,3\n"},
        {"keys that start or end like listed ones",
         R"({"orders":[{"id":"a","symbolX":"b","symbol":"c","sym":"d","Side":"BUY","side ":"SELL","qty":1}]})",
         "rows 1 working 1 filled 0 closed 0\n"
         "a~23|c~15|255,255,255,0,0,0|1,0,0,0,0,0\n"},
        {"key with an escaped quote", R"({"orders":[{"id\"":"a","id":"b"}]})",
         "rows 1 working 1 filled 0 closed 0\n"
         "b~23|~16|255,255,255,0,0,0|0,0,0,0,0,0\n"},
        {"decimals at the edges of the short form",
         R"({"orders":[{"qty":-0.0,"filled":0.1234567890123456789,"limit":123456789012345678.9,)"
         R"("stop":9007199254740993.0,"avg_fill":0.00000000000000000000001},)"
         R"({"qty":1234567890123456789,"filled":12345678901234567890,"limit":0.0000000000000000000001,)"
         R"("stop":900719925474099.3,"avg_fill":5e-324}]})",
         "rows 2 working 2 filled 0 closed 0\n"
         "~24|~16|255,255,255,0,0,0|-0,0.12345678901234568,1.2345678901234568e+17,9007199254740992,9.9999999999999996e-"
         "24,0\n"
         "~24|~16|255,255,255,0,0,0|1.2345678901234568e+18,1.2345678901234567e+19,1e-22,900719925474099.25,4."
         "9406564584124654e-324,0\n"},
        {"decimal point without digits", R"({"orders":[{"qty":1.}]})",
         "failed: orders_v2: JSON parse failed: invalid number at line 1 column 21"},
        {"decimal point before an exponent", R"({"orders":[{"qty":1.e5}]})",
         "failed: orders_v2: JSON parse failed: invalid number at line 1 column 21"},
        {"two decimal points", R"({"orders":[{"qty":1.2.3}]})",
         "failed: orders_v2: JSON parse failed: expected `,` or `}` at line 1 column 22"},
        {"decimal with a leading zero", R"({"orders":[{"limit":00.5}]})",
         "failed: orders_v2: JSON parse failed: invalid number at line 1 column 22"},
        {"decimal without an integer part", R"({"orders":[{"limit":-.5}]})",
         "failed: orders_v2: JSON parse failed: invalid number at line 1 column 22"},
        {"decimal cut by the end of the text", R"({"orders":[{"limit":5000.)",
         "failed: orders_v2: JSON parse failed: EOF while parsing a value at line 1 column 26"},
    };
    // EXPECT lets the loop go on after a mismatch, so one run reports every case that changed,
    // each named by its what text.
    for (const Case& c : cases)
        EXPECT_EQ(orders_listing(c.doc), c.listing) << c.what;
}

// Besides the JSON faults shared with orders, these cases hold the rules of the tape itself: an
// empty prints array is a failure, a negative size is refused while -0 is accepted, and a symbol
// with a NUL inside is refused.
TEST(TradingTablesOutputs, HostileTapesListTheSame) {
    // The symbol is a separate member because it is an input with its own checks: malformed UTF-8
    // there gives a message naming the symbol pointer, not the document.
    struct Case {
        const char* what;
        const char* symbol;
        const char* doc;
        const char* listing;
    };
    // The size cases sit on both sides of each rounding edge: 0.49999999999999994 gives 0 and 0.5
    // gives 1, while 4294967294.4999995 gives 4294967294 and 4294967294.5 gives 4294967295. Adding
    // 0.5 in double arithmetic and cutting off the fraction would get the first one wrong, since
    // that sum rounds to 1.
    const Case cases[] = {
        {"escaped keys and sides", "ES",
         R"({"sym\u0062ol":"N\u0051","pr\u0069nts":[{"\u0074s":5,"p":1.5,"s":2,"s\u0069de":"s\u0065ll"},)"
         R"({"side":"\u0042"}]})",
         "symbol NQ~1 prints 2 1.5 1.5 -2 2\n"
         "5|1.5|2,1,0,0|2\n"
         "0|0|0,0,0,0|0\n"},
        {"repeated key", "ES", R"({"prints":[{"ts":1,"ts":2}]})",
         "failed: time_sales_v2: JSON parse failed: duplicate field `ts` at line 1 column 25"},
        {"repeated key, once escaped", "ES", R"({"prints":[{"side":"buy","\u0073ide":"sell"}]})",
         "failed: time_sales_v2: JSON parse failed: duplicate field `side` at line 1 column 38"},
        {"repeated root key", "ES", R"({"symbol":"A","prints":[{}],"symbol":"B"})",
         "failed: time_sales_v2: JSON parse failed: duplicate field `symbol` at line 1 column 38"},
        {"non-ASCII symbols", "\xc3\xa9\xe2\x82\xac",
         "{\"prints\":[{\"s\":1,\"side\":\"\xe2\x82\xac\"}],\"note\":\"\xf0\x9f\x98\x80\"}",
         "symbol \\xc3\\xa9\\xe2\\x82\\xac~1 prints 1 0 0 0 1\n"
         "0|0|1,2,0,0|1\n"},
        {"non-ASCII symbol in the tape", "ES", "{\"symbol\":\"\xd0\xbe\xd1\x80\",\"prints\":[{}]}",
         "symbol \\xd0\\xbe\\xd1\\x80~1 prints 1 0 0 0 0\n"
         "0|0|0,2,0,0|0\n"},
        {"malformed UTF-8 in a side", "ES", "{\"prints\":[{\"side\":\"b\xff\"}]}",
         "failed: time_sales_v2: tape_json pointer is null or not UTF-8"},
        {"malformed UTF-8 in a key", "ES", "{\"prints\":[{\"\xf4\x90\x80\x80\":1}]}",
         "failed: time_sales_v2: tape_json pointer is null or not UTF-8"},
        {"malformed UTF-8 in the symbol argument", "E\xff", R"({"prints":[{}]})",
         "failed: time_sales_v2: symbol pointer is null or not UTF-8"},
        {"sizes at their limits", "ES",
         R"({"prints":[{"s":4294967295.5},{"s":1e20},{"s":0.49999999999999994},{"s":-0},{"s":2.5},{"s":1.5},)"
         R"({"s":1.7976931348623157e308},{"s":4294967294.5}]})",
         "symbol ES~1 prints 8 0 0 0 1.7976931348623157e+308\n"
         "0|0|4294967295,2,1,0|4294967295.5\n"
         "0|0|4294967295,2,1,0|1e+20\n"
         "0|0|0,2,1,0|0.49999999999999994\n"
         "0|0|0,2,0,0|-0\n"
         "0|0|3,2,1,0|2.5\n"
         "0|0|2,2,1,0|1.5\n"
         "0|0|4294967295,2,1,0|1.7976931348623157e+308\n"
         "0|0|4294967295,2,1,0|4294967294.5\n"},
        {"times and prices at their limits", "ES",
         R"({"prints":[{"ts":9223372036854775807,"p":-1},{"ts":-9223372036854775808,"p":1e308},)"
         R"({"ts":-0,"p":4.9e-324},{"p":0.1,"side":"S"}]})",
         "symbol ES~1 prints 4 4.9406564584124654e-324 1e+308 0 0\n"
         "9223372036854775807|-1|0,2,0,0|0\n"
         "-9223372036854775808|1e+308|0,2,0,0|0\n"
         "0|4.9406564584124654e-324|0,2,0,0|0\n"
         "0|0.10000000000000001|0,1,0,0|0\n"},
        {"negative size", "ES", R"({"prints":[{"s":-1e-300}]})",
         "failed: time_sales_v2: JSON parse failed: invalid value: a negative or non-finite size, expected a size of "
         "zero or more at line 1 column 24"},
        {"size beyond the double range", "ES", R"({"prints":[{"s":-1e400}]})",
         "failed: time_sales_v2: JSON parse failed: number out of range at line 1 column 17"},
        {"time beyond i64", "ES", R"({"prints":[{"ts":9223372036854775808}]})",
         "failed: time_sales_v2: JSON parse failed: invalid value: integer `9223372036854775808`, expected i64 at line "
         "1 column 18"},
        {"fractional time", "ES", R"({"prints":[{"ts":1.5}]})",
         "failed: time_sales_v2: JSON parse failed: invalid type: floating point `1.5`, expected i64 at line 1 column "
         "18"},
        {"null price", "ES", R"({"prints":[{"p":null}]})",
         "failed: time_sales_v2: JSON parse failed: invalid type: null, expected f64 at line 1 column 17"},
        {"null symbol keeps the argument", "NQ", R"({"symbol":null,"prints":[[1,2,3,"b"]]})",
         "symbol NQ~1 prints 1 2 2 3 3\n"
         "1|2|3,0,0,0|3\n"},
        {"symbol with a NUL", "ES", R"({"symbol":"A\u0000","prints":[{}]})",
         "failed: time_sales_v2: symbol contains an interior NUL byte"},
        {"no prints", "ES", R"({"symbol":"A","prints":[]})", "failed: time_sales_v2: tape has zero prints"},
        {"positional root and prints", "ES", R"(["CL",[[1,70.5,3,"BUY"],[2,70.25,1,"Sell"]]])",
         "symbol CL~1 prints 2 70.25 70.5 2 4\n"
         "1|70.5|3,0,0,0|3\n"
         "2|70.25|1,1,0,0|1\n"},
        {"positional print too long", "ES", R"({"prints":[[1,2,3,"b",5]]})",
         "failed: time_sales_v2: JSON parse failed: invalid length 5, expected fewer elements in array at line 1 "
         "column 23"},
        {"prints not an array", "ES", R"({"prints":"x"})",
         "failed: time_sales_v2: JSON parse failed: invalid type: string \"x\", expected a sequence at line 1 column "
         "11"},
        {"cut document", "ES", R"({"prints":[{"ts":1)",
         "failed: time_sales_v2: JSON parse failed: EOF while parsing an object at line 1 column 19"},
        {"trailing characters", "ES", R"({"prints":[{}]}])",
         "failed: time_sales_v2: JSON parse failed: trailing characters at line 1 column 16"},
        {"sizes rounding at halves", "ES",
         R"({"prints":[{"s":0.5},{"s":3.5},{"s":4294967294.4999995},{"s":1e-300},{"s":7.499999999999999},)"
         R"({"s":8.5000000000000018}]})",
         "symbol ES~1 prints 6 0 0 0 4294967314.5\n"
         "0|0|1,2,1,0|0.5\n"
         "0|0|4,2,1,0|3.5\n"
         "0|0|4294967294,2,1,0|4294967294.4999995\n"
         "0|0|0,2,1,0|1e-300\n"
         "0|0|7,2,1,0|7.4999999999999991\n"
         "0|0|9,2,1,0|8.5000000000000018\n"},
        {"times in every plain form", "ES",
         R"({"prints":[{"ts":-0},{"ts":999999999999999999},{"ts":-1700000000000},{"ts":1}]})",
         "symbol ES~1 prints 4 0 0 0 0\n"
         "0|0|0,2,0,0|0\n"
         "999999999999999999|0|0,2,0,0|0\n"
         "-1700000000000|0|0,2,0,0|0\n"
         "1|0|0,2,0,0|0\n"},
        {"time with a leading zero", "ES", R"({"prints":[{"ts":-01}]})",
         "failed: time_sales_v2: JSON parse failed: invalid number at line 1 column 20"},
        {"time with an exponent", "ES", R"({"prints":[{"ts":1e2}]})",
         "failed: time_sales_v2: JSON parse failed: invalid type: floating point `1e2`, expected i64 at line 1 column "
         "18"},
        {"repeated key after a whole print in order", "ES", R"({"prints":[{"ts":1,"p":2,"s":3,"side":"b","ts":4}]})",
         "failed: time_sales_v2: JSON parse failed: duplicate field `ts` at line 1 column 48"},
        {"prints in order, one cut after its key", "ES", R"({"prints":[{"ts":1,"p":2},{"ts":)",
         "failed: time_sales_v2: JSON parse failed: EOF while parsing a value at line 1 column 33"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tape_listing(c.symbol, c.doc), c.listing) << c.what;
}

// Small documents with a few bytes changed, inserted or removed, in the thousands: every
// listing (or failure text) folded into one digest. The edits lean on bytes that steer the
// reader: quotes, escapes, separators, digits, signs, exponents and broken UTF-8.
TEST(TradingTablesOutputs, MutatedDocumentsListTheSame) {
    // The first seed is for orders and the second for tapes. Both mix keyed and positional
    // records, so the edits reach either way of reading. Any change to a seed, even of its length,
    // alters the positions drawn later and so the final digest.
    const std::string seeds[] = {
        R"({"orders":[{"id":"ord-1","symbol":"ESZ6","side":"BUY","qty":2,"filled":1,"type":"LMT","limit":5000.25,)"
        R"("stop":0,"avg_fill":4999.5,"status":"PartiallyFilled","tif":"GTC","placed_ms":1700000000000},)"
        R"(["Aé","NQ","s",1.5e1,0,"STP_LMT",-2,3,0,"Cancelled","IOC",-7],{"x":[true,null],"qty":0.001}]})",
        R"({"symbol":"ESZ6","prints":[{"ts":1700000000000,"p":5000.25,"s":3,"side":"buy"},)"
        R"({"ts":-5,"p":0.5,"s":0.25,"side":"SELL"},[7,12.5,4294967295.5,"b"]]})",
    };
    // The letters a and b stand before the hex escapes because a hex escape takes in every hex
    // digit that follows it; right after \x80 they would become part of that escape.
    const char alphabet[] = "\"\\,:{}[]0123456789.eE-+ \nuab\x80\xc3\xa9\xe2\xff";
    // A fixed start makes every run draw the same edits, which the stored digest depends on. It
    // must not be zero, since the shifts and XORs below would then yield zero for ever.
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    // The state is captured by reference, so each call moves the one shared sequence forward.
    // Adding, dropping or reordering a call changes every document after it.
    const auto next = [&state](std::uint64_t bound) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // The result lies between 0 and bound - 1, and bound must not be zero. The document length
        // meets this: the seeds are far longer than the three bytes that the edits of one round
        // can remove.
        return state % bound;
    };
    std::string all;
    for (int i = 0; i < 4000; ++i) {
        const bool orders = i % 2 == 0;
        // Each round starts from a fresh copy of its seed, so edits do not pile up from one round
        // to the next and the documents stay close to valid.
        std::string doc = seeds[orders ? 0 : 1];
        // The number of edits, one to three, is drawn once before the first of them. Later edits
        // work on the text already changed, so they can undo or move an earlier one.
        for (std::uint64_t e = 0, edits = 1 + next(3); e < edits; ++e) {
            // The position, the byte and the kind of edit are drawn in separate statements, which
            // fixes their order; as arguments of one call they could be evaluated in either order.
            // All three are drawn even for a removal, which does not use the byte.
            const std::size_t at = next(doc.size());
            // The length less one leaves out the literal's closing NUL. An inserted NUL would end
            // the document early once it is passed as a C string.
            const char c = alphabet[next(sizeof alphabet - 1)];
            switch (next(3)) {
            case 0:
                doc[at] = c;
                break;
            case 1:
                // The position is always that of an existing byte, so an insertion goes before it
                // and never after the last one.
                doc.insert(doc.begin() + static_cast<std::ptrdiff_t>(at), c);
                break;
            default:
                // The count of 1 is needed, as erase with a position alone removes everything from
                // there to the end.
                doc.erase(at, 1);
                break;
            }
        }
        // Failure texts are folded in beside the listings, so a document that changes from refused
        // to accepted, or is refused with another message, alters the digest as a changed field
        // does.
        all += orders ? orders_listing(doc.c_str()) : tape_listing("ES", doc.c_str());
    }
    // A mismatch says only that at least one of the 4000 results differs. The excerpt covers just
    // the first few documents, so finding a later change takes a comparison of the full text from
    // two builds.
    EXPECT_EQ(digest(all), "1a6fff85d5a705fe") << all.substr(0, 2000);
}

} // namespace
