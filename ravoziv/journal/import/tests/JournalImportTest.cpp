// The import vocabulary as tables: presets and refused exports, delimiter and field splitting,
// header tokens, number and side cleaning, times in their zones, rows into fills, keys and the
// round-trip preview.
#include <gtest/gtest.h>

#include "LocalZone.h"
#include "Sandbox.h"
#include "journal/import/journal_import.h"
#include "market/WallClockZone.h"

#include <QDateTime>

#include <cmath>
#include <cstring>
#include <string>

using namespace quorvane;
using namespace quorvane::journal_import;

namespace {

// Expected instants are built from a plain UTC date and time, so they do not depend on the zone
// handling under test or on the machine's own zone.
qint64 utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc()).toMSecsSinceEpoch();
}

// An unknown id is recorded as a failure and the test goes on with an empty preset. That one is
// static because the function returns a reference, which must outlive the call.
const ImportPreset& preset(const char* id) {
    const ImportPreset* p = presetById(QString::fromLatin1(id));
    EXPECT_NE(p, nullptr) << id;
    static ImportPreset none;
    return p ? *p : none;
}

QStringList cells(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* i : items)
        out << QString::fromUtf8(i);
    return out;
}

// The price is the same for every fill, so tests built on this vary side, size, time, account and
// contract. The import key stays unset until a test assigns one.
TradeStore::ImportedFill fill(const char* account, const char* symbol, const char* side, int qty, qint64 ms,
                              const char* orderId = "") {
    TradeStore::ImportedFill f;
    f.timeMs = ms;
    f.symbol = QString::fromLatin1(symbol);
    f.side = QString::fromLatin1(side);
    f.qty = qty;
    f.price = 100;
    f.account = QString::fromLatin1(account);
    f.orderId = QString::fromLatin1(orderId);
    return f;
}

} // namespace

TEST(ImportPresets, SixInDetectionOrderFoundByExactId) {
    const QStringList ids = {"sierra-fills", "mw-executions", "nt8-executions", "tv-paper", "ibkr-flex", "tasty-csv"};
    ASSERT_EQ(presets().size(), ids.size());
    // The order is part of the behaviour, not a matter of display: a header that satisfies two
    // presets goes to the earlier one, as the detection table below checks. Moving an entry can
    // change how an export is read.
    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ(presets().at(i).id, ids.at(i));
    // Addresses are compared, so the lookup must hand back the list's own entry and not a copy.
    // The next two lines pin that the case of the id counts and that an empty id finds nothing.
    EXPECT_EQ(presetById(QStringLiteral("ibkr-flex")), &presets().at(4));
    EXPECT_EQ(presetById(QStringLiteral("IBKR-FLEX")), nullptr);
    EXPECT_EQ(presetById(QString()), nullptr);
    EXPECT_TRUE(presets().at(5).execIdAliases.isEmpty()) << "tastytrade fills are keyed synthetically";
    EXPECT_EQ(presets().at(4).defaultTimeZone, QStringLiteral("America/New_York"));
}

TEST(CsvReading, Delimiter) {
    struct Case {
        const char* text;
        char expected;
    };
    // Separators are counted on the first line and outside quotes. In the first case the five
    // commas of the second line lose to two semicolons; in the second the quoted comma counts for
    // nothing. Ties go to the comma, then the semicolon, then the tab: one tab against one comma
    // gives the comma, while three tabs beat two semicolons. With no separator at all the answer
    // is the comma.
    const Case cases[] = {
        {"a;b;c\nx,y,z,w,v,u\n", ';'},
        {"\"a,b\";c\n", ';'},
        {"a\tb,c\n", ','},
        {"a\tb\tc,d\n", '\t'},
        {"abc\n", ','},
        {"", ','},
        {"a,b;c\n", ','},
        {"a;b\tc\n", ';'},
        {"\"x\ny;z;w\"\na,b\n", ','},
        {"a;b;\t\t\t\n", '\t'},
        // A carriage return alone ends the first line too: the decimal commas below are no count.
        {"a;b;c\r1,5;2,5;3,5\r4,5;5,5;6,5\r", ';'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(detectDelimiter(QString::fromUtf8(c.text)), QLatin1Char(c.expected)) << c.text;
}

TEST(CsvReading, Splitting) {
    struct Case {
        const char* text;
        QList<QStringList> rows;
    };
    // A blank line and a line holding just an empty quoted field give no row, yet a lone comma
    // gives a row of two empty cells. The last row needs no line end. A quote may open in the
    // middle of a field: ab"c,d"e is the one cell abc,de. Short rows are not padded, so code that
    // reads a column must allow for rows narrower than the header.
    const Case cases[] = {
        {"a,\"b,\"\"c\"\"\nd\",e\n", {cells({"a", "b,\"c\"\nd", "e"})}},
        {"a,b\n\n\"\"\nc,d", {cells({"a", "b"}), cells({"c", "d"})}},
        {",\n", {cells({"", ""})}},
        {"", {}},
        // Lines ended by a carriage return alone (Excel's "CSV (Macintosh)"), by the pair, or by
        // both in one file; a carriage return inside quotes is the field's.
        {"a,b\rc,d\r", {cells({"a", "b"}), cells({"c", "d"})}},
        {"x\r\ny\r\n", {cells({"x"}), cells({"y"})}},
        {"a,b\r\nc,d\re,f\n\r\r", {cells({"a", "b"}), cells({"c", "d"}), cells({"e", "f"})}},
        {"\"a\rb\",c\r", {cells({"a\rb", "c"})}},
        {"ab\"c,d\"e,f\n", {cells({"abc,de", "f"})}},
        {"a,b,c\nd\n", {cells({"a", "b", "c"}), cells({"d"})}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseCsvText(QString::fromUtf8(c.text), QLatin1Char(',')), c.rows) << c.text;
    // With the semicolon as separator a comma would be ordinary text, and the quotes protect the
    // semicolon just as they protect a comma above.
    EXPECT_EQ(parseCsvText(QStringLiteral("a;\"b;c\";d"), QLatin1Char(';')), QList<QStringList>{cells({"a", "b;c", "d"})});
}

TEST(CsvReading, HeaderTokens) {
    struct Case {
        const char* cell;
        const char* token;
    };
    // Case and white space go, inside the words too, while punctuation such as #, the dot and the
    // slash stays. The byte-order mark must go as well, or the first column of a marked file would
    // match no alias.
    const Case cases[] = {{"Fill Price", "fillprice"}, {"Order #", "order#"},    {"Cum. net profit", "cum.netprofit"},
                          {" Symbol ", "symbol"},      {"BUY/SELL", "buy/sell"}, {"\xEF\xBB\xBFQuantity\t", "quantity"}};
    for (const Case& c : cases)
        EXPECT_EQ(headerToken(QString::fromUtf8(c.cell)), QLatin1String(c.token)) << c.cell;
}

TEST(CsvReading, PresetsAndRefusedExports) {
    struct Case {
        QStringList header;
        const char* preset; // null: none
        int reject;         // rule index, -1 none
    };
    // Several refusals are an accepted header short of one column: the second case lacks DateTime,
    // and the sixth lacks Qty. Tokens must match whole, so "Avg Fill Price" does not stand in for
    // "Fill Price" and a positions list is not taken for fills.
    const QList<Case> cases = {
        {cells({"ActivityType", "DateTime", "Symbol", "BuySell", "FillPrice", "FillExecutionServiceID"}), "sierra-fills",
         -1},
        {cells({"ActivityType", "Symbol", "BuySell", "FillPrice", "FillExecutionServiceID"}), nullptr, -1},
        {cells({"Account", "Ticket", "Symbol", "Time", "Action", "Quantity", "Price", "Commission"}), "mw-executions",
         -1},
        {cells({"Instrument", "Action", "Quantity", "Price", "Time", "ID", "E/X", "Position", "Order ID", "Commission",
                "Rate"}),
         "nt8-executions", -1},
        {cells({"Symbol", "Side", "Qty", "Fill Price", "Closing Time"}), "tv-paper", -1},
        {cells({"Symbol", "Side", "Fill Price", "Closing Time"}), nullptr, -1},
        {cells({"ClientAccountID", "Buy/Sell", "IBCommission", "Symbol", "Quantity", "TradePrice", "TradeDate"}),
         "ibkr-flex", -1},
        {cells({"Date", "Type", "Action", "Symbol", "Instrument Type", "Value", "Quantity", "Average Price",
                "Commissions", "Fees", "Multiplier", "Root Symbol", "Underlying Symbol", "Order #"}),
         "tasty-csv", -1},
        // A header that satisfies the first preset and a later one is the first.
        {cells({"ActivityType", "DateTime", "Symbol", "BuySell", "FillPrice", "FillExecutionServiceID", "Account",
                "Ticket", "Time", "Action", "Quantity", "Price", "Commission"}),
         "sierra-fills", -1},
        {cells({"Symbol", "TradeType", "EntryDateTime", "ExitDateTime", "Profit"}), nullptr, 0},
        {cells({"Trade number", "Instrument", "Cum. net profit", "ETD"}), nullptr, 1},
        {cells({"Symbol", "Side", "Qty", "Avg Fill Price"}), nullptr, 2},
        {cells({"Symbol", "NO_WS_GAINLOSS"}), nullptr, 3},
        {cells({"alpha", "beta", "gamma"}), nullptr, -1},
        {cells({"", " "}), nullptr, -1},
    };
    for (const Case& c : cases) {
        // The two detectors are asked separately about every header, which also pins that they do
        // not overlap here: a header with a refusal rule has no preset, and one with a preset has
        // no rule.
        const RejectRule* r = detectReject(c.header);
        if (c.reject < 0)
            EXPECT_EQ(r, nullptr) << c.header.join(',').toStdString();
        else
            EXPECT_EQ(r, &rejectRules().at(c.reject)) << c.header.join(',').toStdString();
        // No preset is compared as an empty string, which Qt holds equal to a null one, so a
        // mismatch prints the id that was found and not a pointer.
        const ImportPreset* p = detectPreset(c.header);
        EXPECT_EQ(p ? p->id : QString(), QString::fromLatin1(c.preset ? c.preset : ""))
            << c.header.join(',').toStdString();
    }
    EXPECT_TRUE(rejectRules().at(2).message.contains(QStringLiteral("POSITIONS export")));
}

TEST(CsvReading, ColumnsFollowAliasOrderNotColumnOrder) {
    // The header is laid out against the aliases on purpose: DateTime stands before TransDateTime
    // and Quantity before FilledQuantity, so taking the leftmost match would choose the wrong
    // column for both time and quantity.
    const QStringList header = cells({"ActivityType", "DateTime", "Symbol", "BuySell", "FillPrice", "Quantity",
                                      "FilledQuantity", "FillExecutionServiceID", "TransDateTime", "Symbol"});
    const ColumnMap m = resolveColumns(preset("sierra-fills"), header);
    // TransDateTime in column 8 is preferred for the time, and DateTime in column 1 is kept as the
    // fallback for it.
    EXPECT_EQ(m.time, 8);
    EXPECT_EQ(m.timeFallback, 1);
    EXPECT_EQ(m.symbol, 2) << "the first of two equal headers";
    EXPECT_EQ(m.quantity, 6) << "filledquantity is listed before quantity";
    EXPECT_EQ(m.execId, 7);
    EXPECT_EQ(m.activity, 0);
    // An index of -1 means that there is no such column. Callers must test for it before using it
    // to reach into a row.
    EXPECT_EQ(m.required, -1);
    EXPECT_EQ(m.commission, -1);
    // Here the required column is the fill price and the activity column is the status. The filter
    // test further down depends on both: a row without a fill price or with a cancelled status is
    // set aside. With no time column in the header, both time indexes stay -1.
    const ColumnMap tv = resolveColumns(preset("tv-paper"), cells({"Symbol", "Side", "Qty", "Fill Price", "Status"}));
    EXPECT_EQ(tv.required, 3);
    EXPECT_EQ(tv.activity, 4);
    EXPECT_EQ(tv.time, -1);
    EXPECT_EQ(tv.timeFallback, -1);
}

TEST(CellCleaning, Numbers) {
    struct Case {
        const char* cell;
        bool decimalComma;
        const char* clean;
    };
    // With both marks present the later one is the decimal: 1.234,50 gives 1234.50. A mark that
    // repeats groups thousands. A single comma before exactly three digits reads either way, so
    // the flag decides: 1,234 gives 1234 or 1.234. A leading zero or an empty whole part rules
    // grouping out, so 0,500 is 0.500 under both settings, and 12,5 is decimal because a group has
    // three digits. A single dot is a decimal mark whatever the flag says.
    const Case cases[] = {
        {"$1,234.50", false, "1234.50"},
        {"1.234,50", false, "1234.50"},
        {"1,234", false, "1234"},
        {"1,234", true, "1.234"},
        {"0,500", false, "0.500"},
        {"0,500", true, "0.500"},
        {"12,5", false, "12.5"},
        {"1,234,567", false, "1234567"},
        {"1.234.567", false, "1234567"},
        {"1 234,5", false, "1234.5"},
        {"1'234.5", false, "1234.5"},
        {"1.234", false, "1.234"},
        {"1.234", true, "1.234"},
        {"(12.50)", false, "-12.50"},
        {"-1,234", false, "-1234"},
        {"-0,123", false, "-0.123"},
        {",123", false, ".123"},
        {"\xC2\xA0"
         "2,04 $",
         true, "2.04"},
        {"  7 ", false, "7"},
        {"", false, ""},
        // Other currencies' signs, before or after; the accountant's negative with a sign inside;
        // French grouping by a narrow no-break space.
        {"\xE2\x82\xAC"
         "2.10",
         false, "2.10"},
        {"2,10 \xE2\x82\xAC", false, "2.10"},
        {"\xC2\xA3"
         "1,234.50",
         false, "1234.50"},
        {"\xC2\xA5"
         "1,500",
         false, "1500"},
        {"($2.10)", false, "-2.10"},
        {"(2,10 \xE2\x82\xAC)", true, "-2.10"},
        {"1\xE2\x80\xAF"
         "234,50",
         true, "1234.50"},
        {"()", false, "()"},
        {"(x)", false, "-x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cleanNumber(QString::fromUtf8(c.cell), c.decimalComma), QString::fromUtf8(c.clean)) << c.cell;
    bool ok = false;
    EXPECT_DOUBLE_EQ(readNumber(QStringLiteral("(12.50)"), false, &ok), -12.5);
    EXPECT_TRUE(ok) << "a parenthesised amount is read as a negative number";
    // ok is true from the call before, so finding it false shows that a failed read clears it. The
    // cleaned text is "-x", which keeps the letter and is therefore no number.
    readNumber(QStringLiteral("(x)"), false, &ok);
    EXPECT_FALSE(ok);
}

// What a spreadsheet saves for a long number it shows in scientific notation, and ids that only
// look a little like one.
TEST(CellCleaning, IdsAShortenedSpreadsheetWrote) {
    // Shortening loses digits: 1234567890123456 and 1234567890123457 both become 1.23457E+15, so
    // such a cell cannot tell two fills apart. The whole cell must have the form of digits, an
    // optional dot with digits after it, E, an optional sign and digits. An id that merely
    // contains an e between digits does not qualify, nor does 1.E+5, whose dot has no digits after
    // it.
    const struct {
        const char* cell;
        bool shortened;
    } cases[] = {
        {"1.23457E+15", true}, {"1.2E+11", true}, {"1E5", true},           {"-1.5e-3", true},
        {"T1", false},         {"", false},       {"123456789012", false}, {"0000e0d5.65a1b2c3.01.01", false},
        {"1.2E", false},       {"E5", false},     {"1.23457E+15x", false}, {"1.E+5", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spreadsheetShortened(QString::fromLatin1(c.cell)), c.shortened) << c.cell;
}

// The number read from a cell is what Qt's reader makes of its cleaned text, to the bit, also
// where the quick reader hands over (signs, exponents, words, overflow, several dots).
TEST(CellCleaning, NumbersReadAsQtReadsThem) {
    // Some of these test rounding rather than form. 9007199254740993 is one more than 2 to the
    // 53rd, which a double cannot hold, and 2.2250738585072014e-308 is the smallest normal double.
    // A quick reader that scales digits by a power of ten must give way on such values or be off
    // in the last bit.
    const char* const cells[] = {
        "0",
        "-0",
        "7",
        "0.1",
        "5000.25",
        "-5000.25",
        "1,234.50",
        "1.234,5",
        "0000123",
        ".5",
        "-.5",
        "5.",
        "1.2.3",
        "-",
        ".",
        "--1",
        "+5",
        "1e3",
        "1E-3",
        "inf",
        "nan",
        "1e400",
        "abc",
        "(12.50)",
        "12x",
        "",
        "  42 ",
        "$1,234",
        "0.30000000000000004",
        "123456789012345678901234567890",
        "2.2250738585072014e-308",
        "9007199254740993",
        "1 234,5",
    };
    for (const char* c : cells) {
        const QString cell = QString::fromUtf8(c);
        for (const bool comma : {false, true}) {
            bool qtOk = false;
            const double qt = cleanNumber(cell, comma).toDouble(&qtOk);
            // Starting from the opposite of the expected answer catches a reader that returns
            // without setting ok.
            bool ok = !qtOk;
            const double v = readNumber(cell, comma, &ok);
            EXPECT_EQ(ok, qtOk) << c;
            if (qtOk && ok && !std::isnan(qt)) {
                // The bytes are compared because == calls 0 and -0 equal, and the cell "-0" must
                // keep its sign. NaN is left out above, since its bit pattern is not fixed by
                // being NaN.
                EXPECT_EQ(std::memcmp(&v, &qt, sizeof v), 0) << c << " read " << v << ", Qt reads " << qt;
            }
        }
    }
}

TEST(CellCleaning, Sides) {
    struct Case {
        const char* cell;
        int sign;
        const char* side;
    };
    // The sign matters where the cell is empty: -1 gives SELL, 1 gives BUY and 0 gives nothing.
    // Case and outer spaces are ignored. Buying to cover is a BUY and selling short a SELL, but
    // "Cover" alone is no side. An unknown word gives an empty string, which the row reader counts
    // as a bad row.
    const Case cases[] = {{"Buy", 0, "BUY"},       {"BOT", 0, "BUY"},        {"Bought", 0, "BUY"},
                          {"Buy to Cover", 0, "BUY"}, {"Sell", 0, "SELL"},   {"SLD", 0, "SELL"},
                          {"Sell Short", 0, "SELL"},  {"S", 0, "SELL"},      {"Long", 0, "BUY"},
                          {"Short", 0, "SELL"},       {"X", 0, ""},          {"Cover", 0, ""},
                          {"1", 0, "BUY"},            {"2", 0, "SELL"},      {"+", 0, "BUY"},
                          {"-", 0, "SELL"},           {"", -1, "SELL"},      {"", 1, "BUY"},
                          {"", 0, ""},                {" buy_to_open ", 0, "BUY"}};
    for (const Case& c : cases)
        EXPECT_EQ(normalizeSide(QString::fromLatin1(c.cell), c.sign), QLatin1String(c.side)) << c.cell;
}

TEST(PresetTimes, EveryFormZoneAndRefusal) {
    const QTimeZone ny = zoneForId(QStringLiteral("America/New_York"));
    const QTimeZone utcZone = QTimeZone::utc();
    const QTimeZone tokyo = zoneForId(QStringLiteral("Asia/Tokyo"));
    // An expected value of 0 stands for a cell that could not be read as a time. It is distinct
    // from any accepted time, because dates as early as 1970 are refused.
    struct Case {
        const char* preset;
        const char* cell;
        QTimeZone zone;
        qint64 expected;
    };
    // Digits after the seconds are a fraction: .5 is 500 ms, and .123456 is cut to 123. An offset
    // in the text wins over the zone passed in, so 14:30 at -0500 is 19:30 UTC even with Tokyo
    // given; without one, 14:30 in Tokyo is 05:30 UTC. A date alone is midnight in the zone. On 3
    // November 2024 New York has 01:30 twice, and 06:30 UTC is the second, after the clocks went
    // back.
    const QList<Case> cases = {
        {"sierra-fills", "2024-03-05 14:30:00.123456", utcZone, utc(2024, 3, 5, 14, 30, 0, 123)},
        {"sierra-fills", "2024-03-05   14:30:00.5", utcZone, utc(2024, 3, 5, 14, 30, 0, 500)},
        {"sierra-fills", "2024-03-05 14:30", tokyo, utc(2024, 3, 5, 5, 30)},
        {"tasty-csv", "2024-03-05T14:30:00.5-0500", tokyo, utc(2024, 3, 5, 19, 30, 0, 500)},
        {"tasty-csv", "2024-03-05T14:30:00-05:00", utcZone, utc(2024, 3, 5, 19, 30)},
        {"tasty-csv", "2024-03-05T14:30:00+0530", utcZone, utc(2024, 3, 5, 9, 0)},
        {"tasty-csv", "2024-03-05T14:30:00Z", tokyo, utc(2024, 3, 5, 14, 30)},
        // +15:00 is no offset: it stays in the text, which no format then matches.
        {"tasty-csv", "2024-03-05T14:30:00+15:00", utcZone, 0},
        {"sierra-fills", "1989-12-31 23:59:59", utcZone, 0},
        {"sierra-fills", "2101-01-01 00:00:00", utcZone, 0},
        {"sierra-fills", "", utcZone, 0},
        {"sierra-fills", "not a time", utcZone, 0},
        {"ibkr-flex", "20240305;143000", ny, utc(2024, 3, 5, 19, 30)},
        {"ibkr-flex", "2024-07-01;09:30:00", ny, utc(2024, 7, 1, 13, 30)},
        {"ibkr-flex", "20240305", ny, utc(2024, 3, 5, 5, 0)},
        // The spring gap in New York: 02:30 lands half an hour after the change.
        {"ibkr-flex", "20240310;023000", ny, utc(2024, 3, 10, 7, 30)},
        {"ibkr-flex", "20241103;013000", ny, utc(2024, 11, 3, 6, 30)},
        {"mw-executions", "05/04/2026 09:30:00.250", utcZone, utc(2026, 5, 4, 9, 30, 0, 250)},
        {"mw-executions", "5/4/2026 9:30", utcZone, utc(2026, 5, 4, 9, 30)},
        {"nt8-executions", "5/4/2026 1:05:09 PM", utcZone, utc(2026, 5, 4, 13, 5, 9)},
        {"nt8-executions", "04.05.2026 13:05:09", utcZone, utc(2026, 5, 4, 13, 5, 9)},
        {"nt8-executions", "04052026 13:05:09", utcZone, utc(2026, 5, 4, 13, 5, 9)},
        {"tv-paper", "2026-05-04 13:05", utcZone, utc(2026, 5, 4, 13, 5)},
        // No preset format matches: ISO 8601 is the last try.
        {"tv-paper", "2026-05-04T13:05:09.250", utcZone, utc(2026, 5, 4, 13, 5, 9, 250)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsePresetTime(QString::fromLatin1(c.cell), preset(c.preset), c.zone), c.expected)
            << c.preset << " " << c.cell;
    // An invalid zone is the machine's own.
    const qint64 local = QDateTime(QDate(2024, 3, 5), QTime(14, 30), QTimeZone::systemTimeZone()).toMSecsSinceEpoch();
    // The expected value comes from the machine's zone as well, so this holds wherever the tests
    // run.
    EXPECT_EQ(parsePresetTime(QStringLiteral("2024-03-05 14:30"), preset("sierra-fills"), QTimeZone()), local);
}

// The numeric reader answers only where Qt's parser would give the same date and time, and
// every preset format it is fed as written is read without Qt's parser.
TEST(PresetTimes, TheNumericReaderAgreesWithQtsParser) {
    // The instants sit where formats tend to go wrong: midnight and noon on a 12-hour clock, a
    // leap day, one-digit and two-digit months and days, and 5 and 50 ms, which need leading zeros
    // to be printed as .005 and .050.
    const QList<QDateTime> instants{
        QDateTime(QDate(2026, 5, 4), QTime(13, 5, 9, 250), QTimeZone::utc()),
        QDateTime(QDate(1999, 12, 31), QTime(0, 0), QTimeZone::utc()),
        QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999), QTimeZone::utc()),
        QDateTime(QDate(2026, 1, 5), QTime(12, 0, 0, 50), QTimeZone::utc()),
        QDateTime(QDate(2026, 11, 1), QTime(1, 30, 0, 5), QTimeZone::utc()),
        QDateTime(QDate(2026, 10, 10), QTime(9, 9, 9, 100), QTimeZone::utc()),
    };
    // Texts that are near a format but not of it, each for every format.
    const char* const oddTexts[] = {"2026-02-30 09:30:00",
                                    "2026-01-05 24:00:00",
                                    "2026-01-05 09:30:60",
                                    "2026-1-5 09:30:00",
                                    "1/5/2026 9:30:00",
                                    "1/5/2026 0:30:00 AM",
                                    "1/5/2026 13:30:00 PM",
                                    "1/5/2026 9:30:00 p.m.",
                                    "1/5/2026 9:30:00 pm",
                                    "2026-01-05 09:30:00.1234",
                                    "2026-01-05 09:30:00.5",
                                    "2026-01-05 09:30:00.",
                                    "20260105",
                                    "20261305",
                                    "2026-01-05  09:30:00",
                                    "2026-01-05 09:30:00 ",
                                    "x2026-01-05 09:30",
                                    "05.01.2026 9:30:00",
                                    "05012026 9:30:00",
                                    "",
                                    "123/5/2026 9:30"};
    QStringList formats;
    for (const ImportPreset& p : presets())
        for (const QString& f : p.dateFormats)
            if (!formats.contains(f))
                formats << f;
    // Without formats the loops below would check nothing and pass.
    ASSERT_FALSE(formats.isEmpty());
    // The agreement runs one way. If the reader accepts a text, Qt must accept it too and give the
    // same date and time; if it declines, nothing is checked here and the caller decides what that
    // means. Appending UTC to the text and its mark to the format keeps the machine's zone out of
    // it, where a time skipped or repeated by a clock change could shift Qt's answer.
    const auto agrees = [](const QString& text, const QString& format) {
        QDate date;
        QTime time;
        const bool read = readWallClockNumeric(text, format, &date, &time);
        const QDateTime qt = QDateTime::fromString(text + QStringLiteral(" UTC"), format + QStringLiteral(" t"));
        if (read) {
            EXPECT_TRUE(qt.isValid()) << qPrintable(format) << " | " << qPrintable(text);
            EXPECT_EQ(QDateTime(date, time, QTimeZone::utc()), qt) << qPrintable(format) << " | " << qPrintable(text);
        }
        return read;
    };
    for (const QString& format : formats) {
        // A text printed from the format itself must be read, not merely not misread, so the
        // result is checked for these.
        for (const QDateTime& t : instants)
            EXPECT_TRUE(agrees(t.toString(format), format)) << "not read numerically: " << qPrintable(format);
        // The result is dropped on purpose: declining an odd text is fine, while accepting one
        // that Qt refuses or reads differently fails inside the lambda.
        for (const char* text : oddTexts)
            agrees(QString::fromLatin1(text), format);
    }
    // A preset's cell: the first of its formats Qt's parser takes, whatever the reader tried first.
    for (const ImportPreset& p : presets()) {
        // Each preset gets the texts of all formats, those of other presets included, so a cell
        // that fits two formats of one preset is tried as well.
        QStringList texts;
        for (const QString& format : formats)
            for (const QDateTime& t : instants)
                texts << t.toString(format);
        for (const char* text : oddTexts)
            texts << QString::fromLatin1(text);
        for (const QString& text : texts) {
            QDateTime qt;
            // The loop stops at the first format that Qt accepts, in the preset's own order. That
            // order settles a text which several formats would take, so reordering a preset's
            // formats can change the dates it gives.
            for (qsizetype i = 0; !qt.isValid() && i < p.dateFormats.size(); ++i)
                qt = QDateTime::fromString(text + QStringLiteral(" UTC"), p.dateFormats[i] + QStringLiteral(" t"));
            // Texts that fit none of the preset's formats are skipped because parsePresetTime goes
            // on to try ISO 8601, so a result there would be no disagreement. Years before 1990
            // are skipped because it refuses them.
            if (!qt.isValid() || qt.date().year() < 1990)
                continue;
            EXPECT_EQ(parsePresetTime(text, p, QTimeZone::utc()), qt.toMSecsSinceEpoch())
                << qPrintable(p.id) << " | " << qPrintable(text);
        }
    }
}

// A platform set to a British or European locale writes 02/01/2026 for the second of January.
// One date that only reads day first (a 13th) proves the file, and every row is read so; a file
// without such a date, and a platform whose dates are never slashed month first, are read as
// they always were.
TEST(PresetRows, DatesProvedDayFirstAreReadDayFirst) {
    struct Case {
        const char* preset;
        const char* header;
        QStringList rows;
        bool dayFirst;
        QList<QDate> dates;
    };
    const char* nt8 = "Instrument,Action,Quantity,Price,Time,ID,E/X,Position,Order ID,Commission,Rate,Account\n";
    const char* mw = "Account,Ticket,Symbol,Time,Action,Quantity,Price,Commission\n";
    // In the first case 02/01 could be 1 February or 2 January, but 13/01 has no month 13, so both
    // rows are read day first and the earlier one becomes 2 January. The last case is the mirror:
    // 01/13 can be read month first only, so 01/02 stays 2 January.
    const Case cases[] = {
        {"nt8-executions",
         nt8,
         {"ES 03-26,Buy,1,5000,02/01/2026 09:30:00,E1,Entry,1 L,O1,0,1,SIM",
          "ES 03-26,Sell,1,5001,13/01/2026 15:00:00,E2,Exit,-,O2,0,1,SIM"},
         true,
         {QDate(2026, 1, 2), QDate(2026, 1, 13)}},
        // Australia's 12-hour clock, day first.
        {"nt8-executions",
         nt8,
         {"ES 03-26,Buy,1,5000,2/01/2026 9:30:00 AM,E1,Entry,1 L,O1,0,1,SIM",
          "ES 03-26,Sell,1,5001,25/01/2026 3:00:00 PM,E2,Exit,-,O2,0,1,SIM"},
         true,
         {QDate(2026, 1, 2), QDate(2026, 1, 25)}},
        {"mw-executions",
         mw,
         {"SIM,T1,ES,05/03/2026 09:30:00,BOT,1,5000,0", "SIM,T2,ES,31/03/2026 09:45:00,SLD,1,5001,0"},
         true,
         {QDate(2026, 3, 5), QDate(2026, 3, 31)}},
        // Nothing proves it: month first, as the platform's own default.
        {"mw-executions",
         mw,
         {"SIM,T1,ES,05/03/2026 09:30:00,BOT,1,5000,0", "SIM,T2,ES,05/12/2026 09:45:00,SLD,1,5001,0"},
         false,
         {QDate(2026, 5, 3), QDate(2026, 5, 12)}},
        {"mw-executions",
         mw,
         {"SIM,T1,ES,01/13/2026 09:30:00,BOT,1,5000,0", "SIM,T2,ES,01/02/2026 09:45:00,SLD,1,5001,0"},
         false,
         {QDate(2026, 1, 13), QDate(2026, 1, 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows.join(QLatin1Char('|')).toStdString());
        const ImportPreset& p = preset(c.preset);
        // The header string brings its own line end, so the joined rows can follow it directly.
        const CsvRows rows =
            parseCsvText(QString::fromLatin1(c.header) + c.rows.join(QLatin1Char('\n')), QLatin1Char(','));
        const ParsedRows parsed = parsePresetRows(rows, 1, p, resolveColumns(p, rows.first()), QTimeZone::utc(), false);
        EXPECT_EQ(parsed.dayFirst, c.dayFirst);
        // The row that proves the order must itself be booked: 13/01 has to come out as a fill and
        // not be counted as bad for failing the month-first formats.
        EXPECT_EQ(parsed.bad, 0);
        ASSERT_EQ(parsed.fills.size(), c.dates.size());
        // Dates are matched by position, which also pins that fills stay in row order: the last
        // case has 13 January ahead of 2 January and must not be sorted.
        for (qsizetype i = 0; i < c.dates.size(); ++i)
            EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(parsed.fills.at(i).timeMs, QTimeZone::utc()).date(),
                      c.dates.at(i));
    }
    // These two write the year first, so there is no month and day to swap and no twin to offer.
    // Callers must allow for the empty optional.
    EXPECT_FALSE(dayFirstTwin(preset("ibkr-flex")).has_value());
    EXPECT_FALSE(dayFirstTwin(preset("tasty-csv")).has_value());
}

// A spreadsheet's tab-separated text on a European desk writes "2,10" and "110,125" for the
// ten-year note's price: the first proves the comma a decimal mark, so the second is 110.125,
// not 110125. A file whose only commas read either way keeps them as thousands.
TEST(PresetRows, ADecimalCommaProvedByOneFigureReadsTheOthers) {
    const ImportPreset& mw = preset("mw-executions");
    struct Case {
        const char* rows;
        bool decimalComma;
        double entry, exit, fee;
    };
    // In the second case 5.000,25 is the proof, since its comma follows a dot, and it turns 5,010
    // into 5.01. In the third no comma proves anything, so 5,000 is five thousand. In the last
    // every comma has two digits after it and reads as decimal by itself; no cell is left in
    // doubt, so the flag stays false although the file does use decimal commas.
    const Case cases[] = {
        {"SIM\tT1\tZN\t01/02/2026 09:30:00\tBOT\t1\t110,125\t2,10\n"
         "SIM\tT2\tZN\t01/02/2026 09:45:00\tSLD\t1\t110,250\t2,10\n",
         true, 110.125, 110.25, 2.1},
        {"SIM\tT1\tES\t01/02/2026 09:30:00\tBOT\t1\t5.000,25\t2\n"
         "SIM\tT2\tES\t01/02/2026 09:45:00\tSLD\t1\t5,010\t2\n",
         true, 5000.25, 5.01, 2},
        {"SIM\tT1\tES\t01/02/2026 09:30:00\tBOT\t1\t5,000\t2.10\n"
         "SIM\tT2\tES\t01/02/2026 09:45:00\tSLD\t1\t5,010\t2.10\n",
         false, 5000, 5010, 2.1},
        {"SIM\tT1\tES\t01/02/2026 09:30:00\tBOT\t1\t5000,25\t2,10\n"
         "SIM\tT2\tES\t01/02/2026 09:45:00\tSLD\t1\t5010,50\t2,10\n",
         false, 5000.25, 5010.5, 2.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        // The tab has to be the separator here: split at commas, 110,125 would fall into two cells
        // before any number was read.
        const CsvRows rows = parseCsvText(
            QStringLiteral("Account\tTicket\tSymbol\tTime\tAction\tQuantity\tPrice\tCommission\n") + c.rows,
            QLatin1Char('\t'));
        const ParsedRows p = parsePresetRows(rows, 1, mw, resolveColumns(mw, rows.first()), QTimeZone::utc(), false);
        EXPECT_EQ(p.decimalComma, c.decimalComma);
        ASSERT_EQ(p.fills.size(), 2);
        EXPECT_DOUBLE_EQ(p.fills.at(0).price, c.entry);
        EXPECT_DOUBLE_EQ(p.fills.at(1).price, c.exit);
        EXPECT_DOUBLE_EQ(p.fills.at(1).fee, c.fee);
    }
}

TEST(PresetRows, FiltersKeysAndRefusals) {
    const ImportPreset& tv = preset("tv-paper");
    // Each row after the first tries one rule: a cancelled status, a missing fill price, all cells
    // blank, a fraction of a contract, a negative size, an unknown side, and an empty side with a
    // negative quantity. The blank row is passed over without being counted anywhere.
    const CsvRows rows = parseCsvText(QStringLiteral("Symbol,Side,Qty,Fill Price,Status,Closing Time,Order ID\n"
                                                     "ES1!,Buy,1,5000,filled,2026-05-04 13:00,1\n"
                                                     "ES1!,Sell,1,5001,Cancelled,2026-05-04 13:01,2\n"
                                                     "ES1!,Sell,1,,Filled,2026-05-04 13:02,3\n"
                                                     ",,,,,,\n"
                                                     "ES1!,Sell,2.5,5003,Filled,2026-05-04 13:03,4\n"
                                                     "ES1!,Sell,-2,5004,Filled,2026-05-04 13:04,5\n"
                                                     "ES1!,Hold,1,5005,Filled,2026-05-04 13:05,6\n"
                                                     "ES1!,,-1,5006,Filled,2026-05-04 13:06,7\n"),
                                      QLatin1Char(','));
    // Reading starts at index 1 to step over the header, while the columns are resolved from row 0
    // of the same table.
    const ParsedRows p = parsePresetRows(rows, 1, tv, resolveColumns(tv, rows.first()), QTimeZone::utc(), false);
    ASSERT_EQ(p.fills.size(), 3);
    EXPECT_EQ(p.filtered, 2) << "the cancelled order and the unfilled one";
    EXPECT_EQ(p.bad, 2) << "the fractional quantity and the unknown side";
    // Rows are numbered from 1 as a spreadsheet shows them, with the header and the blank row
    // counted: the quantity 2.5 stands on the sixth line.
    EXPECT_EQ(p.fractionalRows, QList<int>{6});
    EXPECT_EQ(p.fills.at(1).qty, 2) << "a negative quantity is its size";
    EXPECT_EQ(p.fills.at(2).side, QStringLiteral("SELL")) << "an empty side follows the quantity's sign";
    EXPECT_EQ(p.fills.at(0).symbol, QStringLiteral("ES")) << "a continuous contract is its root";
    // Hold is not counted among the sides, and neither is the empty cell whose side came from the
    // sign. The words are kept as the file spells them, not as BUY and SELL.
    EXPECT_EQ(p.distinctSides, 2);
    EXPECT_EQ(p.sideWords, cells({"Buy", "Sell"}));
    // The key is the file's own order id, so no synthetic one is made where the export supplies an
    // identifier.
    EXPECT_EQ(p.fills.at(0).importKey, QStringLiteral("1"));

    // A file of blank rows gives nothing and counts nothing.
    const CsvRows blank = {cells({"Symbol", "Side"}), cells({"", " "}), cells({""})};
    const ParsedRows none = parsePresetRows(blank, 1, tv, resolveColumns(tv, blank.first()), QTimeZone::utc(), false);
    EXPECT_TRUE(none.fills.isEmpty());
    EXPECT_EQ(none.filtered + none.bad + none.distinctSides, 0);
}

TEST(PresetRows, PriceTimesMultiplierAndTheContractTable) {
    const ImportPreset& tasty = preset("tasty-csv");
    const QString header = QStringLiteral("Date,Type,Action,Symbol,Instrument Type,Value,Quantity,Average Price,"
                                          "Commissions,Fees,Multiplier,Root Symbol,Underlying Symbol,Order #\n");
    // The average price is the signed cash for one contract, so the price is its size over the
    // multiplier: 150 / 100 = 1.5. The fee adds the sizes of both charges, 1 + 0.1 = 1.1. In the
    // option symbol the last eight digits are the strike in thousandths, so 00012000 is 12.
    const CsvRows rows = parseCsvText(header + QStringLiteral("2026-05-04T10:00:00-0400,Trade,BUY_TO_OPEN,SMR   "
                                                              "260515C00012000,Equity Option,-150,1,-150.00,-1,-0.1,"
                                                              "100,SMR,SMR,1\n"
                                                              "2026-05-04T10:00:00-0400,Trade,BUY_TO_OPEN,/ESM6,Future,"
                                                              "0,1,-251512.50,0,0,5,/ES,/ES,2\n"),
                                      QLatin1Char(','));
    // An invalid zone does no harm here because both times carry their own offset: 10:00 at -0400
    // is 14:00 UTC on any machine.
    const ParsedRows p = parsePresetRows(rows, 1, tasty, resolveColumns(tasty, rows.first()), QTimeZone(), false);
    ASSERT_EQ(p.fills.size(), 2);
    EXPECT_DOUBLE_EQ(p.fills.at(0).price, 1.5);
    EXPECT_DOUBLE_EQ(p.fills.at(0).fee, 1.1);
    EXPECT_EQ(p.fills.at(0).symbol, QStringLiteral("SMR_CALL_12_260515"));
    EXPECT_EQ(p.fills.at(1).symbol, QStringLiteral("ESM26"));
    // The option's 100 raises no mismatch, so the count of one belongs to the future alone. A
    // disagreement is counted and the row is still booked.
    EXPECT_EQ(p.multiplierMismatches, 1) << "the file says 5 for ES, the table 50";
    EXPECT_EQ(p.fills.at(0).timeMs, utc(2026, 5, 4, 14, 0));
}

// Crude settled at -37.63 on 2020-04-20: a future's fill below zero is its price in every reader,
// a share's below zero and anyone's at zero are no price.
TEST(PresetRows, AFuturesFillBelowZeroIsItsPriceAShareOrAZeroIsNone) {
    struct Case {
        const char* symbol;
        const char* price;
        double booked; // NaN: the row is bad
    };
    const double none = std::nan("");
    // The symbol decides whether a price below zero can stand: CL with or without its month, and a
    // spread of two CL months, may go negative, while a share and BTCUSD may not. Zero is refused
    // even for the future.
    const Case cases[] = {
        {"CL", "-37.63", -37.63},  {"CLK0", "-37.63", -37.63}, {"CL", "-0.01", -0.01},
        {"CL", "0", none},         {"CL", "0.00", none},       {"AAPL", "-1", none},
        {"AAPL", "1.25", 1.25},    {"BTCUSD", "-5", none},     {"CLK0-CLM0", "-3.5", -3.5},
    };
    const ImportPreset& mw = preset("mw-executions");
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.symbol) + " at " + k.price);
        const QString row = QStringLiteral("SIMU,T1,%1,04/20/2020 14:29:00,SLD,1,%2,2.10\n")
                                .arg(QString::fromLatin1(k.symbol), QString::fromLatin1(k.price));
        const CsvRows rows =
            parseCsvText(QStringLiteral("Account,Ticket,Symbol,Time,Action,Quantity,Price,Commission\n") + row,
                         QLatin1Char(','));
        const ParsedRows p = parsePresetRows(rows, 1, mw, resolveColumns(mw, rows.first()), QTimeZone::utc(), false);
        // The indexes follow the header below the preset test's row: symbol in column 2, time in
        // 3, up to the commission in 7. Both readers thus see the same cells, and a price rule
        // changed in one of them alone shows up here.
        GenericColumns g;
        g.time = 3;
        g.symbol = 2;
        g.side = 4;
        g.quantity = 5;
        g.price = 6;
        g.fee = 7;
        const ParsedRows generic = parseGenericRows(rows, 1, g);
        for (const ParsedRows* read : {&p, &generic}) {
            SCOPED_TRACE(read == &p ? "the export's preset" : "generic columns");
            // NaN marks a row that must be refused. It has to be tested with isnan, since NaN does
            // not equal itself.
            if (std::isnan(k.booked)) {
                EXPECT_TRUE(read->fills.isEmpty());
                EXPECT_EQ(read->bad, 1);
                continue;
            }
            EXPECT_EQ(read->fills.size(), 1);
            // The loop moves on instead of asserting, so the other reader and the remaining
            // symbols still run, and first() is not called on an empty list.
            if (read->fills.size() != 1)
                continue;
            EXPECT_DOUBLE_EQ(read->fills.first().price, k.booked);
            EXPECT_EQ(read->fills.first().side, QStringLiteral("SELL"));
        }
    }
}

// A contract written with one year digit takes the decade its fill's day gives it, and that day
// is the desk's, as every other day of the journal: a fill on the evening of 1 February 2027 in
// New York (already 2 February on a Tokyo machine) of CLG6 is the February 2026 contract, still
// within the year a contract is looked back over, where the machine's date made it CLG36.
TEST(PresetRows, AContractsYearIsReadOnTheDesksDayNotTheMachines) {
    testkit::Sandbox box;
    // The object stays in scope for the whole test, so the parse below runs with Tokyo as the
    // machine's zone and New York given as the desk's.
    const testkit::LocalZone tokyo("Asia/Tokyo");
    const ImportPreset& mw = preset("mw-executions");
    const CsvRows rows = parseCsvText(QStringLiteral("Account,Ticket,Symbol,Time,Action,Quantity,Price,Commission\n"
                                                     "SIMU,T1,CLG6,02/01/2027 20:00:00,BOT,1,70.10,2.10\n"),
                                      QLatin1Char(','));
    const ParsedRows p =
        parsePresetRows(rows, 1, mw, resolveColumns(mw, rows.first()), QTimeZone("America/New_York"), false);
    ASSERT_EQ(p.fills.size(), 1);
    // 20:00 in New York on 1 February is 01:00 UTC on the 2nd, and 10:00 on the 2nd in Tokyo. The
    // desk's day and the machine's therefore differ, without which the symbol check could not tell
    // them apart.
    EXPECT_EQ(p.fills.first().timeMs, utc(2027, 2, 2, 1, 0));
    EXPECT_EQ(p.fills.first().symbol, QStringLiteral("CLG26"));
}

TEST(ImportKeys, SyntheticKeysAndTheNthIdenticalFill) {
    TradeStore::ImportedFill a = fill("ACCT1", "ES", "BUY", 3, 1718038200000, "9");
    a.price = 5000.25;
    const QString key = syntheticImportKey(a);
    // The fixed length of 40 also serves the export tests, which use it to tell fills keyed by
    // content from those keyed by a ticket.
    EXPECT_EQ(key.size(), 40);
    EXPECT_EQ(key, key.toLower());
    TradeStore::ImportedFill b = a;
    b.fee = 4.5;
    b.importKey = QStringLiteral("anything");
    EXPECT_EQ(syntheticImportKey(b), key) << "fee and key do not enter the key";
    // The copy is reset before each change, so every comparison differs from the original in one
    // field and shows that this field alone is enough to change the key.
    b = a;
    b.account = QStringLiteral("ACCT2");
    EXPECT_NE(syntheticImportKey(b), key);
    b = a;
    b.orderId = QStringLiteral("10");
    EXPECT_NE(syntheticImportKey(b), key);
    // The second argument is the fill's place among identical ones. It enters the key from the
    // second on; for the first the key is the same as with no place given, so a lone fill and the
    // first of several agree.
    EXPECT_NE(syntheticImportKey(a, 2), key);
    EXPECT_EQ(syntheticImportKey(a, 1), key);

    // Two equal partial fills get two keys; the file grown by a third keeps the first two.
    QList<TradeStore::ImportedFill> two = {a, a};
    assignSyntheticKeys(&two);
    EXPECT_NE(two.at(0).importKey, two.at(1).importKey);
    // Keys depend on the place among equals and not on how many there are. If the total entered
    // them, importing the grown file would book the first two fills again; as it is, just the
    // third is new.
    QList<TradeStore::ImportedFill> three = {a, a, a};
    assignSyntheticKeys(&three);
    EXPECT_EQ(three.at(0).importKey, two.at(0).importKey);
    EXPECT_EQ(three.at(1).importKey, two.at(1).importKey);
    EXPECT_NE(three.at(2).importKey, two.at(1).importKey);
}

TEST(FifoPreview, RoundTripsAndPositionsLeftOpen) {
    struct Case {
        QList<TradeStore::ImportedFill> fills;
        int roundTrips;
        int neverFlat;
    };
    // A trip is counted when a position returns to flat, so buying 2 and selling 1 twice is one
    // trip and not two. Selling 3 against 1 closes a trip and leaves 2 short, which counts as
    // never flat. Accounts and contract months are kept apart: a buy in ESM26 and a sale in ESU26
    // leave two open positions. A fill of size zero opens nothing.
    const QList<Case> cases = {
        {{fill("A", "ES", "BUY", 2, 1), fill("A", "ES", "SELL", 1, 2), fill("A", "ES", "SELL", 1, 3)}, 1, 0},
        {{fill("A", "ES", "BUY", 1, 1), fill("A", "ES", "SELL", 3, 2)}, 1, 1},
        {{fill("A", "ES", "BUY", 1, 1), fill("B", "ES", "SELL", 1, 2)}, 0, 2},
        {{fill("A", "ES", "SELL", 1, 5), fill("A", "ES", "BUY", 1, 1)}, 1, 0},
        {{fill("A", "ESM26", "BUY", 1, 1), fill("A", "ESU26", "SELL", 1, 2)}, 0, 2},
        {{fill("A", "ES", "BUY", 0, 1)}, 0, 0},
        {{}, 0, 0},
    };
    for (const Case& c : cases) {
        const FifoPreview p = simulateFifo(c.fills);
        EXPECT_EQ(p.roundTrips, c.roundTrips);
        EXPECT_EQ(p.neverFlat, c.neverFlat);
    }
    // The list is given latest first, so a preview that sorted it in place by time would leave 1
    // at the front instead of 5.
    QList<TradeStore::ImportedFill> mine = {fill("A", "ES", "SELL", 1, 5), fill("A", "ES", "BUY", 1, 1)};
    simulateFifo(mine);
    EXPECT_EQ(mine.first().timeMs, 5) << "the caller's list is left as it was";
}
