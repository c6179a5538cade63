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

#include "quorvane/engine/json_reader.h"

#include <new>
#include <vector>

namespace quorvane_engine_ffi::table_storage {

// Rows of a large table are reduced to their records as they are read, one reused input row
// at a time, instead of first building a vector of parsed rows: the parsed rows of 100,000
// orders are tens of megabytes of strings that would be moved on every growth of the vector.
template <class Row>
struct RowStream {
    void* context = nullptr;
    void (*take)(void* context, const Row& row) = nullptr;
};

// A field holding an array of `Row`, each handed to the root's RowStream member as it is read.
// Type errors read exactly as for a vector field.
template <class Root, class Row, RowStream<Row> Root::*Member>
quorvane_engine_core::json::FieldDesc streamed_rows(std::string_view key) {
    namespace json = quorvane_engine_core::json;
    return json::FieldDesc{key, false, [](json::Reader& r, void* obj) {
                               const RowStream<Row>& s = static_cast<Root*>(obj)->*Member;
                               Row row;
                               return json::read_array(r, [&] {
                                   row = Row{};
                                   if (!json::read_into(r, row))
                                       return false;
                                   s.take(s.context, row);
                                   return true;
                               });
                           }};
}

// Records gathered while streaming, in fixed chunks on the engine heap: growing never moves
// what was gathered, so each record is written twice at most (here, then into the exactly sized
// result), and fresh pages are touched once.
template <class Rec>
class Records {
public:
    static constexpr std::size_t kChunk = 4096;
    Records() = default;
    Records(const Records&) = delete;
    Records& operator=(const Records&) = delete;
    ~Records() {
        for (Rec* c : chunks_)
            quorvane_engine_core::mem::deallocate(c);
    }
    void push_back(const Rec& r) {
        if (size_ == chunks_.size() * kChunk) {
            chunks_.reserve(chunks_.size() + 1);
            void* p = quorvane_engine_core::mem::allocate(kChunk * sizeof(Rec));
            if (!p)
                throw std::bad_alloc();
            chunks_.push_back(static_cast<Rec*>(p));
        }
        chunks_[size_ / kChunk][size_ % kChunk] = r;
        ++size_;
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void copy_to(Rec* dst) const {
        for (std::size_t i = 0, left = size_; left; ++i) {
            const std::size_t n = left < kChunk ? left : kChunk;
            std::memcpy(static_cast<void*>(dst + i * kChunk), chunks_[i], n * sizeof(Rec));
            left -= n;
        }
    }

private:
    std::vector<Rec*> chunks_;
    std::size_t size_ = 0;
};

// An engine-heap block of `count` items that the caller fills whole before handing it out:
// zeroing it first would only write every byte twice. Freed by frame::free_array.
template <class T>
T* alloc_to_fill(std::size_t count) {
    if (count > std::size_t(-1) / sizeof(T))
        throw std::bad_array_new_length();
    void* p = quorvane_engine_core::mem::allocate(count * sizeof(T));
    if (!p)
        throw std::bad_alloc();
    return static_cast<T*>(p);
}

// Copies gathered records into the header's exactly sized array (none for 0 records).
template <class Header, class Rec>
Rec* attach_records(Header& h, Rec*& rows, const Records<Rec>& records) {
    const std::size_t n = records.size();
    Rec* p = n ? alloc_to_fill<Rec>(n) : nullptr;
    records.copy_to(p);
    rows = p;
    h.rows_capacity_ = n;
    h.rows_buffer_ = p;
    h.rows_length_ = n;
    return p;
}

} // namespace quorvane_engine_ffi::table_storage
