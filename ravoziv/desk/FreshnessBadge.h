// The short upper-case badge that says how fresh a quoted value is, how old and from where
// ("DEGRADED · 7s · BOOK"), and the colour that goes with its state. The texts are fixed English.
#pragma once

#include <QColor>
#include <QString>

#include <cstdint>

#include "trading/panels/Freshness.h"

namespace quorvane::freshness {

enum class State : std::uint8_t { None = 0, Live = 1, Degraded = 2, Fallback = 3, Stale = 4 };

struct Verdict {
    std::uint8_t state = 0;  // a State; above 4 reads as None
    std::int64_t age = -1;   // ms; negative is unknown
    std::uint8_t source = 0; // a Source
};

// "NO DATA" for state 0; else state, age and source joined by " · ".
QString badge(const Verdict& verdict);
// As badge without the source part.
QString shortBadge(const Verdict& verdict);
// "—" below 0, else whole seconds, minutes, hours or days ("59s", "1m", "23h", "1d").
QString ageText(std::int64_t ageMs);
// The state's colour from the palette, opaque.
QColor stateColour(std::uint8_t state);

// How a quote's bid and ask judge at `nowMs` from the stamp they last arrived with.
struct QuoteJudgement {
    Verdict verdict;
    double alpha = 1.0; // of the values: 1 or 0.55
    bool showBadge = false;
};
QuoteJudgement judgeBookQuote(std::int64_t stampMs, std::int64_t nowMs);

} // namespace quorvane::freshness
