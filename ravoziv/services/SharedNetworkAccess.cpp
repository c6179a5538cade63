// The per-thread shared network access manager; see SharedNetworkAccess.h.
#include "services/SharedNetworkAccess.h"

#include "services/ReplyReader.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QThreadStorage>

#include <algorithm>
#include <iterator>

namespace quorvane {

namespace {

// The body of a request as a stream that is read once. Qt sends a body again only after
// rewinding it; this one rewinds only for a redirect that keeps the body (a 307 or 308 asks for
// the request at the other address, and says this one was not acted on), so a request that Qt
// would repeat on its own fails instead.
class BodySentOnce final : public QIODevice {
public:
    explicit BodySentOnce(QIODevice* body) : m_body(body), m_start(body->pos()) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    bool reset() override {
        const auto* reply = qobject_cast<const QNetworkReply*>(parent());
        const int status = reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
        return (status == 307 || status == 308) && m_body && m_body->seek(m_start);
    }
    qint64 bytesAvailable() const override { return m_body ? m_body->bytesAvailable() : 0; }
    bool atEnd() const override { return !m_body || m_body->atEnd(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (!m_body)
            return -1;
        const qint64 got = m_body->read(data, maxSize);
        return got < 0 ? -1 : got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QPointer<QIODevice> m_body;
    qint64 m_start = 0;
};

// GET, HEAD, PUT, DELETE, OPTIONS and TRACE may be repeated without harm; anything else may not.
bool repeatsWithHarm(QNetworkAccessManager::Operation op, const QNetworkRequest& request) {
    if (op == QNetworkAccessManager::PostOperation)
        return true;
    if (op != QNetworkAccessManager::CustomOperation)
        return false;
    static const QByteArray harmless[] = {"GET", "HEAD", "PUT", "DELETE", "OPTIONS", "TRACE"};
    const QByteArray verb = request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray().toUpper();
    return std::find(std::begin(harmless), std::end(harmless), verb) == std::end(harmless);
}

} // namespace

QNetworkReply* OutsideNetworkAccess::createRequest(Operation op, const QNetworkRequest& request,
                                                   QIODevice* outgoingData) {
    QNetworkRequest overHttp1(request);
    overHttp1.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (!outgoingData || outgoingData->isSequential() || !repeatsWithHarm(op, request))
        return QNetworkAccessManager::createRequest(op, overHttp1, outgoingData);
    // Read as it goes out rather than buffered (which could be rewound): its length is known.
    if (!overHttp1.header(QNetworkRequest::ContentLengthHeader).isValid())
        overHttp1.setHeader(QNetworkRequest::ContentLengthHeader, outgoingData->size() - outgoingData->pos());
    overHttp1.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto* once = new BodySentOnce(outgoingData);
    QNetworkReply* reply = QNetworkAccessManager::createRequest(op, overHttp1, once);
    once->setParent(reply);
    return reply;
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
