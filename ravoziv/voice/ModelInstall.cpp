// The shared model install routine and worker; see ModelInstall.h.
#include "voice/ModelInstall.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSaveFile>
#include <QThread>
#include <QTimer>
#include <QtGui/private/qzipreader_p.h>

#include <algorithm>

#include "core/Logging.h"
#include "core/StoredFile.h"
#include "services/ReplyReader.h"

namespace quorvane::modelinstall {

namespace {

// Every refusal goes through here so that a caller can write return fail(...). A non-empty staging
// path is deleted before the reason is set. A null reason is allowed and only loses the text.
bool fail(QString* reason, const QString& text, const QString& staging = QString()) {
    if (!staging.isEmpty())
        QDir(staging).removeRecursively();
    if (reason)
        *reason = text;
    return false;
}

// A null flag means the install cannot be cancelled, which is how installFromFixture runs it.
bool cancelled(std::atomic<bool>* cancel) { return cancel && cancel->load(); }

// An empty function means the system clock is used. The static lives inside the function, so it is
// built at the first use, whatever the order in which other statics start up.
std::function<qint64()>& clockOverride() {
    static std::function<qint64()> clock;
    return clock;
}

} // namespace

QString nowTag() { return QString::number(clockOverride() ? clockOverride()() : QDateTime::currentMSecsSinceEpoch()); }

void setClockForTest(std::function<qint64()> nowMs) { clockOverride() = std::move(nowMs); }

// Finds the end record from the back of the archive, then walks the central directory it points
// to. Names read before a broken header stay in the list, so the list is of use only when true is
// returned.
bool storedEntryNames(const QByteArray& zip, QStringList* names) {
    // Zip numbers are little-endian. The cast through quint8 comes first because char may be
    // signed: a byte 0x80 would otherwise widen to 0xFFFFFF80 and spoil the upper bits.
    const auto u16 = [&zip](qsizetype at) { return quint32(quint8(zip[at])) | quint32(quint8(zip[at + 1])) << 8; };
    const auto u32 = [&](qsizetype at) { return u16(at) | u16(at + 2) << 16; };
    qsizetype end = -1;
    // The end record has 22 fixed bytes and then a comment of at most 65535, so the search starts
    // 22 bytes before the end and goes back no further than that. With fewer than 22 bytes the
    // start is negative and the loop does not run.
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
        // The 46 fixed bytes of a header, and then its name, must end before the end record, or
        // the read would leave the directory. With a name of 5 bytes and neither extra field nor
        // comment, the next header is expected 51 bytes on.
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

// The absolute forms are tested on the path as written, the climbing ones after cleaning. So
// "a/../x" cleans to "x" and passes, while "a/../../x" cleans to "../x" and is refused. The fault
// quotes the uncleaned path.
QString entryPathFault(const QString& path) {
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')) ||
        (path.size() > 1 && path.at(1) == QLatin1Char(':')))
        return QStringLiteral("zip-slip: absolute path entry '%1'").arg(path);
    const QString clean = QDir::cleanPath(path);
    if (clean.startsWith(QLatin1String("../")) || clean == QLatin1String("..") || clean.contains(QLatin1String("/../")))
        return QStringLiteral("zip-slip: traversal entry '%1'").arg(path);
    return QString();
}

// A missing or unreadable marker gives an empty string, which equals no digest and so leads to a
// new install. Trimming and lower case make the text comparable with a lower-case hex digest.
QString readMarker(const QString& hostedDir) {
    QFile f(hostedDir + QStringLiteral("/.synced-sha256"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.read(256)).trimmed().toLower();
}

// QSaveFile writes beside the marker and replaces it only on commit, so a write that breaks off
// leaves the earlier marker readable. Failure is not reported to the caller.
void writeMarker(const QString& hostedDir, const QString& sha) {
    QDir().mkpath(hostedDir);
    QSaveFile f(hostedDir + QStringLiteral("/.synced-sha256"));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(sha.toLower().toLatin1());
        commitWhole(f);
    }
}

void writeSyncedDir(const QString& hostedDir, const QString& folderName) {
    QDir().mkpath(hostedDir);
    QSaveFile f(hostedDir + QStringLiteral("/.synced-dir"));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(folderName.toUtf8());
        commitWhole(f);
    }
}

qint64 treeBytes(const QString& folder) {
    qint64 sum = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        sum += it.fileInfo().size();
    }
    return sum;
}

// The order carries the guarantees: digest, staging, checks on the entries, extraction, checks on
// the result, swap, and the marker last. Up to the swap the installed model is not touched, and a
// refusal deletes the staging folder. An install broken off before the end leaves no marker with
// the new digest, so the next sync does not take it for finished.
bool verifyAndInstall(const Layout& layout, const QByteArray& archive, const QString& sha, qint64 minimumBytes,
                      QString* reason, std::atomic<bool>* cancel) {
    const QString got = QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex());
    const QString expected = sha.toLower();
    // toHex gives lower-case digits, hence the lowered copy of the expected digest. An empty
    // expected digest cannot match the 64 digits computed here.
    if (got != expected)
        return fail(reason,
                    QStringLiteral("archive sha256 mismatch (got %1, expected %2) — archive rejected, not extracted")
                        .arg(got, expected));
    const QString hosted = layout.hostedDir;
    QDir().mkpath(hosted);
    // Staging folders of runs that ended before their own cleanup are removed first. The Hidden
    // filter is needed because names with a leading dot count as hidden on Unix. This also means
    // two installs must not share a hosted folder at the same time: one would delete the other's
    // staging.
    const QStringList leftovers =
        QDir(hosted).entryList({QStringLiteral(".tmp-extract-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& old : leftovers)
        QDir(hosted + QLatin1Char('/') + old).removeRecursively();
    if (cancelled(cancel))
        return fail(reason, QStringLiteral("install cancelled (quit)"));
    // Staging sits inside the hosted folder, so the later swap is a rename within one directory
    // tree and not a copy from a temporary location elsewhere.
    const QString staging = hosted + QStringLiteral("/.tmp-extract-") + nowTag();
    QDir().mkpath(staging);
    const QString staged = staging + QStringLiteral("/.archive.zip");
    {
        QSaveFile file(staged);
        if (!file.open(QIODevice::WriteOnly) || file.write(archive) != archive.size() || !commitWhole(file))
            return fail(reason, QStringLiteral("cannot stage archive to disk"), staging);
    }
    if (cancelled(cancel))
        return fail(reason, QStringLiteral("install cancelled (quit)"), staging);
    {
        // The archive is read in two ways: the raw bytes give the names as stored, for judging,
        // and the zip reader gives the entries to extract. The enclosing block ends the reader's
        // life before the staged archive is removed, since Windows does not delete a file that is
        // held open.
        QZipReader zip(staged);
        QStringList stored;
        if (!zip.isReadable() || zip.status() != QZipReader::NoError || !storedEntryNames(archive, &stored))
            return fail(reason, QStringLiteral("archive is not a readable zip"), staging);
        const QList<QZipReader::FileInfo> entries = zip.fileInfoList();
        if (entries.isEmpty())
            return fail(reason, QStringLiteral("archive contains no entries"), staging);
        // All stored names are judged before the first entry is written, so a bad name at the very
        // end of the archive still stops it with nothing extracted.
        for (const QString& path : stored)
            if (const QString fault = entryPathFault(path); !fault.isEmpty())
                return fail(reason, fault, staging);
        qint64 total = 0;
        for (const QZipReader::FileInfo& e : entries) {
            // A link could point the next entry's write anywhere on the machine.
            if (e.isSymLink)
                return fail(reason, QStringLiteral("zip-slip: link entry '%1'").arg(e.filePath), staging);
            // These are the sizes the archive declares. The lower bound of 0 keeps a negative size
            // from reducing the sum. With the default cap of 1073741824 bytes, two entries of
            // 600000000 fail at the second one, before extraction starts.
            total += std::max<qint64>(e.size, 0);
            if (total > layout.maxUnpackedBytes)
                return fail(reason,
                            QStringLiteral("archive unpacks past %1 bytes — rejected").arg(layout.maxUnpackedBytes),
                            staging);
        }
        logFormatted(LogLevel::Info, "{}: no system tar (Wine/CrossOver or older Windows) - using in-process unzip",
                     layout.component);
        // The slash at the end makes the prefix test work on whole folder names: without it, a
        // sibling ".tmp-extract-123" would pass as lying inside ".tmp-extract-12".
        const QString root = QDir(staging).canonicalPath() + QLatin1Char('/');
        for (const QZipReader::FileInfo& e : entries) {
            if (cancelled(cancel))
                return fail(reason, QStringLiteral("install cancelled (quit)"), staging);
            const QString target = QDir::cleanPath(staging + QLatin1Char('/') + e.filePath);
            // The parent is created for files too, since an archive need not list its folders. It
            // must exist before the check below, because canonicalPath returns an empty string for
            // a folder that is not there.
            const QString parent = e.isDir ? target : QFileInfo(target).absolutePath();
            if (!QDir().mkpath(parent))
                return fail(reason, QStringLiteral("archive extraction failed (tried system tar + in-process unzip)"),
                            staging);
            // The folder an entry lands in, with every link resolved, stays inside the staging folder.
            if (!(QDir(parent).canonicalPath() + QLatin1Char('/')).startsWith(root))
                return fail(reason, QStringLiteral("zip-slip: traversal entry '%1'").arg(e.filePath), staging);
            if (e.isDir)
                continue;
            QFile out(target);
            const QByteArray data = zip.fileData(e.filePath);
            // A short write or a refused flush (a full disk) is a failed extraction, not a model.
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(data) != data.size() || !out.flush())
                return fail(reason, QStringLiteral("archive extraction failed (tried system tar + in-process unzip)"),
                            staging);
        }
    }
    // The archive copy has to go before the tree is measured and moved. When the model is the
    // archive's top level, staging itself becomes the model folder, and the copy would count
    // towards the size floor and be installed along with it.
    QFile::remove(staged);
    if (cancelled(cancel))
        return fail(reason, QStringLiteral("install cancelled (quit)"), staging);
    // Two archive shapes are accepted: a folder named modelName at the top, tried first, or the
    // model's files directly at the top level.
    QString root = staging + QLatin1Char('/') + layout.modelName;
    if (!layout.qualifies(root))
        root = layout.qualifies(staging) ? staging : QString();
    if (root.isEmpty())
        return fail(reason, layout.notAModel, staging);
    // A floor of 0 or less turns this check off; installFromFixture passes 0.
    if (minimumBytes > 0) {
        const qint64 sum = treeBytes(root);
        if (sum < minimumBytes)
            return fail(reason,
                        QStringLiteral("extracted model too small (%1 < %2 bytes) — truncated extraction rejected")
                            .arg(sum)
                            .arg(minimumBytes),
                        staging);
    }
    const QString target = hosted + QLatin1Char('/') + layout.modelName;
    QString aside;
    // The old folder is renamed and not deleted, which frees the target name for the second rename
    // and leaves something to put back if that rename fails.
    if (QFileInfo::exists(target)) {
        aside = target + QStringLiteral(".old-") + nowTag();
        if (!QDir().rename(target, aside))
            return fail(reason, QStringLiteral("cannot replace existing model dir"), staging);
    }
    if (!QDir().rename(root, target)) {
        if (!aside.isEmpty())
            QDir().rename(aside, target);
        return fail(reason, QStringLiteral("atomic rename into target failed"), staging);
    }
    // The staging folder itself moved in when the model was the archive's top level.
    const QString rest = root == staging ? QString() : staging;
    // From here on `rest` stands in for staging: once staging itself has been moved to the target,
    // its old path no longer exists and nothing is left to delete.
    if (!layout.qualifies(target))
        return fail(reason, layout.notCommitted, rest);
    if (!rest.isEmpty())
        QDir(rest).removeRecursively();
    if (!aside.isEmpty())
        QDir(aside).removeRecursively();
    if (layout.recordsFolderName)
        writeSyncedDir(hosted, layout.modelName);
    writeMarker(hosted, expected);
    return true;
}

// A manifest that is not JSON, or not an object, gives an empty digest and ends as "manifest
// missing sha256". The shortcut needs both tests, since a marker can outlive a model folder that
// was deleted by hand.
bool installFromFixture(const Layout& layout, const QString& readyDir, const QByteArray& manifest,
                        const QByteArray& archive, QString* reason) {
    const QString sha = QJsonDocument::fromJson(manifest).object().value(QStringLiteral("sha256")).toString().toLower();
    if (sha.isEmpty())
        return fail(reason, QStringLiteral("manifest missing sha256"));
    if (readMarker(layout.hostedDir) == sha && layout.qualifies(readyDir))
        return true;
    return verifyAndInstall(layout, archive, sha, 0, reason, nullptr);
}

// Exactly one ending is meant for each download: `failed` when the archive did not arrive, `done`
// when it did and the install ran, well or badly. The worker is captured by reference, so it has
// to outlive the reply.
void fetchAndInstall(QObject* owner, QNetworkReply* reply, qint64 ceiling, const char* component, Worker& worker,
                     const QString& threadName,
                     std::function<bool(const QByteArray& body, QString* reason, std::atomic<bool>* cancel)> install,
                     std::function<void()> failed, std::function<void(bool ok, const QString& reason)> done) {
    // The timer is a child of the reply and goes away with it. Each progress signal starts it
    // again, so a slow download may take an hour as long as no gap reaches 60 seconds.
    auto* idle = new QTimer(reply);
    idle->setSingleShot(true);
    idle->setInterval(60000);
    QObject::connect(idle, &QTimer::timeout, reply, [reply, component] {
        if (reply->isRunning()) {
            logFormatted(LogLevel::Info, "{}: archive GET idle-timeout — no progress; aborting, keeping prior model",
                         component);
            reply->abort();
        }
    });
    idle->start();
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [idle](qint64, qint64) { idle->start(); });
    // Past the ceiling the reader refuses the archive (and logs it); the prior model stays.
    replyreader::read(
        reply, ReplyKind::Download, owner,
        [owner, component, &worker, threadName, install = std::move(install), failed = std::move(failed),
         done = std::move(done)](const ReplyEnd& end) {
            if (!end.ok()) {
                logFormatted(LogLevel::Info, "{}: archive fetch failed ({}) — keeping prior model", component,
                             end.errorText.toStdString());
                failed();
                return;
            }
            // The lambda below holds its own QByteArray, which shares the data and keeps the
            // archive alive while the routine runs on the other thread.
            const QByteArray body = end.body;
            worker.start(
                owner, threadName,
                [install, body](QString* why, std::atomic<bool>* cancel) { return install(body, why, cancel); }, done);
        },
        ReplyBounds{ceiling, 0});
}

// The result, the reason and the flag are shared pointers held by the thread's lambda and the
// handlers, so none of them depends on this frame. Call it only while running() is false: a second
// start replaces m_thread and m_cancel, and join would no longer reach the first thread.
void Worker::start(QObject* owner, const QString& threadName, Routine routine,
                   std::function<void(bool ok, const QString& reason)> done) {
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    auto ok = std::make_shared<bool>(false);
    auto why = std::make_shared<QString>();
    auto flag = m_cancel;
    QThread* thread =
        QThread::create([routine = std::move(routine), ok, why, flag] { *ok = routine(why.get(), flag.get()); });
    thread->setObjectName(threadName);
    m_thread = thread;
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // With the owner as context the handler runs on the owner's thread, after the routine has
    // written its result, and is dropped if the owner is gone. m_thread is cleared before `done`,
    // so `done` may start the next install; the comparison keeps a late signal from clearing a
    // newer thread.
    QObject::connect(thread, &QThread::finished, owner, [this, thread, ok, why, done = std::move(done)] {
        if (m_thread == thread)
            m_thread = nullptr;
        done(*ok, *why);
    });
    thread->start();
}

// Stays true after the routine has returned, until the finished handler has run on the owner's
// thread or join has cleared the pointer.
bool Worker::running() const { return !m_thread.isNull(); }

// The wait lasts until the routine next looks at the flag, so in verifyAndInstall a hash or the
// entry being written is completed first. The finished signal may already be queued by then, so
// `done` can still run after join if the owner lives on. Calling it with no thread does nothing.
void Worker::join() {
    if (m_cancel)
        m_cancel->store(true);
    if (m_thread) {
        m_thread->wait();
        m_thread = nullptr;
    }
}

} // namespace quorvane::modelinstall
