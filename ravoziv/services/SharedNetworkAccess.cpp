// The per-thread shared network access manager; see SharedNetworkAccess.h.
#include "services/SharedNetworkAccess.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QThreadStorage>

namespace quorvane {

QNetworkAccessManager* sharedNetworkAccess() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        // A child of the application, so it goes with it (and a later application gets its own).
        static QPointer<QNetworkAccessManager> onAppThread;
        if (!onAppThread)
            onAppThread = new QNetworkAccessManager(app);
        return onAppThread;
    }
    static QThreadStorage<QNetworkAccessManager*> perThread;
    if (!perThread.hasLocalData())
        perThread.setLocalData(new QNetworkAccessManager);
    return perThread.localData();
}

QNetworkReply* sharedGet(QObject* owner, const QNetworkRequest& request) {
    QNetworkReply* reply = sharedNetworkAccess()->get(request);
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
