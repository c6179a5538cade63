// One HTTP/1.1 request over its own connection, sent exactly once. A signed account request
// must never leave twice: a stock network manager quietly re-sends a request whose connection
// closed before the answer, so signed requests go through this instead.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <utility>

class QSslSocket;
class QTimer;

namespace quorvane {

class CryptoRestCall : public QObject {
    Q_OBJECT
public:
    struct Result {
        int status = 0; // 0 when no HTTP answer arrived
        QByteArray body;
        QString error; // the transport's text when status is 0
        bool timedOut = false;
        QByteArray retryAfter; // the answer's Retry-After header, as sent
    };
    using Done = std::function<void(const Result&)>;

    // Starts the request; `done` runs once on the caller's thread, then the call deletes itself.
    static CryptoRestCall* send(QObject* parent, const QByteArray& method, const QUrl& url,
                                const QList<std::pair<QByteArray, QByteArray>>& headers, const QByteArray& body,
                                int timeoutMs, Done done);

private:
    CryptoRestCall(QObject* parent, Done done);
    void onReadable();
    // Takes what the socket holds; false once the call is over (or ended by its cap).
    bool take();
    void finish(Result r);
    bool parse(bool closed);

    QSslSocket* m_socket = nullptr;
    QTimer* m_timer = nullptr;
    QByteArray m_request;
    QByteArray m_buffer;
    QString m_host;
    Done m_done;
    bool m_finished = false;
};

} // namespace quorvane
