// The process entry: decides the mode (graphics-probe child, splash child, one self-test
// switch, normal start) and runs it; the small decisions are separate so they can be checked.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/AppVersion.h"

namespace quorvane {

inline constexpr char kOrganizationDomain[] = "quorvane.com";
// Exit code of the graphics-probe child when the GPU path cannot be used.
inline constexpr int kGpuPathNotUsable = 2;
// Exit code of a normal start on the offscreen platform whose profile has not accepted the
// agreement (and no QUORVANE_ACCEPT_EULA=1): the dialog could never be answered there.
inline constexpr int kExitAgreementNotShown = 78;

enum class ProcessMode { GpuProbe, Splash, SelfTest, Normal };

// `arguments` as the process got them (program first); `gpuProbe` the raw QUORVANE_GPU_PROBE
// value; `switchSet` whether any switch-like variable is set.
ProcessMode selectProcessMode(const QStringList& arguments, const QByteArray& gpuProbe, bool switchSet);

// Whether a run must be forced to English: a "QUORVANE_" name ending in "SHOT" or "TEST", or
// "QUORVANE_VOICECONCAT", is present (and no explicit QUORVANE_LOCALE, checked by the caller).
bool localeForcingApplies(const QStringList& environmentNames);

// QUORVANE_SWAP_INTERVAL as the default surface's swap interval: 0 unless an integer.
int swapIntervalFrom(const QByteArray& value);

struct SplashChildArgs {
    QString sentinelPath;
    qint64 parentPid = 0;
};
// "--splash <sentinel> <parent pid>"; missing parts are empty or 0.
SplashChildArgs splashChildArgs(const QStringList& arguments);

// The name after the first "--panel=" argument, when there is one.
std::optional<QString> firstPanelArgument(const QStringList& arguments);

int runApplication(int argc, char** argv);

// The process's last step once runApplication returned: exits with `code`. A broker connect still
// inside the engine (its thread cannot be interrupted, and a quit does not wait for it) would run
// on while the static teardown, the TLS library's cleanup among it, happened under it; then the
// settings and the crash folder are left as a clean exit leaves them, and the teardown is skipped.
[[noreturn]] void endProcess(int code);

} // namespace quorvane
