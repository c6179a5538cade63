// Independent reading of a framed FIX message for the tests: splits the fields and recomputes
// BodyLength and CheckSum from the bytes, without the engine's framing code.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fix_check {

// SOH shown as '|', as FIX logs print it.
inline std::string bars(std::string_view msg) {
    std::string s(msg);
    for (char& c : s)
        if (c == '\x01')
            c = '|';
    return s;
}

// The reverse of bars, for writing messages readably in a test. A bar that belongs to a field's
// value would become a separator too.
inline std::string soh(std::string_view barred) {
    std::string s(barred);
    for (char& c : s)
        if (c == '|')
            c = '\x01';
    return s;
}

// Splits at each SOH and then at the first '=', so a value may itself contain '='. A closing SOH
// adds no empty field, and a last field without one is still returned. Repeated tags stay separate
// and in message order.
inline std::vector<std::pair<std::string, std::string>> fields(std::string_view msg) {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t at = 0;
    while (at < msg.size()) {
        const std::size_t end = msg.find('\x01', at);
        const std::string_view f = msg.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        const std::size_t eq = f.find('=');
        // Without an '=', eq is npos and substr(0, eq) takes the whole piece as the tag, with an
        // empty value.
        out.emplace_back(std::string(f.substr(0, eq)),
                         eq == std::string_view::npos ? "" : std::string(f.substr(eq + 1)));
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
    return out;
}

inline std::vector<std::string> tags(std::string_view msg) {
    std::vector<std::string> t;
    for (auto& [k, v] : fields(msg))
        t.push_back(k);
    return t;
}

// Returns the first match when a tag repeats. The marker keeps a missing tag apart from one
// present with an empty value.
inline std::string value(std::string_view msg, std::string_view tag) {
    for (auto& [k, v] : fields(msg))
        if (k == tag)
            return v;
    return "<absent>";
}

// Empty when BodyLength and CheckSum are right; otherwise what is wrong.
inline std::string framing_fault(std::string_view msg) {
    // A text shorter than ten characters fails the first comparison, so the second substr is never
    // asked for a position past the end.
    if (msg.substr(0, 10) != "8=FIX.4.4\x01" || msg.substr(10, 2) != "9=")
        return "bad header";
    const std::size_t len_end = msg.find('\x01', 12);
    const std::size_t body_start = len_end + 1;
    // Points at the SOH that closes the body, not at the "10=" itself. The literal is in two
    // pieces because a hex escape would otherwise swallow the digits that follow it.
    const std::size_t trailer = msg.rfind("\x01"
                                          "10=");
    // From trailer on there must be exactly 8 bytes: SOH, "10=", three digits, SOH.
    if (len_end == std::string_view::npos || trailer == std::string_view::npos || msg.size() != trailer + 8 ||
        msg.back() != '\x01')
        return "bad trailer";
    const std::size_t declared = std::stoul(std::string(msg.substr(12, len_end - 12)));
    // BodyLength runs from the byte after its own field's SOH through the SOH before "10=", hence
    // the + 1.
    if (declared != trailer + 1 - body_start)
        return "BodyLength " + std::to_string(declared) + " but body is " + std::to_string(trailer + 1 - body_start);
    unsigned sum = 0;
    // The sum covers everything from "8=" through that same SOH. The unsigned cast keeps bytes
    // above 127 from being added as negative numbers.
    for (std::size_t i = 0; i <= trailer; ++i)
        sum += static_cast<unsigned char>(msg[i]);
    char want[4];
    std::snprintf(want, sizeof want, "%03u", sum % 256);
    if (msg.substr(trailer + 4, 3) != want)
        return "CheckSum " + std::string(msg.substr(trailer + 4, 3)) + " but bytes sum to " + want;
    return {};
}

} // namespace fix_check
