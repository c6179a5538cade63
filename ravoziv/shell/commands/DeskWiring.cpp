// Wall layouts and the MIDI deck on the main window; see DeskWiring.h.
#include "shell/commands/DeskWiring.h"

#include <QPointer>
#include <QStatusBar>

#include <DockManager.h>

#include "core/Translation.h"
#include "shell/ShellHost.h"
#include "shell/ShownText.h"
#include "shell/ToastManager.h"
#include "shell/commands/MidiDeck.h"
#include "shell/commands/WallLayoutManager.h"
#include "shell/commands/WindowCommands.h"
#include "shell/workspace/WallLayoutsWindow.h"

namespace quorvane {
namespace {

// Connects a main window to its wall layout store and to the MIDI deck. The store is a named
// direct child of the window, which is how wallLayoutsOf() finds it again without a separate
// pointer. The deck asks windowTradeGate() through a callback and reports back through signals,
// shown in the status bar or as toasts. The callbacks that use the window hold it through a
// QPointer and check for null.
constexpr char kWallManagerName[] = "wallLayoutManager";
constexpr char kDeckToastTitle[] = QT_TR_NOOP("Deck");

// The ladder lives on a higher floor; it is recognised by its class name and asked for its
// "armed" property, so a ladder that does not expose the property never counts as armed.
bool dwLadderArmed(const QObject* ladder) {
    const QVariant armed = ladder->property("armed");
    return armed.isValid() && armed.toBool();
}

} // namespace

// The walk starts at the parent, so a film window does not count as inside itself. Null gives
// false.
bool insideGameFilm(const QObject* object) {
    for (const QObject* p = object ? object->parent() : nullptr; p; p = p->parent())
        if (p->inherits("quorvane::GameFilmWindow"))
            return true;
    return false;
}

// Can be called again: a second call returns the existing store and adds no further connections.
WallLayoutManager* installWallLayouts(ShellHost& window) {
    if (WallLayoutManager* existing = wallLayoutsOf(window))
        return existing;
    // Every hook over this window: dock state, geometry, floating windows, extra panels, monitors.
    WallLayoutHooks hooks = workspace::windowWallHooks(window);
    QPointer<ShellHost> w(&window);
    auto* manager = new WallLayoutManager(std::move(hooks), &window);
    // wallLayoutsOf() searches by this name among direct children, so both the name and the window
    // as parent are needed for the lookup.
    manager->setObjectName(QLatin1String(kWallManagerName));
    QObject::connect(manager, &WallLayoutManager::layoutsChanged, &window, [w] {
        if (w)
            rebuildKeyMap(*w);
    });
    workspace::connectWallReports(window, *manager);
    workspace::rebuildWallLayoutsMenu(window);
    return manager;
}

WallLayoutManager* wallLayoutsOf(const ShellHost& window) {
    return window.findChild<WallLayoutManager*>(QLatin1String(kWallManagerName), Qt::FindDirectChildrenOnly);
}

// Searches all descendants but not root itself, and looks at their state on each call. A null root
// finds no ladder and is refused with the same reason.
bool windowTradeGate(const QWidget* root, QString* reason) {
    if (root) {
        for (const QObject* child : root->findChildren<QObject*>())
            if (child->inherits("quorvane::DomV2Window") && dwLadderArmed(child) && !insideGameFilm(child))
                return true;
    }
    if (reason)
        *reason = QStringLiteral("ARM a DOM ladder first — the deck never bypasses ARM");
    return false;
}

void installMidiDeck(ShellHost& window, MidiDeck& deck) {
    QPointer<ShellHost> w(&window);
    // Set before load() runs. Once the window is gone, w.data() is null and the gate refuses.
    deck.setTradeGate([w](const QString&, QString* reason) { return windowTradeGate(w.data(), reason); });
    deck.load();
    auto toast = [](const QString& text) {
        ToastManager::instance().push(ToastManager::Warn, tr_(kDeckToastTitle), text);
    };
    QObject::connect(&deck, &MidiDeck::commandFired, &window, [w](const QString& id) {
        if (w)
            w->statusBar()->showMessage(QStringLiteral("● PAD  %1").arg(id), 1500);
    });
    QObject::connect(&deck, &MidiDeck::commandRefused, &window, [toast](const QString& id, const QString& reason) {
        toast(QStringLiteral("✗ %1 — %2").arg(id, shellShownText(reason)));
    });
    QObject::connect(&deck, &MidiDeck::deadManChanged, &window, [w, toast](bool held, const QString& reason) {
        if (!w)
            return;
        if (held) {
            // Shown without a timeout, unlike the pad message's 1.5 seconds, because the hold
            // lasts until the release clears it.
            w->statusBar()->showMessage(QStringLiteral("● ") + tr_("DEAD-MAN HELD"));
            return;
        }
        w->statusBar()->clearMessage();
        // A release without a reason only clears the status bar; one with a reason also raises a
        // toast.
        if (!reason.isEmpty())
            toast(tr_("Dead-man released — %1").arg(shellShownText(reason)));
    });
    QObject::connect(&deck, &MidiDeck::deviceClosed, &window, [toast](const QString& name, const QString& reason) {
        toast(QStringLiteral("%1 — %2").arg(name, shellShownText(reason)));
    });
}

} // namespace quorvane
