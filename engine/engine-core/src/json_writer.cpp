// Compact JSON writing helpers (see json_writer.h).
#include "quorvane/engine/json_writer.h"

#include <charconv>
#include <cmath>

namespace quorvane_engine_core::json {

// Appends JSON tokens to a caller's string without clearing it. Strings are quoted and escaped;
// the number writers share one template that turns non-finite values into null.
void write_string(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (u < 0x20) {
                out += "\\u00";
                out.push_back(hex[u >> 4]);
                out.push_back(hex[u & 15]);
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
}

template <class F>
static void write_number(std::string& out, F v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[64];
    // Without a precision, to_chars gives the shortest text that reads back to the same F, so a
    // float 0.1 prints as "0.1". A double needs at most 24 characters.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void write_float(std::string& out, float v) { write_number(out, v); }
void write_double(std::string& out, double v) { write_number(out, v); }

void write_decimal(std::string& out, double v) {
    const std::size_t start = out.size();
    write_number(out, v);
    // Searching from start ignores earlier text: 2 becomes "2.0", while 1e+30 and null stay as
    // they are.
    if (std::isfinite(v) && out.find_first_of(".e", start) == std::string::npos)
        out += ".0";
}

} // namespace quorvane_engine_core::json
