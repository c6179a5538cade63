// Dock areas whose tabs menu is made on the first press of its button; see TabsMenuOnFirstPress.h.
#include "shell/docks/TabsMenuOnFirstPress.h"
#include "shell/docks/TabsFollowAreaFocus.h"

#include <DockAreaTitleBar.h>
#include <DockComponentsFactory.h>
#include <ads_globals.h>

#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

namespace quorvane {
namespace {

bool tmPressesButton(const QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select;
}

// Watches one title bar's menu button until its first press, then gives it the menu the
// library would have made, wired to the title bar's own fill and pick, before the press
// reaches the button, so the press opens it as a press always did.
class TabsMenuMaker : public QObject {
public:
    TabsMenuMaker(ads::CDockAreaTitleBar* bar, QToolButton* button) : QObject(button), m_bar(bar) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* button = qobject_cast<QToolButton*>(watched);
        if (!button || !tmPressesButton(event) || button->menu() || !m_bar)
            return false;
        auto* menu = new QMenu(button);
        menu->setToolTipsVisible(true);
        // The title bar fills the menu from its open tabs each time it is outdated, and a pick
        // makes that tab current; both are its own slots, reached as the library reaches them.
        QObject::connect(menu, SIGNAL(aboutToShow()), m_bar.data(), SLOT(onTabsMenuAboutToShow()));
        QObject::connect(menu, SIGNAL(triggered(QAction*)), m_bar.data(), SLOT(onTabsMenuActionTriggered(QAction*)));
        button->setMenu(menu);
        button->removeEventFilter(this);
        deleteLater();
        return false;
    }

private:
    QPointer<ads::CDockAreaTitleBar> m_bar;
};

class TabsMenuOnFirstPressFactory : public ads::CDockComponentsFactory {
public:
    ads::CDockAreaTitleBar* createDockAreaTitleBar(ads::CDockAreaWidget* area) const override {
        ads::CDockAreaTitleBar* bar = ads::CDockComponentsFactory::createDockAreaTitleBar(area);
        // The library makes every area's title bar here, so this is where each area is first seen.
        tabsFollowAreaState(area);
        auto* button = qobject_cast<QToolButton*>(bar->button(ads::TitleBarButtonTabsMenu));
        if (!button || !button->menu())
            return bar;
        // The button holds its menu through a guarded pointer, and the title bar reads the menu
        // back from the button, so deleting it leaves neither pointing at it.
        delete button->menu();
        button->installEventFilter(new TabsMenuMaker(bar, button));
        return bar;
    }
};

} // namespace

void makeTabsMenusOnFirstPress() {
    if (dynamic_cast<const TabsMenuOnFirstPressFactory*>(ads::CDockComponentsFactory::factory()))
        return;
    ads::CDockComponentsFactory::setFactory(new TabsMenuOnFirstPressFactory);
}

} // namespace quorvane
