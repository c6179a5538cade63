// Fuzzes everything the IBKR client reads from the gateway: the stream frame classifier, the
// book ladder fed with the frame (and its snapshot text), and the strict REST reply decoders.
// Nothing may crash; the snapshot must stay one JSON document.
#include "quorvane/engine/json_value.h"
#include "quorvane/ibkr/book.h"
#include "quorvane/ibkr/replies.h"
#include "quorvane/ibkr/stream.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    using namespace ibkr_cpapi_client;
    const StreamMessage m = parse_frame(text);
    BookLadder ladder("X", 1);
    ladder.apply_raw(m.frame);
    quorvane_engine_core::json::Value v;
    quorvane_engine_core::json::Error e;
    if (quorvane_engine_core::json::parse_value(text, v, e))
        ladder.apply_raw(v);
    const std::string snap = ladder.emit().to_snapshot("SMART");
    quorvane_engine_core::json::Value back;
    if (!quorvane_engine_core::json::parse_value(snap, back, e))
        std::abort();
    (void)decode_tickle(text);
    (void)decode_secdef_info(text);
    (void)decode_strikes(text);
    (void)decode_stocks(text);
    (void)decode_futures(text);
    (void)describe_binary(text);
    return 0;
}
