// The system tray icon and its small menu.
#include "shell/MainShellWindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>

#include "core/Logging.h"
#include "core/Translation.h"
#include "shell/AppCore.h"
#include "shell/ShellTables.h"

namespace quorvane {

// Puts the window's icon and menu in the system tray; the menu's first item and a click on the
// icon both end in showFromTray, while hiding goes straight to QWidget::hide.
void MainShellWindow::showFromTray() {
    showNormal();
    raise();
    activateWindow();
}

void MainShellWindow::buildSystemTray() {
    // On this path no icon is made here, so users of m_trayIcon must test it first, as
    // onStreamDataFlowing does.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        logFormatted(LogLevel::Info, "System tray not available on this platform — skipping");
        return;
    }
    m_trayIcon = new QSystemTrayIcon(this);
    m_trayIcon->setIcon(windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon) : windowIcon());
    m_trayIcon->setToolTip(tr_("Quorvane Ravoziv"));

    auto* menu = new QMenu(this);
    connect(menu->addAction(QStringLiteral("Show Quorvane")), &QAction::triggered, this,
            &MainShellWindow::showFromTray);
    connect(menu->addAction(QStringLiteral("Hide to Tray")), &QAction::triggered, this, &QWidget::hide);
    menu->addSeparator();
    // Items the tray table's handlers append to the menu land between the separator and Quit.
    m_core->tables().tray.call(*this, menu);
    connect(menu->addAction(QStringLiteral("Quit")), &QAction::triggered, qApp, &QCoreApplication::quit);
    m_trayIcon->setContextMenu(menu);

    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other reasons, such as the right click that opens the menu, leave the window as it is.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            showFromTray();
    });
    m_trayIcon->show();
    logFormatted(LogLevel::Info, "System tray icon initialized");
}

} // namespace quorvane
