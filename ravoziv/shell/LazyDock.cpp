// Lazily built docks; see LazyDock.h.
#include "shell/LazyDock.h"

#include <DockManager.h>
#include <DockWidget.h>

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace quorvane {

ads::CDockWidget* makeLazyDock(ads::CDockManager* manager, const QString& objectName, const QString& title,
                               std::function<QWidget*(ads::CDockWidget*)> factory) {
    Q_UNUSED(manager); // this docking version takes the manager when the dock is added
    auto* dock = new ads::CDockWidget(title);
    dock->setObjectName(objectName);
    // Closing hides the dock and keeps it, so a built panel survives close and reopen.
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    auto* placeholder = new QWidget(dock);
    dock->setWidget(placeholder, ads::CDockWidget::AutoScrollArea);

    auto built = std::make_shared<bool>(false);
    QPointer<ads::CDockWidget> guard(dock);
    QPointer<QWidget> placeholderGuard(placeholder);
    auto build = [guard, placeholderGuard, factory, built] {
        ads::CDockWidget* d = guard.data();
        if (!d || *built || d->isClosed() || !d->isCurrentTab())
            return;
        *built = true;
        QWidget* panel = factory ? factory(d) : nullptr;
        if (!panel)
            return;
        QWidget* old = d->takeWidget();
        d->setWidget(panel, ads::CDockWidget::AutoScrollArea);
        if (old)
            old->deleteLater();
        else if (placeholderGuard)
            placeholderGuard->deleteLater();
    };
    // Queued, so the tab state is settled by the time the step tests it.
    QObject::connect(dock, &ads::CDockWidget::visibilityChanged, dock, [dock, build](bool visible) {
        if (visible)
            QMetaObject::invokeMethod(dock, build, Qt::QueuedConnection);
    });
    return dock;
}

} // namespace quorvane
