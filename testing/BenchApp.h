// The one QApplication of a benchmark executable: headless unless the caller's environment says
// otherwise, standard paths in test mode, alive for the whole process. Benchmarks of widgets and
// panels call it before they build anything.
#pragma once

#include <QApplication>
#include <QStandardPaths>

namespace quorvane::testkit {

// Made on the first call (named after the first caller); later calls change nothing.
inline void ensureBenchApplication(const char* programName) {
    static int argc = 1;
    static char name[64] = {};
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance())
        return;
    qstrncpy(name, programName, sizeof(name));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    new QApplication(argc, argv); // lives for the process
}

} // namespace quorvane::testkit
