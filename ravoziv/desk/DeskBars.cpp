// Bar reads of the desk panels; see DeskBars.h.
#include "desk/DeskBars.h"

#include "core/fnv1a.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/EngineHandle.h"

namespace quorvane {

// Nothing is normalised before hashing, so spellings that differ in case or by a blank give
// different keys.
std::uint64_t deskBarKey(const QString& symbol) {
    const QByteArray utf8 = symbol.toUtf8();
    return fnv1a64(utf8.constData(), std::size_t(utf8.size()));
}

std::vector<QuorvaneBar> readDecimatedBars(EngineHandle& engine, std::size_t count, std::uint64_t key) {
    try {
        return engine.getDecimatedBars(count, key);
    } catch (const EngineError&) {
        // Only an EngineError turns into an empty list; other exceptions still reach the caller,
        // which can't tell a refusal from a symbol without bars.
        return {};
    }
}

std::vector<QuorvaneBar> readRecentBars(EngineHandle& engine, std::size_t count, std::uint64_t key) {
    try {
        return engine.getRecentBars(count, key);
    } catch (const EngineError&) {
        return {};
    }
}

} // namespace quorvane
