// The one place an EngineError stops: every handler that the application core's tables call
// (fan-out receivers, construction and start-up steps, panel factories) runs through here, so
// an engine failure is logged and the next handler still runs; none escapes into Qt's event
// loop through a slot. The catch lives in the source file, so this header stays light.
#pragma once

#include <memory>
#include <type_traits>

namespace quorvane {

// Calls call(context); an EngineError it throws is logged at error level as
// "<site> #<position>: <error>" and swallowed. False when it was.
bool guardedInvoke(const char* site, int position, void (*call)(void*), void* context);

template <typename F>
bool guardedCall(const char* site, int position, F&& f) {
    using Fn = std::remove_reference_t<F>;
    return guardedInvoke(
        site, position, [](void* context) { (*static_cast<Fn*>(context))(); },
        const_cast<void*>(static_cast<const void*>(std::addressof(f))));
}

} // namespace quorvane
