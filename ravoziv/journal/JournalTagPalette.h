// The twelve journal tag colours and their names, chosen by a tag's colour index 0 to 11;
// tags, tag chips, playbook nodes and links take their colours from here. Index 3 ("Slate") is
// a new tag's colour and the one shown for an index outside the range.
#pragma once

#include <QRgb>

namespace quorvane {

inline constexpr int kJournalTagPaletteSize = 12;
inline constexpr int kJournalTagDefaultColorIndex = 3;

inline constexpr QRgb kJournalTagPalette[kJournalTagPaletteSize] = {
    0xff22c55e, 0xffef4444, 0xffeab308, 0xff94a3b8, 0xff38bdf8, 0xff818cf8,
    0xffec4899, 0xfffb923c, 0xff2dd4bf, 0xffa3e635, 0xff06b6d4, 0xfff472b6};

inline constexpr const char* kJournalTagPaletteName[kJournalTagPaletteSize] = {
    "Green", "Red", "Yellow", "Slate", "Sky", "Indigo", "Magenta", "Orange", "Teal", "Lime", "Cyan", "Pink"};

// The colour of an index, "Slate" outside 0..11.
inline constexpr QRgb journalTagColor(int index) {
    return kJournalTagPalette[index >= 0 && index < kJournalTagPaletteSize ? index : kJournalTagDefaultColorIndex];
}

} // namespace quorvane
