// The window's panels: opening by key or by opener name, the ledger, the dock lookup, the
// extra-instance openers and the panel shots; each body hands over to the docks code, which
// reads the one catalog.
#include "shell/MainShellWindow.h"

#include <DockManager.h>
#include <DockWidget.h>

#include "core/Logging.h"
#include "engine_bridge/GuardedCall.h"
#include "shell/AppCore.h"
#include "shell/commands/ActionTargets.h"
#include "shell/DockBuilders.h"
#include "shell/LazyDock.h"
#include "shell/PanelCatalog.h"
#include "shell/docks/DockSide.h"
#include "shell/workspace/DeskPlacement.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/docks/PanelDocks.h"
#include "shell/docks/PanelShots.h"
#include "shell/docks/TitledDock.h"

namespace quorvane {

// Opens panels by key or opener name and forwards the window's other dock, film, research and
// screenshot requests to the code that carries them out. An opener name is looked up in the
// catalog and passes through openPanel with its row's key; a name with no row runs a slot instead.
// openPanel picks one of three routes: the keyed docks, the panel docks, or a dock built here from
// the row's factory. The extra-instance openers try a registered handler first and fall back to
// openPanelByOpener, so they end in openPanel too. Most methods tolerate keyed docks or action
// targets that do not exist, and then do nothing or return null.
ads::CDockWidget* MainShellWindow::openPanel(const QString& key) {
    const PanelRow* row = m_core->panels().find(key, true);
    if (!row || !m_dockManager) {
        logFormatted(LogLevel::Warn, "MainShellWindow: no panel \"{}\" in the catalog", key.toStdString());
        return nullptr;
    }
    // The window's own panels open as their openers do, into the one dock each keeps.
    if (row->opener) {
        if (!m_keyedDocks)
            return nullptr;
        // Open runs before the lookup, so the first call for a row already has a dock to return.
        m_keyedDocks->open(*row);
        return m_keyedDocks->dock(*row);
    }
    // These two row tests come before the generic path below: a row that matches either never
    // reaches the factory code, the numbering or the placement in this method.
    if (row->isCatalogPanel())
        return m_panelDocks->openCatalogPanel(row->key);
    // Only singletons are searched for by object name. A hit is surfaced and returned without
    // running the factory; a miss falls through and builds the dock under that same name, which is
    // what lets the next call find it.
    if (row->singleton) {
        if (ads::CDockWidget* existing = m_dockManager->findDockWidget(row->objectName)) {
            surfaceSingletonDock(existing, row->key.toUtf8().constData());
            return existing;
        }
    }
    // The dock manager looks docks up by object name, so each further instance needs its own: a
    // row named "Tape" that draws number 3 becomes "Tape#3". A singleton draws no number. The
    // number is taken before the factory runs, so a failed build still uses one up.
    const QString objectName =
        row->singleton ? row->objectName
                       : QStringLiteral("%1#%2").arg(row->objectName).arg(m_panelDocks->extraPanels().takeNumber());
    // Copied out of the row because the lazy branch hands it to a callback that may run after this
    // method has returned; that callback captures the core and the factory, not the row or the
    // window.
    const auto factory = row->factory;
    ads::CDockWidget* dock = nullptr;
    if (row->lazy) {
        dock = makeLazyDock(m_dockManager, objectName, row->title, [core = m_core, factory](ads::CDockWidget* d) {
            // Stays null when the guarded factory fails, and that null goes back to the lazy dock.
            // Unlike the eager branch, a failure here does not make openPanel return null.
            QWidget* panel = nullptr;
            guardedCall("panel factory", 0, [&] { panel = factory(*core, d); });
            return panel;
        });
    } else {
        QWidget* panel = nullptr;
        dock = newTitledDock(row->title);
        // Named before the factory sees the dock and before it is placed, since the manager
        // registers a dock under the name it has when added.
        dock->setObjectName(objectName);
        // On failure the dock has not been handed to the desk yet, so it is deleted here and
        // nothing is left behind to be found by name.
        if (!guardedCall("panel factory", 0, [&] { panel = factory(*m_core, dock); })) {
            delete dock;
            return nullptr;
        }
        // A factory that succeeds but yields no widget leaves an empty dock, which is still placed
        // and returned.
        if (panel)
            dock->setWidget(panel, ads::CDockWidget::AutoScrollArea);
    }
    addDockOnDesk(*this, dockSideOf(row->place), dock);
    surfaceSingletonDock(dock, row->key.toUtf8().constData());
    return dock;
}

// Also used for docks that are not singletons. Callers pass the key as a pointer into a temporary,
// valid only until this call returns. Does nothing while the panel docks do not exist.
void MainShellWindow::surfaceSingletonDock(ads::CDockWidget* dock, const char* key) {
    if (m_panelDocks)
        m_panelDocks->surfaceSingletonDock(dock, key);
}

// True means the name was recognised, not that a panel opened: the result of openPanel is dropped,
// so a failed factory still answers true.
bool MainShellWindow::openPanelByOpener(QByteArrayView name) {
    // A view need not end in a null byte, and the lookups below take C strings, so the name is
    // copied first.
    const QByteArray opener = name.toByteArray();
    if (const PanelRow* row = m_core->panels().findByOpener(opener.constData())) {
        openPanel(row->key);
        return true;
    }
    // Qt finds a slot by its full signature, "onAddAnotherChartV3()", but invokes it by the bare
    // name. Testing first keeps an unknown name from reaching invokeMethod, which would log a
    // warning.
    if (metaObject()->indexOfSlot(QByteArray(opener + "()").constData()) < 0)
        return false;
    // A direct connection runs the slot before this returns.
    return QMetaObject::invokeMethod(this, opener.constData(), Qt::DirectConnection);
}

// Makes the same two lookups as openPanelByOpener without opening anything; keep the two in step.
bool MainShellWindow::hasOpener(QByteArrayView name) const {
    const QByteArray opener = name.toByteArray();
    return m_core->panels().findByOpener(opener.constData()) ||
           metaObject()->indexOfSlot(QByteArray(opener + "()").constData()) >= 0;
}

void MainShellWindow::dispatchOpenPanel(const QString& key) {
    if (m_keyedDocks)
        m_keyedDocks->dispatchOpenPanel(key);
}

// Without keyed docks both lists are left as the caller passed them.
void MainShellWindow::panelLedger(QList<QString>* all, QList<QString>* visible) const {
    if (m_keyedDocks)
        m_keyedDocks->panelLedger(all, visible);
}

QString MainShellWindow::resolvePanelKey(const QString& text) const { return KeyedDocks::resolvePanelKey(text); }

ads::CDockWidget* MainShellWindow::dockForKey(const QString& key) {
    return m_keyedDocks ? m_keyedDocks->dockForKey(key) : nullptr;
}

void MainShellWindow::ensureKitchenSinkDockForState(const QByteArray& state) {
    if (m_keyedDocks)
        m_keyedDocks->ensureKitchenSinkDockForState(state);
}

QList<QPair<QString, QString>> MainShellWindow::pennyScanList() { return KeyedDocks::scannerPresets(); }

ads::CDockWidget* MainShellWindow::createChartCanvasV3Dock() {
    return m_keyedDocks ? m_keyedDocks->createDockByStem("ChartCanvasV3") : nullptr;
}

ads::CDockWidget* MainShellWindow::createDomV2Dock() {
    return m_keyedDocks ? m_keyedDocks->createDockByStem("DomV2") : nullptr;
}

ads::CDockWidget* MainShellWindow::createKitchenSinkDock() {
    return m_keyedDocks ? m_keyedDocks->createDockByStem("KitchenSink") : nullptr;
}

ads::CDockWidget* MainShellWindow::createLatencyMonitorDock() {
    return m_keyedDocks ? m_keyedDocks->createDockByStem("LatencyMonitor") : nullptr;
}

QStringList MainShellWindow::shotPanelKeys() const { return shots::panelKeys(*m_core); }

// The engine reaches catalog panels through the core, which already holds it.
QWidget* MainShellWindow::shotBuildPanel(const QString& key, EngineHandle*) const {
    return shots::buildPanel(*m_core, key);
}

QWidget* MainShellWindow::shotAddPanel(const QString& opener) { return shots::addPanel(*this, opener); }

void MainShellWindow::shotDumpLayout() const { shots::dumpLayout(m_dockManager); }

void MainShellWindow::onOpenScannerPanel(const QString& key, const QString& title) {
    if (m_keyedDocks)
        m_keyedDocks->openScannerPreset(key, title);
}

// The chart subsystem registers the extra-chart opener; asked without a dock it opens another
// chart (or the primary one while none is open).
void MainShellWindow::onAddAnotherChartV3() {
    // The fallback goes by opener name, so it takes the same catalog route as a menu entry.
    if (const DockBuilder* extra = m_core->dockBuilders().find(QStringLiteral("chartV3extra")))
        (*extra)(*this, nullptr);
    else
        openPanelByOpener("onAddChartCanvasV3Panel");
}
// The ladder subsystem registers the extra-ladder openers; without it both entries open the
// main ladder.
void MainShellWindow::onAddAnotherDomV2() {
    const ActionTargets* targets = ActionTargets::find(m_core);
    // Missing targets and an unregistered key both give an empty action, so one test covers both.
    const auto action = targets ? targets->windowActions.value(QStringLiteral("panel.dom.addAnother")) : nullptr;
    if (action)
        action(*this);
    else
        openPanelByOpener("onAddDomV2Panel");
}
void MainShellWindow::onAddMinimalDomV2() {
    const ActionTargets* targets = ActionTargets::find(m_core);
    const auto action = targets ? targets->windowActions.value(QStringLiteral("panel.dom.addMinimal")) : nullptr;
    if (action)
        action(*this);
    else
        openPanelByOpener("onAddDomV2Panel");
}
void MainShellWindow::onAddAnotherGexProfile() {
    // The gamma subsystem adds extra profiles; without it the menu entry opens the main one.
    const ActionTargets* targets = ActionTargets::find(m_core);
    const auto action = targets ? targets->windowActions.value(QStringLiteral("panel.gamma.addAnother")) : nullptr;
    if (action)
        action(*this);
    else
        openPanelByOpener("onAddGexProfilePanel");
}

// The film room registers its dock factory; without it the trader is told so.
void MainShellWindow::openGameFilm(const QString& symbol, qint64 fromMs, qint64 toMs, bool sim, const QString& caption,
                                   bool blind, qint64 referenceTradeId) {
    const ActionTargets* targets = ActionTargets::find(m_core);
    if (targets && targets->openGameFilm)
        targets->openGameFilm(*this, symbol, fromMs, toMs, sim, caption, blind, referenceTradeId);
}

QWidget* MainShellWindow::makeFilmDock(const QString& symbol, bool sim, const QString& title, bool blind,
                                       qint64 referenceTradeId) {
    // Null when there are no targets or no registered factory, so callers must test the result.
    const ActionTargets* targets = ActionTargets::find(m_core);
    return targets && targets->makeFilmDock ? targets->makeFilmDock(*this, symbol, sim, title, blind, referenceTradeId)
                                            : nullptr;
}

// The research tools register their docks; without them the requests go nowhere.
void MainShellWindow::openPatternMemory(const QString& symbol, qint64 timeMs, const QString& caption) {
    const ActionTargets* targets = ActionTargets::find(m_core);
    if (targets && targets->openPatternMemory)
        targets->openPatternMemory(*this, symbol, timeMs, caption);
}

void MainShellWindow::openWindTunnel(ChartParts* chart, quint64 studyId) {
    const ActionTargets* targets = ActionTargets::find(m_core);
    if (targets && targets->openWindTunnel)
        targets->openWindTunnel(*this, chart, studyId);
}

void MainShellWindow::onOpenWindTunnel() {
    const ActionTargets* targets = ActionTargets::find(m_core);
    // No fallback panel here: without a registered action the request is dropped.
    const auto action = targets ? targets->windowActions.value(QStringLiteral("studies.windTunnel")) : nullptr;
    if (action)
        action(*this);
}

void MainShellWindow::openChatWindow() {
    const ActionTargets* targets = ActionTargets::find(m_core);
    const auto action = targets ? targets->windowActions.value(QStringLiteral("voice.openChat")) : nullptr;
    if (action)
        action(*this);
}

void MainShellWindow::onOpenEvalGym() {
    const ActionTargets* targets = ActionTargets::find(m_core);
    const auto action = targets ? targets->windowActions.value(QStringLiteral("journal.evalGym")) : nullptr;
    if (action)
        action(*this);
}

} // namespace quorvane
