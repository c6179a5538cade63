// The option book's rows read with simdjson agree with the QJsonDocument reading on every body:
// well-formed books, repeated members, numbers written as integers, values of the wrong kind,
// escaped names, and bodies that are not a book at all.
#include <gtest/gtest.h>

#include "data/feeds/OptionBookRows.h"

using namespace quorvane;

namespace {

// Runs each body through the fast reader and the reference reader and requires the same rows in
// the same order. Fields are compared exactly, with no tolerance, since both readers start from
// the same text. Agreement alone would also hold if both were wrong in the same way, so the first
// four bodies are then checked against written-out values.
bool sameRows(const std::vector<OptionBookRow>& a, const std::vector<OptionBookRow>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].instrument != b[i].instrument || a[i].markIv != b[i].markIv ||
            a[i].openInterest != b[i].openInterest || a[i].underlying != b[i].underlying)
            return false;
    return true;
}

TEST(OptionBookRows, TheFastReadingAgreesWithTheReference) {
    // The checks after the loop pick bodies 0 to 3 by position, so a new body belongs at the end.
    const QByteArray bodies[] = {
        R"({"result":[{"instrument_name":"BTC-27JUN25-100000-C","mark_iv":51.25,"open_interest":12,
            "underlying_price":97012.5,"volume":3},{"instrument_name":"BTC-27JUN25-100000-P","mark_iv":0,
            "open_interest":4.5,"underlying_price":97012.5}],"usIn":1})",
        R"({"result":[{"instrument_name":"A","mark_iv":1,"mark_iv":2,"open_interest":"7","underlying_price":null}]})",
        R"({"result":[{"instrument_name":"B\u002dX","mark_iv":-3e1,"open_interest":18446744073709551615,
            "underlying_price":true},42,"text",[1],{}]})",
        R"({"result":[{"instrument_name":5}],"result":[{"instrument_name":"last wins"}]})",
        R"({"result":{"instrument_name":"not a list"}})",
        R"([{"result":[{"instrument_name":"A"}]}])",
        R"({"result":[{"instrument_name":"cut)",
        "not json",
        "",
        R"({"result":[{"instrument_name":"\ud800 lone","mark_iv":1e400}]})",
        R"({"result":[]} trailing)",
    };
    for (const QByteArray& body : bodies) {
        SCOPED_TRACE(body.left(60).toStdString());
        // For bodies that are cut short or not JSON no particular result is asked for, only that
        // both readers give the same one.
        EXPECT_TRUE(sameRows(readOptionBookRows(body), readOptionBookRowsReference(body)));
    }
    const std::vector<OptionBookRow> rows = readOptionBookRows(bodies[0]);
    // Asserted because the lines below index both rows.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].instrument, QStringLiteral("BTC-27JUN25-100000-C"));
    EXPECT_EQ(rows[0].markIv, 51.25);
    // The body writes 12 without a decimal point, and it must still arrive as a double.
    EXPECT_EQ(rows[0].openInterest, 12.0);
    EXPECT_EQ(rows[1].openInterest, 4.5);
    EXPECT_EQ(readOptionBookRows(bodies[1]).front().markIv, 2.0) << "the last of a repeated member";
    EXPECT_EQ(readOptionBookRows(bodies[1]).front().openInterest, 0.0) << "text is not a number";
    // The object, 42, the text, the list and the empty object each give a row, so rows keep the
    // positions of the elements.
    EXPECT_EQ(readOptionBookRows(bodies[2]).size(), 5u) << "an element that is not an object reads empty";
    EXPECT_EQ(readOptionBookRows(bodies[2]).front().instrument, QStringLiteral("B-X"));
    // When the whole list is repeated the later one replaces the earlier; the rows are not joined.
    EXPECT_EQ(readOptionBookRows(bodies[3]).front().instrument, QStringLiteral("last wins"));
}

} // namespace
