// Dock tabs polished again with their area's state; see TabsFollowAreaFocus.h.
#include "shell/docks/TabsFollowAreaFocus.h"

#include <DockAreaTabBar.h>
#include <DockAreaTitleBar.h>
#include <DockAreaWidget.h>
#include <DockWidgetTab.h>

#include <QEvent>
#include <QObject>

namespace quorvane {
namespace {

class AreaStateWatch : public QObject {
public:
    explicit AreaStateWatch(ads::CDockAreaWidget* area) : QObject(area), m_area(area) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_area && event->type() == QEvent::DynamicPropertyChange)
            polishTabs();
        return false;
    }

private:
    void polishTabs() const {
        // Without a sheet no rule reads the property, and the sheet polishes every tab afresh
        // when it comes (a window built under the plain style).
        if (!m_area->testAttribute(Qt::WA_StyleSheet))
            return;
        const ads::CDockAreaTitleBar* bar = m_area->titleBar();
        const ads::CDockAreaTabBar* tabs = bar ? bar->tabBar() : nullptr;
        if (!tabs)
            return;
        // The property is stored before the event is sent, so each tab's rules read the new value.
        // Only a tab that is its area's active one has a rule that reads the area's state (the lit
        // current tab of the focused area); the others read their own "activeTab" alone, and the
        // library polishes a tab when that changes, under the area's state of that moment. Of the
        // twenty tabs the first desk polished here, eleven were tabs behind another.
        for (int i = 0; i < tabs->count(); ++i)
            if (ads::CDockWidgetTab* tab = tabs->tab(i); tab && tab->isActiveTab())
                tab->updateStyle();
    }

    // The watch is a child of the area: it never outlives it.
    ads::CDockAreaWidget* m_area;
};

} // namespace

void tabsFollowAreaState(ads::CDockAreaWidget* area) {
    if (area)
        area->installEventFilter(new AreaStateWatch(area));
}

} // namespace quorvane
