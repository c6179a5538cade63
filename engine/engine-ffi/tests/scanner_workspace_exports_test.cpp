// The exported scanner workspace: rows in document order, fixed-width texts, breadth bounds,
// and the failure texts.
#include "engine_owned.h"
#include "quorvane_engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using ScannerPtr = EngineOwned<QuorvaneScannerV2Workspace, quorvane_scanner_v2_free_workspace>;

// The returned workspace belongs to the ScannerPtr, which hands it back through the exported free
// function. A failed compute gives an empty pointer, so a test must check it before reading rows.
ScannerPtr scan(const std::string& json) {
    return ScannerPtr(quorvane_scanner_v2_compute_workspace_from_json(json.c_str()));
}

TEST(ScannerWorkspaceExport, EmptyDocuments) {
    // A missing scanner key, an empty array and blanks around the object all give a real workspace
    // with zero rows. Null is kept for failures.
    for (const char* doc : {"{}", R"({"scanner": []})", " { } \n"}) {
        const auto ws = scan(doc);
        ASSERT_TRUE(ws) << doc;
        EXPECT_EQ(ws->row_count, 0u);
        EXPECT_EQ(ws->up_count + ws->down_count + ws->oversold_count + ws->overbought_count, 0u);
    }
}

TEST(ScannerWorkspaceExport, RowsTextsAndCounts) {
    // The third row uses the array form, where values are taken by position: the eighth is rsi, so
    // 30.01 lands there, and the trailing fields may be left out.
    const auto ws = scan(R"({"scanner":[
        {"symbol":"ABCDEFGHIJKLMNOPQRST","sector":"Communication Services","last":10.5,"change_abs":-0.1,
         "change_pct":-0.01,"volume":1234.5,"atr_pct":2,"rsi":30,"gap_pct":0.3,"updated_ms":1700000000123},
        {"symbol":"MSFT"},
        ["AAPL","Tech",1,2,3,4,5,30.01],
        {"symbol":"X","rsi":69.99},
        {"symbol":"Y","rsi":70,"change_pct":0},
        {"symbol":"Z","rsi":-5,"change_pct":1e-9}
    ]})");
    ASSERT_TRUE(ws) << quorvane_last_error_message();
    ASSERT_EQ(ws->row_count, 6u);
    const QuorvaneScannerV2Row& r0 = ws->rows[0];
    // Twenty letters come out as fifteen, because the last byte of the field is kept for the NUL.
    // The sector keeps eleven characters in the same way.
    EXPECT_STREQ(r0.symbol, "ABCDEFGHIJKLMNO");
    EXPECT_STREQ(r0.sector, "Communicati");
    // text_cut is a bit mask: 1 for the symbol and 2 for the sector, so both together give 3.
    EXPECT_EQ(r0.text_cut, 3u); // symbol and sector both cut
    EXPECT_EQ(r0.reserved[0] | r0.reserved[1] | r0.reserved[2], 0);
    EXPECT_EQ(ws->rows[1].text_cut, 0u);
    EXPECT_EQ(r0.last, 10.5);
    EXPECT_EQ(r0.volume, 1234.5);
    EXPECT_EQ(r0.updated_ms, 1700000000123);
    EXPECT_STREQ(ws->rows[1].symbol, "MSFT");
    EXPECT_STREQ(ws->rows[1].sector, "");
    // A number absent from the JSON reads as 0. This row's rsi of 0 must also stay out of the
    // oversold count below.
    EXPECT_EQ(ws->rows[1].rsi, 0);
    EXPECT_STREQ(ws->rows[2].sector, "Tech");
    EXPECT_EQ(ws->rows[2].rsi, 30.01);
    // Unused bytes of the texts are NUL.
    for (std::size_t i = 5; i < sizeof ws->rows[1].symbol; ++i)
        EXPECT_EQ(ws->rows[1].symbol[i], 0);
    EXPECT_EQ(ws->down_count, 1u);       // -0.01
    // The five are MSFT and X with no change_pct, Y with 0, AAPL with 3 and Z with 1e-9. Up and
    // down together therefore cover all six rows.
    EXPECT_EQ(ws->up_count, 5u);         // 0 counts as up
    EXPECT_EQ(ws->oversold_count, 1u);   // 30 only; 30.01 and -5 in neither
    EXPECT_EQ(ws->overbought_count, 1u); // 70 only; 69.99 in neither
}

TEST(ScannerWorkspaceExport, CutSymbolsAreMarkedAndTwoSymbolsNeverMerge) {
    // Two option symbols that share their first 15 bytes used to come out as one text with no
    // mark, so a panel keyed by symbol merged them. The cut is marked as in the other tables
    // and each row's whole symbol is handed out beside it.
    const auto ws = scan(R"({"scanner":[
        {"symbol":"SPY   261218C00600000","sector":"ETF"},
        {"symbol":"SPY   261218C00605000","sector":"ETF"},
        {"symbol":"ABCDEFGHIJKLMNO"},
        {"symbol":""}
    ]})");
    ASSERT_TRUE(ws) << quorvane_last_error_message();
    ASSERT_EQ(ws->row_count, 4u);
    ASSERT_NE(ws->full_symbols, nullptr);
    // Both cut texts are "SPY   261218C00", since the symbols first differ at the sixteenth byte.
    // Only full_symbols, indexed like rows, can tell the two apart.
    EXPECT_STREQ(ws->rows[0].symbol, ws->rows[1].symbol);
    EXPECT_EQ(ws->rows[0].text_cut, 1u);
    EXPECT_EQ(ws->rows[1].text_cut, 1u);
    EXPECT_STREQ(ws->full_symbols[0], "SPY   261218C00600000");
    EXPECT_STREQ(ws->full_symbols[1], "SPY   261218C00605000");
    EXPECT_STRNE(ws->full_symbols[0], ws->full_symbols[1]);
    EXPECT_EQ(ws->rows[2].text_cut, 0u) << "15 bytes fit";
    EXPECT_STREQ(ws->full_symbols[2], "ABCDEFGHIJKLMNO");
    EXPECT_STREQ(ws->full_symbols[3], "");
    // With no rows there is no symbol array at all, so a reader has to go by row_count before
    // indexing it.
    EXPECT_EQ(scan("{}")->full_symbols, nullptr);
}

TEST(ScannerWorkspaceExport, FailureTexts) {
    // expected holds only the start of the message where the parser's own wording follows it.
    struct Row {
        const char* json;
        const char* expected;
    } rows[] = {
        {nullptr, "scanner_v2: scanner_json pointer is null or not UTF-8"},
        {"{\"scanner\":[{\"symbol\":\"\xff\"}]}", "scanner_v2: scanner_json pointer is null or not UTF-8"},
        {R"({"scanner":[{"rsi":null}]})", "scanner_v2: JSON parse failed: "},
        {R"({"scanner":[{"volume":"12"}]})", "scanner_v2: JSON parse failed: "},
        {R"({"scanner":[{"symbol":"A","symbol":"B"}]})", "scanner_v2: JSON parse failed: duplicate field `symbol`"},
        {R"({"scanner":{}})", "scanner_v2: JSON parse failed: "},
        {R"([[1]])", "scanner_v2: JSON parse failed: "},
        {R"({} {})", "scanner_v2: JSON parse failed: "},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(quorvane_scanner_v2_compute_workspace_from_json(r.json), nullptr) << (r.json ? r.json : "null");
        // The text is copied at once, because a later engine call can replace the last error.
        const std::string e = quorvane_last_error_message();
        EXPECT_EQ(e.rfind(r.expected, 0), 0u) << e;
    }
    quorvane_scanner_v2_compute_workspace_from_json(R"({"scanner":[7]})");
    // The parse error names the type being read where the bad value stood: a 7 inside the array is
    // a bad row, a bare 7 is a bad root.
    EXPECT_NE(std::string(quorvane_last_error_message()).find("struct ScannerJsonRow"), std::string::npos);
    quorvane_scanner_v2_compute_workspace_from_json(R"(7)");
    EXPECT_NE(std::string(quorvane_last_error_message()).find("struct ScannerJsonRoot"), std::string::npos);
    // Freeing null has to be a harmless no-op; the check is that the call returns.
    quorvane_scanner_v2_free_workspace(nullptr);
}

} // namespace
