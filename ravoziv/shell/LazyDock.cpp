// Lazily built docks; see LazyDock.h.
#include "shell/LazyDock.h"

#include <DockManager.h>
#include <DockWidget.h>

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "core/WidgetRetranslation.h"
#include "shell/docks/TitledDock.h"

namespace quorvane {
namespace {

// A placeholder sits in the dock on its own: wrapped, it would bring a scroll area, its
// viewport, two scroll-bar containers and two scroll bars, each polished and styled for the
// whole run though nobody sees them. The body takes the scroll area when it comes.
constexpr auto kPlaceholderMode = ads::CDockWidget::ForceNoScrollArea;

} // namespace

ads::CDockWidget* makeLazyDock(ads::CDockManager* manager, const QString& objectName, const QString& title,
                               std::function<QWidget*(ads::CDockWidget*)> factory) {
    Q_UNUSED(manager); // this docking version takes the manager when the dock is added
    auto* dock = newTitledDock(title);
    dock->setObjectName(objectName);
    // Closing hides the dock and keeps it, so a built panel survives close and reopen.
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    auto* placeholder = new QWidget(dock);
    dock->setWidget(placeholder, kPlaceholderMode);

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
        retranslateWidgetSubtree(panel);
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

namespace {

constexpr char kDeferredBodyProp[] = "quorvane_deferred_body";

// The body's maker, held by the dock until it has run.
class DeferredBody : public QObject {
public:
    DeferredBody(ads::CDockWidget* dock, std::function<QWidget*(ads::CDockWidget*)> build)
        : QObject(dock), m_build(std::move(build)) {
        setObjectName(QLatin1String(kDeferredBodyProp));
    }
    // Runs the maker once; the placeholder goes when the body has taken its place.
    void run(ads::CDockWidget* dock) {
        auto build = std::move(m_build);
        m_build = nullptr;
        dock->setProperty(kDeferredBodyProp, false);
        if (!build)
            return;
        QWidget* placeholder = dock->takeWidget();
        QWidget* body = build(dock);
        if (!dock->widget()) {
            if (body)
                dock->setWidget(body, ads::CDockWidget::AutoScrollArea);
            else if (placeholder) {
                dock->setWidget(placeholder, kPlaceholderMode);
                placeholder = nullptr;
            }
        }
        if (placeholder)
            placeholder->deleteLater();
        // The dock's own walk ran when it was made, before this body existed.
        retranslateWidgetSubtree(dock->widget());
        deleteLater();
    }

private:
    std::function<QWidget*(ads::CDockWidget*)> m_build;
};

DeferredBody* deferredBodyOf(const ads::CDockWidget* dock) {
    if (!dock || !dock->property(kDeferredBodyProp).toBool())
        return nullptr;
    return dock->findChild<DeferredBody*>(QLatin1String(kDeferredBodyProp), Qt::FindDirectChildrenOnly);
}

} // namespace

void deferDockBody(ads::CDockWidget* dock, std::function<QWidget*(ads::CDockWidget*)> build) {
    if (!dock)
        return;
    new DeferredBody(dock, std::move(build));
    dock->setProperty(kDeferredBodyProp, true);
    dock->setWidget(new QWidget(dock), kPlaceholderMode);
    QPointer<ads::CDockWidget> guard(dock);
    // Queued, so the tab state is settled by the time it is tested.
    QObject::connect(dock, &ads::CDockWidget::visibilityChanged, dock, [guard](bool visible) {
        if (!visible)
            return;
        QMetaObject::invokeMethod(
            guard.data(),
            [guard] {
                ads::CDockWidget* d = guard.data();
                if (d && !d->isClosed() && d->isCurrentTab() && d->isVisible())
                    ensureDockBody(d);
            },
            Qt::QueuedConnection);
    });
}

bool ensureDockBody(ads::CDockWidget* dock) {
    if (DeferredBody* body = deferredBodyOf(dock))
        body->run(dock);
    return dock && !dockBodyDeferred(dock);
}

bool dockBodyDeferred(const ads::CDockWidget* dock) { return deferredBodyOf(dock) != nullptr; }

} // namespace quorvane
