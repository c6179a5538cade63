// Browser sign-in: a one-shot HTTP listener on 127.0.0.1 at a port the system picks, the
// service's sign-in page opened with that address as the redirect, a fresh state value and a
// device id; the browser comes back with the tokens, or 180 s pass. One attempt per object.
#pragma once

#include <QObject>
#include <QtGlobal>
#include <QString>

#include <functional>

class QTcpServer;
class QTcpSocket;
class QTimer;
class QUrl;

namespace quorvane {

class RavozivSignIn : public QObject {
    Q_OBJECT
public:
    // What opens the sign-in page; the default is the desktop's browser. Tests inject one.
    using Opener = std::function<bool(const QUrl&)>;

    explicit RavozivSignIn(QObject* parent = nullptr);
    ~RavozivSignIn() override;

    void setOpener(Opener opener) { m_opener = std::move(opener); }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // How long a connection may take to send its request line before it is closed unanswered.
    void setRequestLineLimitMs(int ms) { m_requestLineLimitMs = ms; }
    // The machine id the device item is made from; empty leaves the item out.
    void setMachineIdForTesting(const QByteArray& id) {
        m_machineId = id;
        m_machineIdSet = true;
    }

    void start();
    // Ends the attempt without an outcome (a newer attempt took its place): the listener closes,
    // nothing is signalled, and a tab that comes back later finds no one there.
    void abandon();

    quint16 port() const;
    QString state() const { return m_state; }
    bool isFinished() const { return m_finished; }
    // The sign-in page's address for a listening port, state and machine id.
    static QUrl signInPageUrl(quint16 port, const QString& state, const QByteArray& machineId);

    // One callback line as the listener reads it (pure; for the fuzzer and the tests).
    struct Callback {
        bool isGet = false;
        bool hasAccess = false;
        QString access, refresh, state;
        int ttl = 0;
    };
    static Callback readRequestLine(const QString& line);
    // The whole HTTP answer for a page title and text.
    static QByteArray response(const QString& title, const QString& text);

    static constexpr int kMaxLineBytes = 16384;
    // A browser sends its request line as soon as it has connected; one that opened a connection
    // ahead of time and let it go quiet opens another when this one is closed.
    static constexpr int kRequestLineLimitMs = 30000;

    // The failure of a browser that did not open, in English, %1 the sign-in page's address; the
    // reason signalled holds it filled in. A desk in another language translates this text and
    // fills it with unopenedPage(), since the filled text has no translation of its own.
    static constexpr char kBrowserDidNotOpen[] = QT_TR_NOOP("Couldn't open your browser. Visit %1 manually to sign in.");
    // The page the browser did not open; empty unless that is how the attempt failed.
    QString unopenedPage() const { return m_unopenedPage; }

signals:
    void signedIn(const QString& accessToken, const QString& refreshToken, int lifetimeSec);
    void failed(const QString& reason);

private slots:
    void onNewConnection();
    void onTimeout();

private:
    void handleRequestLine(QTcpSocket* socket, const QString& line);
    void respondAndClose(QTcpSocket* socket, const QString& title, const QString& text);
    void finishWithError(const QString& reason);
    void cleanup();

    QTcpServer* m_server = nullptr;
    QTimer* m_timer = nullptr;
    QString m_state;
    QString m_unopenedPage;
    bool m_finished = false;
    bool m_succeeded = false;
    int m_timeoutMs = 180000;
    int m_requestLineLimitMs = kRequestLineLimitMs;
    Opener m_opener;
    QByteArray m_machineId;
    bool m_machineIdSet = false;
};

} // namespace quorvane
