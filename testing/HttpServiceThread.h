// The scriptable HTTP service on a thread of its own: a test or benchmark whose own event loop
// is what it measures (a turn of the window's loop, how fast a fetcher takes a body) must not
// also carry the service that sends the body.
#pragma once

#include <QMetaObject>
#include <QThread>

#include "HttpService.h"

namespace quorvane::testkit {

class HttpServiceThread {
public:
    HttpServiceThread() : m_service(new HttpService) {
        m_service->moveToThread(&m_thread);
        m_thread.setObjectName(QStringLiteral("http-service"));
        m_thread.start();
        QMetaObject::invokeMethod(
            m_service,
            [this] {
                m_service->setRecording(false);
                m_started = m_service->start();
            },
            Qt::BlockingQueuedConnection);
    }
    ~HttpServiceThread() {
        QMetaObject::invokeMethod(
            m_service, [this] { delete m_service; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    HttpServiceThread(const HttpServiceThread&) = delete;
    HttpServiceThread& operator=(const HttpServiceThread&) = delete;

    bool started() const { return m_started; }
    QString baseUrl() const { return m_service->baseUrl(); }
    // Every path is answered with this reply from now on.
    void answerAll(const HttpReply& reply) {
        QMetaObject::invokeMethod(
            m_service, [this, reply] { m_service->setDefaultHandler([reply](const auto&) { return reply; }); },
            Qt::BlockingQueuedConnection);
    }
    // Every path is answered by this handler from now on, on the service's thread.
    void answerWith(HttpService::Handler handler) {
        QMetaObject::invokeMethod(
            m_service, [this, handler] { m_service->setDefaultHandler(handler); }, Qt::BlockingQueuedConnection);
    }
    qint64 generatedBytesSent() const { return m_service->generatedBytesSent(); }
    int connectionsAccepted() const { return m_service->connectionsAccepted(); }

private:
    QThread m_thread;
    HttpService* m_service;
    bool m_started = false;
};

} // namespace quorvane::testkit
