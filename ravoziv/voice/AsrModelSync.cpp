// The recogniser's hosted model: manifest, file-by-file or archive install; see AsrModelSync.h.
#include "voice/AsrModelSync.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

#include "core/Logging.h"
#include "core/StoredFile.h"
#include "voice/AsrEngine.h"

namespace quorvane {

namespace {

// Stands in wherever no usable folder name is at hand: currentUnpackDir falls back to it when the
// record is absent or unusable, and readManifest when the manifest's unpackDir is not a plain
// name.
constexpr const char* kAsrModel = "sherpa-onnx-streaming-zipformer-en-2023-06-26";

// Tries one part of the model, such as "encoder", under each file name it may carry:
// "encoder.onnx", "encoder-epoch-99-avg-1.int8.onnx" and so on. Encoder, decoder and joiner are
// looked up separately, so their suffixes need not agree. It tests existence only, not content.
bool hasNetwork(const QString& folder, const char* part) {
    static const char* const kSuffixes[] = {".onnx",
                                            ".int8.onnx",
                                            "-epoch-99-avg-1.int8.onnx",
                                            "-epoch-99-avg-1-chunk-16-left-128.int8.onnx",
                                            "-epoch-99-avg-1.onnx",
                                            "-epoch-99-avg-1-chunk-16-left-128.onnx"};
    for (const char* suffix : kSuffixes)
        if (QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(part) + QLatin1String(suffix)))
            return true;
    return false;
}

// A folder name the manifest or the marker may name: one plain path segment.
bool plainFolderName(const QString& name) {
    // The name is later joined to the hosted folder and to a request path, so a separator or ".."
    // would let it point outside both. An empty name fails too, as it would mean the hosted folder
    // itself.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1String(".."));
}

} // namespace

AsrModelSync::AsrModelSync(QObject* parent) : ModelSyncBase("AsrModelSync", parent) {
    // Joins the worker while the application is still shutting down in order. Without an
    // application object the destructor's join is the only one.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &AsrModelSync::joinInstallWorker);
}

// The join comes before the members are destroyed, because the worker is one of them and its
// install may still be going.
AsrModelSync::~AsrModelSync() { joinInstallWorker(); }

QString AsrModelSync::defaultModelName() { return QString::fromLatin1(kAsrModel); }

QString AsrModelSync::hostedModelDir() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/asr-hosted");
}

// Names the folder the last install recorded, so that a manifest may move the model to a new
// folder without the old path being assumed. It reads at most 4096 bytes and trims the line end; a
// missing, empty or path-like record gives the default name.
QString AsrModelSync::currentUnpackDir() {
    QFile f(hostedModelDir() + QStringLiteral("/.synced-dir"));
    if (f.open(QIODevice::ReadOnly)) {
        const QString name = QString::fromUtf8(f.read(4096)).trimmed();
        if (!name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
            name != QLatin1String(".."))
            return name;
    }
    return defaultModelName();
}

// Only composes the path. The folder may not exist yet, so onManifest pairs this with
// modelQualifies before it relies on the model.
QString AsrModelSync::syncedModelDir() { return hostedModelDir() + QLatin1Char('/') + currentUnpackDir(); }

QString AsrModelSync::readMarker() { return modelinstall::readMarker(hostedModelDir()); }

void AsrModelSync::writeMarker(const QString& sha) { modelinstall::writeMarker(hostedModelDir(), sha); }

void AsrModelSync::writeSyncedDir(const QString& folderName) {
    modelinstall::writeSyncedDir(hostedModelDir(), folderName);
}

// Deletes the sibling folders of the model in use, including any "<name>.old-<tag>" left by an
// interrupted swap. Names with a leading dot are spared, which covers staging folders such as
// ".tmp-files-<tag>", and links are not followed. Call it only once `keep` is the recorded folder,
// or the recogniser's current model goes.
void AsrModelSync::removeStaleModelDirs(const QString& keep) {
    const QString hosted = hostedModelDir();
    for (const QString& name : QDir(hosted).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        if (name != keep && !name.startsWith(QLatin1Char('.')))
            QDir(hosted + QLatin1Char('/') + name).removeRecursively();
}

// Decides whether a folder can be used as a model by the presence of its files. It gates three
// moments: keeping the installed model, accepting a staged one, and, through layout(), the shared
// installer's check. The pocketsphinx layout is enough by itself; otherwise the tokens and all
// three networks must be there.
bool AsrModelSync::modelQualifies(const QString& folder) {
    if (folder.isEmpty())
        return false;
    if (AsrEngine::pocketsphinxLayout(folder))
        return true;
    return QFileInfo::exists(folder + QStringLiteral("/tokens.txt")) && hasNetwork(folder, "encoder") &&
           hasNetwork(folder, "decoder") && hasNetwork(folder, "joiner");
}

// Bounds a download by what the manifest declares, with a quarter to spare. A declared 1000 bytes
// allows 1250; a declared archive of 400000000 would allow 500000000 and is cut to
// kMaxArchiveBytes, 419430400. Zero or a negative size counts as undeclared.
qint64 AsrModelSync::ceilingFor(qint64 declaredBytes, qint64 limit) {
    if (declaredBytes < 1)
        return limit;
    return std::min<qint64>(qint64(double(declaredBytes) * 1.25), limit);
}

// Describes this model to the shared install code, so that archive and fixture installs use the
// same folder, qualifying test and messages. The file-by-file path does not use it and does its
// own checks in finalizeUnpacked.
modelinstall::Layout AsrModelSync::layout() {
    modelinstall::Layout l;
    l.hostedDir = hostedModelDir();
    l.modelName = defaultModelName();
    l.qualifies = &AsrModelSync::modelQualifies;
    l.notAModel = QStringLiteral("extracted tree missing tokens.txt / encoder onnx — not a valid ASR model");
    l.notCommitted = QStringLiteral("committed model missing qualifier files");
    l.recordsFolderName = true;
    l.component = "AsrModelSync";
    return l;
}

bool AsrModelSync::verifyAndInstall(const QByteArray& archive, const QString& sha, qint64 minimumBytes, QString* reason,
                                    std::atomic<bool>* cancel) {
    return modelinstall::verifyAndInstall(layout(), archive, sha, minimumBytes, reason, cancel);
}

void AsrModelSync::start() {
    // One run at a time: the staging folder, file index and expected hash are members that a
    // second run would overwrite. For that reason each way a run ends below has to clear
    // m_running, or later calls would do nothing.
    if (m_running)
        return;
    fetchManifest(QStringLiteral("/models/asr/manifest.json"), "keeping synced ASR model / SAPI fallback");
}

// Turns the manifest into a plan without touching disk or network. Bytes that are not a JSON
// object give an empty object and so an empty sha256, which onManifest takes as a failed parse.
// Hashes are lower-cased here because later comparisons are exact.
AsrModelSync::ManifestPlan AsrModelSync::readManifest(const QByteArray& bytes) {
    const QJsonObject m = QJsonDocument::fromJson(bytes).object();
    ManifestPlan plan;
    plan.sha256 = m.value(QStringLiteral("sha256")).toString().toLower();
    plan.bytes = declaredBytes(m.value(QStringLiteral("bytes")));
    // The archive name is a file beside the manifest, never a path.
    const QString archive = m.value(QStringLiteral("archive")).toString();
    if (plainFolderName(archive) && !archive.startsWith(QLatin1Char('.')))
        plan.archive = archive;
    plan.unpackDir = m.value(QStringLiteral("unpackDir")).toString().trimmed();
    if (!plainFolderName(plan.unpackDir))
        plan.unpackDir = defaultModelName();
    const QJsonArray files = m.value(QStringLiteral("files")).toArray();
    // Taken from the raw list, before entries are dropped. A manifest whose entries are all
    // unusable therefore still counts as listing files, and onManifest ends the run instead of
    // turning to the archive.
    plan.listsFiles = !files.isEmpty();
    for (const QJsonValue& v : files) {
        const QJsonObject f = v.toObject();
        PendingFile entry{f.value(QStringLiteral("name")).toString(),
                          f.value(QStringLiteral("sha256")).toString().toLower(),
                          declaredBytes(f.value(QStringLiteral("bytes")))};
        // An entry without a name or hash, or with a path the installer objects to, is left out
        // and the rest are kept. Whether the remainder makes a model is settled on the staged
        // folder in finalizeUnpacked.
        if (!entry.name.isEmpty() && !entry.sha256.isEmpty() && modelinstall::entryPathFault(entry.name).isEmpty())
            plan.files.append(entry);
    }
    return plan;
}

void AsrModelSync::onManifest(const QByteArray& bytes) {
    const ManifestPlan plan = readManifest(bytes);
    if (plan.sha256.isEmpty()) {
        logFormatted(LogLevel::Warn, "AsrModelSync: manifest parse failed or empty");
        m_running = false;
        return;
    }
    // Both tests are needed: the marker alone would still match after model files had been deleted
    // from the folder, and that model would then not be fetched again.
    if (readMarker() == plan.sha256 && modelQualifies(syncedModelDir())) {
        logFormatted(LogLevel::Info, "AsrModelSync: hosted ASR model up to date");
        m_running = false;
        emit modelReady(syncedModelDir());
        return;
    }
    m_unpackDir = plan.unpackDir;
    m_expectedSha = plan.sha256;
    if (!plan.listsFiles) {
        if (plan.archive.isEmpty()) {
            logFormatted(LogLevel::Warn, "AsrModelSync: manifest has neither files[] nor archive");
            m_running = false;
            return;
        }
        m_archiveName = plan.archive;
        m_declaredBytes = plan.bytes;
        logFormatted(LogLevel::Info, "AsrModelSync: fetching ASR model {} (~{} bytes)", plan.archive.toStdString(),
                     plan.bytes);
        fetchArchive();
        return;
    }
    m_pending = plan.files;
    if (m_pending.isEmpty()) {
        logFormatted(LogLevel::Warn, "AsrModelSync: manifest 'files' present but empty");
        m_running = false;
        return;
    }
    // Staging lies inside the hosted folder, so the final step can be a rename of the whole folder
    // beside its target. The tag keeps runs apart, and the folder is emptied first in case the
    // name was used before.
    m_stagingDir = hostedModelDir() + QStringLiteral("/.tmp-files-") + modelinstall::nowTag();
    QDir(m_stagingDir).removeRecursively();
    QDir().mkpath(m_stagingDir);
    m_nextFile = 0;
    logFormatted(
        LogLevel::Info,
        "AsrModelSync: fetching ASR model UNPACKED ({} files, ~{} bytes) — no extraction (cross-platform path)",
        m_pending.size(), plan.bytes);
    fetchNextFile();
}

// The common end of a failed file-by-file run: it drops the staged files and leaves the installed
// model alone. An empty reason ends the run without the error signal, as for a failed request.
void AsrModelSync::failUnpacked(const QString& reason) {
    QDir(m_stagingDir).removeRecursively();
    m_running = false;
    if (!reason.isEmpty())
        emit error(reason);
}

// Fetches the files one after another: the completion handler advances m_nextFile and calls this
// again, until the index reaches the list's end and the staged folder is finalised.
void AsrModelSync::fetchNextFile() {
    if (m_nextFile >= m_pending.size()) {
        finalizeUnpacked();
        return;
    }
    const PendingFile entry = m_pending.at(m_nextFile);
    QNetworkReply* reply = get(QStringLiteral("/models/asr/") + m_unpackDir + QLatin1Char('/') + entry.name, 0);
    if (!reply) {
        failUnpacked(QString());
        return;
    }
    const QString target = m_stagingDir + QLatin1Char('/') + entry.name;
    // An entry name may hold subfolders, and the save file does not create them.
    QDir().mkpath(QFileInfo(target).absolutePath());
    // The reply owns the save file, so deleting the reply also frees the file; the handler must
    // not use it after that.
    auto* file = new QSaveFile(target, reply);
    if (!file->open(QIODevice::WriteOnly)) {
        reply->abort();
        reply->deleteLater();
        failUnpacked(QStringLiteral("cannot open model file: %1").arg(entry.name));
        return;
    }
    streamToFile(reply, file, {.ceiling = ceilingFor(entry.bytes, kMaxFileBytes)}, nullptr,
                 [this, file, entry](QNetworkReply* done, const QString& digest, const QString& writeFailure) {
                     // Tested before the network error because the two end differently: a write
                     // failure is reported through error(), while a failed fetch is only logged.
                     if (!writeFailure.isEmpty()) {
                         logFormatted(LogLevel::Warn, "AsrModelSync: {} could not be written ({}) — keeping prior model",
                                      entry.name.toStdString(), writeFailure.toStdString());
                         file->cancelWriting();
                         failUnpacked(QStringLiteral("cannot write model file: %1 (%2)").arg(entry.name, writeFailure));
                         return;
                     }
                     if (done->error() != QNetworkReply::NoError) {
                         logFormatted(LogLevel::Info, "AsrModelSync: file fetch failed ({}: {}) — keeping prior model",
                                      entry.name.toStdString(), done->errorString().toStdString());
                         file->cancelWriting();
                         failUnpacked(QString());
                         return;
                     }
                     if (digest != entry.sha256) {
                         logFormatted(LogLevel::Warn, "AsrModelSync: file sha256 mismatch ({}) — rejected",
                                      entry.name.toStdString());
                         file->cancelWriting();
                         failUnpacked(QStringLiteral("model file sha256 mismatch: %1").arg(entry.name));
                         return;
                     }
                     // The file takes its real name only on commit, so a file that failed an
                     // earlier check never appears under that name in staging.
                     if (!commitWhole(*file)) {
                         failUnpacked(QStringLiteral("cannot write model file: %1 (%2)").arg(entry.name, writeRefusal(*file)));
                         return;
                     }
                     ++m_nextFile;
                     fetchNextFile();
                 });
}

void AsrModelSync::finalizeUnpacked() {
    // Everything is checked while the new model is still in staging, before the installed folder
    // is touched. The size floor, 40 MiB over the whole tree, stops a set of files that has the
    // right names but too little in them.
    if (!modelQualifies(m_stagingDir))
        return failUnpacked(QStringLiteral("downloaded model missing tokens.txt / encoder onnx"));
    const qint64 sum = modelinstall::treeBytes(m_stagingDir);
    if (sum < kMinimumModelBytes)
        return failUnpacked(
            QStringLiteral("downloaded model too small (%1 < %2 bytes)").arg(sum).arg(kMinimumModelBytes));
    const QString hosted = hostedModelDir();
    const QString target = hosted + QLatin1Char('/') + m_unpackDir;
    QString aside;
    // The old folder is moved aside, not deleted, so that it can be put back if the second rename
    // fails. If it cannot be moved, it stays where it is and only staging is dropped.
    if (QFileInfo::exists(target)) {
        aside = target + QStringLiteral(".old-") + modelinstall::nowTag();
        if (!QDir().rename(target, aside))
            return failUnpacked(QStringLiteral("cannot replace existing model dir"));
    }
    if (!QDir().rename(m_stagingDir, target)) {
        if (!aside.isEmpty())
            QDir().rename(aside, target);
        return failUnpacked(QStringLiteral("atomic rename into target failed"));
    }
    if (!aside.isEmpty())
        QDir(aside).removeRecursively();
    // The order matters. With the folder name written first, a stop before the marker leaves the
    // old hash, and the next run fetches again. The other way round, the new hash could stand
    // beside the old folder name, and the old model would pass as up to date. Stale folders go
    // last, when nothing recorded points to them.
    writeSyncedDir(m_unpackDir);
    writeMarker(m_expectedSha);
    removeStaleModelDirs(m_unpackDir);
    logFormatted(LogLevel::Info, "AsrModelSync: ASR model installed UNPACKED at {}", syncedModelDir().toStdString());
    m_running = false;
    emit modelReady(syncedModelDir());
}

void AsrModelSync::fetchArchive() {
    QNetworkReply* reply = get(QStringLiteral("/models/asr/") + m_archiveName, 0);
    if (!reply) {
        m_running = false;
        return;
    }
    // The install step gets its own copy of the hash and calls a static function, so it reads no
    // members while it runs on the worker.
    const QString sha = m_expectedSha;
    modelinstall::fetchAndInstall(
        this, reply, ceilingFor(m_declaredBytes, kMaxArchiveBytes), "AsrModelSync", m_worker,
        QStringLiteral("asr-model-install"),
        [sha](const QByteArray& body, QString* why, std::atomic<bool>* cancel) {
            return verifyAndInstall(body, sha, kMinimumModelBytes, why, cancel);
        },
        [this] { m_running = false; },
        [this](bool ok, const QString& why) {
            m_running = false;
            if (ok) {
                logFormatted(LogLevel::Info, "AsrModelSync: ASR model installed at {}", syncedModelDir().toStdString());
                emit modelReady(syncedModelDir());
            } else {
                logFormatted(LogLevel::Warn, "AsrModelSync: install rejected — {}", why.toStdString());
                emit error(why);
            }
        });
}

// Installs from bytes in hand, without a request, and announces the model as a download would. On
// failure it returns false with the reason in `reason` and emits nothing.
bool AsrModelSync::syncFromFixture(const QByteArray& manifest, const QByteArray& archive, QString* reason) {
    if (!modelinstall::installFromFixture(layout(), syncedModelDir(), manifest, archive, reason))
        return false;
    emit modelReady(syncedModelDir());
    return true;
}

// Can run twice, at aboutToQuit and again from the destructor, so joining has to remain harmless
// when no install is running.
void AsrModelSync::joinInstallWorker() { m_worker.join(); }

} // namespace quorvane
