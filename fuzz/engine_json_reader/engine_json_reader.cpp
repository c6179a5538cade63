// Fuzzes the engine's JSON reader through the compute frame every workspace uses: a
// record tree with every binding kind, and a raw walk of any document. A null result must
// always come with a "<module>: JSON parse failed: " text; nothing may crash or leak.
#include "ffi_frame.h"
#include "quorvane/engine/json_reader.h"
#include "quorvane_engine.h"
#include "quorvane/engine/utf8.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace json = quorvane_engine_core::json;
namespace frame = quorvane_engine_ffi::frame;

namespace fuzzrec {

struct Level {
    double p = 0;
    double bv = 0;
    std::uint32_t tc = 0;
};
const json::RecordDesc& json_record(Level*) {
    static const json::FieldDesc f[] = {json::field<&Level::p>("p", json::required), json::field<&Level::bv>("bv"),
                                        json::field<&Level::tc>("tc")};
    static const json::RecordDesc d("FuzzLevel", f);
    return d;
}

struct Bar {
    std::int64_t time = 0;
    double close = 0;
    std::optional<std::string> note;
    bool flag = false;
    std::vector<Level> levels;
    std::vector<json::Ignored> any;
    std::int16_t small = 0;
};
const json::RecordDesc& json_record(Bar*) {
    static const json::FieldDesc f[] = {
        json::field<&Bar::time>("time", json::required),
        json::field<&Bar::close>("close"),
        json::field<&Bar::note>("note"),
        json::field<&Bar::flag>("flag"),
        json::field<&Bar::levels>("levels"),
        json::field<&Bar::any>("any"),
        json::field<&Bar::small>("small"),
    };
    static const json::RecordDesc d("FuzzBar", f);
    return d;
}

struct Root {
    std::optional<std::string> symbol;
    std::vector<Bar> ohlc;
    std::vector<std::string> tags;
};
const json::RecordDesc& json_record(Root*) {
    static const json::FieldDesc f[] = {json::field<&Root::symbol>("symbol"),
                                        json::field<&Root::ohlc>("ohlc", json::required),
                                        json::field<&Root::tags>("tags")};
    static const json::RecordDesc d("FuzzRoot", f);
    return d;
}

} // namespace fuzzrec

struct Result {
    std::size_t bars;
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!quorvane_engine_core::is_valid_utf8(text.data(), text.size()))
        return 0;

    Result* r = frame::compute("fuzz_v2", [&](frame::Failure& fail) -> Result* {
        fuzzrec::Root root;
        if (!fail.read_json(text, root))
            return nullptr;
        return frame::create<Result>(Result{root.ohlc.size()});
    });
    if (r) {
        frame::destroy(r);
    } else {
        const std::string err = quorvane_last_error_message();
        if (err.rfind("fuzz_v2: JSON parse failed: ", 0) != 0 || err.find(" at line ") == std::string::npos)
            std::abort();
    }

    // The same text walked without a schema: the verdict on syntax must agree.
    json::Reader walk(text);
    const bool syntax_ok = walk.skip_value() && walk.finish();
    if (!syntax_ok && walk.error().description.empty())
        std::abort();
    if (r && !syntax_ok)
        std::abort();
    return 0;
}
