// The fixed 64-byte event that crosses from producer threads to the GUI thread through
// TickCoalescer: trade prints, price ticks and engine notices, symbol or name inline.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <QMetaType>

namespace quorvane {

struct TickEvent {
    uint8_t kind = 0;   // 1 trade print or price tick, 4 heartbeat or engine notice
    uint8_t side = 0;   // gateway prints: 0 buy, 1 sell
    int64_t timeNs = 0; // nanoseconds since the epoch, 0 when unknown
    uint64_t reserved = 0;
    double price = 0.0;
    uint64_t size = 0;
    char text[24] = {}; // NUL-terminated, at most 23 bytes

    static constexpr uint8_t kTrade = 1;
    static constexpr uint8_t kNotice = 4;

    // Writes every member, as a producer filling a ring's slot in place must: the slot still
    // holds an older event.
    void assign(uint8_t kind_, uint8_t side_, int64_t timeNs_, double price_, uint64_t size_,
                std::string_view text_) noexcept {
        kind = kind_;
        side = side_;
        timeNs = timeNs_;
        reserved = 0;
        price = price_;
        size = size_;
        setText(text_);
    }

    // Copies at most 23 bytes; a cut inside a UTF-8 sequence is backed off to its start so
    // the text stays valid UTF-8.
    void setText(std::string_view s) noexcept {
        size_t n = s.size() < 23 ? s.size() : 23;
        if (n < s.size())
            while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
                --n;
        std::memcpy(text, s.data(), n);
        std::memset(text + n, 0, sizeof(text) - n);
    }
    std::string_view textView() const noexcept { return std::string_view(text, ::strnlen(text, sizeof(text))); }

    // The bytes of each 8-byte word that hold a member (0xFF) rather than the padding after `side`,
    // which no producer writes: a ring copying an event in reads only these (see copyIntoSlot).
    static constexpr std::array<uint64_t, 8> valueBytes() noexcept {
        std::array<uint64_t, 8> bytes{};
        const auto mark = [&bytes](size_t offset, size_t size) {
            for (size_t b = offset; b < offset + size; ++b)
                bytes[b / 8] |= uint64_t(0xFF) << (8 * (b % 8));
        };
        mark(offsetof(TickEvent, kind), sizeof kind);
        mark(offsetof(TickEvent, side), sizeof side);
        mark(offsetof(TickEvent, timeNs), sizeof timeNs);
        mark(offsetof(TickEvent, reserved), sizeof reserved);
        mark(offsetof(TickEvent, price), sizeof price);
        mark(offsetof(TickEvent, size), sizeof size);
        mark(offsetof(TickEvent, text), sizeof text);
        return bytes;
    }
};

static_assert(sizeof(TickEvent) == 64, "TickEvent is one cache line");

} // namespace quorvane

Q_DECLARE_METATYPE(quorvane::TickEvent)
