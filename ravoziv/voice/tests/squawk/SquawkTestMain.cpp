// The squawk's tests run in a process of their own that is neither offscreen nor silenced, so
// its voices take the paths a trader's terminal takes; sound goes to an offline mix, never a device.
#include <QCoreApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "PrivateHome.h"
#include "SkipMarker.h"

int main(int argc, char** argv) {
    // Before anything reads HOME or a standard location; removed when main returns.
    const quorvane::testkit::PrivateHome home;
    qunsetenv("QT_QPA_PLATFORM");
    qunsetenv("QUORVANE_SILENT");
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane Trading"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane Ravoziv"));
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    quorvane::testkit::installSkipMarker();
    return home.verdict(RUN_ALL_TESTS());
}
