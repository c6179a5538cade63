// The translation rows as the generated files compile them: each array of rows is packed, while
// it compiles, into one text of NUL-ended UTF-8 strings and a table of offsets into it. A row of
// three pointers is a word the loader writes at every start, so nine languages of them were 2 MB
// of memory written in every process, an English desk's too; offsets are plain data the loader
// leaves alone, and their pages are read only when a desk asks for that language.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quorvane {

// One row of a code-keyed array: English, locale code, translation (UTF-8).
struct TranslationRow {
    const char* english;
    const char* code;
    const char* translation;
};

// A row of a packed array: where its English and its translation start in the array's text.
struct PackedTranslationRow {
    uint32_t english;
    uint32_t translation;
};

// One array of rows, packed.
struct PackedTranslationRows {
    const char* text = nullptr;
    std::span<const PackedTranslationRow> rows;
};

// One language's data file: its code and its three arrays.
struct PackedTranslationRowFile {
    const char* code;
    PackedTranslationRows spoken;
    PackedTranslationRows ui;
    PackedTranslationRows menu;
};

namespace rowpacking {

template <std::size_t Bytes, std::size_t Rows>
struct Packed {
    char text[Bytes];
    PackedTranslationRow rows[Rows];
};

constexpr std::size_t length(const char* s) {
    std::size_t n = 0;
    while (s[n] != '\0')
        ++n;
    return n;
}

// The bytes of the packed text of `rows`: each English and translation with its NUL.
template <std::size_t Rows>
constexpr std::size_t textBytes(const TranslationRow (&rows)[Rows]) {
    std::size_t n = 0;
    for (const TranslationRow& row : rows)
        n += length(row.english) + length(row.translation) + 2;
    return n;
}

// Evaluated by the compiler only: the pointer rows it reads never reach the program.
template <std::size_t Bytes, std::size_t Rows>
consteval Packed<Bytes, Rows> pack(const TranslationRow (&rows)[Rows]) {
    Packed<Bytes, Rows> out{};
    std::size_t at = 0;
    const auto put = [&out, &at](const char* s) {
        const auto from = static_cast<uint32_t>(at);
        for (; *s != '\0'; ++s)
            out.text[at++] = *s;
        out.text[at++] = '\0';
        return from;
    };
    for (std::size_t i = 0; i < Rows; ++i) {
        out.rows[i].english = put(rows[i].english);
        out.rows[i].translation = put(rows[i].translation);
    }
    return out;
}

template <std::size_t Bytes, std::size_t Rows>
constexpr PackedTranslationRows view(const Packed<Bytes, Rows>& packed) {
    return {packed.text, std::span<const PackedTranslationRow>(packed.rows, Rows)};
}

} // namespace rowpacking

} // namespace quorvane
