// The company research panels in their docks: each follows the symbol of its dock's link group
// (the peer and dark-pool panels the symbol bus as well), most carry the link-group selector in
// their title bar, and three put the company's events on the main chart while it shows the same
// company. The docks keep their windows when closed, so the relays and chart links last as long
// as the window.
#include "panels/research/ResearchPanels.h"

#include <DockWidget.h>

#include <QPointer>

#include "panels/kit/PanelDocks.h"
#include "panels/research/AnalystRatingsWindow.h"
#include "panels/research/CapitalReturnsWindow.h"
#include "panels/research/CompanyChartMarks.h"
#include "panels/research/DarkPoolWindow.h"
#include "panels/research/FilingDiffWindow.h"
#include "panels/research/FundBrowserWindow.h"
#include "panels/research/FundamentalsWindow.h"
#include "panels/research/InsiderActivityWindow.h"
#include "panels/research/InstitutionalOwnershipWindow.h"
#include "panels/research/PeerComparisonWindow.h"
#include "panels/research/SecurityMasterWindow.h"
#include "panels/research/WikiBuzzWindow.h"
#include "shell/AppCore.h"
#include "shell/DockHost.h"
#include "shell/LinkGroupManager.h"
#include "shell/ShellHost.h"

namespace quorvane {

namespace research_docks {

// Creates the research panels, seats them in their docks and registers one builder per panel key.
// Most builders run through linked, which seats the window, relays the dock's link group to it
// and, by this enum, adds the selector. The ownership, insider and capital returns builders then
// connect their panel's signal to the main chart, each under its own mark key. The fund browser
// takes no symbol and skips linked. A null dock builds nothing, while a missing core still gives a
// panel, with a null engine.
enum class Selector { No, Yes };

// The window in its dock, the dock's link group relayed to the window's setSymbol and, where
// asked, the selector in the title bar.
template <typename Window>
Window* linked(DockHost& window, ads::CDockWidget* dock, Window* panel, Selector selector) {
    dock->setWidget(panel);
    // Reopening the dock therefore brings back the same window with the data it held.
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    AppCore* core = window.core();
    // Without a core this stays null and is handed on as null to the relay and the selector.
    LinkGroupManager* groups = core ? core->linkGroups() : nullptr;
    // The relay's callback holds no ownership of the panel. The QPointer turns null when the
    // window is destroyed, so a symbol arriving afterwards is ignored instead of reaching a dead
    // object.
    QPointer<Window> guard(panel);
    relaySymbolToPanel(groups, dock, [guard](const QString& symbol) {
        if (guard)
            guard->setSymbol(symbol);
    });
    if (selector == Selector::Yes)
        installLinkGroupSelector(groups, dock);
    return panel;
}

EngineHandle* engineOf(DockHost& window) { return window.core() ? window.core()->engine() : nullptr; }
SymbolBus* busOf(DockHost& window) { return window.core() ? window.core()->symbolBus() : nullptr; }

// Fits a window built from an engine and a parent that has a setSymbol taking a string. It returns
// a plain QWidget so that every instance has the one signature the registration table takes.
template <typename Window>
QWidget* buildLinked(DockHost& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    return linked(window, dock, new Window(engineOf(window), dock), Selector::Yes);
}

QWidget* buildOwnership(DockHost& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    auto* panel = linked(window, dock, new InstitutionalOwnershipWindow(engineOf(window), dock), Selector::Yes);
    // Captured by value in the callback below, since the reference to the dock host is gone by the
    // time the signal fires; it turns null if the shell window is destroyed first.
    QPointer<ShellHost> owner(&window.shellWindow());
    // The host widget is the connection's context, so the link ends when either it or the panel is
    // destroyed.
    QObject::connect(panel, &InstitutionalOwnershipWindow::ownershipMarkReady, window.hostWidget(),
                     [owner](const QString& symbol, qint64 start, qint64 end, double net) {
                         if (owner)
                             company::markMainChart(*owner, symbol, QString::fromLatin1(company::kOwnershipMarkKey),
                                                    company::ownershipMarks(start, end, net));
                     });
    return panel;
}

// Wired as in buildOwnership, but the signal carries a list of days, which insiderMarks turns into
// chart marks.
QWidget* buildInsider(DockHost& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    auto* panel = linked(window, dock, new InsiderActivityWindow(engineOf(window), dock), Selector::Yes);
    QPointer<ShellHost> owner(&window.shellWindow());
    QObject::connect(panel, &InsiderActivityWindow::insiderMarksReady, window.hostWidget(),
                     [owner](const QString& symbol, const QList<QPair<qint64, int>>& days) {
                         if (owner)
                             company::markMainChart(*owner, symbol, QString::fromLatin1(company::kInsiderMarkKey),
                                                    company::insiderMarks(days));
                     });
    return panel;
}

// The callback's parameters must stay compatible with the signal's: the connection is checked at
// compile time, so a mismatched pair type stops the build.
QWidget* buildCapitalReturns(DockHost& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    auto* panel = linked(window, dock, new CapitalReturnsWindow(engineOf(window), dock), Selector::Yes);
    QPointer<ShellHost> owner(&window.shellWindow());
    QObject::connect(panel, &CapitalReturnsWindow::buybackMarksReady, window.hostWidget(),
                     [owner](const QString& symbol, const QList<QPair<qint64, qint64>>& periods) {
                         if (owner)
                             company::markMainChart(*owner, symbol, QString::fromLatin1(company::kBuybackMarkKey),
                                                    company::buybackMarks(periods));
                     });
    return panel;
}

// Differs from buildLinked only in leaving out the selector; the panel still receives its link
// group's symbol.
QWidget* buildFilingDiff(DockHost& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    return linked(window, dock, new FilingDiffWindow(engineOf(window), dock), Selector::No);
}

// The peer and dark-pool panels follow the symbol bus too, and carry no selector.
template <typename Window>
QWidget* buildBusLinked(DockHost& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    // These constructors take the bus between engine and parent. In the peer window the bus and
    // the relay both call setSymbol, so the symbol last taken from either is the one shown.
    return linked(window, dock, new Window(engineOf(window), busOf(window), dock), Selector::No);
}

// Since this one bypasses linked, a change to the dock setup there has to be repeated here.
QWidget* buildFundBrowser(DockHost& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    auto* panel = new FundBrowserWindow(engineOf(window), dock);
    dock->setWidget(panel);
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    return panel;
}

} // namespace research_docks

// Only function pointers are handed over, so no window is created until a builder is called. A
// panel without chart marks needs just a row with a template instance.
void registerResearchPanels(AppCore& core) {
    namespace rd = research_docks;
    paneldocks::registerBuilders(core, {
                                           {"peerComparison", &rd::buildBusLinked<PeerComparisonWindow>},
                                           {"darkPool", &rd::buildBusLinked<DarkPoolWindow>},
                                           {"fundamentals", &rd::buildLinked<FundamentalsWindow>},
                                           {"ownership", &rd::buildOwnership},
                                           {"filingDiff", &rd::buildFilingDiff},
                                           {"insider", &rd::buildInsider},
                                           {"analystRatings", &rd::buildLinked<AnalystRatingsWindow>},
                                           {"capitalReturns", &rd::buildCapitalReturns},
                                           {"wikiBuzz", &rd::buildLinked<WikiBuzzWindow>},
                                           {"securityMaster", &rd::buildLinked<SecurityMasterWindow>},
                                           {"fundBrowser", &rd::buildFundBrowser},
                                       });
}

} // namespace quorvane
