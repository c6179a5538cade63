// The co-pilot's status-bar positions and its journal reaction; see CopilotStatusWiring.h.
#include "copilot/CopilotStatusWiring.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include "copilot/CopilotDesk.h"
#include "core/Translation.h"
#include "journal/JournalWiring.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/TurretStrip.h"
#include "voice/SquawkEngine.h"

namespace quorvane {

namespace {
// Longer answers are cut for the key's tooltip.
constexpr qsizetype kShipDetailLimit = 73;
} // namespace

// Reads the squawk engine's switch at the moment of the call and subscribes to nothing, so code
// that flips the switch must call this again or the tile keeps its old text. The menu's toggle
// does so after each flip.
void refreshVeylorTileText(QPushButton& tile) {
    if (SquawkEngine::instance()->enabled()) {
        tile.setText(QStringLiteral("● Veylor"));
        tile.setToolTip(tr_("Veylor is on watch — click to ask her a question; right-click to mute her."));
    } else {
        tile.setText(QStringLiteral("○ Veylor"));
        tile.setToolTip(tr_("Veylor is muted — click to ask her a question; right-click to put her back on watch."));
    }
}

// Builds a fresh menu on each call, so the check mark shows the engine's state at that moment. The
// window owns the result, which lives as long as the window unless the caller arranges an earlier
// end.
QMenu* veylorTileMenu(ShellHost& window, QPushButton& tile) {
    auto* menu = new QMenu(&window);
    QAction* watch = menu->addAction(tr_("On watch — she calls the levels and what is moving your market"));
    watch->setCheckable(true);
    watch->setChecked(SquawkEngine::instance()->enabled());
    QPointer<QPushButton> guard(&tile);
    QObject::connect(watch, &QAction::triggered, menu, [guard] {
        SquawkEngine* squawk = SquawkEngine::instance();
        // Flips what the engine reports now instead of taking the action's check mark, so a switch
        // changed elsewhere while the menu stood open is inverted from its current value.
        squawk->setEnabled(!squawk->enabled());
        if (guard)
            refreshVeylorTileText(*guard);
    });
    QPointer<ShellHost> host(&window);
    QObject::connect(menu->addAction(tr_("Ask Veylor…")), &QAction::triggered, menu, [host] {
        if (host)
            CopilotDesk::of(*host)->openChatWindow();
    });
    return menu;
}

void registerCopilotStatusBar(AppCore& core) {
    ShellTables& t = core.tables();
    t.statusBar.fill(StatusBarStep::TurretKeys, [](ShellHost& w, QStatusBar*) {
        TurretStrip* strip = w.turretStrip();
        if (!strip)
            return;
        QObject::connect(CopilotDesk::of(w), &CopilotDesk::shipAnswered, strip, [strip](const QString& text) {
            // The limit is the first length that gets cut: 72 characters pass whole, while 73
            // become 69 plus three dots, which is 72 again.
            strip->noteActivity(TurretStrip::Ship,
                                text.size() >= kShipDetailLimit ? text.left(69) + QStringLiteral("...") : text, 1.0);
        });
    });
    t.statusBar.fill(StatusBarStep::VeylorTile, [](ShellHost& w, QStatusBar*) {
        QPushButton* tile = w.veylorTile();
        if (!tile)
            return;
        CopilotDesk* copilot = CopilotDesk::of(w);
        // The unique connection keeps one click from opening the chat twice if this step runs
        // again for the same tile. Qt offers that for member function pointers, not for lambdas.
        QObject::connect(tile, &QPushButton::clicked, copilot, &CopilotDesk::openChatWindow, Qt::UniqueConnection);
        refreshVeylorTileText(*tile);
        tile->setContextMenuPolicy(Qt::CustomContextMenu);
        QPointer<ShellHost> host(&w);
        // The tile is the connection's context, so the captured raw pointer is not used after the
        // tile is gone; the window is no part of the connection and needs its own guard.
        QObject::connect(tile, &QWidget::customContextMenuRequested, tile, [host, tile](const QPoint& at) {
            if (!host)
                return;
            QMenu* menu = veylorTileMenu(*host, *tile);
            // Without this, each right-click would leave another hidden menu parented to the
            // window.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(tile->mapToGlobal(at));
        });
    });
    tradeStoreReactions(core).idChanged.fill(TradeIdChangedReaction::Dictation,
                                             [](ShellHost& w, qint64 oldId, qint64 newId) {
                                                 if (CopilotDesk* copilot = CopilotDesk::find(w))
                                                     copilot->retargetDictation(oldId, newId);
                                             });
}

} // namespace quorvane
