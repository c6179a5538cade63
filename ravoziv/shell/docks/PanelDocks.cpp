// Docks are created lazily and live until the dock manager goes; closing only hides them, so
// every pointer kept here stays valid while the manager lives.
#include "shell/docks/PanelDocks.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QVariant>

#include <DockAreaWidget.h>
#include <DockContainerWidget.h>
#include <DockManager.h>
#include <DockWidget.h>
#include <FloatingDockContainer.h>

#include "core/InlineStyleSheets.h"
#include "core/Logging.h"
#include "core/Theme.h"
#include "core/WidgetRetranslation.h"
#include "shell/AppCore.h"
#include "shell/PanelCatalog.h"
#include "shell/activation.h"
#include "shell/docks/DockGeometry.h"
#include "shell/docks/TitledDock.h"
#include "shell/menus/LazySubMenu.h"

namespace quorvane {
namespace {

constexpr char kWalkPendingProp[] = "i18nWalkPending";

// The docks a surfaced dock prefers to join as a tab, in order: the main chart, the
// footprint and the TPO profile.
constexpr const char* kSiblingDockNames[] = {"chartCanvasV3", "footprint-v2-panel", "tpo-v2-panel"};

const char* dockBoolText(bool value) { return value ? "true" : "false"; }

// Panel sheets are authored for the dark theme; a panel that appears after a switch to light
// must be recoloured before it is seen.
void retintForLightTheme(ads::CDockWidget* dock) {
    if (currentThemeRef() == Theme::Light && dock->widget())
        retintInlineStyleSheets(dock->widget());
}

bool dockAreaShown(const ads::CDockWidget* dock) {
    const ads::CDockAreaWidget* area = dock->dockAreaWidget();
    return area && area->isVisible();
}

} // namespace

PanelDocks::PanelDocks(QWidget* host, ads::CDockManager* manager, AppCore* core, std::function<bool()> startupComplete)
    : QObject(host), m_host(host), m_manager(manager), m_core(core), m_startupComplete(std::move(startupComplete)) {}

PanelDocks::~PanelDocks() {
    for (const QPointer<ads::CDockWidget>& dock : std::as_const(m_unplaced))
        if (dock && !dock->dockManager())
            delete dock.data();
}

const char* PanelDocks::branchName(SurfaceBranch branch) {
    switch (branch) {
    case SurfaceBranch::InPlace:
        return "surface-in-place";
    case SurfaceBranch::TabToSibling:
        return "reattach-tab-to-sibling";
    case SurfaceBranch::CenterRoot:
        return "reattach-center-root";
    case SurfaceBranch::None:
        break;
    }
    return "none";
}

ads::CDockWidget* PanelDocks::newDock(const QString& englishTitle) {
    if (!m_manager)
        return nullptr;
    auto* dock = newTitledDock(englishTitle);
    activation::mark(QStringLiteral("first_panel"), englishTitle);
    // The panel's widgets are built in English right after this returns; one walk, when the
    // event loop next runs, translates every dock of the burst.
    if (m_host && !m_host->property(kWalkPendingProp).toBool()) {
        m_host->setProperty(kWalkPendingProp, true);
        QTimer::singleShot(0, m_host.data(), [this, host = m_host] {
            if (host)
                host->setProperty(kWalkPendingProp, false);
            ++m_walks;
            retranslateWidgetTree();
        });
    }
    return dock;
}

namespace {

// Whether a dock's area, or a splitter it sits in below `container`, was hidden (the docking
// library hides an area whose panels are all closed). An area the library has just placed is
// not yet visible either, only until the event loop shows it: a side panel opened onto the desk
// was taken for a hidden one and moved under the whole desk as a strip of its title bar.
bool pdHiddenByChoice(const QWidget* area, const QWidget* container) {
    for (const QWidget* w = area; w && w != container; w = w->parentWidget())
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return true;
    return false;
}

} // namespace

PanelDocks::SurfaceBranch PanelDocks::surfaceSingletonDock(ads::CDockWidget* dock, const char* key) {
    if (!dock || !m_manager)
        return SurfaceBranch::None;
    const char* name = key ? key : "";
    retintForLightTheme(dock);
    logFormatted(LogLevel::Debug,
                 "surfaceSingletonDock[{}]: ENTRY areaNull={} closed={} floating={} autoHide={} dockVisible={} "
                 "currentTab={} areaVisible={}",
                 name, dockBoolText(!dock->dockAreaWidget()), dockBoolText(dock->isClosed()),
                 dockBoolText(dock->isFloating()),
                 // This docking library has no auto-hide side bars: no dock is ever pinned away.
                 dockBoolText(false), dockBoolText(dock->isVisible()), dockBoolText(dock->isCurrentTab()),
                 dockBoolText(dockAreaShown(dock)));

    ads::CDockAreaWidget* area = dock->dockAreaWidget();
    const bool started = m_startupComplete && m_startupComplete();
    bool reattach = !area || dock->isClosed();
    // Before start-up ends, areas are legitimately hidden while the restored layout is built.
    if (!reattach && started) {
        ads::CDockContainerWidget* container = area->dockContainer();
        reattach = pdHiddenByChoice(area, container) || (container && !container->isVisible());
    }

    SurfaceBranch branch = SurfaceBranch::InPlace;
    if (reattach) {
        ads::CDockAreaWidget* sibling = nullptr;
        for (const char* siblingName : kSiblingDockNames) {
            ads::CDockWidget* candidate = m_manager->findDockWidget(QLatin1String(siblingName));
            if (!candidate || candidate == dock)
                continue;
            ads::CDockAreaWidget* candidateArea = candidate->dockAreaWidget();
            if (!candidateArea || candidateArea->dockContainer() != m_manager.data() || !candidateArea->isVisible())
                continue;
            sibling = candidateArea;
            break;
        }
        if (area)
            m_manager->removeDockWidget(dock);
        if (sibling) {
            m_manager->addDockWidgetTabToArea(dock, sibling);
            branch = SurfaceBranch::TabToSibling;
        } else {
            m_manager->addDockWidget(ads::CenterDockWidgetArea, dock);
            branch = SurfaceBranch::CenterRoot;
        }
    }

    dock->toggleView(true);
    dock->raise();
    dock->setAsCurrentTab();
    if (ads::CDockAreaWidget* shown = dock->dockAreaWidget()) {
        shown->setCurrentDockWidget(dock);
        if (!shown->isVisible())
            shown->show();
        if (ads::CDockContainerWidget* container = shown->dockContainer(); container && !container->isVisible())
            container->show();
    }

    logFormatted(LogLevel::Debug,
                 "surfaceSingletonDock[{}]: EXIT branch={} areaNull={} closed={} dockVisible={} currentTab={} "
                 "areaVisible={}",
                 name, branchName(branch), dockBoolText(!dock->dockAreaWidget()), dockBoolText(dock->isClosed()),
                 dockBoolText(dock->isVisible()), dockBoolText(dock->isCurrentTab()),
                 dockBoolText(dockAreaShown(dock)));
    return branch;
}

void PanelDocks::openOnDemandPanel(ads::CDockWidget* dock) {
    if (!dock || !m_manager)
        return;
    retintForLightTheme(dock);
    // A layout built for a hidden window gets docked panels, not floating windows.
    if (m_hiddenPresetBuild || !m_host || !m_host->isVisible()) {
        m_manager->addDockWidget(ads::CenterDockWidgetArea, dock);
        return;
    }
    ads::CFloatingDockContainer* floating = m_manager->addDockWidgetFloating(dock);
    if (!floating)
        return;
    const QList<QScreen*> screens = QGuiApplication::screens();
    const int screenIndex = std::max<qsizetype>(0, screens.indexOf(m_host->screen()));
    const QRect rect = floatCascadeRect(screenRect(screenIndex), m_floatCascadeIndex++);
    floating->setGeometry(rect);
    floating->show();
    floating->raise();
    floating->activateWindow();
}

ads::CDockWidget* PanelDocks::catalogDock(const QString& key) {
    if (ads::CDockWidget* existing = m_catalogDocks.value(key))
        return existing;
    if (!m_manager || !m_core)
        return nullptr;
    const PanelRow* row = m_core->panels().find(key);
    if (!row || row->place != PanelPlace::OnDemand)
        return nullptr;
    auto* dock = newTitledDock(row->title);
    dock->setObjectName(row->objectName);
    if (QWidget* panel = row->factory(*m_core, dock))
        dock->setWidget(panel, ads::CDockWidget::AutoScrollArea);
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    m_catalogDocks.insert(key, dock);
    m_unplaced.append(dock);
    return dock;
}

ads::CDockWidget* PanelDocks::openCatalogPanel(const QString& key) {
    const bool existed = m_catalogDocks.contains(key);
    ads::CDockWidget* dock = catalogDock(key);
    if (!dock)
        return nullptr;
    // A dock that catalogDock made for a caller that then never placed it would otherwise be
    // "opened" invisibly; it is placed like a new one.
    if (!existed || !dock->dockManager())
        openOnDemandPanel(dock);
    dock->toggleView(true);
    dock->raise();
    dock->setAsCurrentTab();
    return dock;
}

void PanelDocks::populateCatalog(const std::function<QAction*(const QString&, const QString&)>& add) {
    if (!m_core)
        return;
    for (const PanelRow& row : m_core->panels().rows()) {
        if (row.place != PanelPlace::OnDemand || row.category.isEmpty())
            continue;
        if (QAction* action = add(row.category, row.menuText))
            connect(action, &QAction::triggered, this, [this, key = row.key] { openCatalogPanel(key); });
    }
}

void PanelDocks::populateCatalogMenu(const QHash<QString, QMenu*>& menus) {
    populateCatalog([&menus](const QString& category, const QString& text) -> QAction* {
        QMenu* menu = menus.value(category);
        return menu ? menu->addAction(text) : nullptr;
    });
}

void PanelDocks::populateCatalogMenu(const QHash<QString, QAction*>& subMenuEntries) {
    populateCatalog([&subMenuEntries](const QString& category, const QString& text) -> QAction* {
        QAction* entry = subMenuEntries.value(category);
        return entry ? menus::addToSubMenu(entry, text) : nullptr;
    });
}

} // namespace quorvane
