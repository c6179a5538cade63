// The ladder's colours: 69 single colours (slots 0 to 68) and the bid and ask heat ramps
// (slots 72 to 79), switched between the dark and the light set for every ladder at once.
#pragma once

#include <cstdint>

namespace quorvane::dom_cells {

inline constexpr int kDomPaletteSlots = 80;

// The live palette the scene reads; GUI thread only.
uint32_t* domPaletteData();
inline uint32_t pal(int slot) { return domPaletteData()[slot]; }
// Copies the palette the program starts with (the dark set) once, for the dark theme to restore.
void captureDom();

} // namespace quorvane::dom_cells
