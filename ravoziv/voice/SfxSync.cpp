// See SfxSync.h.
#include "voice/SfxSync.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

#include "core/Logging.h"
#include "core/StoredFile.h"
#include "data/ServiceRequest.h"
#include "services/ReplyReader.h"
#include "services/SharedNetworkAccess.h"

namespace quorvane {

namespace {

// toHex yields lower-case digits, so the result equals only a lower-case digest; parseManifest
// lower-cases the listed ones to match.
QString sfxHex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The digest of a local cue file; empty when it is missing, unreadable or not a plain file of
// a sensible size (a link to a device must not hang the GUI thread).
QString sfxLocalDigest(const QString& path) {
    QByteArray bytes;
    QString error;
    // Any failure becomes an empty string, which never equals a listed digest because
    // parseManifest drops entries without one, so onManifest queues such a cue for download.
    if (readStoredFile(path, SfxSync::kMaxCueBytes, &bytes, &error) != StoredFileRead::Ok)
        return QString();
    return sfxHex(bytes);
}

QNetworkRequest sfxRequest(const QString& url, int timeoutMs) {
    QNetworkRequest request{QUrl(url)};
    // Qt aborts when no bytes move for this long, so a slow but steady download is not cut off.
    request.setTransferTimeout(timeoutMs);
    return request;
}

} // namespace

SfxSync::SfxSync(QObject* parent) : QObject(parent), m_network(sharedNetworkAccess()) {}

QString SfxSync::hostedDir() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/sfx-hosted");
}

// The key is joined to the folder and ".wav", so a separator could lead elsewhere: "a/b" and
// "..\x" are refused, while "order_fill" and "a.b" pass.
bool SfxSync::isPlainCueName(const QString& key) {
    return !key.isEmpty() && key != QLatin1String(".") && key != QLatin1String("..") &&
           !key.contains(QLatin1Char('/')) && !key.contains(QLatin1Char('\\'));
}

void SfxSync::start() {
    if (m_running)
        return;
    // Stays set across the whole chain of asynchronous replies; each path that ends a run has to
    // clear it, or later calls to start would be ignored.
    m_running = true;
    QNetworkReply* reply = sharedGet(this, sfxRequest(serviceBaseUrl() + QStringLiteral("/sfx/manifest.json"), 15000));
    replyreader::read(reply, ReplyKind::AssetManifest, this, [this](const ReplyEnd& end) {
        if (!end.ok()) {
            logFormatted(LogLevel::Info, "SfxSync: manifest unavailable ({}) — keeping cached/factory cues",
                         end.errorText.toStdString());
            m_running = false;
            return;
        }
        onManifest(end.body);
    });
}

bool SfxSync::parseManifest(const QByteArray& body, Manifest* out) {
    // Malformed JSON, an absent member and a value of the wrong type all turn into an empty object
    // along this chain, so one isEmpty test covers them.
    const QJsonObject events = QJsonDocument::fromJson(body).object().value(QStringLiteral("events")).toObject();
    if (events.isEmpty())
        return false;
    Manifest m;
    // Taken before any filtering: a cue whose entry is unusable still counts as listed, so
    // onManifest keeps its local file.
    m.listed = events.keys();
    for (const QString& key : std::as_const(m.listed)) {
        if (!isPlainCueName(key))
            continue;
        const QJsonObject entry = events.value(key).toObject();
        const QString file = entry.value(QStringLiteral("file")).toString();
        const QString sha = entry.value(QStringLiteral("sha256")).toString().toLower();
        if (!file.isEmpty() && !sha.isEmpty())
            m.entries.append(Pending{key, file, sha});
    }
    if (out)
        *out = std::move(m);
    return true;
}

void SfxSync::onManifest(const QByteArray& body) {
    Manifest manifest;
    if (!parseManifest(body, &manifest)) {
        logFormatted(LogLevel::Warn, "SfxSync: manifest parse failed or empty");
        m_running = false;
        return;
    }
    const QString folder = hostedDir();
    QDir().mkpath(folder);
    m_queue.clear();
    m_changed = 0;

    for (const Pending& entry : std::as_const(manifest.entries))
        if (sfxLocalDigest(folder + QStringLiteral("/%1.wav").arg(entry.key)) != entry.sha256)
            m_queue.append(entry);

    const QSet<QString> listed(manifest.listed.cbegin(), manifest.listed.cend());
    const QFileInfoList local =
        QDir(folder).entryInfoList({QStringLiteral("*.wav")}, QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo& info : local) {
        // completeBaseName strips only the last suffix, so "a.b.wav" gives "a.b" and matches that
        // key; baseName would give "a" and the file would be deleted.
        if (listed.contains(info.completeBaseName()))
            continue;
        if (QFile::remove(info.absoluteFilePath())) {
            ++m_changed;
            logFormatted(LogLevel::Info, "SfxSync: pruned delisted cue {}", info.fileName().toStdString());
        }
    }

    if (!m_queue.isEmpty()) {
        logFormatted(LogLevel::Info, "SfxSync: {} cue(s) to fetch", m_queue.size());
        fetchNext();
        return;
    }
    logFormatted(LogLevel::Info, "SfxSync: hosted pack up to date");
    // Cleared before the signal, so a directly connected slot may call start again.
    m_running = false;
    if (m_changed >= 1)
        emit packUpdated(m_changed);
}

void SfxSync::fetchNext() {
    if (m_queue.isEmpty()) {
        m_running = false;
        if (m_changed >= 1) {
            logFormatted(LogLevel::Info, "SfxSync: hosted pack updated ({} file(s))", m_changed);
            emit packUpdated(m_changed);
        }
        return;
    }
    const Pending pending = m_queue.takeFirst();
    QNetworkReply* reply =
        sharedGet(this, sfxRequest(serviceBaseUrl() + QStringLiteral("/sfx/") + pending.file, 20000));
    // A cue is a short file: a body past the ceiling is cut off rather than held in memory.
    replyreader::read(
        reply, ReplyKind::Download, this,
        [this, pending](const ReplyEnd& end) {
            if (end.refused) {
                logFormatted(LogLevel::Warn, "SfxSync: {} is larger than a cue may be — dropped",
                             pending.key.toStdString());
            } else if (end.ok()) {
                const QByteArray& body = end.body;
                if (sfxHex(body) == pending.sha256) {
                    // QSaveFile writes to a temporary file, so the old cue stays in place until
                    // the commit; a failed open or a short write skips the commit and leaves the
                    // count alone.
                    QSaveFile out(hostedDir() + QStringLiteral("/%1.wav").arg(pending.key));
                    if (out.open(QIODevice::WriteOnly) && out.write(body) == body.size() && commitWhole(out))
                        ++m_changed;
                } else {
                    logFormatted(LogLevel::Warn, "SfxSync: hash mismatch for {} — dropped", pending.key.toStdString());
                }
            }
            // Runs after success and failure alike, so one bad cue does not hold up the rest. Each
            // download takes one entry off the queue, and the call that finds it empty ends the
            // run.
            fetchNext();
        },
        ReplyBounds{kMaxCueBytes});
}

} // namespace quorvane
