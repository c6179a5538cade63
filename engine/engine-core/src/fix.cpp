// FIX 4.4 framing and the message encoders.
#include "quorvane/engine/fix.h"

#include "quorvane/engine/engine_memory.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace quorvane_engine_core::fix {

namespace mem = quorvane_engine_core::mem;

// Builds FIX messages as bytes in one growing buffer. header() leaves a gap at the front and
// writes the fields common to the encoders, the encoder appends its own fields in wire order, and
// frame_in_place() then fills the gap with the prefix, closes what is left of it and adds the
// checksum. Those steps must run in that order, because the length needs the finished body and the
// checksum needs the finished prefix. frame_message() gives the same framing to a body built
// elsewhere, at the cost of a copy.
Buffer& Buffer::operator=(Buffer&& o) noexcept {
    if (this != &o) {
        // The old block is released before the new one is taken over. The self check above is
        // needed for this: without it a self-assignment would free the bytes it is meant to keep.
        mem::deallocate(data_);
        data_ = o.data_, size_ = o.size_, cap_ = o.cap_;
        // The source gives up its block, so the two buffers never both own it.
        o.data_ = nullptr, o.size_ = o.cap_ = 0;
    }
    return *this;
}

// The block came from mem::allocate in grow(), so it must go back through the same heap.
void Buffer::free_storage() noexcept { mem::deallocate(data_); }

// Capacity doubles, starting at 64, until at_least fits: from 64 with 300 wanted it goes 128, 256,
// 512. The old block is freed after the new one is filled, so when bad_alloc is thrown the buffer
// still has its content.
void Buffer::grow(std::size_t at_least) {
    std::size_t cap = cap_ ? cap_ * 2 : 64;
    while (cap < at_least)
        cap *= 2;
    auto* p = static_cast<std::uint8_t*>(mem::allocate(cap));
    if (!p)
        throw std::bad_alloc();
    // An empty buffer can have a null data_, which memcpy must not be given even for zero bytes.
    if (size_)
        std::memcpy(p, data_, size_);
    mem::deallocate(data_);
    data_ = p;
    cap_ = cap;
}

namespace {

// The result is a view into buf and lives no longer than the caller's array. The largest 64-bit
// value has 20 digits, so 24 bytes suffice and the conversion's error code needs no check.
std::string_view to_dec(std::uint64_t v, char (&buf)[24]) {
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return {buf, static_cast<std::size_t>(r.ptr - buf)};
}

// "<tag>=" written once as text, so a field is one room check and two copies.
struct Tag {
    // Up to six digits and the equals sign; size counts both.
    char text[8];
    std::uint8_t size;
};
// Digits come out lowest first and are then reversed: 49 yields 9, 4 and becomes "49=" with size
// 3. The do loop runs at least once, so tag 0 still gets its digit.
constexpr Tag tag_text(std::uint32_t tag) {
    Tag t{};
    char digits[6]{};
    std::uint8_t n = 0;
    do {
        digits[n++] = char('0' + tag % 10);
        tag /= 10;
    } while (tag != 0 && n < 6);
    for (std::uint8_t i = 0; i < n; ++i)
        t.text[i] = digits[n - 1 - i];
    t.text[n] = '=';
    t.size = std::uint8_t(n + 1);
    return t;
}

template <std::uint32_t N>
void put(Buffer& b, std::string_view value) {
    // Worked out at compile time, once for each tag number used.
    static constexpr Tag t = tag_text(N);
    // Claims the whole field in one step: tag text, value and the closing SOH. For tag 55 and the
    // value "ES" that is 3 + 2 + 1 = 6 bytes, and all of them are written below.
    std::uint8_t* at = b.extend(t.size + value.size() + 1);
    std::memcpy(at, t.text, t.size);
    // An empty view may carry a null pointer, which memcpy must not be given.
    if (!value.empty())
        std::memcpy(at + t.size, value.data(), value.size());
    at[t.size + value.size()] = static_cast<std::uint8_t>(kSoh);
}

template <std::uint32_t N>
void put_uint(Buffer& b, std::uint64_t v) {
    char buf[24];
    put<N>(b, to_dec(v, buf));
}

template <std::uint32_t N>
void put_char(Buffer& b, char c) {
    put<N>(b, std::string_view(&c, 1));
}

// The price in fixed notation with at most 8 decimals, trailing zeros dropped (format_price).
// A price of at most 8 decimals below 1e7, which is every price an order carries, is written
// from its scaled whole number: there a double is within 1e-9 of its 8-decimal value, so that
// value is the correctly rounded one. Anything else takes the general conversion.
std::string_view price_text(double value, char (&buf)[400]) {
    // Below 1e7 the scaled number stays under 1e15, less than 2^53, so it is a whole number that a
    // double holds exactly. NaN fails these comparisons and takes the general path, as zero does.
    if (value > -1e7 && value < 1e7 && value != 0.0) {
        const double scaled = std::nearbyint(value * 1e8);
        // Dividing back must return the very same double. A value with more than 8 decimals fails
        // here and is rounded by the general conversion.
        if (scaled / 1e8 == value) {
            std::uint64_t units = static_cast<std::uint64_t>(scaled < 0 ? -scaled : scaled);
            char digits[24];
            // d keeps all the digits; units is cut down below just to count how many decimals
            // remain.
            const std::string_view d = to_dec(units, digits);
            char* out = buf;
            if (scaled < 0)
                *out++ = '-';
            std::size_t fraction = 8;
            // 4512.25 scales to 451225000000; six trailing zeros are removed, which leaves
            // fraction at 2.
            while (fraction > 0 && units % 10 == 0) {
                units /= 10;
                --fraction;
            }
            // Eight digits or fewer means a value below 1, which needs its own leading zero and
            // zeros after the point. 0.05 scales to 5000000, seven digits: one zero is padded,
            // then keep = 7 - (8 - 2) = 1 digit follows, giving "0.05".
            if (d.size() <= 8) {
                *out++ = '0';
                if (fraction > 0) {
                    *out++ = '.';
                    for (std::size_t i = d.size(); i < 8; ++i)
                        *out++ = '0';
                    const std::size_t keep = d.size() - (8 - fraction);
                    std::memcpy(out, d.data(), keep);
                    out += keep;
                }
            } else {
                // The last eight digits are the decimals. For 4512.25 the twelve digits split into
                // "4512" and the first two of the rest, "25".
                const std::size_t whole = d.size() - 8;
                std::memcpy(out, d.data(), whole);
                out += whole;
                if (fraction > 0) {
                    *out++ = '.';
                    std::memcpy(out, d.data() + whole, fraction);
                    out += fraction;
                }
            }
            return {buf, static_cast<std::size_t>(out - buf)};
        }
    }
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 8);
    if (r.ec != std::errc())
        return std::isnan(value) ? "nan" : "inf";
    std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
    // Zeros are trimmed only behind a decimal point, or whole digits would be lost:
    // "20000000.00000000" becomes "20000000". The text of an infinity or NaN has no point and
    // stays as it is.
    if (s.find('.') != std::string_view::npos) {
        while (!s.empty() && s.back() == '0')
            s.remove_suffix(1);
        if (!s.empty() && s.back() == '.')
            s.remove_suffix(1);
    }
    return s;
}

// Room kept at the front of a message for "8=FIX.4.4|9=<length>|35=<type>|", written once the
// body's length is known: the body is built in the buffer the caller receives, and framing
// moves it up to its place instead of copying it into a second buffer.
constexpr std::size_t kFrameRoom = 40;
// Length of "10=", three digits and the SOH.
constexpr std::size_t kTrailer = 7;

// The capacity is estimated up front so that a message is normally built without growing. The 48
// covers four tags with their separators, 16 bytes, and up to 20 digits of seq; extra is the
// caller's estimate for its own fields.
Buffer header(std::string_view sender, std::string_view target, std::uint64_t seq, std::string_view sending_time,
              std::size_t extra) {
    Buffer b(kFrameRoom + 48 + sender.size() + target.size() + sending_time.size() + extra + kTrailer);
    // These bytes stay unset until frame_in_place() writes over them, so they must be the first
    // thing in the buffer.
    b.extend(kFrameRoom);
    put<49>(b, sender);
    put<56>(b, target);
    put_uint<34>(b, seq);
    put<52>(b, sending_time);
    return b;
}

// The sum may wrap on a huge message without harm, since 256 divides the range of unsigned.
unsigned checksum(const std::uint8_t* p, std::size_t n) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += p[i];
    return sum % 256;
}

// The checksum covers everything written so far, including the last SOH, so this has to be the
// final step. The value always takes three digits: 7 is written as "10=007".
void append_trailer(Buffer& m) {
    const unsigned sum = checksum(m.data(), m.size());
    const char trailer[] = {'1', '0', '=', char('0' + sum / 100), char('0' + sum / 10 % 10), char('0' + sum % 10),
                            kSoh};
    m.append(std::string_view(trailer, sizeof trailer));
}

// Frames a body built after header()'s room.
Buffer frame_in_place(char msg_type, Buffer&& b) {
    // The reserved room is in the size but is no part of the body.
    const std::size_t body = b.size() - kFrameRoom;
    char buf[24];
    // A body of 100 bytes is announced as 105.
    const std::string_view len_text = to_dec(5 + body, buf); // "35=" type SOH, then the body
    char prefix[kFrameRoom];
    std::size_t n = 0;
    const auto add = [&](std::string_view s) {
        std::memcpy(prefix + n, s.data(), s.size());
        n += s.size();
    };
    // The longest prefix is 10 bytes here, 2 for "9=", 20 digits and 6 for the type field, 38 in
    // total, so it fits the 40 reserved.
    add("8=FIX.4.4\x01");
    add("9=");
    add(len_text);
    // The leading SOH closes field 9, which was written without one.
    const char type[] = {kSoh, '3', '5', '=', msg_type, kSoh};
    add(std::string_view(type, sizeof type));
    std::uint8_t* d = b.data();
    // Closes the gap between prefix and body. With a three-digit length the prefix is 21 bytes, so
    // the body moves 19 bytes towards the front; source and target can overlap, hence memmove.
    std::memmove(d + n, d + kFrameRoom, body);
    std::memcpy(d, prefix, n);
    // Cuts off the bytes left behind by the move before the trailer is added, so they enter
    // neither the message nor its checksum.
    b.shrink_to(n + body);
    append_trailer(b);
    return std::move(b);
}

// An absent price writes no field at all. One buf serves both, because put() has copied the first
// text before the second is formatted.
void append_prices(Buffer& b, const std::optional<double>& price, const std::optional<double>& stop_px) {
    char buf[400];
    if (price)
        put<44>(b, price_text(*price, buf));
    if (stop_px)
        put<99>(b, price_text(*stop_px, buf));
}

// The terms a new order and a replace both carry, after the symbol and in this order.
void append_order_terms(Buffer& b, char side, std::uint64_t qty, char ord_type, const std::optional<double>& price,
                        const std::optional<double>& stop_px, char tif, std::string_view transact_time) {
    // These calls set the order of the fields on the wire.
    put_char<54>(b, side);
    put_uint<38>(b, qty);
    put_char<40>(b, ord_type);
    append_prices(b, price, stop_px);
    put_char<59>(b, tif);
    put<60>(b, transact_time);
}

} // namespace

// For tags known only at run time: the number is converted on each call, where put() has its text
// ready. It writes the same bytes.
void append_field(Buffer& b, std::uint32_t tag, std::string_view value) {
    char buf[24];
    b.append(to_dec(tag, buf));
    b.push('=');
    b.append(value);
    b.push(kSoh);
}

// The body comes without reserved room, so it is copied behind the prefix in a new buffer that is
// sized for the whole message at once. The caller's body stays untouched.
Buffer frame_message(char msg_type, const Buffer& body) {
    const std::size_t body_len = 5 + body.size(); // "35=" type SOH, then the body
    char buf[24];
    const std::string_view len_text = to_dec(body_len, buf);
    Buffer m(10 + 3 + len_text.size() + 1 + body_len + kTrailer);
    m.append("8=FIX.4.4");
    m.push(kSoh);
    m.append("9=");
    m.append(len_text);
    m.push(kSoh);
    m.append("35=");
    m.push(msg_type);
    m.push(kSoh);
    m.append(body.view());
    append_trailer(m);
    return m;
}

// Copies the text, because the view points into the local array. 1.50 gives "1.5" and 3.0 gives
// "3".
std::string format_price(double value) {
    char buf[400]; // the largest double in fixed notation with 8 decimals fits
    return std::string(price_text(value, buf));
}

Buffer encode_logon(std::string_view sender, std::string_view target, std::uint64_t seq, std::string_view st,
                    std::uint32_t heart_bt_int) {
    Buffer b = header(sender, target, seq, st, 16);
    // In FIX, 0 in this field means no encryption.
    put<98>(b, "0");
    put_uint<108>(b, heart_bt_int);
    return frame_in_place('A', std::move(b));
}

// An empty text leaves field 58 out, because a FIX field may not have an empty value.
Buffer encode_logout(std::string_view sender, std::string_view target, std::uint64_t seq, std::string_view st,
                     std::string_view text) {
    Buffer b = header(sender, target, seq, st, text.size() + 4);
    if (!text.empty())
        put<58>(b, text);
    return frame_in_place('5', std::move(b));
}

// Carries nothing beyond the common header, so no extra room is asked for.
Buffer encode_heartbeat(std::string_view sender, std::string_view target, std::uint64_t seq, std::string_view st) {
    return frame_in_place('0', header(sender, target, seq, st, 0));
}

// The same message type as a plain heartbeat; field 112 repeats the id of the test request that it
// answers.
Buffer encode_heartbeat_with_test_req_id(std::string_view sender, std::string_view target, std::uint64_t seq,
                                         std::string_view st, std::string_view id) {
    Buffer b = header(sender, target, seq, st, id.size() + 5);
    put<112>(b, id);
    return frame_in_place('0', std::move(b));
}

// The peer is expected to send this id back in a heartbeat, which ties the answer to the request.
Buffer encode_test_request(std::string_view sender, std::string_view target, std::uint64_t seq, std::string_view st,
                           std::string_view id) {
    Buffer b = header(sender, target, seq, st, id.size() + 5);
    put<112>(b, id);
    return frame_in_place('1', std::move(b));
}

Buffer encode_new_order_single(std::string_view sender, std::string_view target, std::uint64_t seq, std::string_view st,
                               std::string_view cl_ord_id, std::string_view symbol, char side, std::uint64_t qty,
                               char ord_type, const std::optional<double>& price, const std::optional<double>& stop_px,
                               char tif, std::string_view transact_time) {
    Buffer b = header(sender, target, seq, st, cl_ord_id.size() + symbol.size() + transact_time.size() + 96);
    put<11>(b, cl_ord_id);
    put<55>(b, symbol);
    append_order_terms(b, side, qty, ord_type, price, stop_px, tif, transact_time);
    return frame_in_place('D', std::move(b));
}

// A cancel has no order type, price or time in force, so it writes its few terms itself and not
// through append_order_terms(). Field 11 is the id of this request and field 41 the id of the
// order it refers to.
Buffer encode_order_cancel_request(std::string_view sender, std::string_view target, std::uint64_t seq,
                                   std::string_view st, std::string_view cl_ord_id, std::string_view orig,
                                   std::string_view symbol, char side, std::uint64_t qty,
                                   std::string_view transact_time) {
    Buffer b =
        header(sender, target, seq, st, cl_ord_id.size() + orig.size() + symbol.size() + transact_time.size() + 64);
    put<11>(b, cl_ord_id);
    put<41>(b, orig);
    put<55>(b, symbol);
    put_char<54>(b, side);
    put_uint<38>(b, qty);
    put<60>(b, transact_time);
    return frame_in_place('F', std::move(b));
}

// States the full terms of the order as it should stand afterwards, not just the changed ones;
// like a cancel it has its own id in 11 and the replaced order's in 41.
Buffer encode_order_cancel_replace_request(std::string_view sender, std::string_view target, std::uint64_t seq,
                                           std::string_view st, std::string_view cl_ord_id, std::string_view orig,
                                           std::string_view symbol, char side, std::uint64_t qty, char ord_type,
                                           const std::optional<double>& price, const std::optional<double>& stop_px,
                                           char tif, std::string_view transact_time) {
    Buffer b =
        header(sender, target, seq, st, cl_ord_id.size() + orig.size() + symbol.size() + transact_time.size() + 100);
    put<11>(b, cl_ord_id);
    put<41>(b, orig);
    put<55>(b, symbol);
    append_order_terms(b, side, qty, ord_type, price, stop_px, tif, transact_time);
    return frame_in_place('G', std::move(b));
}

} // namespace quorvane_engine_core::fix
