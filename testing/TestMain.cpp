// GoogleTest entry for Qt tests: a headless QApplication with the product's identity and
// QStandardPaths in test mode, so no test ever touches the user's real settings or data.
#include <QApplication>
#include <QCoreApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane Trading"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane Ravoziv"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
