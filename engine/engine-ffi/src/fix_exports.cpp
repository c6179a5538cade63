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
#include <utility>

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

// Sixteen bytes at once, in the compiler's portable vectors; each lane compares as signed, so
// a byte from 0x80 up counts as below the space.
using Bytes16 = signed char __attribute__((vector_size(16)));

// The lanes (all ones) whose byte is outside printable ASCII (0x20 to 0x7E).
inline Bytes16 unprintable(Bytes16 v) noexcept { return (v < 0x20) | (v == 0x7F); }

inline Bytes16 load16(const char* at) noexcept {
    Bytes16 v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

template <class U>
inline std::uint64_t load(const char* at) noexcept {
    U u;
    std::memcpy(&u, at, sizeof u);
    return u;
}

// Two words as one vector, put together in registers: stored to memory and read back whole
// they would wait for both stores to land.
inline Bytes16 join(std::uint64_t low, std::uint64_t high) noexcept {
    using Words = std::uint64_t __attribute__((vector_size(16)));
    return reinterpret_cast<Bytes16>(Words{low, high});
}

// A text of fewer than eight bytes as one word, its first and last halves overlapping, the
// space filling what the text does not reach.
inline std::uint64_t short_word(const char* p, std::size_t n) noexcept {
    constexpr std::uint64_t kSpaces = 0x2020202020202020ull;
    if (n >= 4)
        return load<std::uint32_t>(p) | (load<std::uint32_t>(p + n - 4) << 32);
    if (n >= 2)
        return (kSpaces & ~0xFFFFFFFFull) | load<std::uint16_t>(p) | (load<std::uint16_t>(p + n - 2) << 16);
    return n == 1 ? (kSpaces & ~0xFFull) | load<std::uint8_t>(p) : kSpaces;
}

// The lanes of the text's bytes outside printable ASCII, folded into one vector: none in a
// text that is UTF-8 and holds no control byte, as nearly every argument is, so the two
// byte-by-byte checks are left for the texts that are not. A text is read in vectors, the last
// overlapping the one before it, and one shorter than a vector as two overlapping halves: the
// arguments are a word or two long, and a byte loop over their ends, or a branch per word,
// cost more than all of their bytes.
inline Bytes16 unprintable_bytes(std::string_view text) noexcept {
    const char* p = text.data();
    const std::size_t n = text.size();
    if (n >= 16) {
        Bytes16 bad = unprintable(load16(p + n - 16));
        for (std::size_t i = 0; i + 16 < n; i += 16)
            bad |= unprintable(load16(p + i));
        return bad;
    }
    if (n >= 8)
        return unprintable(join(load<std::uint64_t>(p), load<std::uint64_t>(p + n - 8)));
    return unprintable(join(short_word(p, n), 0x2020202020202020ull));
}

inline bool any_lane(Bytes16 lanes) noexcept {
    std::uint64_t w[2];
    std::memcpy(w, &lanes, sizeof w);
    return (w[0] | w[1]) != 0;
}

// The frame of every encoder export, in this order: null out-pointers (nothing written), both
// outputs cleared, a null required text, a text that is not UTF-8 (code 2, the last error left
// as it was), a text with a control byte; then `encode` with the texts, which returns the
// message or what `refuse` returns.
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
        // Built whole from the texts: a zeroed array written over again cost a block store
        // that took longer than the texts' checks.
        const auto t = [&]<std::size_t... I>(std::index_sequence<I...>) {
            return std::array<std::string_view, N>{
                (args[I].value ? std::string_view(args[I].value) : std::string_view())...};
        }
        (std::make_index_sequence<N>{});
        Bytes16 unplain = {};
        for (const std::string_view v : t)
            unplain |= unprintable_bytes(v);
        if (any_lane(unplain)) {
            for (std::size_t i = 0; i < N; ++i)
                if (args[i].value && !frame::is_utf8(t[i].data(), t[i].size()))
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
                         [&](const auto& t, auto&&) { return fix::encode_heartbeat(t[0], t[1], msg_seq_num, t[2]); });
}

QuorvaneResult quorvane_fix_encode_heartbeat_with_test_req_id(const char* sender_comp_id, const char* target_comp_id,
                                                              uint64_t msg_seq_num, const char* sending_time,
                                                              const char* test_req_id, uint8_t** out_message,
                                                              size_t* out_len) {
    static constexpr std::string_view kCall = "fix_encode_heartbeat_with_test_req_id";
    const FixText args[] = {QUORVANE_FIX_HEADER_TEXTS, {"test req id", test_req_id}};
    return encode_export(kCall, kCall, args, out_message, out_len, [&](const auto& t, auto&&) {
        return fix::encode_heartbeat_with_test_req_id(t[0], t[1], msg_seq_num, t[2], t[3]);
    });
}

QuorvaneResult quorvane_fix_encode_logon(const char* sender_comp_id, const char* target_comp_id, uint64_t msg_seq_num,
                                         const char* sending_time, uint32_t heart_bt_int, uint8_t** out_message,
                                         size_t* out_len) {
    const FixText args[] = {QUORVANE_FIX_HEADER_TEXTS};
    return encode_export("fix_encode_logon", "FIX encode", args, out_message, out_len, [&](const auto& t, auto&&) {
        return fix::encode_logon(t[0], t[1], msg_seq_num, t[2], heart_bt_int);
    });
}

QuorvaneResult quorvane_fix_encode_logout(const char* sender_comp_id, const char* target_comp_id, uint64_t msg_seq_num,
                                          const char* sending_time, const char* text, uint8_t** out_message,
                                          size_t* out_len) {
    static constexpr std::string_view kCall = "fix_encode_logout";
    const FixText args[] = {QUORVANE_FIX_HEADER_TEXTS, {"text", text, true}};
    return encode_export(kCall, kCall, args, out_message, out_len, [&](const auto& t, auto&&) {
        return fix::encode_logout(t[0], t[1], msg_seq_num, t[2], t[3]);
    });
}

QuorvaneResult quorvane_fix_encode_test_request(const char* sender_comp_id, const char* target_comp_id,
                                                uint64_t msg_seq_num, const char* sending_time, const char* test_req_id,
                                                uint8_t** out_message, size_t* out_len) {
    static constexpr std::string_view kCall = "fix_encode_test_request";
    const FixText args[] = {QUORVANE_FIX_HEADER_TEXTS, {"test req id", test_req_id}};
    return encode_export(kCall, kCall, args, out_message, out_len, [&](const auto& t, auto&&) {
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
    const FixText args[] = {
        QUORVANE_FIX_HEADER_TEXTS, {"ClOrdID", cl_ord_id}, {"symbol", symbol}, {"transact time", transact_time}};
    return encode_export(kCall, kCall, args, out_message, out_len, [&](const auto& t, auto&& refuse) -> fix::Buffer {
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
        return fix::encode_new_order_single(t[0], t[1], msg_seq_num, t[2], t[3], t[4], static_cast<char>(side),
                                            order_qty, type, with_price ? std::optional<double>(price) : std::nullopt,
                                            with_stop ? std::optional<double>(stop_px) : std::nullopt, tif, t[5]);
    });
}

} // extern "C"
