// Compact JSON text building for the engine's own outputs.
#pragma once

#include <string>
#include <string_view>

namespace quorvane_engine_core::json {

// Appends `text` as a JSON string literal (quotes, escapes for '"', '\\' and controls).
void write_string(std::string& out, std::string_view text);
// Shortest decimal form that reads back to the same float; NaN and infinities as null.
void write_float(std::string& out, float v);
void write_double(std::string& out, double v);
inline void write_bool(std::string& out, bool v) { out += v ? "true" : "false"; }

} // namespace quorvane_engine_core::json
