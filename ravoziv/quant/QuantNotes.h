// The footer words the quant windows share.
#pragma once

#include <QString>

#include <cstddef>

namespace quorvane::quantnotes {

// The note, and when days were left out for a close at or below zero, how many (translated).
QString withDroppedDays(const QString& note, std::size_t dropped);
// The same for shared bar times rather than days; with no note before it, the count alone.
QString withDroppedBars(const QString& note, std::size_t dropped);
// The leg or legs that did not move over the window's days ("KO", "KO & PEP"); empty when
// both moved.
QString flatLegs(const QString& a, bool flatA, const QString& b, bool flatB);

} // namespace quorvane::quantnotes
