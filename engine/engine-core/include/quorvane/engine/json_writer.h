// Compact JSON text building for the engine's own outputs and the broker clients' documents.
#pragma once

#include <string>
#include <string_view>

namespace quorvane_engine_core::json {

// Appends `text` as a JSON string literal (quotes, escapes for '"', '\\' and controls).
void write_string(std::string& out, std::string_view text);
// Shortest decimal form that reads back to the same float; NaN and infinities as null.
void write_float(std::string& out, float v);
void write_double(std::string& out, double v);
// As write_double, with ".0" after a whole number, so a reader that types numbers by their text
// reads a double ("5000.0"); NaN and infinities as null.
void write_decimal(std::string& out, double v);
inline void write_bool(std::string& out, bool v) { out += v ? "true" : "false"; }

} // namespace quorvane_engine_core::json
