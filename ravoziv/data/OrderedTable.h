// A table of handler positions called in the order of an enumeration, whoever filled them and
// whenever: the order of a receiver chain or of start-up steps is written once, as the
// enumeration, and subsystems fill their own position from their own folder. A position holds
// at most one handler; an unfilled one is skipped.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>

#include "core/StartupProfile.h"
#include "engine_bridge/GuardedCall.h"

namespace quorvane {

// Logged: each handler is a step of the start-up profile (core/StartupProfile.h), timed and
// logged at debug level under the table's name and its position's name.
enum class StepTiming { Off, Logged };

// Position is an enum class whose last enumerator is Count.
template <typename Position, typename... Args>
class OrderedTable {
public:
    using Handler = std::function<void(Args...)>;
    static constexpr std::size_t kSize = static_cast<std::size_t>(Position::Count);

    explicit OrderedTable(const char* name, StepTiming timing = StepTiming::Off) : m_name(name), m_timing(timing) {}

    // False, and the table unchanged, when the position is already filled: two subsystems
    // never share a position, so which registered first can never matter.
    bool fill(Position position, Handler handler) {
        Handler& slot = m_slots[index(position)];
        if (slot || !handler)
            return false;
        slot = std::move(handler);
        return true;
    }
    void clear(Position position) { m_slots[index(position)] = nullptr; }
    bool isFilled(Position position) const { return static_cast<bool>(m_slots[index(position)]); }
    bool anyFilled() const {
        for (const Handler& h : m_slots)
            if (h)
                return true;
        return false;
    }
    const char* name() const { return m_name; }

    // Every filled position in order; an engine failure in one is logged and the rest run.
    void call(Args... args) const { callRange(Position{}, Position::Count, args...); }
    // Positions from `first` up to, not including, `end`.
    void callRange(Position first, Position end, Args... args) const {
        for (std::size_t i = index(first); i < index(end); ++i) {
            const Handler& h = m_slots[i];
            if (!h)
                continue;
            if (m_timing == StepTiming::Logged) {
                startupprofile::Scope step(m_name, kNames[i]);
                guardedCall(m_name, static_cast<int>(i), [&] { h(args...); });
            } else {
                guardedCall(m_name, static_cast<int>(i), [&] { h(args...); });
            }
        }
    }

private:
    static constexpr std::size_t index(Position p) { return static_cast<std::size_t>(p); }

    static constexpr std::array<std::string_view, kSize> kNames =
        startupprofile::enumeratorNames<Position>(std::make_index_sequence<kSize>());

    const char* m_name;
    StepTiming m_timing;
    std::array<Handler, kSize> m_slots{};
};

} // namespace quorvane
