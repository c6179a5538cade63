// What the engine fuzz targets share: turning the input bytes into the C text arguments the
// exports take, and the check that a refused input left its module's failure text.
#pragma once

#include "quorvane_engine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace engine_fuzz {

// The bytes from `offset` on; passed on with c_str() they stop at an inner NUL, as C callers do.
inline std::string text_of(const std::uint8_t* data, std::size_t size, std::size_t offset = 0) {
    return std::string(reinterpret_cast<const char*>(data) + offset, size - offset);
}

// The first line is the symbol argument and the rest the document; without a line break the
// symbol is empty and the whole input is the document.
struct SymbolAndDocument {
    std::string symbol;
    std::string document;
};
inline SymbolAndDocument split_symbol_line(const std::uint8_t* data, std::size_t size) {
    const std::string in = text_of(data, size);
    const std::size_t nl = in.find('\n');
    if (nl == std::string::npos)
        return {std::string(), in};
    return {in.substr(0, nl), in.substr(nl + 1)};
}

// Reads a value out of a result so that the reads cannot be optimised away and a sanitizer
// sees every field the target touches.
inline volatile double consumed = 0;
inline void consume(double value) { consumed = value; }

// Aborts unless the calling thread's last error starts with `prefix` ("<module>: ").
inline void require_failure_text(const char* prefix) {
    if (std::strncmp(quorvane_last_error_message(), prefix, std::strlen(prefix)) != 0)
        std::abort();
}

} // namespace engine_fuzz
