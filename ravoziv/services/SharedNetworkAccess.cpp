// The per-thread shared network access manager; see SharedNetworkAccess.h.
#include "services/SharedNetworkAccess.h"

#include "services/ReplyReader.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QThreadStorage>

namespace quorvane {

QNetworkReply* OutsideNetworkAccess::createRequest(Operation op, const QNetworkRequest& request,
                                                   QIODevice* outgoingData) {
    QNetworkRequest overHttp1(request);
    overHttp1.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    return QNetworkAccessManager::createRequest(op, overHttp1, outgoingData);
}

QNetworkAccessManager* sharedNetworkAccess() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        // A child of the application, so it goes with it (and a later application gets its own).
        static QPointer<QNetworkAccessManager> onAppThread;
        if (!onAppThread)
            onAppThread = new OutsideNetworkAccess(app);
        return onAppThread;
    }
    static QThreadStorage<QNetworkAccessManager*> perThread;
    if (!perThread.hasLocalData())
        perThread.setLocalData(new OutsideNetworkAccess);
    return perThread.localData();
}

QNetworkReply* sharedGet(QObject* owner, const QNetworkRequest& request) {
    // A body of an announced length within the megabyte every reader may hold is written by the
    // network thread straight into one buffer of that length, which the reply reads from. Past
    // Qt's own 128 kB the body otherwise came over in pieces the network thread copied out of the
    // socket's buffer once more, each posted to the reply's thread and queued in the reply: the
    // chart's history of 880 kB, asked for every few seconds, paid that on both threads.
    QNetworkReply* reply = nullptr;
    if (request.attribute(QNetworkRequest::MaximumDownloadBufferSizeAttribute).isValid()) {
        reply = sharedNetworkAccess()->get(request);
    } else {
        QNetworkRequest direct(request);
        direct.setAttribute(QNetworkRequest::MaximumDownloadBufferSizeAttribute, replyreader::kSharedFreeBytes);
        reply = sharedNetworkAccess()->get(direct);
    }
    if (owner->thread() == QThread::currentThread()) {
        // The owner's child, as with a manager of its own: its requests are found under it, and
        // one still running when it goes is deleted (so ended) with it.
        reply->setParent(owner);
        return reply;
    }
    // The reply is the context: once it is gone the tie goes with it.
    QObject::connect(owner, &QObject::destroyed, reply, [owner, reply] {
        // The owner's own slots must not hear the abort: it is half destroyed already.
        QObject::disconnect(reply, nullptr, owner, nullptr);
        reply->abort();
        reply->deleteLater();
    });
    return reply;
}

} // namespace quorvane
