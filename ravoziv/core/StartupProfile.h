// The start-up profile: every construction and start-up step measures its own time and logs it
// at debug level ("Startup step: <path> <total> ms (self <self> ms)"), a step inside another
// under its parent's path, so a slow start says where its time went without a profiler. With
// debug logging off a step costs one level check.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace quorvane::startupprofile {

// One timed step for as long as it lives; steps nest on the thread that runs them.
class Scope {
public:
    Scope(std::string_view table, std::string_view step);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    bool m_active = false;
};

template <typename F>
void timed(std::string_view table, std::string_view step, F&& f) {
    Scope scope(table, step);
    std::forward<F>(f)();
}

// The name of an enumerator as written in the source ("BuildSkeleton"), read from the
// compiler's own spelling of the template argument; a value with no enumerator gives its number.
template <auto Value>
constexpr std::string_view enumeratorName() {
    constexpr std::string_view full = __PRETTY_FUNCTION__;
    // GCC spells it "... [with auto Value = ns::Enum::Name; std::string_view = ...]", Clang
    // "[Value = ns::Enum::Name]".
    constexpr std::string_view marker = "Value = ";
    constexpr std::size_t at = full.find(marker) + marker.size();
    constexpr std::size_t end = full.find_first_of(";]", at);
    constexpr std::string_view value = full.substr(at, end - at);
    constexpr std::size_t colon = value.rfind("::");
    return colon == std::string_view::npos ? value : value.substr(colon + 2);
}

// The names of enumerators 0 to N-1 of E, in order.
template <typename E, std::size_t... I>
constexpr std::array<std::string_view, sizeof...(I)> enumeratorNames(std::index_sequence<I...>) {
    return {enumeratorName<static_cast<E>(I)>()...};
}

} // namespace quorvane::startupprofile
