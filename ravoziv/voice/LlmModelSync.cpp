// The co-pilot's hosted language model: manifest, streamed download, replacing rename; see
// LlmModelSync.h.
#include "voice/LlmModelSync.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "core/LiveSettings.h"
#include "core/PreferenceReaders.h"
#include "core/Logging.h"
#include "core/StoredFile.h"
#include "voice/LlmEngine.h"
#include "voice/ModelInstall.h"

namespace quorvane {

namespace {

// The leading slash lets it be appended straight to the folder path. The name does not end in
// ".gguf", so neither the model searches nor the clean-ups of this folder pick it up.
constexpr char kNameRecord[] = "/.synced-file";

// Every visible ".gguf" of the folder but `keep`: models of earlier installs.
void removeOtherModels(const QString& folder, const QString& keep) {
    // Hidden files are not asked for, but a leading dot hides a file only on Unix; the test on the
    // name spares temporary downloads elsewhere too.
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.gguf")}, QDir::Files))
        if (name != keep && !name.startsWith(QLatin1Char('.')))
            QFile::remove(folder + QLatin1Char('/') + name);
}

// A rename that replaces the file at `to` in one step, so the name never stands empty.
bool replacingRename(const QString& from, const QString& to) {
    // QFile::rename would refuse an existing target, while this call replaces it. The error code
    // overload reports failure as a value instead of throwing. Source and target lie in the same
    // folder, so the move does not cross file systems.
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdString()), std::filesystem::path(to.toStdString()), ec);
    return !ec;
}

} // namespace

LlmModelSync::LlmModelSync(QObject* parent) : ModelSyncBase("LlmModelSync", parent) {}

// Only builds the path; fetchModel creates the folder before a download.
QString LlmModelSync::hostedModelDir() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/llm-hosted");
}

QString LlmModelSync::readMarker() { return modelinstall::readMarker(hostedModelDir()); }

void LlmModelSync::writeMarker(const QString& sha) { modelinstall::writeMarker(hostedModelDir(), sha); }

// The name comes from the manifest or the record file and is joined to the folder path, so it must
// not be able to lead out of that folder. The match is case-sensitive and needs a character before
// the extension: "model.GGUF" and ".gguf" both fail, and so does "a..gguf" because of its double
// dot.
bool LlmModelSync::plainModelName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[^./\\\\][^/\\\\]*\\.gguf$"));
    return plain.match(name).hasMatch() && !name.contains(QLatin1String(".."));
}

qint64 LlmModelSync::ceilingFor(qint64 declaredBytes) {
    if (declaredBytes < 1)
        return kMaxModelBytes;
    // A declared 15 bytes gives 16.5, cut to 16. A declared 5,000,000,000 would give 5,500,000,000
    // and is held at 5,368,709,120.
    return std::min<qint64>(qint64(double(declaredBytes) * 1.1), kMaxModelBytes);
}

// Bytes that are not a JSON object give an empty object, so every field comes out empty and
// onManifest refuses the manifest. The digest is lower-cased because it is later compared as plain
// text with the marker and the computed digest.
LlmModelSync::Manifest LlmModelSync::readManifest(const QByteArray& bytes) {
    const QJsonObject m = QJsonDocument::fromJson(bytes).object();
    Manifest out;
    const QString file = m.value(QStringLiteral("file")).toString();
    if (plainModelName(file))
        out.file = file;
    out.sha256 = m.value(QStringLiteral("sha256")).toString().toLower();
    out.bytes = declaredBytes(m.value(QStringLiteral("bytes")));
    return out;
}

QString LlmModelSync::installedName() {
    QFile f(hostedModelDir() + QLatin1String(kNameRecord));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // The read is bounded and the name checked again, since the record is a file on disk that may
    // hold anything by now.
    const QString name = QString::fromUtf8(f.read(4096)).trimmed();
    return plainModelName(name) ? name : QString();
}

QString LlmModelSync::installedModelPath() {
    const QString folder = hostedModelDir();
    // Once a record exists it alone decides: if it is unreadable, holds a bad name or names a
    // missing file, the result is empty, and another model in the folder is not taken instead.
    if (QFileInfo::exists(folder + QLatin1String(kNameRecord))) {
        const QString name = installedName();
        const QString path = folder + QLatin1Char('/') + name;
        return !name.isEmpty() && QFileInfo(path).isFile() ? path : QString();
    }
    const QDir dir(folder);
    const QString first = LlmEngine::firstNonTempGguf(
        dir.exists() ? dir.entryList({QStringLiteral("*.gguf")}, QDir::Files | QDir::Hidden, QDir::Name)
                     : QStringList());
    return first.isEmpty() ? QString() : dir.absoluteFilePath(first);
}

// Stricter than installedModelPath: without a record this is false even if the folder holds a
// usable ".gguf", so onManifest then downloads the model again.
bool LlmModelSync::modelPresent() {
    const QString name = installedName();
    if (name.isEmpty())
        return false;
    const QFileInfo info(hostedModelDir() + QLatin1Char('/') + name);
    return info.isFile() && info.size() >= kMinimumModelBytes;
}

void LlmModelSync::start() {
    // The capture variable stops the sync merely by being set, whatever its value. The assistant
    // setting counts as off when absent.
    if (m_running || qEnvironmentVariableIsSet("QUORVANE_CAPTURE") ||
        !livesettings::flag(QStringLiteral("voice/assistant_enabled"), false))
        return;
    fetchManifest(QStringLiteral("/models/llm/manifest.json"), "assistant model not synced this session");
}

void LlmModelSync::onManifest(const QByteArray& bytes) {
    const Manifest m = readManifest(bytes);
    // A missing size does not make the manifest unusable; ceilingFor then allows the full maximum.
    if (m.file.isEmpty() || m.sha256.isEmpty()) {
        logFormatted(LogLevel::Warn, "LlmModelSync: manifest parse failed or empty");
        // Each path that ends the sync has to clear this flag, or start would return at once from
        // then on.
        m_running = false;
        return;
    }
    // The marker alone is not enough: it outlives a model file that was deleted, and the file
    // check makes that case download again.
    if (readMarker() == m.sha256 && modelPresent()) {
        logFormatted(LogLevel::Info, "LlmModelSync: assistant model up to date");
        m_running = false;
        emit modelReady(installedModelPath());
        return;
    }
    // Kept in members because the download ends in a later callback, where finishDownload needs
    // the name and digest.
    m_fileName = m.file;
    m_expectedSha = m.sha256;
    m_declaredBytes = m.bytes;
    logFormatted(LogLevel::Info, "LlmModelSync: fetching assistant model {} (~{} bytes)", m.file.toStdString(),
                 m.bytes);
    fetchModel();
}

void LlmModelSync::fetchModel() {
    const QString folder = hostedModelDir();
    QDir().mkpath(folder);
    // Clears partial files left by a run that ended in mid-download. They begin with a dot, so
    // QDir::Hidden is needed to see them on Unix.
    for (const QString& stale :
         QDir(folder).entryList({QStringLiteral(".tmp-*.gguf")}, QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(folder + QLatin1Char('/') + stale);
    // The leading dot keeps the model searches from loading an unfinished file, and using the
    // model's own folder lets a plain rename install it.
    const QString tempPath = folder + QStringLiteral("/.tmp-%1.gguf").arg(QDateTime::currentMSecsSinceEpoch());
    QNetworkReply* reply = get(QStringLiteral("/models/llm/") + m_fileName, 0);
    if (!reply) {
        m_running = false;
        return;
    }
    // The reply owns the file object, so it is freed along with the reply; the file on disk must
    // still be removed by name.
    auto* file = new QFile(tempPath, reply);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        logFormatted(LogLevel::Warn, "LlmModelSync: cannot open temp file for model");
        reply->abort();
        reply->deleteLater();
        m_running = false;
        emit failed(Failure::FolderNotWritable);
        return;
    }
    streamToFile(
        reply, file, {.ceiling = ceilingFor(m_declaredBytes), .idleMs = m_idleTimeoutMs, .sayWhy = true},
        [this](qint64 received, qint64 total) { emit progress(received, total); },
        [this, file, tempPath](QNetworkReply* done, const QString& digest, const QString& writeFailure) {
            // Closing flushes what QFile still buffers, so the size that finishDownload measures
            // is complete. Windows would also refuse to rename or remove the file while it is
            // open.
            file->close();
            if (!writeFailure.isEmpty()) {
                // A full disk is the trader's to know; a file cut short is never installed.
                m_running = false;
                QFile::remove(tempPath);
                logFormatted(LogLevel::Warn, "LlmModelSync: the model could not be written ({}) — keeping any prior model",
                             writeFailure.toStdString());
                emit error(QStringLiteral("cannot write the model (%1)").arg(writeFailure), Refusal::CannotWrite);
                return;
            }
            finishDownload(done, tempPath, digest);
        });
}

void LlmModelSync::finishDownload(QNetworkReply* reply, const QString& tempPath, const QString& digest) {
    // Cleared before any signal goes out, so a receiver that calls start again is not turned away
    // by this finished run.
    m_running = false;
    if (reply->error() != QNetworkReply::NoError) {
        logFormatted(LogLevel::Info, "LlmModelSync: download failed ({}) — keeping any prior model",
                     reply->errorString().toStdString());
        QFile::remove(tempPath);
        // A file the manifest names but the service lacks (404) or an outage (5xx) came as an
        // answer, not a cut: saying "connection lost" sends the trader to check the wrong thing.
        m_httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The first match wins, so a stall or an oversized reply keeps its own reason whatever the
        // HTTP status. Otherwise 404 gives ServiceError, while a cut after a 200, or no answer at
        // all (status 0), gives ConnectionLost.
        emit failed(stalledReply(reply)      ? Failure::Stalled
                    : refusedReply(reply)    ? Failure::LargerThanAnnounced
                    : m_httpStatus >= 400    ? Failure::ServiceError
                                             : Failure::ConnectionLost);
        return;
    }
    const qint64 size = QFileInfo(tempPath).size();
    // Checked before the digest, so a short file is reported as too small whatever it holds:
    // 209,715,199 bytes are refused, 209,715,200 go on to the digest check.
    if (size < kMinimumModelBytes) {
        QFile::remove(tempPath);
        emit error(QStringLiteral("downloaded model too small (%1 bytes)").arg(size), Refusal::TooSmall);
        return;
    }
    if (digest != m_expectedSha) {
        QFile::remove(tempPath);
        emit error(QStringLiteral("model sha256 mismatch (got %1, expected %2) — rejected").arg(digest, m_expectedSha),
                   Refusal::DigestMismatch);
        return;
    }
    const QString folder = hostedModelDir();
    const QString finalPath = folder + QLatin1Char('/') + m_fileName;
#ifdef Q_OS_UNIX
    // On the disk before the marker says it is installed.
    if (QFile written(tempPath); written.open(QIODevice::ReadOnly))
        ::fsync(written.handle());
#endif
    // Up to here the earlier model, its record and its marker are untouched, so a failed rename
    // leaves that model loadable.
    if (!replacingRename(tempPath, finalPath)) {
        logFormatted(LogLevel::Warn, "LlmModelSync: cannot commit model (in use?) — will retry next launch");
        QFile::remove(tempPath);
        emit failed(Failure::FolderNotWritable);
        return;
    }
    {
        // Written only after the rename, so that it does not name a model that is not in place
        // yet. QSaveFile writes to a temporary file and swaps it in on commit, which keeps a
        // half-written name from being read.
        QSaveFile record(folder + QLatin1String(kNameRecord));
        if (record.open(QIODevice::WriteOnly)) {
            record.write(m_fileName.toUtf8());
            commitWhole(record);
        }
    }
    // Follows the model and the record: if the program stops earlier, the old marker still differs
    // from the manifest and the next start fetches again.
    writeMarker(m_expectedSha);
    // Comes last so that an earlier model under another name stays on disk until the new one is in
    // place and the step of recording it has passed.
    removeOtherModels(folder, m_fileName);
    logFormatted(LogLevel::Info, "LlmModelSync: assistant model installed at {}", finalPath.toStdString());
    emit modelReady(finalPath);
}

} // namespace quorvane
