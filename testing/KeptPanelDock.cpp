// Opens a catalog panel, closes it and opens it again, as a panel group's dock test does.
#include "KeptPanelDock.h"

#include <gtest/gtest.h>

#include <DockWidget.h>
#include <QString>
#include <QWidget>

#include "shell/DockHost.h"

namespace quorvane::testkit {

// A wrong name, title or reopened dock is reported but the run goes on and the dock is still
// returned; only a missing dock or panel ends it early.
ads::CDockWidget* openKeptPanelDock(DockHost& window, const char* key, const char* title, const char* objectName) {
    ads::CDockWidget* dock = window.openPanel(QString::fromLatin1(key));
    if (!dock) {
        ADD_FAILURE() << "no dock opens for " << key;
        return nullptr;
    }
    EXPECT_EQ(dock->objectName().toStdString(), objectName);
    EXPECT_EQ(dock->windowTitle().toStdString(), title);
    // Closing has to hide the dock, not delete it, because the pointers taken here are used again
    // after the close.
    EXPECT_FALSE(dock->features().testFlag(ads::CDockWidget::DockWidgetDeleteOnClose));
    QWidget* panel = dock->widget();
    if (!panel) {
        ADD_FAILURE() << "the dock of " << key << " holds no panel";
        return nullptr;
    }
    dock->closeDockWidget();
    // Compared by address, so a new dock with equal name and title would fail.
    EXPECT_EQ(window.openPanel(QString::fromLatin1(key)), dock);
    EXPECT_EQ(dock->widget(), panel) << "the same panel, with its state";
    return dock;
}

} // namespace quorvane::testkit
