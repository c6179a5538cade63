// The manifest request and the streamed, hashed file download of the hosted-model syncs; see
// ModelSyncBase.h.
#include "voice/ModelSyncBase.h"

#include <QFileDevice>
#include <QIODevice>
#include <QJsonValue>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <cmath>
#include <memory>

#include "core/Logging.h"
#include "core/StoredFile.h"
#include "services/ReplyReader.h"
#include "services/ServiceAddress.h"
#include "services/StreamSha256.h"
#include "services/SharedNetworkAccess.h"

namespace quorvane {

namespace {
// Both endings come from an abort, which the network error alone would not tell apart. The cause
// is therefore attached to the reply as a dynamic property, which the two queries below read; an
// unset property reads as false.
constexpr char kStalledProperty[] = "quorvane_download_stalled";
constexpr char kRefusedProperty[] = "quorvane_download_refused";
} // namespace

bool ModelSyncBase::stalledReply(const QNetworkReply* reply) {
    return reply && reply->property(kStalledProperty).toBool();
}

bool ModelSyncBase::refusedReply(const QNetworkReply* reply) {
    return reply && reply->property(kRefusedProperty).toBool();
}

ModelSyncBase::ModelSyncBase(const char* component, QObject* parent) : QObject(parent), m_component(component) {
    m_net = sharedNetworkAccess();
}

// The bound 9.0e15 lies just under 2^53 (9007199254740992), up to which a double holds every whole
// number, so the cast is exact for whole values. A fraction is cut, 12.7 to 12, and a string or a
// missing value becomes 0.
qint64 ModelSyncBase::declaredBytes(const QJsonValue& value) {
    const double d = value.toDouble(0);
    return std::isfinite(d) && d > 0 && d < 9.0e15 ? qint64(d) : 0;
}

// The address is judged before a request is built, so a refused one causes no traffic. A timeout
// of 0 or less leaves the request's transfer timeout unset, which suits long downloads watched by
// an idle timer.
QNetworkReply* ModelSyncBase::get(const QString& path, int transferTimeoutMs) {
    const QUrl url(serviceBaseUrl() + path);
    if (!bearerAllowedFor(url)) {
        logFormatted(LogLevel::Warn, "{}: refusing {} — models come only over https or from this machine", m_component,
                     url.toDisplayString().toStdString());
        return nullptr;
    }
    QNetworkRequest request(url);
    if (transferTimeoutMs > 0)
        request.setTransferTimeout(transferTimeoutMs);
    return sharedGet(this, request);
}

// m_running is cleared here only when no manifest arrives. Once onManifest is called the run goes
// on, and the derived sync has to clear it. The tail is kept as a bare pointer until the reply
// ends, so pass a string literal.
void ModelSyncBase::fetchManifest(const QString& path, const char* unavailableTail) {
    m_running = true;
    QNetworkReply* reply = get(path, kManifestTimeoutMs);
    if (!reply) {
        m_running = false;
        return;
    }
    replyreader::read(reply, ReplyKind::AssetManifest, this, [this, unavailableTail](const ReplyEnd& end) {
        if (!end.ok()) {
            logFormatted(LogLevel::Info, "{}: manifest unavailable ({}) — {}", m_component, end.errorText.toStdString(),
                         unavailableTail);
            m_running = false;
            return;
        }
        onManifest(end.body);
    });
}

// The file is held as a bare pointer by both callbacks and must stay open and alive until `done`
// has run. The hash and the write failure are shared between the callbacks, so they live as long
// as either does.
void ModelSyncBase::streamToFile(QNetworkReply* reply, QIODevice* file, const StreamLimits& limits,
                                 std::function<void(qint64 received, qint64 total)> progress,
                                 std::function<void(QNetworkReply* reply, const QString& digest, const QString& writeFailure)> done) {
    auto hash = std::make_shared<StreamSha256>();
    const char* component = m_component;
    const bool sayWhy = limits.sayWhy;
    auto* idle = new QTimer(reply);
    idle->setSingleShot(true);
    idle->setInterval(limits.idleMs);
    connect(idle, &QTimer::timeout, reply, [reply, component, sayWhy] {
        if (!reply->isRunning())
            return;
        if (sayWhy)
            logFormatted(LogLevel::Info, "{}: download idle-timeout — aborting, keeping any prior model", component);
        // The mark is set before the abort because abort can finish the reply at once, and `done`
        // may then ask stalledReply from inside that call.
        reply->setProperty(kStalledProperty, true);
        reply->abort();
    });
    idle->start();
    connect(reply, &QNetworkReply::downloadProgress, this,
            [idle, progress = std::move(progress)](qint64 received, qint64 total) {
                // The timer is already running before the first byte, so a connection that never
                // sends anything is dropped as well.
                idle->start();
                if (progress)
                    progress(received, total);
            });
    // Past the ceiling the reader aborts the file, and says so in the log.
    auto writeFailure = std::make_shared<QString>();
    replyreader::stream(
        reply, ReplyKind::Download, this,
        [reply, file, hash, writeFailure](const QByteArray& chunk) {
            // Chunks can still arrive between the failed write and the queued abort. They are
            // dropped, so the first refusal stays the one reported.
            if (!writeFailure->isEmpty())
                return;
            if (file->write(chunk) == chunk.size()) {
                // Only chunks written in full are hashed, so the digest describes what the file
                // accepted and not what the network delivered.
                hash->add(chunk);
                return;
            }
            // A full disk refuses every byte that follows, and the digest of what arrived would
            // pass a file cut short: the rest is not fetched.
            *writeFailure = writeRefusal(*file);
            // Queued so that the reply is not aborted from within the reader's own chunk callback.
            QMetaObject::invokeMethod(reply, [reply] { reply->abort(); }, Qt::QueuedConnection);
        },
        [file, hash, writeFailure, done = std::move(done)](const ReplyEnd& end) {
            if (end.refused && end.reply)
                end.reply->setProperty(kRefusedProperty, true);
            // The last buffered bytes reach the disk only here.
            if (auto* onDisk = qobject_cast<QFileDevice*>(file);
                writeFailure->isEmpty() && end.error == QNetworkReply::NoError && onDisk && !onDisk->flush())
                *writeFailure = writeRefusal(*file);
            // After a failed write the digest is empty, which cannot equal a real SHA-256, so a
            // caller that only compares digests still rejects the file.
            done(end.reply, writeFailure->isEmpty() ? hash->hex() : QString(), *writeFailure);
        },
        ReplyBounds{limits.ceiling, 0});
}

} // namespace quorvane
