// Where an engine failure inside a table handler is caught and reported.
#include "engine_bridge/GuardedCall.h"

#include "core/Logging.h"
#include "engine_bridge/EngineError.h"

namespace quorvane {

bool guardedInvoke(const char* site, int position, void (*call)(void*), void* context) {
    try {
        call(context);
        return true;
    } catch (const EngineError& error) {
        logFormatted(LogLevel::Error, "{} #{}: {}", site, position, error.toString().toStdString());
        return false;
    }
}

} // namespace quorvane
