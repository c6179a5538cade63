// Whether any view may try a GPU path at all, decided once per process from the environment
// and the platform before any GL surface exists. The child-process self-test (GpuProbe)
// is only consulted when this allows the GPU.
#pragma once

#include <QList>
#include <QString>

namespace quorvane {

struct GpuCaps {
    bool hardwareGpu = false;
    QString adapter;
    QString backend;
    QString reason;
    qint64 vramBytes = 0;
    QString driverVersion;
};

// What the platform says about its GPU without creating a context (a fixed answer here;
// the GL context creation confirms it).
GpuCaps detectGpuCaps();

struct GpuEnvEntry {
    QString name;
    QString value;
};

class GpuPolicy {
public:
    static const GpuPolicy& instance();
    // The decision for an environment (in its listed order) and the application's platform
    // name (empty without an application object). Pure; `instance` applies it to this process.
    static GpuPolicy evaluate(const QList<GpuEnvEntry>& environment, const QString& platformName);

    GpuCaps caps;
    bool gpuAllowed = false;
    QString summary;
};

// The capability report; always true. `out` may be null.
bool runGpuCapsSelfTest(QString* out);

} // namespace quorvane
