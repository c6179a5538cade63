// Where the broker sessions meet the window: the connection row's LEDs, the message line,
// the feed call-outs (spoken and logged), the ladders through their sink
// "domBrokerDepth" and the option chains through the snapshot store.
#include "core/Logging.h"
#include "data/SnapshotStore.h"
#include "shell/AppCore.h"
#include "shell/ConnectionStatusBar.h"
#include "shell/ShellHost.h"
#include "trading/sessions/BrokerSessions.h"
#include "voice/SquawkEngine.h"

#include <QPointer>
#include <QStatusBar>

namespace quorvane {

// One function-local static serves all windows and starts empty. It is handed out by reference so
// that the entry can assign it; until then the optionsSymbol hook returns an empty string.
BrokerChainSymbolSource& brokerChainSymbolSource() {
    static BrokerChainSymbolSource source;
    return source;
}

BrokerSessions* findBrokerSessions(ShellHost& window) {
    return window.findChild<BrokerSessions*>(QStringLiteral("brokerSessions"), Qt::FindDirectChildrenOnly);
}

BrokerSessions& ensureBrokerSessions(ShellHost& window) {
    if (BrokerSessions* s = findBrokerSessions(window))
        return *s;
    // The sessions are the window's child and can outlive its usable state during teardown, so the
    // hooks hold a guarded pointer and do nothing, or return 0 or an empty string, once it reads
    // null.
    QPointer<ShellHost> win(&window);
    BrokerSessions::Hooks hooks;
    hooks.led = [win](const QString& key, const QString& label, const QString& state) {
        if (win && win->connectionBar())
            win->connectionBar()->setStatus(key, label, state);
    };
    hooks.message = [win](const QString& text, int ms) {
        if (win && win->statusBar())
            win->statusBar()->showMessage(text, ms);
    };
    // The sink is looked up by name on each book, so it may appear or go after the sessions are
    // made.
    hooks.depth = [win](const QString& symbol, const QJsonObject& book) {
        QObject* sink =
            win ? win->findChild<QObject*>(QStringLiteral("domBrokerDepth"), Qt::FindDirectChildrenOnly) : nullptr;
        int taken = 0;
        // The slot is matched by name and argument types at run time: renaming "deliver" or
        // changing its signature still compiles, but then taken stays 0, the same as with no sink.
        // The connection must be direct, since the return value is read right after the call.
        if (sink)
            QMetaObject::invokeMethod(sink, "deliver", Qt::DirectConnection, Q_RETURN_ARG(int, taken),
                                      Q_ARG(QString, symbol), Q_ARG(QJsonObject, book));
        return taken;
    };
    hooks.depthDown = [win](const QString& symbol) {
        QObject* sink =
            win ? win->findChild<QObject*>(QStringLiteral("domBrokerDepth"), Qt::FindDirectChildrenOnly) : nullptr;
        int marked = 0;
        if (sink)
            QMetaObject::invokeMethod(sink, "feedDown", Qt::DirectConnection, Q_RETURN_ARG(int, marked),
                                      Q_ARG(QString, symbol));
        return marked;
    };
    hooks.chain = [](const QString& underlying, const QByteArray& chain) {
        SnapshotStore::instance().ingestOptionsChainJson(underlying, chain);
    };
    hooks.announce = [](const QString& label, int callOut) {
        static const char* const words[] = {"connected", "dropped", "reconnected"};
        // The call-out indexes words, so the range check must precede it: 2 logs "reconnected",
        // while 3 or -1 is neither logged nor spoken.
        if (callOut >= 0 && callOut <= 2) {
            logFormatted(LogLevel::Info, "Broker feeds: {} {}", label.toStdString(), words[callOut]);
            SquawkEngine::instance()->announceFeedState(label, callOut);
        }
    };
    hooks.optionsSymbol = [win] {
        // Read at call time, so a source assigned after the sessions were made still counts.
        const BrokerChainSymbolSource& source = brokerChainSymbolSource();
        return win && source ? source(*win) : QString();
    };
    AppCore* core = window.core();
    // The window owns the object as its parent, so callers keep the reference without deleting it.
    // Without a core the dispatcher passed is null.
    return *new BrokerSessions(core ? core->dispatcher() : nullptr, std::move(hooks), &window);
}

} // namespace quorvane
