#include "voice/VoiceModelSync.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtGui/private/qzipreader_p.h>

#include <algorithm>
#include <cmath>

#include "core/Logging.h"
#include "services/ServiceAddress.h"

namespace quorvane {

namespace {

constexpr const char* kVmsModel = "vits-piper-en_US-libritts-high";

// The manifest names an archive file beside it on the service, never a path.
bool vmsPlainName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char(':'));
}

bool vmsFail(QString* reason, const QString& text, const QString& tempDir = QString()) {
    if (!tempDir.isEmpty())
        QDir(tempDir).removeRecursively();
    if (reason)
        *reason = text;
    return false;
}

bool vmsCancelled(std::atomic<bool>* cancel) { return cancel && cancel->load(); }

// The entry names as the archive stores them. The zip reader hands out cleaned names, which
// would hide an archive built to escape; the paths are judged as written. False when the
// central directory does not hold together.
bool vmsStoredNames(const QByteArray& zip, QStringList* names) {
    const auto u16 = [&zip](qsizetype at) { return quint32(quint8(zip[at])) | quint32(quint8(zip[at + 1])) << 8; };
    const auto u32 = [&](qsizetype at) { return u16(at) | u16(at + 2) << 16; };
    qsizetype end = -1;
    for (qsizetype at = zip.size() - 22; at >= 0 && at >= zip.size() - 22 - 65535; --at)
        if (u32(at) == 0x06054b50) {
            end = at;
            break;
        }
    if (end < 0)
        return false;
    const quint32 count = u16(end + 10);
    qsizetype at = qsizetype(u32(end + 16));
    for (quint32 i = 0; i < count; ++i) {
        if (at < 0 || at + 46 > end || u32(at) != 0x02014b50)
            return false;
        const qsizetype nameLength = u16(at + 28), extra = u16(at + 30), comment = u16(at + 32);
        if (at + 46 + nameLength > end)
            return false;
        names->append(QString::fromUtf8(zip.constData() + at + 46, nameLength));
        at += 46 + nameLength + extra + comment;
    }
    return true;
}

} // namespace

VoiceModelSync::VoiceModelSync(QObject* parent) : QObject(parent) {
    net = new QNetworkAccessManager(this);
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &VoiceModelSync::joinInstallWorker);
}

VoiceModelSync::~VoiceModelSync() { joinInstallWorker(); }

QString VoiceModelSync::hostedModelDir() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/squawk-hosted");
}

QString VoiceModelSync::syncedLibrittsDir() { return hostedModelDir() + QLatin1Char('/') + QLatin1String(kVmsModel); }

QString VoiceModelSync::readMarker() {
    QFile f(hostedModelDir() + QStringLiteral("/.synced-sha256"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.read(256)).trimmed().toLower();
}

void VoiceModelSync::writeMarker(const QString& sha) {
    QDir().mkpath(hostedModelDir());
    QSaveFile f(hostedModelDir() + QStringLiteral("/.synced-sha256"));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(sha.toLower().toLatin1());
        f.commit();
    }
}

bool VoiceModelSync::modelQualifies(const QString& folder) {
    return !folder.isEmpty() && QFileInfo(folder + QStringLiteral("/tokens.txt")).isFile();
}

qint64 VoiceModelSync::sizeCeiling(qint64 expected) {
    if (expected < 1)
        return kMaxArchiveBytes;
    return std::min<qint64>(qint64(double(expected) * 1.25), kMaxArchiveBytes);
}

bool VoiceModelSync::helperCanUseHostedModel() { return false; }

void VoiceModelSync::start() {
    if (running)
        return;
    running = true;
    QNetworkRequest request(QUrl(serviceBaseUrl() + QStringLiteral("/models/squawk/manifest.json")));
    request.setTransferTimeout(15000);
    QNetworkReply* reply = net->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            logFormatted(LogLevel::Info, "VoiceModelSync: manifest unavailable ({}) — keeping synced model / SAPI fallback",
                         reply->errorString().toStdString());
            running = false;
            return;
        }
        // A manifest is a few lines; a larger answer is not one.
        onManifest(reply->read(1024 * 1024));
    });
}

void VoiceModelSync::onManifest(const QByteArray& bytes) {
    const QJsonObject m = QJsonDocument::fromJson(bytes).object();
    const QString archive = m.value(QStringLiteral("archive")).toString();
    const QString sha = m.value(QStringLiteral("sha256")).toString().toLower();
    const double size = m.value(QStringLiteral("bytes")).toDouble(0);
    if (archive.isEmpty() || sha.isEmpty() || !vmsPlainName(archive)) {
        logFormatted(LogLevel::Warn, "VoiceModelSync: manifest parse failed or empty");
        running = false;
        return;
    }
    if (readMarker() == sha && modelQualifies(syncedLibrittsDir())) {
        logFormatted(LogLevel::Info, "VoiceModelSync: hosted voice model up to date");
        running = false;
        emit modelReady(syncedLibrittsDir());
        return;
    }
    archiveName = archive;
    expectedSha = sha;
    expectedBytes = std::isfinite(size) && size > 0 && size < 9.0e15 ? qint64(size) : 0;
    logFormatted(LogLevel::Info, "VoiceModelSync: fetching voice model {} (~{} bytes)", archive.toStdString(), expectedBytes);
    fetchArchive();
}

void VoiceModelSync::fetchArchive() {
    QNetworkRequest request(QUrl(serviceBaseUrl() + QStringLiteral("/models/squawk/") + archiveName));
    QNetworkReply* reply = net->get(request);
    const qint64 ceiling = sizeCeiling(expectedBytes);
    auto* idle = new QTimer(reply);
    idle->setSingleShot(true);
    idle->setInterval(60000);
    connect(idle, &QTimer::timeout, reply, [reply] {
        if (reply->isRunning()) {
            logFormatted(LogLevel::Info, "VoiceModelSync: archive GET idle-timeout — no progress; aborting, keeping prior model");
            reply->abort();
        }
    });
    idle->start();
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, idle, ceiling](qint64 received, qint64) {
        idle->start();
        if (received > ceiling && reply->isRunning()) {
            logFormatted(LogLevel::Warn, "VoiceModelSync: archive exceeds size ceiling ({} > {} bytes) — aborting, keeping prior model",
                         received, ceiling);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            logFormatted(LogLevel::Info, "VoiceModelSync: archive fetch failed ({}) — keeping prior model",
                         reply->errorString().toStdString());
            running = false;
            return;
        }
        const QByteArray body = reply->readAll();
        cancel = std::make_shared<std::atomic<bool>>(false);
        auto ok = std::make_shared<bool>(false);
        auto why = std::make_shared<QString>();
        const QString sha = expectedSha;
        auto flag = cancel;
        QThread* thread = QThread::create([body, sha, ok, why, flag] {
            *ok = verifyAndInstall(body, sha, kMinimumModelBytes, why.get(), flag.get());
        });
        thread->setObjectName(QStringLiteral("voice-model-install"));
        worker = thread;
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        connect(thread, &QThread::finished, this, [this, thread, ok, why] {
            if (worker == thread)
                worker = nullptr;
            running = false;
            if (*ok) {
                logFormatted(LogLevel::Info, "VoiceModelSync: voice model installed at {}", syncedLibrittsDir().toStdString());
                emit modelReady(syncedLibrittsDir());
            } else {
                logFormatted(LogLevel::Warn, "VoiceModelSync: install rejected — {}", why->toStdString());
                emit error(*why);
            }
        });
        thread->start();
    });
}

bool VoiceModelSync::syncFromFixture(const QByteArray& manifest, const QByteArray& archive, QString* reason) {
    const QString sha =
        QJsonDocument::fromJson(manifest).object().value(QStringLiteral("sha256")).toString().toLower();
    if (sha.isEmpty())
        return vmsFail(reason, QStringLiteral("manifest missing sha256"));
    if (readMarker() == sha && modelQualifies(syncedLibrittsDir())) {
        emit modelReady(syncedLibrittsDir());
        return true;
    }
    if (!verifyAndInstall(archive, sha, 0, reason, nullptr))
        return false;
    emit modelReady(syncedLibrittsDir());
    return true;
}

bool VoiceModelSync::verifyAndInstall(const QByteArray& archive, const QString& sha, qint64 minimumBytes,
                                      QString* reason, std::atomic<bool>* cancel) {
    const QString got = QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex());
    const QString expected = sha.toLower();
    if (got != expected)
        return vmsFail(reason, QStringLiteral("archive sha256 mismatch (got %1, expected %2) — archive rejected, not extracted")
                                   .arg(got, expected));
    const QString hosted = hostedModelDir();
    QDir().mkpath(hosted);
    const QStringList leftovers = QDir(hosted).entryList({QStringLiteral(".tmp-extract-*")},
                                                         QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& old : leftovers)
        QDir(hosted + QLatin1Char('/') + old).removeRecursively();
    if (vmsCancelled(cancel))
        return vmsFail(reason, QStringLiteral("install cancelled (quit)"));
    const QString temp = hosted + QStringLiteral("/.tmp-extract-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    QDir().mkpath(temp);
    const QString staged = temp + QStringLiteral("/.archive.zip");
    {
        QSaveFile file(staged);
        if (!file.open(QIODevice::WriteOnly) || file.write(archive) != archive.size() || !file.commit())
            return vmsFail(reason, QStringLiteral("cannot stage archive to disk"), temp);
    }
    if (vmsCancelled(cancel))
        return vmsFail(reason, QStringLiteral("install cancelled (quit)"), temp);
    {
        QZipReader zip(staged);
        QStringList stored;
        if (!zip.isReadable() || zip.status() != QZipReader::NoError || !vmsStoredNames(archive, &stored))
            return vmsFail(reason, QStringLiteral("archive is not a readable zip"), temp);
        const QList<QZipReader::FileInfo> entries = zip.fileInfoList();
        if (entries.isEmpty())
            return vmsFail(reason, QStringLiteral("archive contains no entries"), temp);
        for (const QString& path : stored) {
            if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')) ||
                (path.size() > 1 && path.at(1) == QLatin1Char(':')))
                return vmsFail(reason, QStringLiteral("zip-slip: absolute path entry '%1'").arg(path), temp);
            const QString clean = QDir::cleanPath(path);
            if (clean.startsWith(QLatin1String("../")) || clean == QLatin1String("..") || clean.contains(QLatin1String("/../")))
                return vmsFail(reason, QStringLiteral("zip-slip: traversal entry '%1'").arg(path), temp);
        }
        qint64 total = 0;
        for (const QZipReader::FileInfo& e : entries) {
            const QString path = e.filePath;
            // A link could point the next entry's write anywhere on the machine.
            if (e.isSymLink)
                return vmsFail(reason, QStringLiteral("zip-slip: link entry '%1'").arg(path), temp);
            total += std::max<qint64>(e.size, 0);
            if (total > kMaxUnpackedBytes)
                return vmsFail(reason, QStringLiteral("archive unpacks past %1 bytes — rejected").arg(kMaxUnpackedBytes), temp);
        }
        logFormatted(LogLevel::Info, "VoiceModelSync: no system tar (Wine/CrossOver or older Windows) - using in-process unzip");
        const QString root = QDir(temp).canonicalPath() + QLatin1Char('/');
        for (const QZipReader::FileInfo& e : entries) {
            if (vmsCancelled(cancel))
                return vmsFail(reason, QStringLiteral("install cancelled (quit)"), temp);
            const QString target = QDir::cleanPath(temp + QLatin1Char('/') + e.filePath);
            const QString parent = e.isDir ? target : QFileInfo(target).absolutePath();
            if (!QDir().mkpath(parent))
                return vmsFail(reason, QStringLiteral("archive extraction failed (tried system tar + in-process unzip)"), temp);
            // The folder an entry lands in, with every link resolved, stays inside the temporary folder.
            const QString canonical = QDir(parent).canonicalPath() + QLatin1Char('/');
            if (!canonical.startsWith(root))
                return vmsFail(reason, QStringLiteral("zip-slip: traversal entry '%1'").arg(e.filePath), temp);
            if (e.isDir)
                continue;
            QFile out(target);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(zip.fileData(e.filePath)) < 0)
                return vmsFail(reason, QStringLiteral("archive extraction failed (tried system tar + in-process unzip)"), temp);
        }
    }
    QFile::remove(staged);
    if (vmsCancelled(cancel))
        return vmsFail(reason, QStringLiteral("install cancelled (quit)"), temp);
    QString candidate = temp + QLatin1Char('/') + QLatin1String(kVmsModel);
    if (!modelQualifies(candidate))
        candidate = modelQualifies(temp) ? temp : QString();
    if (candidate.isEmpty())
        return vmsFail(reason, QStringLiteral("extracted tree missing tokens.txt — not a valid voice model"), temp);
    if (minimumBytes > 0) {
        qint64 sum = 0;
        QDirIterator it(candidate, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            sum += it.fileInfo().size();
        }
        if (sum < minimumBytes)
            return vmsFail(reason, QStringLiteral("extracted model too small (%1 < %2 bytes) — truncated extraction rejected")
                                       .arg(sum)
                                       .arg(minimumBytes),
                           temp);
    }
    const QString target = syncedLibrittsDir();
    QString backup;
    if (QFileInfo::exists(target)) {
        backup = target + QStringLiteral(".old-") + QString::number(QDateTime::currentMSecsSinceEpoch());
        if (!QDir().rename(target, backup))
            return vmsFail(reason, QStringLiteral("cannot replace existing model dir"), temp);
    }
    if (candidate == temp) {
        // The model is the archive's top level: the temporary folder itself moves in.
        if (!QDir().rename(temp, target)) {
            if (!backup.isEmpty())
                QDir().rename(backup, target);
            return vmsFail(reason, QStringLiteral("atomic rename into target failed"), temp);
        }
    } else if (!QDir().rename(candidate, target)) {
        if (!backup.isEmpty())
            QDir().rename(backup, target);
        return vmsFail(reason, QStringLiteral("atomic rename into target failed"), temp);
    }
    if (!modelQualifies(target))
        return vmsFail(reason, QStringLiteral("committed model missing tokens.txt"), candidate == temp ? QString() : temp);
    if (candidate != temp)
        QDir(temp).removeRecursively();
    if (!backup.isEmpty())
        QDir(backup).removeRecursively();
    writeMarker(expected);
    return true;
}

void VoiceModelSync::joinInstallWorker() {
    if (cancel)
        cancel->store(true);
    if (worker) {
        worker->wait();
        worker = nullptr;
    }
}

} // namespace quorvane
