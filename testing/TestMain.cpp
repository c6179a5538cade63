// GoogleTest entry for Qt tests: a headless QApplication with the product's identity and
// QStandardPaths in test mode, so no test ever touches the user's real settings or data, and the
// window's panel rows in every application core, as in the terminal.
#include <QApplication>
#include <QCoreApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "OffscreenScreens.h"
#include "PrivateHome.h"
#include "SkipMarker.h"

#include "app/Subsystems.h"
#include "shell/AppCore.h"

int main(int argc, char** argv) {
    // Before anything reads HOME or a standard location; removed when main returns.
    const quorvane::testkit::PrivateHome home;
    // Offscreen on a trader's desktop screen, unless the case named a screen file of its own.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", quorvane::testkit::offscreenPlatform().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane Trading"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane Ravoziv"));
    // As the terminal's entry does: every core a test makes knows the window's own panels.
    quorvane::AppCore::setWindowPanelRows(&quorvane::installWindowPanelRows);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    quorvane::testkit::installSkipMarker();
    return home.verdict(RUN_ALL_TESTS());
}
