// What the broker clients decode, against simdjson doing the same work on the same bytes:
// an IBKR book frame parsed, applied to the ladder and written as the depth payload (50, 500
// and 5,000 rows); one DxLink FEED_DATA message for 153 subscriptions turned into market
// events (through a parsed document and in one pass); the strict reader on an IBKR snapshot reply and a tastytrade nested chain; and the
// chain document writer for 34 legs.
#include "quorvane/engine/option_chain_doc.h"

#include "quorvane/engine/json_value.h"
#include "quorvane/ibkr/book.h"
#include "quorvane/ibkr/stream.h"
#include "quorvane/tastytrade/dxlink.h"
#include "quorvane/tastytrade/replies.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace json = quorvane_engine_core::json;

namespace {

// ---- IBKR book frames -------------------------------------------------------------------

std::string bb_sbd_frame(int rows) {
    // Even rows are bids and odd rows asks, with prices stepping by 0.25 and starting over after
    // 400 rows. Row 1 is an ask of 2 at 100.25, and row 401 is again an ask at 100.25, so the 500
    // and 5,000 row frames hold several rows at one price.
    std::string s = R"({"topic":"sbd+265598","data":[)";
    for (int i = 0; i < rows; ++i) {
        if (i)
            s += ',';
        const bool bid = i % 2 == 0;
        // std::to_string writes a double with six decimals, so row 1 carries the price as the text
        // "100.250000". Price and size are both quoted, which makes each reader turn text into
        // numbers.
        s += R"({"row":)" + std::to_string(i) + R"(,"focus":0,"price":")" + std::to_string(100 + (i % 400) * 0.25) +
             R"(",")" + (bid ? "bid" : "ask") + R"(":")" + std::to_string(1 + i % 97) + R"("})";
    }
    return s + "]}";
}

// Times the whole way from frame text to snapshot text. The frame is built before the loop, so its
// cost stays out of the figure.
void BM_IbkrBookFrame(benchmark::State& state) {
    const std::string frame = bb_sbd_frame(int(state.range(0)));
    for (auto _ : state) {
        const auto m = ibkr_cpapi_client::parse_frame(frame);
        // A new ladder for each pass: every frame lands on an empty book, and no rows carry over
        // from the pass before.
        ibkr_cpapi_client::BookLadder ladder("AAPL", 265598);
        ladder.apply_raw(m.frame);
        std::string out = ladder.emit().to_snapshot("SMART");
        benchmark::DoNotOptimize(out.data());
    }
    // Counts the bytes of the frame read, not of the snapshot written, so the rate compares
    // directly with the simdjson case on the same frame.
    state.SetBytesProcessed(state.iterations() * std::int64_t(frame.size()));
}
BENCHMARK(BM_IbkrBookFrame)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// Reads a number that may come quoted or bare. Quoted text that does not start with a number
// leaves 0, and characters after the number are ignored.
double bb_number(simdjson::ondemand::value v) {
    if (v.type() == simdjson::ondemand::json_type::string) {
        const std::string_view t = v.get_string();
        double d = 0;
        std::from_chars(t.data(), t.data() + t.size(), d);
        return d;
    }
    return double(v);
}

// Without a precision, to_chars writes the shortest text that reads back to the same double, so
// 100.25 stays "100.25". That takes at most 24 characters, so the 32 byte buffer holds any value.
void bb_write(std::string& out, double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// The same frame read with simdjson into the same row map and written the same way.
void BM_SimdjsonBookFrame(benchmark::State& state) {
    const std::string frame = bb_sbd_frame(int(state.range(0)));
    // simdjson reads a little past the end of its input, so the text needs a padded copy. It is
    // made once, outside the timed loop.
    const simdjson::padded_string padded(frame);
    // Shared by all passes so that its buffers are reused. The document and the string views taken
    // from it point into this parser and the padded text, and both must outlive them.
    simdjson::ondemand::parser parser;
    struct Slot {
        // An optional tells a field that was missing from one that was sent as zero. The side
        // split below depends on that.
        std::optional<double> price, bid, ask;
    };
    for (auto _ : state) {
        // Ordered by row number; a row number that comes twice keeps the later slot.
        std::map<std::int64_t, Slot> rows;
        auto doc = parser.iterate(padded);
        for (auto row : doc["data"].get_array()) {
            Slot s;
            std::int64_t n = 0;
            // On-demand parsing moves forward through the text, so fields are taken in the order
            // they come and each value is read once. Keys not named here, such as "focus", are
            // passed over without being converted.
            for (auto f : row.get_object()) {
                const std::string_view k = f.unescaped_key();
                if (k == "row")
                    n = std::int64_t(f.value());
                else if (k == "price")
                    s.price = bb_number(f.value());
                else if (k == "bid")
                    s.bid = bb_number(f.value());
                else if (k == "ask")
                    s.ask = bb_number(f.value());
            }
            rows[n] = s;
        }
        std::vector<std::pair<double, double>> bids, asks;
        for (const auto& [n, s] : rows) {
            // A row joins a side only when it has both a price and that side's size. The two tests
            // are independent, so a row with both sizes would join both lists.
            if (s.price && s.bid)
                bids.emplace_back(*s.price, *s.bid);
            if (s.price && s.ask)
                asks.emplace_back(*s.price, *s.ask);
        }
        // Best price first on each side: bids fall, asks rise. Bids compare by price alone, while
        // asks, compared as pairs, also order equal prices by size.
        std::sort(bids.begin(), bids.end(), [](auto& a, auto& b) { return a.first > b.first; });
        std::sort(asks.begin(), asks.end());
        // At most 40 levels a side are written. The 50 row frame has 25 a side and keeps them all;
        // the 500 row frame has 250 and is cut. The min keeps resize from padding a short side
        // with zero levels.
        bids.resize(std::min<std::size_t>(bids.size(), 40));
        asks.resize(std::min<std::size_t>(asks.size(), 40));
        std::string out = R"({"symbol":"AAPL","exchange":"SMART","bids":[)";
        for (const auto& [p, q] : bids) {
            out += R"({"price":)";
            bb_write(out, p);
            out += R"(,"size":)";
            bb_write(out, q);
            out += R"(,"orders":0},)";
        }
        out += R"(],"asks":[)";
        for (const auto& [p, q] : asks) {
            out += R"({"price":)";
            bb_write(out, p);
            out += R"(,"size":)";
            bb_write(out, q);
            out += R"(,"orders":0},)";
        }
        out += R"(],"cleared":false})";
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(frame.size()));
}
BENCHMARK(BM_SimdjsonBookFrame)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// ---- DxLink feed data -------------------------------------------------------------------

// One aggregated message: a Quote, a Trade and a Greeks record for each of 51 symbols.
std::string bb_feed_message() {
    // Records of one type are joined into one flat list, with no bracket around each record, so a
    // reader has to know each type's width to find where the next one starts.
    std::string q, t, g;
    for (int i = 0; i < 51; ++i) {
        const std::string sym = "\".SPXW261218C" + std::to_string(5800 + 5 * i) + "\"";
        const std::string x = std::to_string(i);
        // For i = 0 this gives "Quote", ".SPXW261218C5800", 10.25, 10.5, 10, "NaN". The last field
        // is a quoted "NaN", so every quote also takes a reader through its text branch.
        q += (i ? "," : "") + std::string("\"Quote\",") + sym + ",1" + x + ".25,1" + x + ".5,10,\"NaN\"";
        t += (i ? "," : "") + std::string("\"Trade\",") + sym + ",1" + x + ".3,12" + x + "4";
        g += (i ? "," : "") + std::string("\"Greeks\",") + sym + ",0.2" + x + ",0.5,0.01,-0.3,0.2";
    }
    return R"({"type":"FEED_DATA","channel":1,"data":["Quote",[)" + q + R"(],"Trade",[)" + t + R"(],"Greeks",[)" + g +
           "]]}";
}

// Times both steps, the text into a document and the document into events. The document is built
// anew in each pass, so its allocations are part of the figure.
void BM_DxLinkFeedData(benchmark::State& state) {
    const std::string msg = bb_feed_message();
    for (auto _ : state) {
        json::Value v;
        json::Error e;
        json::parse_value(msg, v, e);
        auto events = tastytrade_client::dxlink::events_of_message(v);
        benchmark::DoNotOptimize(events.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(msg.size()));
}
BENCHMARK(BM_DxLinkFeedData)->Unit(benchmark::kMicrosecond);

// The stream's own path: the message text read in one pass, no document built.
void BM_DxLinkFeedDataOnePass(benchmark::State& state) {
    const std::string msg = bb_feed_message();
    for (auto _ : state) {
        auto events = tastytrade_client::dxlink::events_of_text(msg);
        benchmark::DoNotOptimize(events->data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(msg.size()));
}
BENCHMARK(BM_DxLinkFeedDataOnePass)->Unit(benchmark::kMicrosecond);

// Turns one feed field into a finite double, with 0 standing for anything that is not one: null, a
// boolean, a nested value or unusable text.
double bb_feed_value(simdjson::ondemand::value v) {
    switch (v.type()) {
    case simdjson::ondemand::json_type::number:
        return double(v);
    case simdjson::ondemand::json_type::string: {
        const std::string_view t = v.get_string();
        double d = 0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), d);
        // All three checks matter. from_chars stops quietly at trailing characters, so "12x" is
        // caught by the end pointer, and it accepts "NaN" as a number, which only isfinite turns
        // into 0.
        return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(d) ? d : 0;
    }
    default:
        return 0;
    }
}

void BM_SimdjsonFeedData(benchmark::State& state) {
    namespace dx = tastytrade_client::dxlink;
    const std::string msg = bb_feed_message();
    const simdjson::padded_string padded(msg);
    simdjson::ondemand::parser parser;
    for (auto _ : state) {
        std::vector<dx::MarketEvent> events;
        auto doc = parser.iterate(padded);
        auto data = doc["data"].get_array();
        std::string_view name;
        // The data array alternates between a type name and the list of that type's records. This
        // flag says which of the two the next element is.
        bool want_name = true;
        for (auto el : data) {
            if (want_name) {
                name = el.get_string();
                want_name = false;
                continue;
            }
            want_name = true;
            // The width counts every field of a record, its type name and symbol included: a Quote
            // is 2 + 4 = 6. It also picks the event built below, so the widths must stay distinct.
            const int w = name == "Quote" ? 6 : name == "Trade" ? 4 : name == "Greeks" ? 7 : 0;
            // Indexed by the field's place in the record, so slots 0 and 1 stay unused. The values
            // are not cleared between records because a full record overwrites every slot it uses.
            double vals[7] = {};
            std::string sym;
            int i = 0;
            for (auto v : el.get_array()) {
                auto value = v.value();
                if (i == 1)
                    sym = std::string(std::string_view(value.get_string()));
                else if (i > 1)
                    vals[i] = bb_feed_value(value);
                // The record is complete once its last field is read. The 51 quotes arrive as 306
                // elements and give 51 events; a record cut short at the end of the list gives
                // none.
                if (++i == w) {
                    if (w == 6)
                        events.emplace_back(dx::Quote{sym, vals[2], vals[3], vals[4], vals[5]});
                    else if (w == 4)
                        events.emplace_back(dx::Trade{sym, vals[2], vals[3]});
                    else
                        events.emplace_back(dx::Greeks{sym, vals[2], vals[3], vals[4], vals[5], vals[6]});
                    i = 0;
                }
            }
        }
        benchmark::DoNotOptimize(events.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(msg.size()));
}
BENCHMARK(BM_SimdjsonFeedData)->Unit(benchmark::kMicrosecond);

// ---- REST documents ---------------------------------------------------------------------

std::string bb_snapshot_reply() {
    std::string s = "[";
    for (int i = 0; i < 51; ++i) {
        if (i)
            s += ',';
        // Prices, volumes and percentages are all quoted, some with a letter or a sign attached,
        // as in "C12.50" or "1.2K". They stay strings in the parsed document.
        s += R"({"conid":)" + std::to_string(700000 + i) + R"(,"conidEx":")" + std::to_string(700000 + i) +
             R"(","_updated":1765900000000,"31":"C12.50","84":"12.40","86":"12.60","87":"1.2K","88":"10",)"
             R"("7289":"21.5%","7291":"0.52","7292":"0.013","7293":"-0.41","7294":"0.22","7311":"3.4K"})";
    }
    return s + "]";
}

// Builds 8 expirations of 60 strikes each, 480 in all, with strikes from 5700 to 5995 already in
// rising order.
std::string bb_nested_chain() {
    std::string ex;
    for (int e = 0; e < 8; ++e) {
        if (e)
            ex += ',';
        ex += R"({"expiration-type":"Regular","expiration-date":"2026-12-)" + std::to_string(10 + e) +
              R"(","days-to-expiration":)" + std::to_string(e * 7) + R"(,"settlement-type":"PM","strikes":[)";
        for (int k = 0; k < 60; ++k) {
            const std::string p = std::to_string(5700 + 5 * k);
            // The strike is padded to eight digits in thousandths: 5700 gives "SPXW
            // 261218C05700000". This works because every strike here has four digits.
            ex += (k ? "," : "") + std::string(R"({"strike-price":")") + p + R"(.0","call":"SPXW  261218C0)" + p +
                  R"(000","call-streamer-symbol":".SPXW261218C)" + p + R"(","put":"SPXW  261218P0)" + p +
                  R"(000","put-streamer-symbol":".SPXW261218P)" + p + R"("})";
        }
        ex += "]}";
    }
    return R"({"data":{"items":[{"underlying-symbol":"SPX","root-symbol":"SPXW","expirations":[)" + ex +
           R"(]}]},"context":"/option-chains/SPX/nested"})";
}

void BM_EngineReaderSnapshot(benchmark::State& state) {
    const std::string doc = bb_snapshot_reply();
    for (auto _ : state) {
        json::Value v;
        json::Error e;
        json::parse_value(doc, v, e);
        benchmark::DoNotOptimize(v.items().data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(doc.size()));
}
BENCHMARK(BM_EngineReaderSnapshot)->Unit(benchmark::kMicrosecond);

// Uses the DOM parser rather than the on-demand one, because it parses the whole document up
// front, as the strict reader does. On-demand parsing would leave the unread values unconverted.
void BM_SimdjsonSnapshot(benchmark::State& state) {
    const std::string doc = bb_snapshot_reply();
    const simdjson::padded_string padded(doc);
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element el = parser.parse(padded);
        benchmark::DoNotOptimize(el);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(doc.size()));
}
BENCHMARK(BM_SimdjsonSnapshot)->Unit(benchmark::kMicrosecond);

void BM_EngineReaderNestedChain(benchmark::State& state) {
    const std::string doc = bb_nested_chain();
    for (auto _ : state) {
        auto chain = tastytrade_client::decode_nested_chain(doc);
        benchmark::DoNotOptimize(chain);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(doc.size()));
}
BENCHMARK(BM_EngineReaderNestedChain)->Unit(benchmark::kMicrosecond);

// The same reduction (first item, strikes read, dropped and sorted) over simdjson.
void BM_SimdjsonNestedChain(benchmark::State& state) {
    using namespace tastytrade_client;
    const std::string doc = bb_nested_chain();
    const simdjson::padded_string padded(doc);
    simdjson::ondemand::parser parser;
    for (auto _ : state) {
        NestedChain out;
        auto d = parser.iterate(padded);
        auto item = d["data"]["items"].at(0);
        for (auto f : item.get_object()) {
            const std::string_view k = f.unescaped_key();
            if (k == "underlying-symbol") {
                // The view points into the parser's own buffer, which the next pass reuses, so the
                // text is copied into the result.
                out.underlying_symbol = std::string(std::string_view(f.value().get_string()));
            } else if (k == "expirations") {
                for (auto e : f.value().get_array()) {
                    NestedExpiration ex;
                    for (auto ef : e.get_object()) {
                        const std::string_view ek = ef.unescaped_key();
                        if (ek == "expiration-date") {
                            ex.expiration_date = std::string(std::string_view(ef.value().get_string()));
                        } else if (ek == "days-to-expiration") {
                            ex.days_to_expiration = std::int64_t(ef.value());
                        } else if (ek == "strikes") {
                            for (auto s : ef.value().get_array()) {
                                NestedStrike st;
                                for (auto sf : s.get_object()) {
                                    const std::string_view sk = sf.unescaped_key();
                                    if (sk == "strike-price") {
                                        const std::string_view t = sf.value().get_string();
                                        std::from_chars(t.data(), t.data() + t.size(), st.strike);
                                    } else if (sk == "call-streamer-symbol") {
                                        st.call_streamer_symbol =
                                            std::string(std::string_view(sf.value().get_string()));
                                    } else if (sk == "put-streamer-symbol") {
                                        st.put_streamer_symbol = std::string(std::string_view(sf.value().get_string()));
                                    }
                                }
                                // Drops strikes that are zero, negative or not finite. NaN already
                                // fails the first test; isfinite is there for infinity.
                                if (st.strike > 0 && std::isfinite(st.strike))
                                    ex.strikes.push_back(std::move(st));
                            }
                        }
                    }
                    // Runs after all of the expiration's fields are read, so the order of its keys
                    // does not matter. Equal strikes keep their document order.
                    std::stable_sort(ex.strikes.begin(), ex.strikes.end(),
                                     [](const auto& a, const auto& b) { return a.strike < b.strike; });
                    out.expirations.push_back(std::move(ex));
                }
            }
        }
        benchmark::DoNotOptimize(out.expirations.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(doc.size()));
}
BENCHMARK(BM_SimdjsonNestedChain)->Unit(benchmark::kMicrosecond);

// ---- chain document ---------------------------------------------------------------------

void BM_ChainWriter34Legs(benchmark::State& state) {
    namespace chain = quorvane_engine_core::chain;
    chain::ChainOut c;
    c.underlying = "SPX";
    c.underlying_price = 5912.25;
    c.expiries = {"2026-12-18"};
    c.last_updated_ms = 1765900000000;
    for (int i = 0; i < 34; ++i) {
        chain::ChainEntryOut e;
        // Strikes run from 5800 to 5965. The quotes move with them, so the written numbers differ
        // in value and length from leg to leg.
        e.strike = 5800 + 5 * i;
        e.call_bid = 112.5 - i;
        e.call_ask = 113.25 - i;
        e.call_volume = 1200 + i;
        e.call_iv = 18.4 + i * 0.01;
        e.call_delta = 0.71 - i * 0.01;
        e.put_bid = 3.1 + i;
        e.put_ask = 3.4 + i;
        e.put_iv = 21.2;
        e.put_delta = -0.29;
        c.entries.push_back(e);
    }
    // Kept outside the loop so that clearing it can leave its capacity in place, and later passes
    // mostly measure writing rather than growing the string.
    std::string out;
    for (auto _ : state) {
        out.clear();
        chain::write_chain(out, c);
        benchmark::DoNotOptimize(out.data());
    }
    // Read after the loop, when the string holds the last document written; every pass writes the
    // same one, so its size stands for all.
    state.SetBytesProcessed(state.iterations() * std::int64_t(out.size()));
}
BENCHMARK(BM_ChainWriter34Legs)->Unit(benchmark::kMicrosecond);

} // namespace
