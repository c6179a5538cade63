// The exported FIX encoders: the session messages the FIX session sends (logon, logout,
// heartbeats, test request) and the NewOrderSingle of the order entry window. Every one checks
// its pointers and texts the same way and refuses (code 3) a text with a control byte, which
// would split or inject a field; the NewOrderSingle also refuses an order that must not go out:
// an unknown side, order type or time in force, a zero quantity, a price the order type carries
// that is missing, zero, negative or not finite, and an empty symbol or ClOrdID.
#include "quorvane_engine.h"

#include "ffi_frame.h"
#include "quorvane/engine/fix.h"
#include "quorvane/engine/order_rules.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace frame = quorvane_engine_ffi::frame;
namespace fix = quorvane_engine_core::fix;
namespace rules = quorvane_engine_core::order_rules;

namespace {

// A text argument: its name in refusals and whether null is allowed (and read as empty).
struct FixText {
    const char* name;
    const char* value;
    bool nullable = false;
};

// Printable ASCII only (0x20 to 0x7E), eight bytes at a time: such a text is UTF-8 and holds
// no control byte, and nearly every argument is one, so the two byte-by-byte checks are left
// for the texts that are not.
bool plain_ascii(std::string_view v) noexcept {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    std::size_t i = 0;
    for (; i + 8 <= v.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, v.data() + i, 8);
        const std::uint64_t del = w ^ (kOnes * 0x7F);
        const std::uint64_t below_space = (w - kOnes * 0x20) & ~w; // a byte under 0x20 (with no high bit)
        const std::uint64_t is_del = (del - kOnes) & ~del;         // a byte equal to 0x7F
        if ((w | below_space | is_del) & kHigh)
            return false;
    }
    for (; i < v.size(); ++i) {
        const auto c = static_cast<unsigned char>(v[i]);
        if (c < 0x20 || c >= 0x7F)
            return false;
    }
    return true;
}

// The frame of every encoder export, in this order: null out-pointers (nothing written), both
// outputs cleared, a null required text, a text that is not UTF-8 (code 2, the last error left
// as it was), a text with a control byte; then `encode` with the texts, which returns a code
// and, on 0, the message.
template <std::size_t N, class Encode>
QuorvaneResult encode_export(std::string_view call, std::string_view prefix, const FixText (&args)[N],
                             uint8_t** out_message, size_t* out_len, Encode&& encode) noexcept {
    return frame::guarded(call, [&]() -> QuorvaneResult {
        const auto fail = [&](std::string_view what, QuorvaneResult code) {
            frame::set_last_error(std::string(prefix) + ": " + std::string(what));
            return code;
        };
        if (!out_message || !out_len)
            return fail("null out-pointer", QUORVANE_NULL_POINTER);
        *out_message = nullptr;
        *out_len = 0;
        for (const FixText& a : args)
            if (!a.value && !a.nullable)
                return fail("null string input", QUORVANE_NULL_POINTER);
        std::array<std::string_view, N> t{};
        bool plain = true;
        for (std::size_t i = 0; i < N; ++i)
            if (args[i].value) {
                t[i] = std::string_view(args[i].value);
                plain = plain && plain_ascii(t[i]);
            }
        if (!plain) {
            for (std::size_t i = 0; i < N; ++i)
                if (args[i].value && !frame::is_utf8(t[i].data(), t[i].size()))
                    return QUORVANE_INVALID_UTF8;
            for (std::size_t i = 0; i < N; ++i)
                if (rules::has_control_byte(t[i]))
                    return fail(std::string(args[i].name) + " contains a control byte", QUORVANE_INVALID_ARGUMENT);
        }
        fix::Buffer msg;
        const auto refuse = [&](std::string_view why) { return fail(why, QUORVANE_INVALID_ARGUMENT); };
        if (const QuorvaneResult rc = encode(static_cast<const std::array<std::string_view, N>&>(t), msg, refuse))
            return rc;
        *out_len = msg.size();
        *out_message = msg.release();
        return QUORVANE_OK;
    });
}

// The four header texts every message starts with, then the message's own.
#define QUORVANE_FIX_HEADER_TEXTS                                                                                      \
    {"sender comp id", sender_comp_id}, {"target comp id", target_comp_id}, { "sending time", sending_time }

} // namespace

extern "C" {

QuorvaneResult quorvane_fix_encode_heartbeat(const char* sender_comp_id, const char* target_comp_id,
                                             uint64_t msg_seq_num, const char* sending_time, uint8_t** out_message,
                                             size_t* out_len) {
    const FixText args[] = {QUORVANE_FIX_HEADER_TEXTS};
    return encode_export("fix_encode_heartbeat", "FIX encode", args, out_message, out_len,
                         [&](const auto& t, fix::Buffer& msg, auto&&) -> QuorvaneResult {
                             msg = fix::encode_heartbeat(t[0], t[1], msg_seq_num, t[2]);
                             return QUORVANE_OK;
                         });
}

QuorvaneResult quorvane_fix_encode_heartbeat_with_test_req_id(const char* sender_comp_id, const char* target_comp_id,
                                                              uint64_t msg_seq_num, const char* sending_time,
                                                              const char* test_req_id, uint8_t** out_message,
                                                              size_t* out_len) {
    static constexpr std::string_view kCall = "fix_encode_heartbeat_with_test_req_id";
    const FixText args[] = {QUORVANE_FIX_HEADER_TEXTS, {"test req id", test_req_id}};
    return encode_export(kCall, kCall, args, out_message, out_len,
                         [&](const auto& t, fix::Buffer& msg, auto&&) -> QuorvaneResult {
                             msg = fix::encode_heartbeat_with_test_req_id(t[0], t[1], msg_seq_num, t[2], t[3]);
                             return QUORVANE_OK;
                         });
}

QuorvaneResult quorvane_fix_encode_logon(const char* sender_comp_id, const char* target_comp_id, uint64_t msg_seq_num,
                                         const char* sending_time, uint32_t heart_bt_int, uint8_t** out_message,
                                         size_t* out_len) {
    const FixText args[] = {QUORVANE_FIX_HEADER_TEXTS};
    return encode_export("fix_encode_logon", "FIX encode", args, out_message, out_len,
                         [&](const auto& t, fix::Buffer& msg, auto&&) -> QuorvaneResult {
                             msg = fix::encode_logon(t[0], t[1], msg_seq_num, t[2], heart_bt_int);
                             return QUORVANE_OK;
                         });
}

QuorvaneResult quorvane_fix_encode_logout(const char* sender_comp_id, const char* target_comp_id, uint64_t msg_seq_num,
                                          const char* sending_time, const char* text, uint8_t** out_message,
                                          size_t* out_len) {
    static constexpr std::string_view kCall = "fix_encode_logout";
    const FixText args[] = {QUORVANE_FIX_HEADER_TEXTS, {"text", text, true}};
    return encode_export(kCall, kCall, args, out_message, out_len,
                         [&](const auto& t, fix::Buffer& msg, auto&&) -> QuorvaneResult {
                             msg = fix::encode_logout(t[0], t[1], msg_seq_num, t[2], t[3]);
                             return QUORVANE_OK;
                         });
}

QuorvaneResult quorvane_fix_encode_test_request(const char* sender_comp_id, const char* target_comp_id,
                                                uint64_t msg_seq_num, const char* sending_time, const char* test_req_id,
                                                uint8_t** out_message, size_t* out_len) {
    static constexpr std::string_view kCall = "fix_encode_test_request";
    const FixText args[] = {QUORVANE_FIX_HEADER_TEXTS, {"test req id", test_req_id}};
    return encode_export(kCall, kCall, args, out_message, out_len,
                         [&](const auto& t, fix::Buffer& msg, auto&&) -> QuorvaneResult {
                             msg = fix::encode_test_request(t[0], t[1], msg_seq_num, t[2], t[3]);
                             return QUORVANE_OK;
                         });
}

QuorvaneResult quorvane_fix_encode_new_order_single(const char* sender_comp_id, const char* target_comp_id,
                                                    uint64_t msg_seq_num, const char* sending_time,
                                                    const char* cl_ord_id, const char* symbol, uint32_t side,
                                                    uint64_t order_qty, double price, double stop_px, uint8_t ord_type,
                                                    uint8_t time_in_force, const char* transact_time,
                                                    uint8_t** out_message, size_t* out_len) {
    static constexpr std::string_view kCall = "fix_encode_new_order_single";
    const FixText args[] = {
        QUORVANE_FIX_HEADER_TEXTS, {"ClOrdID", cl_ord_id}, {"symbol", symbol}, {"transact time", transact_time}};
    return encode_export(
        kCall, kCall, args, out_message, out_len,
        [&](const auto& t, fix::Buffer& msg, auto&& refuse) -> QuorvaneResult {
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
                return refuse("the order type carries a price that must be above zero and finite");
            if (with_stop && !rules::is_real_price(stop_px))
                return refuse("the order type carries a stop price that must be above zero and finite");
            msg =
                fix::encode_new_order_single(t[0], t[1], msg_seq_num, t[2], t[3], t[4], static_cast<char>(side),
                                             order_qty, type, with_price ? std::optional<double>(price) : std::nullopt,
                                             with_stop ? std::optional<double>(stop_px) : std::nullopt, tif, t[5]);
            return QUORVANE_OK;
        });
}

} // extern "C"
