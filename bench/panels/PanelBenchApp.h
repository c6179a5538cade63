// The one application the panel benchmarks paint in: headless unless a platform is named, and
// asking the service for nothing, since every panel is fed its documents by hand.
#pragma once

#include <QApplication>

namespace quorvane::panelbench {

inline void ensureApp() {
    static int argc = 1;
    static char name[] = "bench_panels";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QUORVANE_SHOT_NO_NET", "1");
        new QApplication(argc, argv); // lives for the process
    }
}

} // namespace quorvane::panelbench
