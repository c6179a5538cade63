// Hand-written RFC 3339 reader (the trade hot path) and the ISO 8601 reader via QDateTime.
#include "data/WireTime.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>

namespace quorvane {
namespace {

// Days since the epoch; a day past the month's end runs on into the next month, as <chrono>
// defines it for a valid year and month.
int64_t daysFromCivil(int year, unsigned month, unsigned day) {
    using namespace std::chrono;
    return sys_days{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}}
        .time_since_epoch()
        .count();
}

// Ten bytes compared as two loads; a library memcmp call would cost more than the compare.
inline bool sameDate(const unsigned char* text, const char (&date)[10]) noexcept {
    uint64_t a8, b8;
    uint16_t a2, b2;
    std::memcpy(&a8, text, 8);
    std::memcpy(&b8, date, 8);
    std::memcpy(&a2, text + 8, 2);
    std::memcpy(&b2, date + 8, 2);
    return ((a8 ^ b8) | static_cast<uint16_t>(a2 ^ b2)) == 0;
}

// Eight bytes at once, for 8-bit text on a little-endian machine: `mask` picks the bytes that
// must be decimal digits. A byte passes when its high nibble is 3 and adding 6 keeps it there.
inline bool swarDigits(uint64_t v, uint64_t mask) noexcept {
    const uint64_t high = mask & 0xF0F0F0F0F0F0F0F0ULL, three = mask & 0x3030303030303030ULL;
    return (v & high) == three && ((v + (mask & 0x0606060606060606ULL)) & high) == three;
}

inline uint32_t swarByte(uint64_t v, int index) noexcept { return static_cast<uint32_t>(v >> (8 * index)) & 0x0F; }

// The layout nearly every print has, "YYYY-MM-DDTHH:MM:SS.ffffffZ", on the day last read: three
// loads and their checks, none of the general reader's steps. False leaves the text to it.
inline bool rfc3339OnKnownDay(const unsigned char* s, size_t n, const Rfc3339DayCache& cache, int64_t& us) noexcept {
    if constexpr (std::endian::native != std::endian::little) {
        return false;
    } else {
        if (n != 27 || !sameDate(s, cache.date) || (s[10] != 'T' && s[10] != ' '))
            return false;
        uint64_t clock, tail;
        std::memcpy(&clock, s + 11, 8); // "HH:MM:SS"
        std::memcpy(&tail, s + 19, 8);  // ".ffffffZ"
        if (!swarDigits(clock, 0xFFFF00FFFF00FFFFULL) || (clock & 0x0000FF0000FF0000ULL) != 0x00003A00003A0000ULL ||
            !swarDigits(tail, 0x00FFFFFFFFFFFF00ULL) || (tail & 0xFF) != '.' || ((tail >> 56) | 0x20) != 'z')
            return false;
        const uint32_t hour = swarByte(clock, 0) * 10 + swarByte(clock, 1);
        const uint32_t minute = swarByte(clock, 3) * 10 + swarByte(clock, 4);
        const uint32_t second = swarByte(clock, 6) * 10 + swarByte(clock, 7);
        if (hour > 23 || minute > 59 || second > 60)
            return false;
        // Digit pairs side by side in 16-bit lanes, then the three pairs into one number.
        const uint64_t d = (tail >> 8) & 0x0000'0F0F'0F0F'0F0FULL;
        const uint64_t pairs = (d & 0x0000'000F'000F'000FULL) * 10 + ((d >> 8) & 0x0000'000F'000F'000FULL);
        const int64_t fraction =
            static_cast<int64_t>((pairs & 0xFFFF) * 10000 + ((pairs >> 16) & 0xFFFF) * 100 + ((pairs >> 32) & 0xFFFF));
        us = (cache.days * 86400 + hour * 3600 + minute * 60 + second) * 1000000 + fraction;
        return true;
    }
}

// `cache` is only ever given for 8-bit text, the form frames arrive in.
template <typename Ch>
int64_t rfc3339Us(const Ch* s, size_t n, Rfc3339DayCache* cache) {
    auto at = [&](size_t i) -> char32_t { return static_cast<char32_t>(s[i]); };
    // Unsigned, so that anything below '0' wraps above 9 and one comparison tells a digit.
    auto digitAt = [&](size_t i) -> uint32_t { return static_cast<uint32_t>(at(i) - U'0'); };
    auto num = [&](size_t i, size_t len, int& out) {
        uint32_t value = 0;
        for (size_t k = 0; k < len; ++k) {
            const uint32_t d = digitAt(i + k);
            if (d > 9)
                return false;
            value = value * 10 + d;
        }
        out = static_cast<int>(value);
        return true;
    };
    if (n < 20 || at(4) != U'-' || at(7) != U'-' || (at(10) != U'T' && at(10) != U' ') || at(13) != U':' ||
        at(16) != U':')
        return 0;
    int hour, minute, second;
    size_t i = 19;
    int64_t fracUs = 0;
    bool fractionRead = false;
    if constexpr (sizeof(Ch) == 1 && std::endian::native == std::endian::little) {
        // "HH:MM:SS" and, in the common layout with six fraction digits and "Z", ".ffffffZ":
        // each one load and a few integer steps instead of a digit loop.
        uint64_t clock;
        std::memcpy(&clock, s + 11, 8);
        if (!swarDigits(clock, 0xFFFF00FFFF00FFFFULL))
            return 0;
        hour = static_cast<int>(swarByte(clock, 0) * 10 + swarByte(clock, 1));
        minute = static_cast<int>(swarByte(clock, 3) * 10 + swarByte(clock, 4));
        second = static_cast<int>(swarByte(clock, 6) * 10 + swarByte(clock, 7));
        if (n == 27 && s[19] == '.') {
            uint64_t tail;
            std::memcpy(&tail, s + 19, 8);
            if (swarDigits(tail, 0x00FFFFFFFFFFFF00ULL)) {
                // Digit pairs side by side in 16-bit lanes, then the three pairs into one number.
                const uint64_t d = (tail >> 8) & 0x0000'0F0F'0F0F'0F0FULL;
                const uint64_t pairs = (d & 0x0000'000F'000F'000FULL) * 10 + ((d >> 8) & 0x0000'000F'000F'000FULL);
                fracUs = static_cast<int64_t>((pairs & 0xFFFF) * 10000 + ((pairs >> 16) & 0xFFFF) * 100 +
                                              ((pairs >> 32) & 0xFFFF));
                i = 26;
                fractionRead = true;
            }
        }
    } else {
        if (!num(11, 2, hour) || !num(14, 2, minute) || !num(17, 2, second))
            return 0;
    }
    if (hour > 23 || minute > 59 || second > 60)
        return 0;
    if (!fractionRead && at(i) == U'.') {
        ++i;
        size_t digits = 0;
        while (i < n && digitAt(i) <= 9) {
            if (digits < 6)
                fracUs = fracUs * 10 + static_cast<int64_t>(digitAt(i));
            ++digits;
            ++i;
        }
        if (digits == 0)
            return 0;
        for (size_t k = digits; k < 6; ++k)
            fracUs *= 10;
    }
    int64_t offsetSec = 0;
    if (i + 1 == n && (at(i) == U'Z' || at(i) == U'z')) {
        // UTC
    } else if (i + 6 == n && (at(i) == U'+' || at(i) == U'-') && at(i + 3) == U':') {
        int oh, om;
        if (!num(i + 1, 2, oh) || !num(i + 4, 2, om))
            return 0;
        offsetSec = (oh * 3600 + om * 60) * (at(i) == U'-' ? -1 : 1);
    } else {
        return 0;
    }
    int64_t days = 0;
    bool known = false;
    if constexpr (sizeof(Ch) == 1) {
        if (cache && sameDate(s, cache->date)) {
            days = cache->days;
            known = true;
        }
    }
    if (!known) {
        int year, month, day;
        if (!num(0, 4, year) || !num(5, 2, month) || !num(8, 2, day))
            return 0;
        if (month < 1 || month > 12 || day < 1 || day > 31)
            return 0;
        days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
        if constexpr (sizeof(Ch) == 1) {
            // Only a date that was read whole is remembered, so a hit needs no checks.
            if (cache) {
                std::memcpy(cache->date, s, sizeof cache->date);
                cache->days = days;
            }
        }
    }
    const int64_t secs = days * 86400 + hour * 3600 + minute * 60 + second - offsetSec;
    return secs * 1000000 + fracUs;
}

} // namespace

int64_t parseRfc3339Us(QStringView text) { return rfc3339Us(text.utf16(), static_cast<size_t>(text.size()), nullptr); }

int64_t parseRfc3339Us(std::string_view text) {
    return rfc3339Us(reinterpret_cast<const unsigned char*>(text.data()), text.size(), nullptr);
}

int64_t parseRfc3339Us(std::string_view text, Rfc3339DayCache& cache) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    int64_t us;
    if (rfc3339OnKnownDay(s, text.size(), cache, us))
        return us;
    return rfc3339Us(s, text.size(), &cache);
}

int64_t parseWireTimestampMs(const QJsonValue& value) {
    if (value.isString()) {
        const QString s = value.toString();
        if (s.isEmpty())
            return 0;
        QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime::fromString(s, Qt::ISODate);
        if (!dt.isValid()) {
            const qsizetype dot = s.indexOf(QLatin1Char('.'), 1);
            if (dot > 0) {
                qsizetype end = dot + 1;
                while (end < s.size() && s[end].isDigit() && s[end].unicode() < 128)
                    ++end;
                QString trimmed = s;
                trimmed.remove(dot, end - dot);
                dt = QDateTime::fromString(trimmed, Qt::ISODate);
            }
        }
        return dt.isValid() ? dt.toMSecsSinceEpoch() : 0;
    }
    if (value.isDouble()) {
        const double v = value.toDouble();
        if (v >= 1e12 && v < 1e14)
            return static_cast<int64_t>(std::trunc(v));
        if (v >= 1e9 && v < 1e11)
            return static_cast<int64_t>(std::trunc(v * 1000.0));
        return 0;
    }
    return 0;
}

} // namespace quorvane
