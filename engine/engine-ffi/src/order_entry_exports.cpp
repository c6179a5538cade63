// Live order entry: submit, modify and cancel each check their arguments, check a modify or
// cancel against the current orders snapshot, make the client order id and encode exactly one
// FIX 4.4 message for the FIX session to send. Nothing is sent or remembered here.
#include "quorvane_engine.h"

#include "ffi_frame.h"
#include "quorvane/engine/fix.h"
#include "quorvane/engine/order_rules.h"
#include "quorvane/engine/trading_codes.h"

#include <array>
#include <cinttypes>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <iterator>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace codes = quorvane_engine_core::trading_codes;
namespace rules = quorvane_engine_core::order_rules;
namespace frame = quorvane_engine_ffi::frame;
namespace fix = quorvane_engine_core::fix;

// Cancel results are freed through the modify function, so the two must not drift apart.
static_assert(sizeof(QuorvaneModifyOrderResult) == 56, "modify and cancel results share one layout");
static_assert(offsetof(QuorvaneSubmitOrderResult, msg_seq_num) == 8, "order result layout");

namespace {

using rules::Outcome;
using rules::validate_against_orders_json;
using rules::Verdict;

// Text arguments in their order of checking, with the names their messages use.
struct TextArg {
    // `text` is empty until check_texts fills it. It is a view and owns nothing, so the memory
    // behind it must last until the message is encoded.
    const char* name;
    const char* value;
    bool non_empty;
    std::string_view text;
};

// Null, not UTF-8, empty where it must not be, then control bytes: the first fault decides.
bool check_texts(const frame::Failure& fail, TextArg* args, std::size_t n) {
    // The first pass covers all arguments before the second looks for control bytes. A symbol with
    // a control byte together with a null transact_time is therefore reported as the null
    // transact_time.
    for (std::size_t i = 0; i < n; ++i) {
        auto t = frame::c_text(args[i].value);
        if (!t) {
            fail(std::string(args[i].name) + " is null or not UTF-8");
            return false;
        }
        if (args[i].non_empty && t->empty()) {
            fail(std::string(args[i].name) + " is empty");
            return false;
        }
        args[i].text = *t;
    }
    // FIX ends each field with the control byte 0x01, so one inside a text would cut its field
    // short and start another in the message.
    for (std::size_t i = 0; i < n; ++i) {
        if (rules::has_control_byte(args[i].text)) {
            fail(std::string(args[i].name) + " contains a control byte");
            return false;
        }
    }
    return true;
}

// The texts of a request on an existing order (modify, cancel); the message encoders take
// them by these positions.
std::array<TextArg, 6> existing_order_texts(const char* order_id, const char* symbol, const char* sender_comp_id,
                                            const char* target_comp_id, const char* sending_time,
                                            const char* transact_time) {
    // Order id and symbol must have content; the comp ids and times may be empty but not null. All
    // six have the same type, so a changed order here would still compile and put texts into the
    // wrong FIX fields.
    return {{{"order_id", order_id, true, {}},
             {"symbol", symbol, true, {}},
             {"sender_comp_id", sender_comp_id, false, {}},
             {"target_comp_id", target_comp_id, false, {}},
             {"sending_time", sending_time, false, {}},
             {"transact_time", transact_time, false, {}}}};
}

// `mapped` is the FIX character found for `code`, or nothing when the code is unknown. Callers
// dereference their optional only after this has returned true. The message shows the code as a
// number, since std::to_string takes the byte as an integer.
bool check_code(const frame::Failure& fail, const char* what, std::uint8_t code, std::optional<char> mapped) {
    if (mapped)
        return true;
    fail("unknown " + std::string(what) + " code " + std::to_string(code));
    return false;
}

// The prices the order type carries. A price it does not carry never reaches the wire, so
// whatever the ticket left there (a crude market order's reference at -12.50) stops nothing.
bool prices_ok(char ord_type, double price, double stop_price) {
    // Both tests apply independently: an order type that carries a limit and a stop price needs
    // both to be real, and one that carries neither passes with any values.
    if (rules::carries_price(ord_type) && !rules::is_real_price(price))
        return false;
    if (rules::carries_stop_price(ord_type) && !rules::is_real_price(stop_price))
        return false;
    return true;
}

// Turns a price the order type does not carry into no value at all rather than 0. It is called
// with the same carries_ tests as prices_ok, so a price that reaches the encoder has been checked.
std::optional<double> if_carried(bool carried, double v) { return carried ? std::optional<double>(v) : std::nullopt; }

// Moves the encoded message into a result record and marks it as successful with status 0.
// `fix_message` and `message_buffer_` end up as the same pointer, and the free functions release
// it through `message_buffer_` only.
template <class R>
void take_message(R* r, fix::Buffer& msg, std::uint64_t seq) {
    r->status = 0;
    r->msg_seq_num = seq;
    r->fix_message_len = msg.size();
    r->message_length_ = msg.size();
    r->message_capacity_ = msg.capacity();
    // Size and capacity are read above, before release() gives the storage away; from here on the
    // record owns it.
    r->message_buffer_ = msg.release();
    r->fix_message = r->message_buffer_;
}

// A refusal is an answer, not a failure: the caller gets a record with a non-zero status to read
// and free, whereas a failure gives null and a stored reason. For submit, 2 means a bad quantity
// or price. For modify and cancel, 1 is order not found, 2 order complete, and 3 a bad quantity,
// or for a modify also a bad price.
template <class R>
R* refused(std::uint8_t status) {
    R* r = frame::create<R>();
    r->status = status;
    return r;
}

// The snapshot check of a modify or cancel. Returns a refusal record's status (1, 2), 0 to go
// on, or -1 after storing the reason of a failure. A cancel goes out without a readable snapshot;
// a replace does too when its caller names the order's own time in force (`tif_given`), and
// otherwise does not, because only the snapshot then says which time in force it must keep.
int check_snapshot(const frame::Failure& fail, const char* orders_json, std::string_view order_id, rules::Action action,
                   bool tif_given, Verdict& v) {
    // True only for a replace whose caller gave no time in force. It decides both the null case
    // below and the unreadable case in the switch.
    const bool needs_snapshot = action == rules::Action::Modify && !tif_given;
    if (!orders_json) {
        if (!needs_snapshot)
            return 0;
        fail("order `" + std::string(order_id) +
             "` refused: no orders snapshot was given, so the time in force the replace must keep is not known");
        return -1;
    }
    // Stricter than the null case: a snapshot that is given but is not UTF-8 fails the request,
    // even a cancel that could have gone out with none.
    auto text = frame::c_text(orders_json);
    if (!text) {
        fail("current_orders_json is not UTF-8");
        return -1;
    }
    // `v` is also an output: replace_tif later takes the row's time in force from it.
    v = validate_against_orders_json(*text, order_id, action);
    switch (v.outcome) {
    case Outcome::NotFound:
        return 1;
    case Outcome::Complete:
        return 2;
    // Unlike Unreadable, this stops a cancel too, and a replace whose caller gave the time in
    // force.
    case Outcome::NotUnderstood:
        fail("order `" + std::string(order_id) + "` refused: " + v.reason);
        return -1;
    case Outcome::Unreadable:
        // An unreadable snapshot is treated like a null one: a cancel or a replace with a given
        // time in force goes on with 0, and only the replace without one fails with -1.
        if (!needs_snapshot)
            return 0;
        fail("order `" + std::string(order_id) +
             "` refused: the orders snapshot could not be read, so the time in force the replace must keep is not "
             "known");
        return -1;
    case Outcome::Open:
        return 0;
    }
    return 0;
}

// The time in force a replace carries: the order's own, from its snapshot row or from the
// caller. A replace sent with a guessed one would turn a good-till-cancelled order into a day
// order that the venue drops at the close, so a row that does not say and a caller that does not
// either refuse it, as a missing snapshot does; a row and a caller that disagree refuse it too.
std::optional<char> replace_tif(const frame::Failure& fail, std::string_view order_id, const Verdict& v,
                                std::optional<std::uint8_t> given) {
    // Starts from the caller's code, which stands only if the row has none. When both are there
    // they must agree, so the row's code taken below is then the same value.
    std::optional<std::uint8_t> code = given;
    if (v.tif) {
        // The row holds text, the caller gives a number; the text is mapped to the same numeric
        // codes so that the two can be compared.
        const std::uint8_t row = codes::order_tif_strict(*v.tif);
        if (row == codes::kUnknown) {
            fail("order `" + std::string(order_id) + "` refused: time in force `" + *v.tif +
                 "` cannot be carried by a replace");
            return std::nullopt;
        }
        if (given && *given != row) {
            fail("order `" + std::string(order_id) + "` refused: time in force code " + std::to_string(*given) +
                 " differs from the orders snapshot's `" + *v.tif + "`");
            return std::nullopt;
        }
        code = row;
    } else if (!code) {
        fail("order `" + std::string(order_id) +
             "` refused: its row in the orders snapshot has no time in force, so the time in force the replace "
             "must keep is not known");
        return std::nullopt;
    }
    return rules::fix_tif(*code);
}

// Both modify exports end here; `call` is the name handed to frame::compute, and an empty
// `time_in_force` means the caller did not state one. The order of checks decides what is
// reported: arguments, snapshot, time in force, then quantity and prices. The message is encoded
// only after all of them have passed.
QuorvaneModifyOrderResult* modify_order(const char* call, const char* order_id, const char* symbol, uint8_t side,
                                        double quantity, double price, double stop_price, uint8_t order_type,
                                        std::optional<std::uint8_t> time_in_force, uint64_t msg_seq_num,
                                        const char* sender_comp_id, const char* target_comp_id,
                                        const char* sending_time, const char* transact_time,
                                        const char* current_orders_json) {
    return frame::compute(call, [&](frame::Failure& fail) -> QuorvaneModifyOrderResult* {
        auto t = existing_order_texts(order_id, symbol, sender_comp_id, target_comp_id, sending_time, transact_time);
        if (!check_texts(fail, t.data(), t.size()))
            return nullptr;
        const auto fside = rules::fix_side(side);
        const auto ftype = rules::fix_ord_type(order_type);
        // Must come before any use of `*fside` or `*ftype`; both are empty for an unknown code.
        if (!check_code(fail, "side", side, fside) || !check_code(fail, "order type", order_type, ftype))
            return nullptr;
        // Checked only when given. replace_tif relies on this, as it maps the caller's code again
        // without testing it.
        if (time_in_force && !check_code(fail, "time in force", *time_in_force, rules::fix_tif(*time_in_force)))
            return nullptr;
        Verdict v;
        const int snap =
            check_snapshot(fail, current_orders_json, t[0].text, rules::Action::Modify, time_in_force.has_value(), v);
        // A negative value means the reason is already stored, so null is returned. Positive
        // values are the refusal statuses themselves, and with the negatives gone the cast below
        // keeps 1 and 2 unchanged.
        if (snap < 0)
            return nullptr;
        if (snap > 0)
            return refused<QuorvaneModifyOrderResult>(static_cast<std::uint8_t>(snap));
        // Needs the verdict from the snapshot check, so it cannot move above it.
        const std::optional<char> ftif = replace_tif(fail, t[0].text, v, time_in_force);
        if (!ftif)
            return nullptr;
        // Comes after the snapshot check, so a bad quantity on a completed order is reported as 2,
        // not 3. It also has to come before the quantity is cast to an integer below, where a
        // fraction would be lost without notice.
        if (!rules::is_whole_quantity(quantity) || !prices_ok(*ftype, price, stop_price))
            return refused<QuorvaneModifyOrderResult>(3);

        // Order A17 with sequence number 42 gives rep-A17-42. The sequence number keeps two
        // replaces of one order apart, and the prefix keeps a replace apart from a cancel.
        const std::string cl_ord_id = "rep-" + std::string(t[0].text) + "-" + std::to_string(msg_seq_num);
        // Carries two order ids: the new one just made and, in t[0], that of the order being
        // replaced.
        fix::Buffer msg = fix::encode_order_cancel_replace_request(
            t[2].text, t[3].text, msg_seq_num, t[4].text, cl_ord_id, t[0].text, t[1].text, *fside,
            static_cast<std::uint64_t>(quantity), *ftype, if_carried(rules::carries_price(*ftype), price),
            if_carried(rules::carries_stop_price(*ftype), stop_price), *ftif, t[5].text);
        auto* r = frame::create<QuorvaneModifyOrderResult>();
        take_message(r, msg, msg_seq_num);
        return r;
    });
}

} // namespace

extern "C" {

// Needs no snapshot, because no existing order is involved. Returns null on a failed check of
// texts or codes, a record with status 2 for a bad quantity or price, and otherwise a record that
// owns both the message and the client order id.
QuorvaneSubmitOrderResult* quorvane_submit_order(const char* symbol, uint8_t side, double quantity, double price,
                                                 double stop_price, uint8_t order_type, uint8_t time_in_force,
                                                 uint64_t msg_seq_num, const char* sender_comp_id,
                                                 const char* target_comp_id, const char* sending_time,
                                                 const char* transact_time) {
    return frame::compute("submit_order", [&](frame::Failure& fail) -> QuorvaneSubmitOrderResult* {
        // These positions differ from those of existing_order_texts: there is no order id, so the
        // symbol is t[0] and the sender t[1].
        TextArg t[] = {{"symbol", symbol, true, {}},
                       {"sender_comp_id", sender_comp_id, false, {}},
                       {"target_comp_id", target_comp_id, false, {}},
                       {"sending_time", sending_time, false, {}},
                       {"transact_time", transact_time, false, {}}};
        if (!check_texts(fail, t, std::size(t)))
            return nullptr;
        const auto fside = rules::fix_side(side);
        const auto ftype = rules::fix_ord_type(order_type);
        const auto ftif = rules::fix_tif(time_in_force);
        if (!check_code(fail, "side", side, fside) || !check_code(fail, "order type", order_type, ftype) ||
            !check_code(fail, "time in force", time_in_force, ftif))
            return nullptr;
        // A bad quantity or price is 2 here but 3 for modify and cancel, so a status can be read
        // only together with the call that gave it.
        if (!rules::is_whole_quantity(quantity) || !prices_ok(*ftype, price, stop_price))
            return refused<QuorvaneSubmitOrderResult>(2);

        // Large enough for any sequence number: 9 characters of prefix, at most 20 digits and the
        // terminator make 30. So snprintf never truncates and `n` is the true length. Six digits
        // is a minimum width: 42 gives quorvane-000042 and 1234567 gives quorvane-1234567.
        char id[40];
        const int n = std::snprintf(id, sizeof id, "quorvane-%06" PRIu64, msg_seq_num);
        // Only a view of the local array, which is gone when the lambda returns; hence the copy
        // into `idbuf` below.
        const std::string_view cl_ord_id(id, static_cast<std::size_t>(n));
        fix::Buffer msg = fix::encode_new_order_single(
            t[1].text, t[2].text, msg_seq_num, t[3].text, cl_ord_id, t[0].text, *fside,
            static_cast<std::uint64_t>(quantity), *ftype, if_carried(rules::carries_price(*ftype), price),
            if_carried(rules::carries_stop_price(*ftype), stop_price), *ftif, t[4].text);

        auto* r = frame::create<QuorvaneSubmitOrderResult>();
        char* idbuf = frame::alloc_array<char>(cl_ord_id.size() + 1);
        std::memcpy(idbuf, cl_ord_id.data(), cl_ord_id.size());
        take_message(r, msg, msg_seq_num);
        r->cl_ord_id_buffer_ = idbuf;
        r->cl_ord_id_capacity_ = cl_ord_id.size() + 1;
        r->cl_ord_id_length_ = cl_ord_id.size();
        // The same pointer as `cl_ord_id_buffer_`, for reading only; the free function releases it
        // once, through the buffer member. The capacity is one more than the length, for the
        // terminator.
        r->cl_ord_id = idbuf;
        r->cl_ord_id_len = cl_ord_id.size();
        return r;
    });
}

// Passes no time in force, so a readable snapshot is required, and the order's row in it must
// state one that a replace can carry. Otherwise the call fails and gives null.
QuorvaneModifyOrderResult* quorvane_modify_order(const char* order_id, const char* symbol, uint8_t side,
                                                 double quantity, double price, double stop_price, uint8_t order_type,
                                                 uint64_t msg_seq_num, const char* sender_comp_id,
                                                 const char* target_comp_id, const char* sending_time,
                                                 const char* transact_time, const char* current_orders_json) {
    return modify_order("modify_order", order_id, symbol, side, quantity, price, stop_price, order_type, std::nullopt,
                        msg_seq_num, sender_comp_id, target_comp_id, sending_time, transact_time, current_orders_json);
}

// For callers who know the order's time in force, so the replace can go out with a null or
// unreadable snapshot. If a readable one states a different time in force, the call fails.
QuorvaneModifyOrderResult*
quorvane_modify_order_keeping_tif(const char* order_id, const char* symbol, uint8_t side, double quantity, double price,
                                  double stop_price, uint8_t order_type, uint8_t time_in_force, uint64_t msg_seq_num,
                                  const char* sender_comp_id, const char* target_comp_id, const char* sending_time,
                                  const char* transact_time, const char* current_orders_json) {
    // The plain byte becomes an optional that holds a value, so code 0 counts as given too and not
    // as missing.
    return modify_order("modify_order_keeping_tif", order_id, symbol, side, quantity, price, stop_price, order_type,
                        time_in_force, msg_seq_num, sender_comp_id, target_comp_id, sending_time, transact_time,
                        current_orders_json);
}

// Follows the same steps as a modify, without order type, prices or time in force. A null or
// unreadable snapshot does not hold it back, but one that shows the order as missing or complete
// gives a refusal record.
QuorvaneCancelOrderResult* quorvane_cancel_order(const char* order_id, const char* symbol, uint8_t side,
                                                 double quantity, uint64_t msg_seq_num, const char* sender_comp_id,
                                                 const char* target_comp_id, const char* sending_time,
                                                 const char* transact_time, const char* current_orders_json) {
    return frame::compute("cancel_order", [&](frame::Failure& fail) -> QuorvaneCancelOrderResult* {
        auto t = existing_order_texts(order_id, symbol, sender_comp_id, target_comp_id, sending_time, transact_time);
        if (!check_texts(fail, t.data(), t.size()))
            return nullptr;
        const auto fside = rules::fix_side(side);
        if (!check_code(fail, "side", side, fside))
            return nullptr;
        Verdict v;
        // The `false` has no effect on a cancel, since check_snapshot looks at it only for a
        // modify. `v` is not used afterwards; only the returned number matters here.
        const int snap = check_snapshot(fail, current_orders_json, t[0].text, rules::Action::Cancel, false, v);
        if (snap < 0)
            return nullptr;
        if (snap > 0)
            return refused<QuorvaneCancelOrderResult>(static_cast<std::uint8_t>(snap));
        // The quantity is sent in the cancel message as an integer, so it has to be whole before
        // the cast below.
        if (!rules::is_whole_quantity(quantity))
            return refused<QuorvaneCancelOrderResult>(3);

        // Built like the replace id: order A17 with sequence number 42 gives cxl-A17-42.
        const std::string cl_ord_id = "cxl-" + std::string(t[0].text) + "-" + std::to_string(msg_seq_num);
        fix::Buffer msg =
            fix::encode_order_cancel_request(t[2].text, t[3].text, msg_seq_num, t[4].text, cl_ord_id, t[0].text,
                                             t[1].text, *fside, static_cast<std::uint64_t>(quantity), t[5].text);
        auto* r = frame::create<QuorvaneCancelOrderResult>();
        take_message(r, msg, msg_seq_num);
        return r;
    });
}

// Null is accepted and does nothing. The buffers go first because their pointers are stored in the
// record. `fix_message` and `cl_ord_id` point to the same two buffers and must not be freed
// separately.
void quorvane_free_submit_order_result(QuorvaneSubmitOrderResult* r) {
    if (!r)
        return;
    frame::free_array(r->message_buffer_);
    frame::free_array(r->cl_ord_id_buffer_);
    frame::destroy(r);
}

// One buffer only: replace and cancel results do not hand back their client order id, which
// appears only inside the message.
void quorvane_free_modify_order_result(QuorvaneModifyOrderResult* r) {
    if (!r)
        return;
    frame::free_array(r->message_buffer_);
    frame::destroy(r);
}

// Null is handled by the function it calls. A buffer added to one of the two results would have to
// be released there for both.
void quorvane_free_cancel_order_result(QuorvaneCancelOrderResult* r) { quorvane_free_modify_order_result(r); }

} // extern "C"
