// The exported FIX encoders: the session messages the FIX session sends (logon, logout,
// heartbeats, test request) and the NewOrderSingle of the order entry window. Every one checks
// its pointers and texts the same way and refuses (code 3) a text with a control byte, which
// would split or inject a field; the NewOrderSingle also refuses an order that must not go out:
// an unknown side, order type or time in force, a zero quantity, a price the order type carries
// that is missing, zero or not finite, and an empty symbol or ClOrdID. A price below zero goes
// out with its sign: which instruments trade there the caller's instrument table says.
#include "quorvane_engine.h"

#include "ffi_frame.h"
#include "quorvane/engine/fix.h"
#include "quorvane/engine/order_rules.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace frame = quorvane_engine_ffi::frame;
namespace fix = quorvane_engine_core::fix;
namespace rules = quorvane_engine_core::order_rules;

namespace {

// What an export says of one of its text arguments: its name in refusals and whether null is
// allowed (and read as empty). Constant, apart from the texts themselves, so that a call
// stores only the texts' pointers.
struct FixText {
    const char* name;
    bool nullable = false;
};

// A text argument's length, and whether any of its bytes lies outside printable ASCII (0x20 to
// 0x7E): none in a text that is UTF-8 and holds no control byte, as nearly every argument is,
// so the two byte-by-byte checks are left for the texts that are not.
struct TextScan {
    std::size_t size;
    bool unplain;
};

#if defined(__SSE2__)
// One pass in sixteen-byte blocks finds the end and the odd bytes together, where a length
// pass and then a check pass cost two calls and two reads per text of a word or two. The
// terminator is itself outside printable ASCII, so the first such byte ends a plain text; any
// other first sends the text to the byte-by-byte checks, its length found the plain way. The
// first block is read from the text's start, so that a text of up to fifteen bytes takes one,
// unless it would reach into the next page; the blocks after it are aligned, and an aligned
// block never crosses a page. So the bytes read past the terminator lie on a page the text is
// on (the C library's strlen reads the same way); they play no part. The sanitizers'
// byte-exact bounds would call those reads out, so they skip this one.
__attribute__((no_sanitize("address", "thread"))) inline TextScan scan_text(const char* p) noexcept {
    constexpr std::uintptr_t kPage = 4096; // the smallest page there is
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(p);
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i del = _mm_set1_epi8(0x7F);
    // Bytes from 0x80 up compare as negative, so below the space.
    const auto odd = [&](__m128i v) {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, del))));
    };
    const auto aligned = [](std::uintptr_t at) { return _mm_load_si128(reinterpret_cast<const __m128i*>(at)); };
    unsigned bits = 0;
    if ((start & (kPage - 1)) <= kPage - 16)
        bits = odd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    else // the aligned block holding the start, without the bytes before it
        bits = odd(aligned(start & ~std::uintptr_t(15))) >> (start & 15u);
    std::size_t at = 0;
    if (bits != 0) {
        at = static_cast<unsigned>(__builtin_ctz(bits));
    } else {
        // The next aligned block starts at most sixteen bytes on, so no byte is skipped.
        std::uintptr_t block = (start + 16) & ~std::uintptr_t(15);
        while ((bits = odd(aligned(block))) == 0)
            block += 16;
        at = block - start + static_cast<unsigned>(__builtin_ctz(bits));
    }
    if (p[at] == 0)
        return {at, false};
    return {at + std::strlen(p + at), true};
}
#else
inline TextScan scan_text(const char* p) noexcept {
    std::size_t n = 0;
    bool bad = false;
    for (; p[n] != 0; ++n)
        bad |= static_cast<unsigned char>(p[n]) < 0x20 || static_cast<unsigned char>(p[n]) >= 0x7F;
    return {n, bad};
}
#endif

// The frame of every encoder export, in this order: null out-pointers (nothing written), both
// outputs cleared, a null required text, a text that is not UTF-8 (code 2, the last error left
// as it was), a text with a control byte; then `encode` with the texts, which returns the
// message or what `refuse` returns.
template <std::size_t N, class Encode>
QuorvaneResult encode_export(std::string_view call, std::string_view prefix, const FixText (&args)[N],
                             const char* const (&texts)[N], uint8_t** out_message, size_t* out_len,
                             Encode&& encode) noexcept {
    return frame::guarded(call, [&]() -> QuorvaneResult {
        const auto fail = [&](std::string_view what, QuorvaneResult code) {
            frame::set_last_error(std::string(prefix) + ": " + std::string(what));
            return code;
        };
        if (!out_message || !out_len)
            return fail("null out-pointer", QUORVANE_NULL_POINTER);
        *out_message = nullptr;
        *out_len = 0;
        for (std::size_t i = 0; i < N; ++i)
            if (!texts[i] && !args[i].nullable)
                return fail("null string input", QUORVANE_NULL_POINTER);
        bool unplain = false;
        const auto view = [&unplain](const char* text) noexcept {
            if (!text)
                return std::string_view();
            const TextScan scan = scan_text(text);
            unplain |= scan.unplain;
            return std::string_view(text, scan.size);
        };
        // Built whole from the texts: a zeroed array written over again cost a block store
        // that took longer than the texts' checks.
        const auto t = [&]<std::size_t... I>(std::index_sequence<I...>) {
            return std::array<std::string_view, N>{view(texts[I])...};
        }
        (std::make_index_sequence<N>{});
        if (unplain) [[unlikely]] {
            for (std::size_t i = 0; i < N; ++i)
                if (texts[i] && !frame::is_utf8(t[i].data(), t[i].size()))
                    return QUORVANE_INVALID_UTF8;
            for (std::size_t i = 0; i < N; ++i)
                if (rules::has_control_byte(t[i]))
                    return fail(std::string(args[i].name) + " contains a control byte", QUORVANE_INVALID_ARGUMENT);
        }
        // The message is built where it is kept, not moved in: a refusal sets the code and
        // returns an empty buffer.
        QuorvaneResult refused = QUORVANE_OK;
        const auto refuse = [&](std::string_view why) {
            refused = fail(why, QUORVANE_INVALID_ARGUMENT);
            return fix::Buffer();
        };
        fix::Buffer msg = encode(t, refuse);
        if (refused)
            return refused;
        *out_len = msg.size();
        *out_message = msg.release();
        return QUORVANE_OK;
    });
}

// The three header texts every message starts with, then the message's own: their names, and
// the arguments in the same order.
#define QUORVANE_FIX_HEADER_NAMES                                                                                      \
    {"sender comp id"}, {"target comp id"}, { "sending time" }
#define QUORVANE_FIX_HEADER_TEXTS sender_comp_id, target_comp_id, sending_time

} // namespace

extern "C" {

QuorvaneResult quorvane_fix_encode_heartbeat(const char* sender_comp_id, const char* target_comp_id,
                                             uint64_t msg_seq_num, const char* sending_time, uint8_t** out_message,
                                             size_t* out_len) {
    static constexpr FixText kArgs[] = {QUORVANE_FIX_HEADER_NAMES};
    const char* const texts[] = {QUORVANE_FIX_HEADER_TEXTS};
    return encode_export("fix_encode_heartbeat", "FIX encode", kArgs, texts, out_message, out_len,
                         [&](const auto& t, auto&&) { return fix::encode_heartbeat(t[0], t[1], msg_seq_num, t[2]); });
}

QuorvaneResult quorvane_fix_encode_heartbeat_with_test_req_id(const char* sender_comp_id, const char* target_comp_id,
                                                              uint64_t msg_seq_num, const char* sending_time,
                                                              const char* test_req_id, uint8_t** out_message,
                                                              size_t* out_len) {
    static constexpr std::string_view kCall = "fix_encode_heartbeat_with_test_req_id";
    static constexpr FixText kArgs[] = {QUORVANE_FIX_HEADER_NAMES, {"test req id"}};
    const char* const texts[] = {QUORVANE_FIX_HEADER_TEXTS, test_req_id};
    return encode_export(kCall, kCall, kArgs, texts, out_message, out_len, [&](const auto& t, auto&&) {
        return fix::encode_heartbeat_with_test_req_id(t[0], t[1], msg_seq_num, t[2], t[3]);
    });
}

QuorvaneResult quorvane_fix_encode_logon(const char* sender_comp_id, const char* target_comp_id, uint64_t msg_seq_num,
                                         const char* sending_time, uint32_t heart_bt_int, uint8_t** out_message,
                                         size_t* out_len) {
    static constexpr FixText kArgs[] = {QUORVANE_FIX_HEADER_NAMES};
    const char* const texts[] = {QUORVANE_FIX_HEADER_TEXTS};
    return encode_export(
        "fix_encode_logon", "FIX encode", kArgs, texts, out_message, out_len,
        [&](const auto& t, auto&&) { return fix::encode_logon(t[0], t[1], msg_seq_num, t[2], heart_bt_int); });
}

QuorvaneResult quorvane_fix_encode_logout(const char* sender_comp_id, const char* target_comp_id, uint64_t msg_seq_num,
                                          const char* sending_time, const char* text, uint8_t** out_message,
                                          size_t* out_len) {
    static constexpr std::string_view kCall = "fix_encode_logout";
    static constexpr FixText kArgs[] = {QUORVANE_FIX_HEADER_NAMES, {"text", true}};
    const char* const texts[] = {QUORVANE_FIX_HEADER_TEXTS, text};
    return encode_export(kCall, kCall, kArgs, texts, out_message, out_len, [&](const auto& t, auto&&) {
        return fix::encode_logout(t[0], t[1], msg_seq_num, t[2], t[3]);
    });
}

QuorvaneResult quorvane_fix_encode_test_request(const char* sender_comp_id, const char* target_comp_id,
                                                uint64_t msg_seq_num, const char* sending_time, const char* test_req_id,
                                                uint8_t** out_message, size_t* out_len) {
    static constexpr std::string_view kCall = "fix_encode_test_request";
    static constexpr FixText kArgs[] = {QUORVANE_FIX_HEADER_NAMES, {"test req id"}};
    const char* const texts[] = {QUORVANE_FIX_HEADER_TEXTS, test_req_id};
    return encode_export(kCall, kCall, kArgs, texts, out_message, out_len, [&](const auto& t, auto&&) {
        return fix::encode_test_request(t[0], t[1], msg_seq_num, t[2], t[3]);
    });
}

QuorvaneResult quorvane_fix_encode_new_order_single(const char* sender_comp_id, const char* target_comp_id,
                                                    uint64_t msg_seq_num, const char* sending_time,
                                                    const char* cl_ord_id, const char* symbol, uint32_t side,
                                                    uint64_t order_qty, double price, double stop_px, uint8_t ord_type,
                                                    uint8_t time_in_force, const char* transact_time,
                                                    uint8_t** out_message, size_t* out_len) {
    static constexpr std::string_view kCall = "fix_encode_new_order_single";
    static constexpr FixText kArgs[] = {QUORVANE_FIX_HEADER_NAMES, {"ClOrdID"}, {"symbol"}, {"transact time"}};
    const char* const texts[] = {QUORVANE_FIX_HEADER_TEXTS, cl_ord_id, symbol, transact_time};
    return encode_export(
        kCall, kCall, kArgs, texts, out_message, out_len, [&](const auto& t, auto&& refuse) -> fix::Buffer {
            if (t[4].empty())
                return refuse("empty symbol");
            if (t[3].empty())
                return refuse("empty ClOrdID");
            if (side != '1' && side != '2' && side != '5')
                return refuse("unknown side " + std::to_string(side));
            const char type = static_cast<char>(ord_type);
            if (type < '1' || type > '4')
                return refuse("unknown order type " + std::to_string(ord_type));
            const char tif = static_cast<char>(time_in_force);
            if (tif != '0' && tif != '1' && tif != '3' && tif != '4')
                return refuse("unknown time in force " + std::to_string(time_in_force));
            if (order_qty == 0)
                return refuse("zero order quantity");
            const bool with_price = rules::carries_price(type);
            const bool with_stop = rules::carries_stop_price(type);
            if (with_price && !rules::is_real_price(price))
                return refuse("the order type carries a price that must be finite and not zero");
            if (with_stop && !rules::is_real_price(stop_px))
                return refuse("the order type carries a stop price that must be finite and not zero");
            return fix::encode_new_order_single(t[0], t[1], msg_seq_num, t[2], t[3], t[4], static_cast<char>(side),
                                                order_qty, type,
                                                with_price ? std::optional<double>(price) : std::nullopt,
                                                with_stop ? std::optional<double>(stop_px) : std::nullopt, tif, t[5]);
        });
}

} // extern "C"
