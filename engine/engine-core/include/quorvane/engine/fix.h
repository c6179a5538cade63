// FIX 4.4 message encoders: each call frames exactly one message from values its caller
// supplies (header fields included) and keeps no state. The encoders write what they are
// given; keeping values free of SOH and other control bytes is the caller's check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane_engine_core::fix {

// A growable byte buffer on the engine heap, so that a finished message can be handed across
// the C interface without another copy (release it with quorvane_fix_free_message).
class Buffer {
public:
    Buffer() = default;
    explicit Buffer(std::size_t reserve) { grow(reserve); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    Buffer(Buffer&& o) noexcept : data_(o.data_), size_(o.size_), cap_(o.cap_) {
        o.data_ = nullptr, o.size_ = o.cap_ = 0;
    }
    Buffer& operator=(Buffer&& o) noexcept;
    // Inline, as `release`: a message handed on leaves an empty buffer behind, and the calls to
    // free nothing were a tenth of what the C interface adds to the encoder.
    ~Buffer() {
        if (data_)
            free_storage();
    }

    // Inline: an encoder appends a dozen short pieces, and a call for each cost more than the copy.
    void append(std::string_view bytes) {
        if (!bytes.empty())
            std::memcpy(extend(bytes.size()), bytes.data(), bytes.size());
    }
    void push(char c) { *extend(1) = static_cast<std::uint8_t>(c); }
    // Makes the next n bytes part of the buffer and returns where they start; the caller writes them.
    std::uint8_t* extend(std::size_t n) {
        if (size_ + n > cap_)
            grow(size_ + n);
        std::uint8_t* at = data_ + size_;
        size_ += n;
        return at;
    }
    // Drops everything past the first n bytes (n at most the size).
    void shrink_to(std::size_t n) { size_ = n < size_ ? n : size_; }
    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return cap_; }
    std::string_view view() const { return {reinterpret_cast<const char*>(data_), size_}; }
    // Hands the storage to the caller; the buffer is empty afterwards.
    std::uint8_t* release() noexcept {
        std::uint8_t* p = data_;
        data_ = nullptr;
        size_ = cap_ = 0;
        return p;
    }

private:
    void grow(std::size_t at_least);
    void free_storage() noexcept;
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t cap_ = 0;
};

inline constexpr char kSoh = '\x01';

void append_field(Buffer& buffer, std::uint32_t tag, std::string_view value);
Buffer frame_message(char msg_type, const Buffer& body);
std::string format_price(double value);

Buffer encode_logon(std::string_view sender, std::string_view target, std::uint64_t msg_seq_num,
                    std::string_view sending_time, std::uint32_t heart_bt_int);
Buffer encode_logout(std::string_view sender, std::string_view target, std::uint64_t msg_seq_num,
                     std::string_view sending_time, std::string_view text);
Buffer encode_heartbeat(std::string_view sender, std::string_view target, std::uint64_t msg_seq_num,
                        std::string_view sending_time);
Buffer encode_heartbeat_with_test_req_id(std::string_view sender, std::string_view target, std::uint64_t msg_seq_num,
                                         std::string_view sending_time, std::string_view test_req_id);
Buffer encode_test_request(std::string_view sender, std::string_view target, std::uint64_t msg_seq_num,
                           std::string_view sending_time, std::string_view test_req_id);
// The prices go by reference: an optional built just before the call is written as a value
// and a flag, and a copy reads the pair back whole before those stores have landed.
Buffer encode_new_order_single(std::string_view sender, std::string_view target, std::uint64_t msg_seq_num,
                               std::string_view sending_time, std::string_view cl_ord_id, std::string_view symbol,
                               char side, std::uint64_t order_qty, char ord_type, const std::optional<double>& price,
                               const std::optional<double>& stop_px, char time_in_force,
                               std::string_view transact_time);
Buffer encode_order_cancel_request(std::string_view sender, std::string_view target, std::uint64_t msg_seq_num,
                                   std::string_view sending_time, std::string_view cl_ord_id,
                                   std::string_view orig_cl_ord_id, std::string_view symbol, char side,
                                   std::uint64_t order_qty, std::string_view transact_time);
Buffer encode_order_cancel_replace_request(std::string_view sender, std::string_view target, std::uint64_t msg_seq_num,
                                           std::string_view sending_time, std::string_view cl_ord_id,
                                           std::string_view orig_cl_ord_id, std::string_view symbol, char side,
                                           std::uint64_t order_qty, char ord_type, const std::optional<double>& price,
                                           const std::optional<double>& stop_px, char time_in_force,
                                           std::string_view transact_time);

} // namespace quorvane_engine_core::fix
