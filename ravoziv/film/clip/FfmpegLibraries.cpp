// FFmpeg opened on first use; see FfmpegLibraries.h.
#include "film/clip/FfmpegLibraries.h"

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/version.h>
#include <libswresample/version.h>
#include <libswscale/version.h>
}

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <dlfcn.h>

#include "core/Logging.h"
#include "core/Translation.h"

namespace quorvane {

namespace {

// The sonames of the major versions the headers describe: a library of another major version
// has another layout of the structures the clip writer fills in, so it is never taken.
std::string soname(const char* base, int major) { return std::string(base) + ".so." + std::to_string(major); }

struct Opened {
    FfmpegLibraries table;
    bool ok = false;
    QString why;
};

std::atomic<bool> g_loaded{false};

Opened openLibraries() {
    Opened out;
    // Dependencies first, so each library finds the ones below it already open.
    const std::string names[] = {
        soname("libavutil", LIBAVUTIL_VERSION_MAJOR),     soname("libswresample", LIBSWRESAMPLE_VERSION_MAJOR),
        soname("libswscale", LIBSWSCALE_VERSION_MAJOR),   soname("libavcodec", LIBAVCODEC_VERSION_MAJOR),
        soname("libavformat", LIBAVFORMAT_VERSION_MAJOR),
    };
    std::vector<void*> handles;
    for (const std::string& name : names) {
        void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* reason = dlerror();
            logFormatted(LogLevel::Warn, "Clip: {} cannot be opened: {}", name, reason ? reason : "unknown");
            out.why = tr_("The FFmpeg libraries that write clips are not installed on this computer.");
            return out;
        }
        handles.push_back(handle);
    }
    const auto find = [&](const char* symbol) -> void* {
        for (void* handle : handles)
            if (void* address = dlsym(handle, symbol))
                return address;
        return nullptr;
    };
    bool complete = true;
#define QUORVANE_FFMPEG_RESOLVE(name)                                                                                  \
    out.table.name = reinterpret_cast<decltype(&::name)>(find(#name));                                                 \
    if (!out.table.name) {                                                                                             \
        logFormatted(LogLevel::Warn, "Clip: FFmpeg has no {}", #name);                                                 \
        complete = false;                                                                                              \
    }
    QUORVANE_FFMPEG_FUNCTIONS(QUORVANE_FFMPEG_RESOLVE)
#undef QUORVANE_FFMPEG_RESOLVE
    if (!complete) {
        out.why = tr_("The FFmpeg libraries that write clips are not installed on this computer.");
        return out;
    }
    // The libraries report through their log; a clip's failures are reported by the encoder.
    out.table.av_log_set_level(AV_LOG_ERROR);
    out.ok = true;
    g_loaded.store(true);
    return out;
}

} // namespace

const FfmpegLibraries* FfmpegLibraries::get(QString* error) {
    static std::once_flag once;
    static Opened opened;
    std::call_once(once, [] { opened = openLibraries(); });
    if (!opened.ok) {
        if (error)
            *error = opened.why;
        return nullptr;
    }
    return &opened.table;
}

bool FfmpegLibraries::loaded() { return g_loaded.load(); }

} // namespace quorvane
