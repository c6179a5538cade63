// Storage shared by the trading-table results: a record array on the engine heap described by
// three bookkeeping words (capacity, buffer, length), and a symbol text with its own two.
#pragma once

#include "ffi_frame.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace quorvane_engine_ffi::table_storage {

// Fills the header's rows pointer and bookkeeping with a zeroed array of `count` records
// (no allocation for 0 records).
template <class Header, class Row>
Row* attach_rows(Header& h, Row*& rows, std::size_t count) {
    Row* p = count ? frame::alloc_array<Row>(count) : nullptr;
    rows = p;
    h.rows_capacity_ = count;
    h.rows_buffer_ = p;
    h.rows_length_ = count;
    return p;
}

template <class Header>
void attach_symbol(Header& h, std::string_view text) {
    char* s = frame::alloc_array<char>(text.size() + 1);
    if (!text.empty())
        std::memcpy(s, text.data(), text.size());
    h.symbol_buffer_ = s;
    h.symbol_length_ = text.size();
    h.symbol = s;
}

// Frees the rows and then the header of a one-array result.
template <class Header>
void free_rows_and_header(Header* h) noexcept {
    if (!h)
        return;
    frame::free_array(h->rows_buffer_);
    frame::destroy(h);
}

// Copies a text into a fixed-width field and sets `bit` in `cut` when it did not fit.
inline void copy_marked(char* dst, std::size_t width, std::string_view src, std::uint8_t& cut, std::uint8_t bit) {
    frame::copy_fixed_text(dst, width, src);
    if (src.size() > width - 1)
        cut |= bit;
}

} // namespace quorvane_engine_ffi::table_storage
