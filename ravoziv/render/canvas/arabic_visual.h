// Arabic labels for a canvas that draws code points left to right without shaping: letters
// become their contextual presentation forms and each line is put in visual order.
#pragma once

#include <cstddef>
#include <string>

namespace quorvane {

// False, leaving `out` untouched, when the text holds no byte that can start a code point
// of U+0600..U+06FF; otherwise `out` is the visual string (even when nothing changed).
// Per-thread memo of 512 texts; safe on any thread.
bool arabicVisual(const char* text, size_t length, std::string& out);

// Entries in the calling thread's memo (tests).
size_t arabicMemoSize();

} // namespace quorvane
