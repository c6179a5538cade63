// Fuzzes the live order entry points: submit, modify, cancel and the raw NewOrderSingle
// export. The first 12 bytes choose the codes and numbers, the rest is split by newlines into
// order id, symbol, sender, target and the orders snapshot. Whatever comes back, a message
// that is built must be framed correctly and free of control bytes inside its values.
#include "quorvane_engine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

double pick(std::uint8_t b) {
    // Sixteen entries, indexed modulo 16: byte 26 gives entry 10, NaN. The last one is 2^53, above
    // which a double no longer holds every whole number.
    static const double kValues[] = {0,
                                     1,
                                     2,
                                     0.4,
                                     1.5,
                                     -1,
                                     -0.01,
                                     5000.25,
                                     1e17,
                                     1e300,
                                     std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity(),
                                     -0.0,
                                     100,
                                     3,
                                     9007199254740992.0};
    return kValues[b % (sizeof kValues / sizeof kValues[0])];
}

// Body length and checksum recomputed from the bytes; any fault aborts so the fuzzer reports it.
void check(const std::uint8_t* m, std::size_t n) {
    // A result without a message passes; only bytes that were built are checked.
    if (!m || n == 0)
        return;
    const std::string s(reinterpret_cast<const char*>(m), n);
    // "8=FIX.4.4" and its separator fill indexes 0 to 9 and "9=" takes 10 and 11, so the search
    // from 10 finds the separator that ends the length digits.
    const std::size_t len_end = s.find('\x01', 10);
    // The literal is split because "\x0110=" would read the digits as part of the hex escape. The
    // trailer is separator, "10=", three digits and separator, 8 bytes, and must end the message.
    const std::size_t trailer = s.rfind("\x01"
                                        "10=");
    if (s.compare(0, 12,
                  "8=FIX.4.4\x01"
                  "9=") != 0 ||
        len_end == std::string::npos || trailer == std::string::npos || trailer + 8 != n)
        std::abort();
    // The body runs from after the length field's separator through the one before "10=": with
    // len_end 14 and trailer 80 that is 81 - 15 = 66 bytes.
    if (std::strtoul(s.substr(12, len_end - 12).c_str(), nullptr, 10) != trailer + 1 - (len_end + 1))
        std::abort();
    unsigned sum = 0;
    // The sum includes the separator at `trailer`; the unsigned cast keeps bytes from 0x80 up from
    // counting as negative.
    for (std::size_t i = 0; i <= trailer; ++i)
        sum += static_cast<unsigned char>(s[i]);
    if (std::strtoul(s.substr(trailer + 4, 3).c_str(), nullptr, 10) != sum % 256)
        std::abort();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if ((c < 0x20 && c != 0x01) || c == 0x7F)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Zero-filled, so an input shorter than 12 bytes still defines every choice.
    std::uint8_t p[12] = {};
    if (size > 0)
        std::memcpy(p, data, size < 12 ? size : 12);
    const std::string rest =
        size > 12 ? std::string(reinterpret_cast<const char*>(data) + 12, size - 12) : std::string();
    std::vector<std::string> parts;
    std::size_t at = 0;
    // Only lines ended by a newline become parts; an unfinished one stays for the snapshot.
    // "a\nES\nx" gives "a", "ES", two empty parts and the snapshot "x".
    while (parts.size() < 4) {
        const std::size_t nl = rest.find('\n', at);
        if (nl == std::string::npos)
            break;
        parts.push_back(rest.substr(at, nl - at));
        at = nl + 1;
    }
    while (parts.size() < 4)
        parts.emplace_back();
    const std::string snapshot = at <= rest.size() ? rest.substr(at) : std::string();
    // These pointers borrow from `parts`, which must not grow or change from here on.
    const char* id = parts[0].c_str();
    const char* symbol = parts[1].c_str();
    const char* sender = parts[2].c_str();
    const char* target = parts[3].c_str();
    // The low bit decides between a snapshot and a null pointer, so both forms are exercised.
    const char* orders = (p[11] & 1) ? snapshot.c_str() : nullptr;
    const std::uint64_t seq = p[10];

    // The remainders keep the codes within 0 to 4 and 0 to 5. A null result is accepted as a
    // refusal, and the message is checked before its result is freed.
    if (auto* r = quorvane_submit_order(symbol, p[0] % 5, pick(p[1]), pick(p[2]), pick(p[3]), p[4] % 6, p[5] % 6, seq,
                                        sender, target, "T1", "T2")) {
        check(r->fix_message, r->fix_message_len);
        quorvane_free_submit_order_result(r);
    }
    if (auto* r = quorvane_modify_order(id, symbol, p[0] % 5, pick(p[1]), pick(p[2]), pick(p[3]), p[4] % 6, seq, sender,
                                        target, "T1", "T2", orders)) {
        check(r->fix_message, r->fix_message_len);
        quorvane_free_modify_order_result(r);
    }
    // Same arguments as the modify above plus the p[5] code, so both variants see the same order.
    if (auto* r = quorvane_modify_order_keeping_tif(id, symbol, p[0] % 5, pick(p[1]), pick(p[2]), pick(p[3]), p[4] % 6,
                                                    p[5] % 6, seq, sender, target, "T1", "T2", orders)) {
        check(r->fix_message, r->fix_message_len);
        quorvane_free_modify_order_result(r);
    }
    if (auto* r = quorvane_cancel_order(id, symbol, p[0] % 5, pick(p[1]), seq, sender, target, "T1", "T2", orders)) {
        check(r->fix_message, r->fix_message_len);
        quorvane_free_cancel_order_result(r);
    }
    std::uint8_t* bytes = nullptr;
    std::size_t len = 0;
    // Here p[6] to p[9] go in unreduced, so the encoder meets every code from 0 to 255. Only a
    // return of 0 has its bytes checked, while the free below runs either way.
    if (quorvane_fix_encode_new_order_single(sender, target, seq, "T1", id, symbol, p[6], p[7], pick(p[2]), pick(p[3]),
                                             p[8], p[9], "T2", &bytes, &len) == 0)
        check(bytes, len);
    quorvane_fix_free_message(bytes, len);
    return 0;
}
