// The process-wide logger: one rotating "ravoziv.log" under the app data "logs" folder.
// logFormatted checks the level and readiness before any formatting, so a suppressed call
// costs two flag reads and never allocates.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace quorvane {

enum class LogLevel : int32_t {
    Trace = 0,
    Debug = 1,
    Info = 2,
    Warn = 3,
    Error = 4,
    Critical = 5,
};

bool isLevelEnabled(LogLevel level) noexcept;
bool isLoggingReady() noexcept;
void logImpl(LogLevel level, std::string_view text);
void initLogging();
void shutdownLogging();

// Path of the live log file ("" before the first initLogging).
std::string logFilePath();

// Parses a QUORVANE_LOG_LEVEL value exactly as the environment reader does.
LogLevel parseLogLevel(std::string_view value) noexcept;

// Five-character file tag of a level ("?????" for values outside the enumeration).
std::string_view logLevelTag(LogLevel level) noexcept;

template <typename... Args>
inline void logFormatted(LogLevel level, fmt::format_string<Args...> format, Args&&... args) {
    if (!isLevelEnabled(level) || !isLoggingReady())
        return;
    const std::string text = fmt::format(format, std::forward<Args>(args)...);
    logImpl(level, text);
}

} // namespace quorvane
