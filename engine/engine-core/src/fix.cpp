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

Buffer& Buffer::operator=(Buffer&& o) noexcept {
    if (this != &o) {
        mem::deallocate(data_);
        data_ = o.data_, size_ = o.size_, cap_ = o.cap_;
        o.data_ = nullptr, o.size_ = o.cap_ = 0;
    }
    return *this;
}

Buffer::~Buffer() { mem::deallocate(data_); }

void Buffer::grow(std::size_t at_least) {
    std::size_t cap = cap_ ? cap_ * 2 : 64;
    while (cap < at_least)
        cap *= 2;
    auto* p = static_cast<std::uint8_t*>(mem::allocate(cap));
    if (!p)
        throw std::bad_alloc();
    if (size_)
        std::memcpy(p, data_, size_);
    mem::deallocate(data_);
    data_ = p;
    cap_ = cap;
}

void Buffer::append(std::string_view bytes) {
    if (bytes.empty())
        return;
    if (size_ + bytes.size() > cap_)
        grow(size_ + bytes.size());
    std::memcpy(data_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
}

void Buffer::push(char c) {
    if (size_ + 1 > cap_)
        grow(size_ + 1);
    data_[size_++] = static_cast<std::uint8_t>(c);
}

std::uint8_t* Buffer::release() noexcept {
    std::uint8_t* p = data_;
    data_ = nullptr;
    size_ = cap_ = 0;
    return p;
}

namespace {

std::string_view to_dec(std::uint64_t v, char (&buf)[24]) {
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return {buf, static_cast<std::size_t>(r.ptr - buf)};
}

void append_uint(Buffer& b, std::uint32_t tag, std::uint64_t v) {
    char buf[24];
    append_field(b, tag, to_dec(v, buf));
}

void append_char(Buffer& b, std::uint32_t tag, char c) { append_field(b, tag, std::string_view(&c, 1)); }

Buffer header(std::string_view sender, std::string_view target, std::uint64_t seq, std::string_view sending_time,
              std::size_t extra) {
    Buffer b(64 + sender.size() + target.size() + sending_time.size() + extra);
    append_field(b, 49, sender);
    append_field(b, 56, target);
    append_uint(b, 34, seq);
    append_field(b, 52, sending_time);
    return b;
}

void append_prices(Buffer& b, std::optional<double> price, std::optional<double> stop_px) {
    if (price)
        append_field(b, 44, format_price(*price));
    if (stop_px)
        append_field(b, 99, format_price(*stop_px));
}

// The terms a new order and a replace both carry, after the symbol and in this order.
void append_order_terms(Buffer& b, char side, std::uint64_t qty, char ord_type, std::optional<double> price,
                        std::optional<double> stop_px, char tif, std::string_view transact_time) {
    append_char(b, 54, side);
    append_uint(b, 38, qty);
    append_char(b, 40, ord_type);
    append_prices(b, price, stop_px);
    append_char(b, 59, tif);
    append_field(b, 60, transact_time);
}

} // namespace

void append_field(Buffer& b, std::uint32_t tag, std::string_view value) {
    char buf[24];
    b.append(to_dec(tag, buf));
    b.push('=');
    b.append(value);
    b.push(kSoh);
}

Buffer frame_message(char msg_type, const Buffer& body) {
    const std::size_t body_len = 5 + body.size(); // "35=" type SOH, then the body
    char buf[24];
    const std::string_view len_text = to_dec(body_len, buf);
    Buffer m(10 + 3 + len_text.size() + 1 + body_len + 7);
    m.append("8=FIX.4.4");
    m.push(kSoh);
    m.append("9=");
    m.append(len_text);
    m.push(kSoh);
    m.append("35=");
    m.push(msg_type);
    m.push(kSoh);
    m.append(body.view());
    unsigned sum = 0;
    for (std::size_t i = 0; i < m.size(); ++i)
        sum += m.data()[i];
    sum %= 256;
    const char trailer[] = {'1', '0', '=', char('0' + sum / 100), char('0' + sum / 10 % 10), char('0' + sum % 10),
                            kSoh};
    m.append(std::string_view(trailer, sizeof trailer));
    return m;
}

std::string format_price(double value) {
    char buf[400]; // the largest double in fixed notation with 8 decimals fits
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 8);
    if (r.ec != std::errc())
        return std::string(std::isnan(value) ? "nan" : "inf");
    std::string s(buf, static_cast<std::size_t>(r.ptr - buf));
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    return s;
}

Buffer encode_logon(std::string_view sender, std::string_view target, std::uint64_t seq, std::string_view st,
                    std::uint32_t heart_bt_int) {
    Buffer b = header(sender, target, seq, st, 16);
    append_field(b, 98, "0");
    append_uint(b, 108, heart_bt_int);
    return frame_message('A', b);
}

Buffer encode_logout(std::string_view sender, std::string_view target, std::uint64_t seq, std::string_view st,
                     std::string_view text) {
    Buffer b = header(sender, target, seq, st, text.size() + 4);
    if (!text.empty())
        append_field(b, 58, text);
    return frame_message('5', b);
}

Buffer encode_heartbeat(std::string_view sender, std::string_view target, std::uint64_t seq, std::string_view st) {
    return frame_message('0', header(sender, target, seq, st, 0));
}

Buffer encode_heartbeat_with_test_req_id(std::string_view sender, std::string_view target, std::uint64_t seq,
                                         std::string_view st, std::string_view id) {
    Buffer b = header(sender, target, seq, st, id.size() + 5);
    append_field(b, 112, id);
    return frame_message('0', b);
}

Buffer encode_test_request(std::string_view sender, std::string_view target, std::uint64_t seq, std::string_view st,
                           std::string_view id) {
    Buffer b = header(sender, target, seq, st, id.size() + 5);
    append_field(b, 112, id);
    return frame_message('1', b);
}

Buffer encode_new_order_single(std::string_view sender, std::string_view target, std::uint64_t seq, std::string_view st,
                               std::string_view cl_ord_id, std::string_view symbol, char side, std::uint64_t qty,
                               char ord_type, std::optional<double> price, std::optional<double> stop_px, char tif,
                               std::string_view transact_time) {
    Buffer b = header(sender, target, seq, st, cl_ord_id.size() + symbol.size() + transact_time.size() + 96);
    append_field(b, 11, cl_ord_id);
    append_field(b, 55, symbol);
    append_order_terms(b, side, qty, ord_type, price, stop_px, tif, transact_time);
    return frame_message('D', b);
}

Buffer encode_order_cancel_request(std::string_view sender, std::string_view target, std::uint64_t seq,
                                   std::string_view st, std::string_view cl_ord_id, std::string_view orig,
                                   std::string_view symbol, char side, std::uint64_t qty,
                                   std::string_view transact_time) {
    Buffer b =
        header(sender, target, seq, st, cl_ord_id.size() + orig.size() + symbol.size() + transact_time.size() + 64);
    append_field(b, 11, cl_ord_id);
    append_field(b, 41, orig);
    append_field(b, 55, symbol);
    append_char(b, 54, side);
    append_uint(b, 38, qty);
    append_field(b, 60, transact_time);
    return frame_message('F', b);
}

Buffer encode_order_cancel_replace_request(std::string_view sender, std::string_view target, std::uint64_t seq,
                                           std::string_view st, std::string_view cl_ord_id, std::string_view orig,
                                           std::string_view symbol, char side, std::uint64_t qty, char ord_type,
                                           std::optional<double> price, std::optional<double> stop_px, char tif,
                                           std::string_view transact_time) {
    Buffer b =
        header(sender, target, seq, st, cl_ord_id.size() + orig.size() + symbol.size() + transact_time.size() + 100);
    append_field(b, 11, cl_ord_id);
    append_field(b, 41, orig);
    append_field(b, 55, symbol);
    append_order_terms(b, side, qty, ord_type, price, stop_px, tif, transact_time);
    return frame_message('G', b);
}

} // namespace quorvane_engine_core::fix
