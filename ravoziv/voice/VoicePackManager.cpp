// See VoicePackManager.h.
#include "voice/VoicePackManager.h"
#include "services/SharedNetworkAccess.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "core/AppVersion.h"
#include "core/Logging.h"
#include "core/StoredFile.h"
#include "data/ServiceRequest.h"
#include "services/ReplyReader.h"
#include "voice/voicepacks.h"

namespace quorvane::voicepacks {

namespace {

// Both the index request and the pack download are built here, so they carry the same User-Agent.
// Timeout and redirect rules are left to the callers because the two requests need different ones.
QNetworkRequest vpmRequest(const QString& address) {
    QNetworkRequest request{QUrl(address)};
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("QuorvaneRavoziv/%1").arg(QLatin1String(kAppVersion)));
    return request;
}

// The digest of a finished download, read in pieces: a pack may be large.
QString vpmFileDigest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData reads the device to its end and returns false on a read error. The empty string
    // returned then differs from a real digest, so finishDownload ends in a checksum mismatch.
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

// One fixed name per language, which lets startDownload find and remove what an interrupted run
// left behind.
QString vpmDownloadPath(const QString& language) {
    return packRoot() + QStringLiteral("/.download-") + language + QStringLiteral(".qvpk");
}

} // namespace

Manager::Manager(QObject* parent)
    : QObject(parent), m_network(new OutsideNetworkAccess(this)), m_stallTimer(new QTimer(this)) {
    // Single shot, because each written chunk starts the wait again.
    m_stallTimer->setSingleShot(true);
}

Manager& Manager::instance() {
    // The parent is read once, on the first call, so that call has to come after the application
    // object exists for it to own the manager.
    static Manager* manager = new Manager(QCoreApplication::instance());
    return *manager;
}

// A download under way is not stopped and m_current is kept, so the manager still counts as busy
// if it was.
void Manager::resetForTest() {
    m_ensured.clear();
    m_queue.clear();
    m_stallMs = kStallMs;
    m_maxBytes = kMaxPackBytes;
}

void Manager::setLimitsForTest(int stallMs, qint64 maxBytes) {
    m_stallMs = stallMs;
    m_maxBytes = maxBytes;
}

void Manager::ensure(const QString& language) {
    if (!packLanguages().contains(language) || m_ensured.contains(language))
        return;
    // Marked before any work is done, so a language whose pack fails is not tried again in this
    // run.
    m_ensured.insert(language);
    forgetAvailability(language);
    // A language with at least one built-in clip, such as de_*.mp3 for "de", is never queued.
    for (const QString& folder : builtInClipFolders())
        if (!QDir(folder).entryList({language + QStringLiteral("_*.mp3")}, QDir::Files).isEmpty())
            return;
    m_queue.append(language);
    // An empty m_current means idle. Otherwise the running language reaches next() when it ends,
    // and that takes this one from the queue.
    if (m_current.isEmpty())
        fetchIndex();
}

void Manager::next() {
    // Cleared before the queue is looked at: with nothing left to do, the manager must read as
    // idle or a later ensure() would queue a language that nobody starts.
    m_current.clear();
    fetchIndex();
}

void Manager::fail(const QString& error) {
    logFormatted(LogLevel::Warn, "voice pack {}: {}", m_current.toStdString(), error.toStdString());
    // Emitted while m_current is still set, so a slot that calls ensure() only adds to the queue
    // and does not start a second fetch beside next().
    emit packFailed(m_current, error);
    next();
}

void Manager::fetchIndex() {
    if (m_queue.isEmpty())
        return;
    // The index is fetched afresh for each language, so a long queue sees packs published in the
    // meantime.
    m_current = m_queue.takeFirst();
    QNetworkRequest request = vpmRequest(serviceBaseUrl() + QStringLiteral("/ravoziv/voice/packs.json"));
    request.setTransferTimeout(20000);
    replyreader::read(m_network->get(request), ReplyKind::AssetManifest, this, [this](const ReplyEnd& end) {
        if (!end.ok()) {
            fail(end.errorText);
            return;
        }
        QString sha;
        QString url;
        if (!parseIndexEntry(end.body, m_current, &sha, &url)) {
            fail(QStringLiteral("no pack published"));
            return;
        }
        // The record holds the SHA-256 of the last pack installed for this language. A missing
        // record or another digest leads to a download.
        QFile record(packRoot() + QStringLiteral("/.pack-") + m_current);
        if (record.open(QIODevice::ReadOnly) && QString::fromLatin1(record.readAll()).trimmed() == sha) {
            logFormatted(LogLevel::Info, "voice pack {} is current", m_current.toStdString());
            next();
            return;
        }
        // Kept in a member because finishDownload needs it long after this callback has returned.
        m_expected = sha;
        const QString address = packDownloadAddress(url, serviceBaseUrl());
        if (address.isEmpty()) {
            // An index may only send a pack over TLS, or in the clear from this machine.
            fail(QStringLiteral("pack address refused"));
            return;
        }
        startDownload(address);
    });
}

void Manager::startDownload(const QString& address) {
    QDir().mkpath(packRoot());
    const QString path = vpmDownloadPath(m_current);
    QFile::remove(path);
    delete m_download;
    m_download = new QFile(path, this);
    if (!m_download->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        logFormatted(LogLevel::Warn, "voice pack {}: cannot write {}", m_current.toStdString(), path.toStdString());
        // The warning above already names the path, so the failure is signalled here without the
        // second log line fail() would write.
        delete m_download;
        m_download = nullptr;
        emit packFailed(m_current, QStringLiteral("cannot write the download"));
        next();
        return;
    }
    logFormatted(LogLevel::Info, "voice pack {}: downloading {}", m_current.toStdString(), address.toStdString());
    QNetworkRequest request = vpmRequest(address);
    // A redirect may not lead from https down to http, which would undo the address check made in
    // fetchIndex.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_received = 0;
    // A reason left from the previous language would make the chunk handler drop all data of this
    // one and be reported as its failure.
    m_abortReason.clear();
    QNetworkReply* reply = m_network->get(request);
    // No transfer timeout (a pack may take long on a slow line), but a download that stops
    // bringing data, or grows past any pack's size, is given up.
    m_stallTimer->disconnect();
    // The reason is set before abort(), since aborting finishes the reply and finishDownload then
    // reads it. With the reply as context, the connection ends with the reply.
    connect(m_stallTimer, &QTimer::timeout, reply, [this, reply] {
        m_abortReason = QStringLiteral("download stalled");
        reply->abort();
    });
    m_stallTimer->start(m_stallMs);
    replyreader::stream(
        reply, ReplyKind::Download, this,
        [this, reply](const QByteArray& chunk) {
            m_received += chunk.size();
            if (!m_download || !m_abortReason.isEmpty())
                return;
            if (m_download->write(chunk) != chunk.size()) {
                // A full disk refuses the rest too: stop now and say why, rather than fetch the
                // whole pack to report a checksum mismatch.
                m_abortReason = QStringLiteral("cannot write the download (%1)").arg(writeRefusal(*m_download));
                // Queued so that the reply is not ended while its reader is still inside this
                // callback. Chunks arriving before the abort are dropped by the check above.
                QMetaObject::invokeMethod(reply, [reply] { reply->abort(); }, Qt::QueuedConnection);
                return;
            }
            // The limit is on silence, not on total time: with 30 seconds, a ten-minute download
            // passes as long as its chunks are less than that apart.
            m_stallTimer->start(m_stallMs);
        },
        [this](const ReplyEnd& end) { finishDownload(end); }, ReplyBounds{m_maxBytes, 0});
}

void Manager::finishDownload(const ReplyEnd& end) {
    m_stallTimer->stop();
    m_stallTimer->disconnect();
    const QString path = m_download ? m_download->fileName() : vpmDownloadPath(m_current);
    QString error;
    // The order matters: an abort made here also shows up as a network error, so the manager's own
    // reason is looked at before the reply's.
    if (end.refused) {
        error = QStringLiteral("download larger than any pack");
    } else if (!m_abortReason.isEmpty()) {
        error = m_abortReason;
    } else if (end.error != QNetworkReply::NoError) {
        error = end.errorText;
    }
    if (m_download) {
        // The last buffered bytes reach the disk only here.
        if (error.isEmpty() && !m_download->flush())
            error = QStringLiteral("cannot write the download (%1)").arg(writeRefusal(*m_download));
        m_download->close();
        delete m_download;
        m_download = nullptr;
    }
    if (error.isEmpty()) {
        const QString digest = vpmFileDigest(path);
        // toHex gives lower case, while the index may write its digest in upper case.
        if (digest.compare(m_expected, Qt::CaseInsensitive) != 0) {
            error = QStringLiteral("checksum mismatch");
        } else {
            QString language;
            QString why;
            const int clips = unpackPack(path, packRoot(), &language, &why);
            if (clips < 0) {
                error = why;
            } else if (language != m_current) {
                error = QStringLiteral("pack is for %1").arg(language);
            } else {
                // Written only after unpacking succeeded, so a failed pack keeps the old record
                // and is fetched again in a later run. If the record cannot be written, the pack
                // still counts as installed now.
                QFile record(packRoot() + QStringLiteral("/.pack-") + m_current);
                if (record.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    record.write(m_expected.toLatin1());
                record.close();
                setAvailability(m_current, true);
                logFormatted(LogLevel::Info, "voice pack {}: {} clips installed", m_current.toStdString(), clips);
                const QString ready = m_current;
                QFile::remove(path);
                emit packReady(ready);
                next();
                return;
            }
        }
    }
    // Every failure ends here, so no partial or rejected download stays on disk.
    QFile::remove(path);
    fail(error);
}

} // namespace quorvane::voicepacks
