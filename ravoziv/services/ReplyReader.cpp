// The bounded reply reader; see ReplyReader.h.
//
// One small object per reply, a child of the reply, does the reading: it lives and dies with
// the reply, so a reply deleted by its owner takes its reading with it, and a parse still on
// the pool when that happens comes back to nobody.
#include "services/ReplyReader.h"

#include "core/Logging.h"
#include "services/ReplyRefusals.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QList>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

namespace quorvane::replyreader {
namespace {

// Qt's error text quotes the whole address it asked ("Error transferring http://user:pw@host/
// path?apikey=… - server replied: …"), and the takers show it in toasts and status lines. A
// feed's key rides in the query as often as not, so the address is named by its scheme, host,
// port and path alone, in each form Qt may have written it.
QString errorTextWithoutSecrets(const QNetworkReply& reply) {
    QString text = reply.errorString();
    for (const QUrl& url : {reply.url(), reply.request().url()}) {
        if (url.isEmpty())
            continue;
        const QString bare = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
        for (const QUrl::FormattingOptions form :
             {QUrl::FormattingOptions(QUrl::PrettyDecoded), QUrl::FormattingOptions(QUrl::FullyEncoded)}) {
            const QString written = url.toString(form);
            if (written != bare)
                text.replace(written, bare);
        }
    }
    return text;
}

struct KindCounters {
    std::atomic<qint64> replies{0};
    std::atomic<qint64> refused{0};
    std::atomic<qint64> parsed{0};
    std::atomic<qint64> parsedOnAppThread{0};
    std::atomic<qint64> largestBody{0};
};

std::array<KindCounters, std::size_t(ReplyKind::Count)>& counters() {
    static std::array<KindCounters, std::size_t(ReplyKind::Count)> all;
    return all;
}

KindCounters& countersOf(ReplyKind kind) {
    return counters()[std::min<std::size_t>(std::size_t(kind), counters().size() - 1)];
}

void noteLargest(KindCounters& c, qint64 bytes) {
    qint64 seen = c.largestBody.load(std::memory_order_relaxed);
    while (bytes > seen && !c.largestBody.compare_exchange_weak(seen, bytes, std::memory_order_relaxed)) {
    }
}

// The body bytes every reader holds together beyond each one's free first megabyte. Readers
// live on the threads of their replies, so the sum is shared atomically.
std::atomic<qint64>& sharedHeld() {
    static std::atomic<qint64> held{0};
    return held;
}

// The reader's own pool: a body of megabytes is parsed here while the window keeps its frames.
// Two threads, so one large parse never holds up every other kind's.
QThreadPool* parsePool() {
    static QPointer<QThreadPool> pool;
    static QThreadPool* unowned = nullptr;
    if (pool)
        return pool;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // A child of the application: its end waits for a parse still running, before the
        // objects the parse's result would go to are gone.
        pool = new QThreadPool(app);
        pool->setObjectName(QStringLiteral("reply-read"));
        pool->setMaxThreadCount(2);
        return pool;
    }
    if (!unowned) {
        unowned = new QThreadPool;
        unowned->setObjectName(QStringLiteral("reply-read"));
        unowned->setMaxThreadCount(2);
    }
    return unowned;
}

// Pieces of a body are at least this large (but the last).
constexpr qsizetype kPieceBytes = 64 * 1024;

// A body at least this large is put together on the pool even when nothing parses it.
constexpr qint64 kJoinOnPoolBytes = 1024 * 1024;

// What the pool hands back: the body put together, and what the parse made of it.
struct Pooled {
    QByteArray body;
    std::shared_ptr<void> parsed;
};

QByteArray joined(const QList<QByteArray>& chunks, qint64 bytes) {
    if (chunks.size() == 1)
        return chunks.first();
    QByteArray body;
    body.reserve(bytes);
    for (const QByteArray& chunk : chunks)
        body += chunk;
    return body;
}

// The name the reader of a reply goes by among the reply's children.
constexpr char kReaderName[] = "quorvane-reply-read";

bool onAppThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

class ReplyRead : public QObject {
public:
    ReplyRead(QNetworkReply* reply, ReplyKind kind, QObject* context, ReplyBounds bounds)
        : QObject(reply), m_reply(reply), m_kind(kind), m_context(context) {
        setObjectName(QLatin1String(kReaderName));
        const ReplyLimits& limits = replyLimits(kind);
        m_cap = bounds.maxBytes > 0 ? bounds.maxBytes : limits.maxBytes;
        m_deadlineMs = bounds.deadlineMs >= 0 ? bounds.deadlineMs : limits.deadlineMs;
        m_idleMs = bounds.idleMs >= 0 ? bounds.idleMs : limits.idleMs;
        m_shared = m_cap <= kSharedBudgetBytes;
    }

    ~ReplyRead() override { releaseShared(); }

    ErasedParse parse;
    ErasedDone done;
    Chunk chunk;

    void begin() {
        // The network layer would otherwise read the whole body ahead into the reply, however
        // large: it reads no more than this ahead, and the reader takes the bytes over as they
        // come, so what is held is what was counted. Qt has already handed a GET to its
        // network thread, which drops a bound said before that: said now, it arrives a few
        // microseconds behind the request, long before a peer across the network can answer.
        m_reply->setReadBufferSize(kReadAheadBytes);
        // An upload's network thread is not yet listening when that is said, and forgets it:
        // the answer to a POST or PUT would be read whole however large (a flooding service
        // took the terminal past a gigabyte). It is said again on the next turn, and, since on a
        // loaded machine that turn can still come before the request has started, once the
        // upload is under way and when the answer's headers are in: by then the network
        // thread is listening.
        const bool upload = m_reply->operation() != QNetworkAccessManager::GetOperation &&
                            m_reply->operation() != QNetworkAccessManager::HeadOperation;
        if (upload) {
            QMetaObject::invokeMethod(
                this, [this] { m_reply->setReadBufferSize(kReadAheadBytes); }, Qt::QueuedConnection);
            connect(
                m_reply, &QNetworkReply::uploadProgress, this, [this] { m_reply->setReadBufferSize(kReadAheadBytes); },
                Qt::SingleShotConnection);
        }
        connect(m_reply, &QNetworkReply::metaDataChanged, this, [this, upload] {
            if (upload)
                m_reply->setReadBufferSize(kReadAheadBytes);
            // A status-only answer is not read, so its announced length costs nothing.
            if (replyLimits(m_kind).answerIsStatus)
                endOnStatus();
            else
                checkAnnounced();
        });
        connect(m_reply, &QNetworkReply::redirected, this, [this](const QUrl& to) { onRedirected(to); });
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { take(); });
        connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64, qint64 total) {
            if (total > m_cap)
                refuse(replyTooLargeText(m_cap));
        });
        connect(m_reply, &QNetworkReply::finished, this, [this] { finish(); });
        if (m_deadlineMs > 0) {
            auto* deadline = new QTimer(this);
            deadline->setSingleShot(true);
            connect(deadline, &QTimer::timeout, this, [this] { refuse(replyTooSlowText(m_deadlineMs)); });
            deadline->start(m_deadlineMs);
        }
        if (m_idleMs > 0) {
            auto* idle = new QTimer(this);
            idle->setSingleShot(true);
            connect(idle, &QTimer::timeout, this, [this] { stall(); });
            idle->start(m_idleMs);
            const auto stirred = [idle] { idle->start(); };
            connect(m_reply, &QNetworkReply::metaDataChanged, idle, stirred);
            connect(m_reply, &QNetworkReply::readyRead, idle, stirred);
            connect(m_reply, &QNetworkReply::downloadProgress, idle, stirred);
            connect(m_reply, &QNetworkReply::uploadProgress, idle, stirred);
        }
        // A reply that ended before it was handed here (an unsupported address fails at once).
        if (m_reply->isFinished())
            QMetaObject::invokeMethod(
                this, [this] { finish(); }, Qt::QueuedConnection);
    }

    bool handedOver() const { return m_handedOver; }
    bool dropped() const { return m_dropped; }

    void drop() {
        m_dropped = true;
        disconnect(m_reply, nullptr, this, nullptr);
        if (m_reply->isRunning())
            m_reply->abort();
        m_reply->deleteLater();
    }

private:
    void checkAnnounced() {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_cap)
            refuse(replyTooLargeText(m_cap));
    }

    void take(bool atEnd = false) {
        // An aborted reply is closed: nothing is left to take.
        if (m_refused || m_finished || !m_reply->isOpen())
            return;
        const qint64 available = m_reply->bytesAvailable();
        if (chunk) {
            const QByteArray data = available > 0 ? m_reply->read(available) : QByteArray();
            m_received += data.size();
            if (m_received > m_cap) {
                refuse(replyTooLargeText(m_cap));
                return;
            }
            if (m_context)
                chunk(data);
            return;
        }
        // A body kept whole is taken a piece at a time: what came since the last piece waits in
        // the reply (which holds no more than it reads ahead) until it makes a piece, the reply
        // ends or it would cross the cap. Each small read was a copy of its own, copied again
        // onto the piece before it.
        if (available <= 0 || (!atEnd && available < kPieceBytes && m_received + available <= m_cap))
            return;
        if (m_received + available > m_cap) {
            m_received += available;
            refuse(replyTooLargeText(m_cap));
            return;
        }
        // Kept in pieces: no turn of the loop copies all that came before.
        if (!countShared(m_bodyBytes + available)) {
            m_received += available;
            refuse(replyTooLargeTogetherText(kSharedBudgetBytes));
            return;
        }
        QByteArray& piece = pieceFor(available);
        const qsizetype at = piece.size();
        piece.resize(at + available);
        const qint64 got = std::max<qint64>(0, m_reply->read(piece.data() + at, available));
        piece.resize(at + got);
        m_received += got;
        m_bodyBytes += got;
        noteLargest(countersOf(m_kind), m_bodyBytes);
    }

    // The piece the next `bytes` are read into. A body of an announced length within the first
    // megabyte, which every reader may hold, is read into one piece of that size, which its
    // taker gets as it is; past that, a small piece takes more bytes after it and a new piece
    // is as large as what there is to read.
    QByteArray& pieceFor(qint64 bytes) {
        if (m_chunks.isEmpty()) {
            const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
            const qint64 announced = length.isValid() ? length.toLongLong() : -1;
            m_chunks.append(QByteArray());
            m_chunks.last().reserve(announced >= bytes && announced <= kSharedFreeBytes ? announced : bytes);
            return m_chunks.last();
        }
        QByteArray& last = m_chunks.last();
        if (last.size() < kPieceBytes || last.capacity() - last.size() >= bytes)
            return last;
        m_chunks.append(QByteArray());
        m_chunks.last().reserve(bytes);
        return m_chunks.last();
    }

    // Counts a body of `bytes` against the shared budget; false, counting nothing more, when it
    // would take the sum past it.
    bool countShared(qint64 bytes) {
        if (!m_shared)
            return true;
        const qint64 counted = std::max<qint64>(0, bytes - kSharedFreeBytes);
        const qint64 more = counted - m_sharedCounted;
        if (more <= 0)
            return true;
        std::atomic<qint64>& held = sharedHeld();
        qint64 now = held.load(std::memory_order_relaxed);
        do {
            if (now + more > kSharedBudgetBytes)
                return false;
        } while (!held.compare_exchange_weak(now, now + more, std::memory_order_relaxed));
        m_sharedCounted = counted;
        return true;
    }

    void releaseShared() {
        if (m_sharedCounted > 0)
            sharedHeld().fetch_sub(std::exchange(m_sharedCounted, 0), std::memory_order_relaxed);
    }

    // A request that carries the sign-in asks before it follows a redirect (ServiceRequest's
    // attachBearer): within the service's own origin it goes on; to another host the token
    // would go with it, so the reply is refused instead.
    void onRedirected(const QUrl& to) {
        const QNetworkRequest asked = m_reply->request();
        if (asked.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt() ==
            QNetworkRequest::UserVerifiedRedirectPolicy) {
            const QUrl from = asked.url();
            const auto port = [](const QUrl& u) {
                return u.port(u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
            };
            if (from.scheme().compare(to.scheme(), Qt::CaseInsensitive) != 0 ||
                from.host().compare(to.host(), Qt::CaseInsensitive) != 0 || port(from) != port(to)) {
                refuse(QStringLiteral("sent on to another host (%1), where the sign-in is not taken")
                           .arg(to.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery |
                                            QUrl::RemoveFragment)
                                    .toString()));
                return;
            }
            emit m_reply->redirectAllowed();
        }
        sayReadAheadAfterRedirect();
    }

    // The redirect followed is a new request of the reply, and the network thread takes the
    // read-ahead bound afresh with each request: the flood a redirect sent a fetch on to was
    // read whole while the window was busy (160 MB in two seconds). The new request leaves on
    // a turn of this thread still to come, the next one for a redirect the network layer
    // follows by itself, the one after for one the reader let go on; a bound said before it
    // leaves is lost. So it is said on each of those two turns, each time right behind the
    // request: the network thread hears it before a byte of the new answer is read.
    void sayReadAheadAfterRedirect() {
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_reply->setReadBufferSize(kReadAheadBytes);
                QMetaObject::invokeMethod(
                    this, [this] { m_reply->setReadBufferSize(kReadAheadBytes); }, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    }

    // A kind whose answer is its status is answered once the status is in: the post ends there,
    // and a body held open after it holds nothing up. A redirect the network layer goes on to
    // follow is not the answer yet. The end comes on the next turn: a short body that came with
    // the status has ended the reply by then (an error status cut off inside its own signal has
    // the network layer warn in the log that its error was set twice).
    void endOnStatus() {
        if (m_refused || m_finished)
            return;
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status <= 0)
            return;
        if (status >= 300 && status < 400 && followsRedirects())
            return;
        QMetaObject::invokeMethod(
            this,
            [this, status] {
                if (m_refused || m_finished)
                    return;
                m_answeredStatus = status;
                m_reply->abort();
            },
            Qt::QueuedConnection);
    }

    bool followsRedirects() const {
        const QVariant asked = m_reply->request().attribute(QNetworkRequest::RedirectPolicyAttribute);
        const int policy = asked.isValid() ? asked.toInt()
                           : m_reply->manager() ? int(m_reply->manager()->redirectPolicy())
                                                : int(QNetworkRequest::NoLessSafeRedirectPolicy);
        return policy != QNetworkRequest::ManualRedirectPolicy;
    }

    // What the network layer would have failed an answer of this status with, had it ended by
    // itself: a taker that checks `ok()` reads a refusal as one.
    static QNetworkReply::NetworkError errorOfStatus(int status) {
        if (status >= 200 && status < 400)
            return QNetworkReply::NoError;
        if (status >= 400 && status < 500)
            return QNetworkReply::UnknownContentError;
        if (status >= 500 && status < 600)
            return QNetworkReply::UnknownServerError;
        return QNetworkReply::ProtocolUnknownError;
    }

    void stall() {
        if (m_refused || m_finished || !m_stall.isEmpty())
            return;
        m_stall = replyStalledText(m_idleMs);
        const ReplyLimits& limits = replyLimits(m_kind);
        const QUrl& url = m_reply->url();
        logFormatted(LogLevel::Warn, "ReplyReader: {} from {} ended: {}", limits.name,
                     (limits.privateAddress ? url.host() : url.path()).toStdString(), m_stall.toStdString());
        // The abort's own end goes through finish, as a failure of its own.
        m_reply->abort();
    }

    void refuse(const QString& reason) {
        if (m_refused || m_finished)
            return;
        m_refused = true;
        m_refusal = reason;
        m_chunks.clear();
        m_bodyBytes = 0;
        releaseShared();
        // The status the answer came with, before the abort can take it.
        m_statusAtRefusal = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const ReplyLimits& limits = replyLimits(m_kind);
        const QUrl& url = m_reply->url();
        logFormatted(LogLevel::Warn, "ReplyReader: {} from {} refused: {}", limits.name,
                     (limits.privateAddress ? url.host() : url.path()).toStdString(), reason.toStdString());
        emit ReplyRefusals::instance().refused(QString::fromLatin1(replyLimits(m_kind).name), m_reply->url().host(),
                                               reason);
        // The abort's own end goes through finish like any other, as refused.
        m_reply->abort();
    }

    void finish() {
        if (m_finished)
            return;
        // What is still in the reply's buffer belongs to the body too.
        take(true);
        m_finished = true;
        KindCounters& c = countersOf(m_kind);
        c.replies.fetch_add(1, std::memory_order_relaxed);
        if (m_refused)
            c.refused.fetch_add(1, std::memory_order_relaxed);
        ReplyEnd end;
        end.reply = m_reply;
        end.error = m_reply->error();
        end.httpStatus = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (end.httpStatus == 0)
            end.httpStatus = m_statusAtRefusal;
        end.refused = m_refused;
        end.errorText = m_refused                             ? m_refusal
                        : end.error != QNetworkReply::NoError ? errorTextWithoutSecrets(*m_reply)
                                                              : QString();
        if (!m_stall.isEmpty() && !m_refused) {
            end.error = QNetworkReply::TimeoutError;
            end.errorText = m_stall;
        }
        if (m_answeredStatus != 0) {
            // Ended by the reader on the status, not cancelled: the status is the answer.
            end.httpStatus = m_answeredStatus;
            end.error = errorOfStatus(m_answeredStatus);
            end.errorText = end.error == QNetworkReply::NoError
                                ? QString()
                                : QStringLiteral("the server answered %1").arg(m_answeredStatus);
        }
        if (m_refused || m_answeredStatus != 0) {
            // Refused, or answered by its status, from inside the reply's own signals: the
            // handler, which may delete the reply's owner, runs after they are over.
            QMetaObject::invokeMethod(
                this, [this, end] { complete(end, nullptr); }, Qt::QueuedConnection);
            return;
        }
        const QList<QByteArray> chunks = std::exchange(m_chunks, {});
        const qint64 bytes = std::exchange(m_bodyBytes, 0);
        // The body leaves the reader for its taker: the budget bounds what is still arriving.
        releaseShared();
        if (!parse && bytes < kJoinOnPoolBytes) {
            end.body = joined(chunks, bytes);
            complete(end, nullptr);
            return;
        }
        // The pieces are put together, and parsed, on the pool: a body of megabytes costs the
        // window's thread nothing. An error page is parsed too: a broker says in its body why it
        // refused an order.
        const ReplyKind kind = m_kind;
        auto* watcher = new QFutureWatcher<Pooled>(this);
        connect(watcher, &QFutureWatcher<Pooled>::finished, this, [this, watcher, end]() mutable {
            const Pooled pooled = watcher->result();
            watcher->deleteLater();
            end.body = pooled.body;
            complete(end, pooled.parsed);
        });
        watcher->setFuture(QtConcurrent::run(parsePool(), [kind, chunks, bytes, parse = std::move(parse)] {
            Pooled pooled;
            pooled.body = joined(chunks, bytes);
            if (!parse || pooled.body.isEmpty())
                return pooled;
            KindCounters& counts = countersOf(kind);
            counts.parsed.fetch_add(1, std::memory_order_relaxed);
            if (onAppThread())
                counts.parsedOnAppThread.fetch_add(1, std::memory_order_relaxed);
            try {
                pooled.parsed = parse(pooled.body);
            } catch (...) {
                pooled.parsed = nullptr;
            }
            return pooled;
        }));
    }

    void complete(const ReplyEnd& end, const std::shared_ptr<void>& parsed) {
        m_handedOver = true;
        m_reply->deleteLater();
        if (m_dropped || !m_context)
            return;
        // The handler may delete its context and with it the reply and this reader: nothing of
        // `this` is touched after it.
        ErasedDone handler = std::move(done);
        if (handler)
            handler(end, parsed);
    }

    QNetworkReply* m_reply;
    ReplyKind m_kind;
    QPointer<QObject> m_context;
    qint64 m_cap = 0;
    int m_deadlineMs = 0;
    int m_idleMs = 0;
    QString m_stall; // why the idle bound ended the reply
    QList<QByteArray> m_chunks;
    qint64 m_bodyBytes = 0;
    qint64 m_received = 0;
    bool m_shared = true;
    qint64 m_sharedCounted = 0;
    int m_statusAtRefusal = 0;
    int m_answeredStatus = 0;
    QString m_refusal;
    bool m_refused = false;
    bool m_finished = false;
    bool m_dropped = false;
    bool m_handedOver = false;
};

ReplyRead* readerOf(const QNetworkReply* reply) {
    QObject* r = reply ? reply->findChild<QObject*>(QLatin1String(kReaderName), Qt::FindDirectChildrenOnly) : nullptr;
    return static_cast<ReplyRead*>(r);
}

ReplyRead* begin(QNetworkReply* reply, ReplyKind kind, QObject* context, ReplyBounds bounds) {
    Q_ASSERT(reply && context);
    return new ReplyRead(reply, kind, context, bounds);
}

} // namespace

void read(QNetworkReply* reply, ReplyKind kind, QObject* context, Done done, ReplyBounds bounds) {
    ReplyRead* r = begin(reply, kind, context, bounds);
    r->done = [done = std::move(done)](const ReplyEnd& end, const std::shared_ptr<void>&) {
        if (done)
            done(end);
    };
    r->begin();
}

void readErased(QNetworkReply* reply, ReplyKind kind, QObject* context, ErasedParse parse, ErasedDone done,
                ReplyBounds bounds) {
    ReplyRead* r = begin(reply, kind, context, bounds);
    r->parse = std::move(parse);
    r->done = std::move(done);
    r->begin();
}

void stream(QNetworkReply* reply, ReplyKind kind, QObject* context, Chunk chunk, Done done, ReplyBounds bounds) {
    ReplyRead* r = begin(reply, kind, context, bounds);
    r->chunk = std::move(chunk);
    r->done = [done = std::move(done)](const ReplyEnd& end, const std::shared_ptr<void>&) {
        if (done)
            done(end);
    };
    r->begin();
}

bool pending(const QNetworkReply* reply) {
    const ReplyRead* r = readerOf(reply);
    // A dropped reply's end goes to nobody, though the reply lives on until its deferred delete.
    return r && !r->handedOver() && !r->dropped();
}

void drop(QNetworkReply* reply) {
    if (!reply)
        return;
    if (ReplyRead* r = readerOf(reply)) {
        r->drop();
        return;
    }
    reply->disconnect();
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}

qint64 sharedHeldBytes() { return sharedHeld().load(std::memory_order_relaxed); }

Stats stats(ReplyKind kind) {
    const KindCounters& c = countersOf(kind);
    return {c.replies.load(), c.refused.load(), c.parsed.load(), c.parsedOnAppThread.load(), c.largestBody.load()};
}

} // namespace quorvane::replyreader
