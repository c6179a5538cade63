// The GPU path is never tried in the terminal's own process until a throw-away copy of the
// executable has created a GL context, built the GPU context and rendered a clipped frame.
// GpuProbe runs that copy, classifies how it ended, keeps the verdict for the process,
// stores a definitive one for later launches and announces it. A hanging child is killed
// by a watchdog; the GUI thread never waits on the driver.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

struct GpuCaps;

class GpuProbeNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void verdictReady(bool gpuUsable);
};

class GpuProbe {
public:
    struct Result {
        int verdict = 0; // 0 none yet, 1 GPU usable, 2 CPU raster
        QString renderer;
        QString detail;
    };

    static Result cached();
    static void ensureProbeAsync();
    static void resetAndReprobe();
    static GpuProbeNotifier* notifier();
    static QString statusLine();
    // The child's body; ends the process with 0 (GPU usable) or 2.
    [[noreturn]] static void runProbeProcess();

    // Registered by the platform layer that can tell (never true on this platform).
    static void setWineCheck(bool (*underWine)());

    // Test seams: the program and arguments of the child, the delays, the capabilities the
    // policy reports, and a return to the unsettled start.
    struct TestHooks {
        std::optional<QString> program;
        QStringList arguments;
        int scheduleDelayMs = 12000;
        int watchdogMs = 30000;
        std::optional<bool> hardwareGpu;
    };
    static void setTestHooks(const TestHooks& hooks);
    static void resetForTest();
    // Children started by this process (tests count them).
    static int childrenStarted();
    static bool running();
};

} // namespace quorvane
