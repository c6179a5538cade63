// Panel data fetcher; see PanelDataFetcher.h.
//
// Every reply carries the generation it was sent under. A later fetch raises the
// generation, so both the reply and any retry scheduled for it are dropped: a panel
// never hears a superseded request, and never hears one path twice.
//
// A large body is read as JSON on the workspace build pool and delivered when that is done,
// with the document beside it for the panel's slot; a later fetch drops it as it drops a reply.
#include "data/PanelDataFetcher.h"

#include "data/ServiceRequest.h"
#include "data/WorkspaceBuildService.h"
#include "services/AuthToken.h"
#include "services/RetryAfter.h"
#include "services/ReplyReader.h"
#include "services/SharedNetworkAccess.h"
#include "core/StoredFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace quorvane {
namespace {

constexpr char kGenProperty[] = "quorvaneGen";
constexpr qsizetype kErrorBodyLimit = 16384;

// A network failure as a status line names it.
QString failureWord(QNetworkReply::NetworkError error, int status, const QString& reason) {
    if (status >= 400)
        return QStringLiteral("HTTP %1").arg(status);
    switch (error) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("timeout");
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("connection refused");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("connection closed");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("host not found");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("TLS failed");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return QStringLiteral("network down");
    default:
        return reason.size() <= 24 ? reason : QStringLiteral("request failed");
    }
}

bool isTransient(QNetworkReply::NetworkError error, int status) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return true;
    default:
        return status >= 500 && status <= 599;
    }
}

// A large body read on the build pool, on its way to the panel.
struct ReadReply {
    QByteArray body;
    QJsonDocument document;
    QJsonParseError error{};
};

// The read body `fetched` is delivering on this thread now (null outside a delivery).
thread_local const ReadReply* t_delivering = nullptr;

bool recordingFixtures() {
    return !qEnvironmentVariableIsEmpty("QUORVANE_PANEL_FIXTURES") &&
           qEnvironmentVariableIsSet("QUORVANE_PANEL_FIXTURES_RECORD");
}

} // namespace

QString fixtureNameFor(const QString& path) {
    QString mapped = path.startsWith(QLatin1String("/api/")) ? path.mid(5) : path;
    for (QChar& c : mapped) {
        const char16_t u = c.unicode();
        const bool asciiKeep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-';
        const bool wideKeep = u > 127 && c.isLetterOrNumber();
        if (!asciiKeep && !wideKeep)
            c = u'_';
    }
    if (mapped.size() > 80) {
        const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex();
        mapped = mapped.left(70) + u'_' + QString::fromLatin1(digest.left(10));
    }
    return mapped + QStringLiteral(".json");
}

PanelDataFetcher::PanelDataFetcher(QObject* parent) : QObject(parent), m_manager(sharedNetworkAccess()) {
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &PanelDataFetcher::shutdown);
}

PanelDataFetcher::~PanelDataFetcher() = default;

QList<QNetworkReply*> PanelDataFetcher::runningReplies() const { return m_running.values(); }

QString PanelDataFetcher::backendBaseUrl() { return serviceBaseUrl(); }

void PanelDataFetcher::fetch(const QString& path, int timeoutMs) {
    if (qEnvironmentVariableIsSet("QUORVANE_DIALOGSHOT") || qEnvironmentVariableIsSet("QUORVANE_SHOT_NO_NET"))
        return;
    if (m_shuttingDown)
        return;
    // A body still being read belongs to the request this one supersedes.
    m_readingJob = 0;
    const QString fixtureDir = qEnvironmentVariable("QUORVANE_PANEL_FIXTURES");
    if (fixtureDir.isEmpty() || qEnvironmentVariableIsSet("QUORVANE_PANEL_FIXTURES_RECORD")) {
        m_currentPath = path;
        m_retryCount = 0;
        m_authRetryCount = 0;
        m_timeoutMs = timeoutMs;
        ++m_generation;
        // A panel's timer or a trader's refresh during the pause a 429 asked for: asking at once
        // would only be refused again, and keep the limit on.
        if (holdingForRateLimit())
            scheduleRetry(int(m_rateLimitPause.remainingTime()), Qt::CoarseTimer);
        else
            send(m_generation);
        return;
    }
    m_currentPath = path;
    QFile file(QDir(fixtureDir).filePath(fixtureNameFor(path)));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    QTimer::singleShot(0, this, [this, bytes] { deliver(bytes); });
}

void PanelDataFetcher::abandon() {
    ++m_generation;
    m_readingJob = 0;
    m_retryCount = 0;
    m_authRetryCount = 0;
}

void PanelDataFetcher::send(uint64_t generation) {
    // A retry of a superseded request, or one that fires during shutdown, is dropped.
    if (generation != m_generation || m_shuttingDown || m_currentPath.isEmpty())
        return;
    QNetworkRequest request(QUrl(backendBaseUrl() + m_currentPath, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("quorvane-desktop"));
    request.setRawHeader("Accept", "application/json");
    attachBearer(request);
    request.setTransferTimeout(m_policy.timeoutCapMs > 0 ? std::min(m_timeoutMs, m_policy.timeoutCapMs) : m_timeoutMs);
    QNetworkReply* reply = sharedGet(this, request);
    m_running.insert(reply);
    connect(reply, &QObject::destroyed, this, [this, reply] { m_running.remove(reply); });
    reply->setProperty(kGenProperty, QVariant::fromValue<qulonglong>(generation));
    replyreader::read(
        reply, ReplyKind::PanelReply, this, [this](const ReplyEnd& end) { onReplyEnded(end); },
        ReplyBounds{m_maxBodyBytes});
}

QString PanelDataFetcher::tooLargeText(qint64 maxBodyBytes) { return replyTooLargeText(maxBodyBytes); }

bool PanelDataFetcher::isTooLargeText(const QString& reason) { return isReplyTooLargeText(reason); }

void PanelDataFetcher::scheduleRetry(int delayMs, Qt::TimerType type) {
    const uint64_t generation = m_generation;
    QTimer::singleShot(delayMs, type, this, [this, generation] { send(generation); });
}

void PanelDataFetcher::onReplyEnded(const ReplyEnd& end) {
    QNetworkReply* reply = end.reply;
    m_running.remove(reply);
    const QByteArray& body = end.body;
    if (reply->property(kGenProperty).toULongLong() != m_generation)
        return;
    // Aborted at shutdown: the panel is going away and nothing is to be re-sent.
    if (m_shuttingDown)
        return;
    const int status = end.httpStatus;
    m_lastHttpStatus = status;
    // A refused body is not retried: the same path would answer the same body again.
    if (end.refused) {
        m_lastErrorBody.clear();
        m_lastFailureWord = end.errorText;
        emit failed(m_lastFailureWord);
        return;
    }

    if (end.error == QNetworkReply::NoError) {
        m_lastErrorBody.clear();
        if (body.isEmpty()) {
            m_lastFailureWord = QStringLiteral("empty body");
            emit failed(m_lastFailureWord);
            return;
        }
        if (recordingFixtures()) {
            const QString dir = qEnvironmentVariable("QUORVANE_PANEL_FIXTURES");
            QDir().mkpath(dir);
            QSaveFile file(QDir(dir).filePath(fixtureNameFor(m_currentPath)));
            if (file.open(QIODevice::WriteOnly)) {
                file.write(body);
                commitWhole(file);
            }
        }
        deliver(body);
        return;
    }

    const QNetworkReply::NetworkError error = end.error;
    if (isTransient(error, status)) {
        if (m_retryCount < m_policy.maxTransientRetries && !m_currentPath.isEmpty()) {
            const int n = m_retryCount++;
            scheduleRetry(m_policy.transientDelayMs(n), Qt::PreciseTimer);
            return;
        }
    } else if (status == 401 || status == 403) {
        if (m_authRetryCount < 1 && !m_currentPath.isEmpty()) {
            m_authRetryCount = 1;
            // The retry reads the token afresh: the refusal asks for a fresh one to be there by then
            // (a token that lapsed while the machine slept was otherwise sent again and refused again).
            reportTokenRefused();
            scheduleRetry(m_policy.authDelayMs, Qt::CoarseTimer);
            return;
        }
    }
    m_lastErrorBody = body.left(kErrorBodyLimit);
    m_lastFailureWord = failureWord(error, status, end.errorText);
    if (const qint64 pauseMs = rateLimitWaitMs(status, reply->rawHeader("Retry-After")); pauseMs > 0) {
        m_rateLimitPause.setRemainingTime(pauseMs);
        emit failed(end.errorText + fewerRequestsText(QStringLiteral("the service"), pauseMs));
        return;
    }
    emit failed(end.errorText);
}

QJsonDocument PanelDataFetcher::replyDocument(const QByteArray& body, QJsonParseError* error) {
    if (std::optional<QJsonDocument> read = deliveredDocument(body, error))
        return *read;
    return QJsonDocument::fromJson(body, error);
}

std::optional<QJsonDocument> PanelDataFetcher::deliveredDocument(const QByteArray& body, QJsonParseError* error) {
    // The same bytes, not equal ones: the slot's argument shares the delivered body's data.
    const ReadReply* read = t_delivering;
    if (!read || body.constData() != read->body.constData() || body.size() != read->body.size())
        return std::nullopt;
    if (error)
        *error = read->error;
    return read->document;
}

void PanelDataFetcher::deliver(const QByteArray& body) {
    if (body.size() < kPoolParseBytes) {
        emit fetched(body);
        return;
    }
    if (!m_listensToPool) {
        m_listensToPool = true;
        connect(&WorkspaceBuildService::instance(), &WorkspaceBuildService::built, this,
                [this](quint64 job, const std::shared_ptr<void>& result) {
                    if (job == 0 || job != m_readingJob)
                        return;
                    m_readingJob = 0;
                    if (m_shuttingDown)
                        return;
                    if (!result) {
                        emit failed(QStringLiteral("reply could not be read"));
                        return;
                    }
                    // The slot may close the panel and this fetcher with it: nothing of `this`
                    // is touched after the signal.
                    const ReadReply* outer = t_delivering;
                    t_delivering = static_cast<const ReadReply*>(result.get());
                    emit fetched(t_delivering->body);
                    t_delivering = outer;
                });
    }
    m_readingJob = WorkspaceBuildService::instance().submit([body]() -> std::shared_ptr<void> {
        auto read = std::make_shared<ReadReply>();
        read->body = body;
        read->document = QJsonDocument::fromJson(body, &read->error);
        return read;
    });
}

void PanelDataFetcher::shutdown() {
    m_shuttingDown = true;
    m_readingJob = 0;
    m_manager->clearConnectionCache();
    // Only this fetcher's own requests: the manager is shared with every other one.
    const QList<QNetworkReply*> replies = m_running.values();
    for (QNetworkReply* reply : replies) {
        if (reply->isRunning())
            reply->abort();
    }
}

} // namespace quorvane
