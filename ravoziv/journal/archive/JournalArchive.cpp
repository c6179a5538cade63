// Byte counts, file checksums, the capture folder and verification; see JournalArchive.h.
#include "journal/archive/JournalArchive.h"

#include "journal/TradeStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtGui/private/qzipreader_p.h>

#include <atomic>

namespace quorvane {

namespace {

// The largest entry read back into memory: beyond it an archive cannot be proven here.
constexpr qint64 kReadBackCeiling = (qint64(1) << 31) - 1;
std::atomic<qint64> g_ceilingForTest{-1};

qint64 readBackCeiling() {
    const qint64 test = g_ceilingForTest.load();
    return test >= 0 ? test : kReadBackCeiling;
}

} // namespace

void JournalArchive::setReadBackCeilingForTest(qint64 bytes) { g_ceilingForTest.store(bytes); }

QString JournalArchive::humanBytes(qint64 bytes) {
    if (bytes <= 1023)
        return QStringLiteral("%1 B").arg(bytes);
    const double k = double(bytes) / 1024.0;
    if (k < 1024)
        return QStringLiteral("%1 KB").arg(QString::number(k, 'f', 0));
    const double m = k / 1024.0;
    if (m < 1024)
        return QStringLiteral("%1 MB").arg(QString::number(m, 'f', 1));
    return QStringLiteral("%1 GB").arg(QString::number(m / 1024.0, 'f', 2));
}

QString JournalArchive::sha256OfFile(const QString& path) {
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(chunk.data(), chunk.size());
        if (n < 0)
            return QString();
        if (n == 0)
            break;
        hash.addData(QByteArrayView(chunk.constData(), n));
    }
    return QString::fromLatin1(hash.result().toHex());
}

QString JournalArchive::captureDir() { return TradeStore::blackBoxDir(); }

bool readVerifiedEntry(QZipReader& zip, const ArchiveFile& file, QByteArray* bytes, QString* error, bool* tooLarge) {
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    qint64 declared = -1;
    for (const QZipReader::FileInfo& info : zip.fileInfoList())
        if (info.filePath == file.path && !info.isDir) {
            declared = info.size;
            break;
        }
    const qint64 ceiling = readBackCeiling();
    // An entry this reader cannot hold in memory is never inflated: it could not be proven.
    if ((declared > ceiling || file.bytes > ceiling) && file.bytes > 0) {
        if (tooLarge)
            *tooLarge = true;
        return fail(QStringLiteral("%1 is %2 and this build's zip reader cannot read an entry that large back — I "
                                   "will not hand you an archive I could not prove. Your journal is untouched.")
                        .arg(file.path, JournalArchive::humanBytes(file.bytes)));
    }
    const QByteArray content = declared < 0 ? QByteArray() : zip.fileData(file.path);
    if (content.size() == file.bytes) {
        const QString sha =
            QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
        if (sha != file.sha256)
            return fail(QStringLiteral("%1 failed its checksum — the archive is corrupt").arg(file.path));
        if (bytes)
            *bytes = content;
        return true;
    }
    // The zip says the entry has its full size but nothing inflates: damaged, not too large.
    if (content.isEmpty() && declared == file.bytes)
        return fail(QStringLiteral("%1 failed its checksum — the archive is corrupt").arg(file.path));
    return fail(QStringLiteral("%1 read back as %2 of the %3 the manifest records — the archive is truncated")
                    .arg(file.path, JournalArchive::humanBytes(content.size()),
                         JournalArchive::humanBytes(file.bytes)));
}

ArchiveResult JournalArchive::verify(const QString& path) {
    ArchiveResult r;
    r.path = path;
    const auto fail = [&r](const QString& text) {
        r.ok = false;
        r.error = text;
        r.manifest = ArchiveManifest();
        r.bytes = 0;
        return r;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return fail(QStringLiteral("There is no file at %1.").arg(QDir::toNativeSeparators(path)));
    if (!info.isFile())
        return fail(QStringLiteral("That file is not a readable archive."));
    QZipReader zip(path);
    const QList<QZipReader::FileInfo> entries = zip.fileInfoList();
    if (!zip.isReadable() || zip.status() != QZipReader::NoError || entries.isEmpty())
        return fail(QStringLiteral("That file is not a readable archive."));
    const QByteArray manifestBytes = zip.fileData(QStringLiteral("manifest.json"));
    if (manifestBytes.isEmpty())
        return fail(QStringLiteral("The archive carries no manifest, so there is nothing to check it against. I will "
                                   "not treat it as a Quorvane journal backup."));
    bool ok = false;
    const ArchiveManifest manifest = ArchiveManifest::fromJson(manifestBytes, &ok);
    if (!ok)
        return fail(QStringLiteral("The archive's manifest is unreadable or was written by a newer build than this one."));
    if (payloadHash(manifest.files) != manifest.payloadSha256)
        return fail(QStringLiteral("The manifest's own file list does not match its checksum."));
    // Each name counts as often as the zip holds it: a second entry of a listed name is one
    // the manifest does not account for, never silently shadowed by the first.
    QHash<QString, int> present;
    for (const QZipReader::FileInfo& e : entries) {
        if (e.isDir)
            continue;
        if (!isAllowedEntry(e.filePath))
            return fail(QStringLiteral("The archive contains an entry this format does not allow ('%1').").arg(e.filePath));
        ++present[e.filePath];
    }
    for (const ArchiveFile& f : manifest.files) {
        if (!isAllowedEntry(f.path))
            return fail(QStringLiteral("The manifest lists a path this format does not allow ('%1').").arg(f.path));
        auto it = present.find(f.path);
        if (it == present.end() || it.value() < 1)
            return fail(QStringLiteral("%1 is listed in the manifest but is not in the archive.").arg(f.path));
        --it.value();
        QString why;
        bool tooLarge = false;
        if (!readVerifiedEntry(zip, f, nullptr, &why, &tooLarge)) {
            fail(why);
            r.entryTooLarge = tooLarge;
            return r;
        }
    }
    --present[QStringLiteral("manifest.json")];
    int left = 0;
    for (auto it = present.cbegin(); it != present.cend(); ++it)
        left += std::max(0, it.value());
    if (left > 0)
        return fail(QStringLiteral("The archive contains %1 file(s) the manifest does not account for.").arg(left));
    r.ok = true;
    r.manifest = manifest;
    r.bytes = info.size();
    return r;
}

} // namespace quorvane
