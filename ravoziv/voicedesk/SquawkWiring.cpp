#include "voicedesk/SquawkWiring.h"

#include <QApplication>
#include <QMetaObject>
#include <QPointer>

#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/MainShellWindow.h"
#include "shell/SymbolBus.h"
#include "shell/activation.h"
#include "shell/clocks/SessionTick.h"
#include "voice/SquawkEngine.h"
#include "voicedesk/CalloutLogWindow.h"

namespace quorvane {

void jumpToCallout(MainShellWindow& window, const QString& symbol, qint64 ms) {
    if (!symbol.isEmpty() && window.symbolBus())
        window.symbolBus()->setSymbol(symbol);
    // The charts sit above this floor: each is asked by its slot's name.
    const QList<QWidget*> widgets = window.findChildren<QWidget*>();
    for (QWidget* w : widgets)
        if (w->metaObject()->indexOfMethod("setExternalCrosshairTime(qint64)") >= 0)
            QMetaObject::invokeMethod(w, "setExternalCrosshairTime", Qt::DirectConnection, Q_ARG(qint64, ms));
}

void registerSquawk(AppCore& core) {
    clocks::setSessionMarkAnnouncer([](const QString& mark, const QString& line) {
        SquawkEngine::instance()->announceSessionMark(mark, line);
    });
    SquawkEngine::firstLineMarker() = [](const QString& detail) { activation::mark(QStringLiteral("first_veylor_line"), detail); };
    core.dockBuilders().setCatalogPanel(QStringLiteral("calloutLog"), [](AppCore&, QWidget* parent) -> QWidget* {
        auto* panel = new CalloutLogWindow(parent);
        QObject::connect(panel, &CalloutLogWindow::jumpRequested, panel, [panel](const QString& symbol, qint64 ms) {
            // The dock may float: the main window is the one whose docks hold the panel.
            for (QWidget* w = panel; w; w = w->parentWidget())
                if (auto* main = qobject_cast<MainShellWindow*>(w)) {
                    jumpToCallout(*main, symbol, ms);
                    return;
                }
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* main = qobject_cast<MainShellWindow*>(top)) {
                    jumpToCallout(*main, symbol, ms);
                    return;
                }
        });
        return panel;
    });
}

} // namespace quorvane
