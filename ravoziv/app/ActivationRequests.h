// The running instance's side of the activation channel: requests from later launches (or a
// deployment tool) to raise the main window, open a journal, ladder or chart panel, or quit.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QLocalServer;
class QWidget;

namespace quorvane {

enum class ActivationAction { Ignore, Quit, OpenPanel, Raise };

struct ActivationRequest {
    ActivationAction action = ActivationAction::Ignore;
    QByteArray panelName; // OpenPanel only: every byte after "panel:"
};

// Trims white space at both ends and classifies; comparisons are exact and case-sensitive.
ActivationRequest parseActivationMessage(const QByteArray& raw);

// The opener of the panel of that name: the journal, the depth ladder, else a chart.
const char* panelSlotFor(const QByteArray& name);

// Opens, queued, the catalog row of that opener, by its key, when the window is the
// main window and its catalog has the row; otherwise logs that the panel kind is not available.
// Returns whether the opening was queued.
bool requestPanel(QWidget* window, const QByteArray& name);

// Restores a minimised window, then shows, raises and activates it.
void raiseMainWindow(QWidget* window);

class ActivationServer : public QObject {
    Q_OBJECT
public:
    // At most this many requests wait for the window; later ones are dropped and logged.
    static constexpr int kMaxWaitingRequests = 16;

    // The server is a child of the window, so it lives exactly as long as the window.
    explicit ActivationServer(QWidget* window);
    // A server that listens while the window is still being built: a launch in that time (a
    // trader's second click, a desktop shortcut with "--panel=") is held until attachWindow.
    explicit ActivationServer(QObject* parent);
    // The window is up: the server becomes its child and what waited is served at the next turn
    // of the event loop, in the order it came.
    void attachWindow(QWidget* window);

    // Removes a socket left by a dead instance and listens; false (and silence) on failure.
    bool listen(const QString& name);
    bool isListening() const;
    // Whether a "quit" was served. One served before the event loop runs (from a wait of the
    // start that turns events) quits nothing by itself: the entry asks again once its loop runs.
    bool quitRequested() const { return m_quitRequested; }

private slots:
    void handlePendingConnections();

private:
    // False for "quit": no further request of the pass is served.
    bool serve(const ActivationRequest& request);

    QWidget* m_window = nullptr;
    QLocalServer* m_server;
    QList<ActivationRequest> m_waiting;
    bool m_quitRequested = false;
};

} // namespace quorvane
