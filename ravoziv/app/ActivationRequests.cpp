// Each connection carries one request; all connections pending when the signal is handled are
// served in one pass, except that "quit" ends the pass.
#include "app/ActivationRequests.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include "core/Logging.h"
#include "shell/AppCore.h"
#include "shell/PanelCatalog.h"
#include "shell/ShellHost.h"

#include <string>
#include <utility>

namespace quorvane {

namespace {

constexpr int kReadWaitMs = 50;

// A request comes from outside the process: only a short, printable form reaches the log.
std::string loggablePanelName(const QByteArray& name) {
    std::string text;
    for (char c : name.left(64))
        text += (c >= 0x20 && c < 0x7f) ? c : '?';
    return text;
}

} // namespace

ActivationRequest parseActivationMessage(const QByteArray& raw) {
    const QByteArray message = raw.trimmed();
    if (message.isEmpty())
        return {};
    if (message == "quit")
        return {ActivationAction::Quit, {}};
    if (message.startsWith("panel:"))
        return {ActivationAction::OpenPanel, message.mid(6)};
    return {ActivationAction::Raise, {}};
}

const char* panelSlotFor(const QByteArray& name) {
    if (name == "journal")
        return "onAddJournalPanel";
    if (name == "dom")
        return "onAddDomV2Panel";
    return "onAddChartCanvasV3Panel";
}

bool requestPanel(QWidget* window, const QByteArray& name) {
    if (!window)
        return false;
    const char* slot = panelSlotFor(name);
    // The catalog says which panels this build can open; the row's key opens the same dock its
    // opener and a restore would.
    auto* shell = qobject_cast<ShellHost*>(window);
    const PanelRow* row = shell ? shell->core()->panels().findByOpener(slot) : nullptr;
    if (!row) {
        logFormatted(LogLevel::Warn,
                     "App: panel request \"{}\" needs {}, which this main window does not have; the panel kind "
                     "is not available",
                     loggablePanelName(name), slot);
        return false;
    }
    // Queued: the request is answered after the connection that carried it is done with.
    return QMetaObject::invokeMethod(
        shell,
        [target = QPointer<ShellHost>(shell), key = row->key] {
            if (target)
                target->openPanel(key);
        },
        Qt::QueuedConnection);
}

void raiseMainWindow(QWidget* window) {
    if (!window)
        return;
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

ActivationServer::ActivationServer(QWidget* window)
    : QObject(window), m_window(window), m_server(new QLocalServer(this)) {
    connect(m_server, &QLocalServer::newConnection, this, &ActivationServer::handlePendingConnections);
}

ActivationServer::ActivationServer(QObject* parent) : QObject(parent), m_server(new QLocalServer(this)) {
    connect(m_server, &QLocalServer::newConnection, this, &ActivationServer::handlePendingConnections);
}

void ActivationServer::attachWindow(QWidget* window) {
    if (!window || m_window)
        return;
    m_window = window;
    setParent(window);
    if (m_waiting.isEmpty())
        return;
    logFormatted(LogLevel::Info, "App: {} activation request(s) that came during start-up are served now",
                 m_waiting.size());
    // At the next turn: a "quit" among them ends an event loop that runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            const QList<ActivationRequest> waiting = std::exchange(m_waiting, {});
            for (const ActivationRequest& request : waiting)
                if (!serve(request))
                    return;
        },
        Qt::QueuedConnection);
}

bool ActivationServer::listen(const QString& name) {
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

bool ActivationServer::isListening() const { return m_server->isListening(); }

void ActivationServer::handlePendingConnections() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (socket->bytesAvailable() == 0)
            socket->waitForReadyRead(kReadWaitMs);
        const QByteArray bytes = socket->readAll();
        socket->disconnectFromServer();
        socket->deleteLater();

        const ActivationRequest request = parseActivationMessage(bytes);
        if (request.action == ActivationAction::Ignore)
            continue;
        // Still starting (a wait inside the window's construction turns the event loop): the
        // request waits for the window instead of being lost.
        if (!m_window) {
            if (m_waiting.size() < kMaxWaitingRequests)
                m_waiting.append(request);
            else
                logFormatted(LogLevel::Warn, "App: activation request dropped: {} already wait for the window",
                             m_waiting.size());
            continue;
        }
        if (!serve(request))
            return;
    }
}

bool ActivationServer::serve(const ActivationRequest& request) {
    switch (request.action) {
    case ActivationAction::Ignore:
        return true;
    case ActivationAction::Quit:
        logFormatted(LogLevel::Info,
                     "activation channel: graceful quit requested (deploy/update) — flushing state + closing");
        m_quitRequested = true;
        if (m_window)
            m_window->close();
        QCoreApplication::quit();
        return false;
    case ActivationAction::OpenPanel:
        logFormatted(LogLevel::Info, "App: activation request: panel {}", loggablePanelName(request.panelName));
        requestPanel(m_window, request.panelName);
        raiseMainWindow(m_window);
        return true;
    case ActivationAction::Raise:
        logFormatted(LogLevel::Info, "App: activation request: raise");
        raiseMainWindow(m_window);
        return true;
    }
    return true;
}

} // namespace quorvane
