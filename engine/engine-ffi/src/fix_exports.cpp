// The exported FIX NewOrderSingle encoder used by the order entry window. Besides the null and
// UTF-8 checks every encoder export makes, it refuses (code 3) an order that must not go out:
// an unknown side, order type or time in force, a zero quantity, a price the order type
// carries that is missing, zero, negative or not finite, an empty symbol or ClOrdID, and any
// text with a control byte that would split or inject a field.
#include "quorvane_engine.h"

#include "ffi_frame.h"
#include "quorvane/engine/fix.h"
#include "quorvane/engine/order_rules.h"

#include <string>

namespace frame = quorvane_engine_ffi::frame;
namespace fix = quorvane_engine_core::fix;
namespace rules = quorvane_engine_core::order_rules;

extern "C" QuorvaneResult quorvane_fix_encode_new_order_single(
    const char* sender_comp_id, const char* target_comp_id, uint64_t msg_seq_num, const char* sending_time,
    const char* cl_ord_id, const char* symbol, uint32_t side, uint64_t order_qty, double price, double stop_px,
    uint8_t ord_type, uint8_t time_in_force, const char* transact_time, uint8_t** out_message, size_t* out_len) {
    static constexpr std::string_view kCall = "fix_encode_new_order_single";
    return frame::guarded(kCall, [&]() -> QuorvaneResult {
        if (!out_message || !out_len) {
            frame::set_last_error("fix_encode_new_order_single: null out-pointer");
            return QUORVANE_NULL_POINTER;
        }
        *out_message = nullptr;
        *out_len = 0;
        const char* raw[] = {sender_comp_id, target_comp_id, sending_time, cl_ord_id, symbol, transact_time};
        for (const char* p : raw) {
            if (!p) {
                frame::set_last_error("fix_encode_new_order_single: null string input");
                return QUORVANE_NULL_POINTER;
            }
        }
        std::string_view t[6];
        for (std::size_t i = 0; i < 6; ++i) {
            auto v = frame::c_text(raw[i]);
            if (!v)
                return QUORVANE_INVALID_UTF8;
            t[i] = *v;
        }
        const auto refuse = [](std::string_view why) {
            frame::set_last_error("fix_encode_new_order_single: " + std::string(why));
            return QUORVANE_INVALID_ARGUMENT;
        };
        static constexpr const char* kNames[] = {"sender comp id", "target comp id", "sending time",
                                                 "ClOrdID",        "symbol",         "transact time"};
        for (std::size_t i = 0; i < 6; ++i)
            if (rules::has_control_byte(t[i]))
                return refuse(std::string(kNames[i]) + " contains a control byte");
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

        fix::Buffer msg =
            fix::encode_new_order_single(t[0], t[1], msg_seq_num, t[2], t[3], t[4], static_cast<char>(side), order_qty,
                                         type, with_price ? std::optional<double>(price) : std::nullopt,
                                         with_stop ? std::optional<double>(stop_px) : std::nullopt, tif, t[5]);
        *out_len = msg.size();
        *out_message = msg.release();
        return QUORVANE_OK;
    });
}
