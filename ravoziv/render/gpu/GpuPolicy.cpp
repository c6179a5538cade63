/*
 * Decides whether this process may try the GPU. The environment is read into a list and checked
 * for reasons to stay on raster, and only when none is found does the fixed capability answer
 * decide. The result is built once and then shared read-only, so later changes to the environment
 * have no effect on it.
 */
#include "render/gpu/GpuPolicy.h"

#include <QGuiApplication>
#include <QProcessEnvironment>

#include "core/Logging.h"
#include "core/NoScreen.h"

extern char** environ;

namespace quorvane {

namespace {

QList<GpuEnvEntry> processEnvironment() {
    QList<GpuEnvEntry> entries;
    for (char** e = environ; e && *e; ++e) {
        const QString line = QString::fromLocal8Bit(*e);
        // Splits at the first '=', so "A=b=c" gives A and "b=c", and "FLAG=" keeps an empty value.
        // Entries with no '=' (-1) or an empty name (0) are dropped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            entries.append({line.left(eq), line.mid(eq + 1)});
    }
    return entries;
}

// The first match wins and its text becomes the reason; an empty result means that nothing forbids
// the GPU.
QString guardReason(const QList<GpuEnvEntry>& env, const QString& platformName) {
    for (const GpuEnvEntry& e : env)
        if (e.name == QLatin1String("QUORVANE_FORCE_RASTER"))
            return QStringLiteral("QUORVANE_FORCE_RASTER=1 kill-switch");
    // Without a screen there is no GL surface to draw on.
    QProcessEnvironment asked;
    // Inserting in listed order means the last of two equal names wins.
    for (const GpuEnvEntry& e : env)
        asked.insert(e.name, e.value);
    if (runsWithoutScreen(asked) || namesNoScreenPlatform(platformName))
        return QStringLiteral("offscreen Qt platform (render harness)");
    // Only the name counts here: QUORVANE_MAPSHOT with an empty value still forces raster.
    for (const GpuEnvEntry& e : env)
        if (e.name.startsWith(QLatin1String("QUORVANE_")) && e.name.endsWith(QLatin1String("SHOT")))
            return QStringLiteral("%1 harness env set").arg(e.name);
    return {};
}

} // namespace

GpuCaps detectGpuCaps() {
    GpuCaps caps;
    caps.hardwareGpu = true;
    caps.adapter = QStringLiteral("platform GPU (non-Windows)");
    caps.backend = QStringLiteral("gl");
    caps.reason = QStringLiteral("non-Windows: assumed hardware GPU; confirmed at GL context creation");
    return caps;
}

GpuPolicy GpuPolicy::evaluate(const QList<GpuEnvEntry>& environment, const QString& platformName) {
    GpuPolicy policy;
    const QString guard = guardReason(environment, platformName);
    if (!guard.isEmpty()) {
        // gpuAllowed and caps.hardwareGpu keep their false defaults, so GpuProbe also sees no
        // hardware GPU and starts no child.
        policy.caps.backend = QStringLiteral("raster");
        policy.caps.reason = guard;
        policy.summary = QStringLiteral("raster (guard: %1)").arg(guard);
        return policy;
    }
    policy.caps = detectGpuCaps();
    policy.gpuAllowed = policy.caps.hardwareGpu;
    policy.summary = (policy.gpuAllowed ? QStringLiteral("gl candidate (%1)") : QStringLiteral("raster (%1)"))
                         .arg(policy.caps.reason);
    return policy;
}

const GpuPolicy& GpuPolicy::instance() {
    // The first call fixes the answer. Made before a QGuiApplication exists, it would settle on an
    // empty platform name.
    static const GpuPolicy policy = [] {
        const QString platform =
            qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::platformName() : QString();
        GpuPolicy p = evaluate(processEnvironment(), platform);
        logFormatted(LogLevel::Info, "gpu policy: {}", p.summary.toStdString());
        return p;
    }();
    return policy;
}

bool runGpuCapsSelfTest(QString* out) {
    if (!out)
        return true;
    const GpuCaps caps = detectGpuCaps();
    QString r;
    r += QStringLiteral("=== Quorvane GPU capability probe ===\n");
    r += QStringLiteral("hardwareGpu : %1\n").arg(caps.hardwareGpu ? QStringLiteral("YES") : QStringLiteral("no"));
    r += QStringLiteral("backend     : %1\n").arg(caps.backend);
    r += QStringLiteral("adapter     : %1\n").arg(caps.adapter.isEmpty() ? QStringLiteral("(none)") : caps.adapter);
    // Bytes to MiB: 8589934592 >> 20 prints 8192. detectGpuCaps leaves the field at 0.
    r += QStringLiteral("vram        : %1 MB\n").arg(caps.vramBytes >> 20);
    r += QStringLiteral("reason      : %1\n").arg(caps.reason);
    r += QStringLiteral("verdict     : world map should render via %1\n")
             .arg(caps.hardwareGpu ? QStringLiteral("GPU (Skia Ganesh GL) with raster fallback")
                                   : QStringLiteral("CPU raster only (no GPU path) — SAFE on this box"));
    *out = r;
    return true;
}

} // namespace quorvane
