// Byte counts, file checksums, the capture folder and verification; see JournalArchive.h.
#include "journal/archive/JournalArchive.h"

#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "journal/TradeStore.h"
#include "journal/archive/ZipStream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <QThreadPool>

#include <atomic>

namespace quorvane {

namespace {

// The largest entry read back into memory: beyond it an archive cannot be proven here.
constexpr qint64 kReadBackCeiling = (qint64(1) << 31) - 1;
std::atomic<qint64> g_ceilingForTest{-1};
// A manifest lists a few lines per entry; anything near this is not one.
constexpr qint64 kManifestCeiling = qint64(64) << 20;

qint64 readBackCeiling() {
    const qint64 test = g_ceilingForTest.load();
    return test >= 0 ? test : kReadBackCeiling;
}

} // namespace

void JournalArchive::setReadBackCeilingForTest(qint64 bytes) { g_ceilingForTest.store(bytes); }

ArchiveText archiveSaid(const char* english) { return {tr_(english), QString::fromUtf8(english)}; }

ArchiveText archiveSaidCount(const char* singular, const char* plural, int count) {
    return {trCountArg(singular, plural, count), QString::fromUtf8(count == 1 ? singular : plural).arg(count)};
}

QString JournalArchive::humanBytes(qint64 bytes) {
    if (bytes <= 1023)
        return QStringLiteral("%1 B").arg(bytes);
    const double k = double(bytes) / 1024.0;
    if (k < 1024)
        return QStringLiteral("%1 KB").arg(numtext::number(k, 'f', 0));
    const double m = k / 1024.0;
    if (m < 1024)
        return QStringLiteral("%1 MB").arg(numtext::number(m, 'f', 1));
    return QStringLiteral("%1 GB").arg(numtext::number(m / 1024.0, 'f', 2));
}

QString JournalArchive::sha256OfFile(const QString& path) {
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return QString();
    StreamSha256 hash;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(chunk.data(), chunk.size());
        if (n < 0)
            return QString();
        if (n == 0)
            break;
        hash.add(QByteArrayView(chunk.constData(), n));
    }
    return hash.hex();
}

QString JournalArchive::captureDir() { return TradeStore::blackBoxDir(); }

bool readVerifiedEntry(ZipStreamReader& zip, const ArchiveFile& file, const EntrySink& sink, ArchiveText* error,
                       bool* tooLarge) {
    const auto fail = [error](const ArchiveText& text) {
        if (error)
            *error = text;
        return false;
    };
    const ZipStreamReader::Entry* entry = zip.find(file.path);
    const qint64 declared = entry ? entry->size : -1;
    const qint64 ceiling = readBackCeiling();
    // An entry beyond what this build proves is never inflated.
    if ((declared > ceiling || file.bytes > ceiling) && file.bytes > 0) {
        if (tooLarge)
            *tooLarge = true;
        return fail(archiveSaid("%1 is %2 and this build's zip reader cannot read an entry that large back — I "
                                "will not hand you an archive I could not prove. Your journal is untouched.")
                        .arg(file.path, JournalArchive::humanBytes(file.bytes)));
    }
    // The entry goes through in chunks: counted, hashed and handed on, never held whole. Bytes
    // beyond what the manifest records are only counted, for the sentence below.
    StreamSha256 sha;
    qint64 got = 0;
    bool sinkRefused = false;
    const bool intact = entry && zip.read(*entry, [&](QByteArrayView chunk) {
        got += chunk.size();
        if (got > file.bytes)
            return true;
        sha.add(chunk);
        if (sink && !sink(chunk)) {
            sinkRefused = true;
            return false;
        }
        return true;
    });
    if (sinkRefused)
        return fail(ArchiveText());
    if (intact && got == file.bytes) {
        if (sha.hex() != file.sha256)
            return fail(archiveSaid("%1 failed its checksum — the archive is corrupt").arg(file.path));
        return true;
    }
    // The zip says the entry has its full size but it does not read back whole: damaged, not
    // too large.
    if (entry && declared == file.bytes)
        return fail(archiveSaid("%1 failed its checksum — the archive is corrupt").arg(file.path));
    return fail(
        archiveSaid("%1 read back as %2 of the %3 the manifest records — the archive is truncated")
            .arg(file.path, JournalArchive::humanBytes(intact ? got : 0), JournalArchive::humanBytes(file.bytes)));
}

ArchiveResult JournalArchive::verify(const QString& path) {
    ArchiveResult r;
    r.path = path;
    const auto fail = [&r](const ArchiveText& text) {
        r.ok = false;
        r.error = text.shown;
        r.logError = text.english;
        r.manifest = ArchiveManifest();
        r.bytes = 0;
        return r;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return fail(archiveSaid("There is no file at %1.").arg(QDir::toNativeSeparators(path)));
    if (!info.isFile())
        return fail(archiveSaid("That file is not a readable archive."));
    ZipStreamReader zip(path);
    const QList<ZipStreamReader::Entry>& entries = zip.entries();
    if (!zip.isReadable() || entries.isEmpty())
        return fail(archiveSaid("That file is not a readable archive."));
    const ZipStreamReader::Entry* manifestEntry = zip.find(QStringLiteral("manifest.json"));
    const QByteArray manifestBytes = manifestEntry ? zip.readAll(*manifestEntry, kManifestCeiling) : QByteArray();
    if (manifestBytes.isEmpty())
        return fail(archiveSaid("The archive carries no manifest, so there is nothing to check it against. I will "
                                "not treat it as a Quorvane journal backup."));
    bool ok = false;
    const ArchiveManifest manifest = ArchiveManifest::fromJson(manifestBytes, &ok);
    if (!ok)
        return fail(archiveSaid("The archive's manifest is unreadable or was written by a newer build than this one."));
    if (payloadHash(manifest.files) != manifest.payloadSha256)
        return fail(archiveSaid("The manifest's own file list does not match its checksum."));
    // Each name counts as often as the zip holds it: a second entry of a listed name is one
    // the manifest does not account for, never silently shadowed by the first.
    QHash<QString, int> present;
    for (const ZipStreamReader::Entry& e : entries) {
        if (e.isDir)
            continue;
        if (!isAllowedEntry(e.name))
            return fail(archiveSaid("The archive contains an entry this format does not allow ('%1').").arg(e.name));
        ++present[e.name];
    }
    // The listed files that are where the manifest says, up to the first that is not.
    ArchiveText listingError;
    qsizetype listed = 0;
    for (; listed < manifest.files.size(); ++listed) {
        const ArchiveFile& f = manifest.files.at(listed);
        if (!isAllowedEntry(f.path)) {
            listingError = archiveSaid("The manifest lists a path this format does not allow ('%1').").arg(f.path);
            break;
        }
        auto it = present.find(f.path);
        if (it == present.end() || it.value() < 1) {
            listingError = archiveSaid("%1 is listed in the manifest but is not in the archive.").arg(f.path);
            break;
        }
        --it.value();
    }
    // Those are read back at the same time, each through a reader of its own (the book's
    // snapshot and trades.csv are most of an archive); the first in the manifest's order that
    // fails is the one named, as if they had been read one by one.
    struct Check {
        bool ok = false;
        bool tooLarge = false;
        ArchiveText why;
    };
    QList<Check> checks(listed);
    Check* const results = checks.data();
    const auto check = [&](qsizetype i) {
        ZipStreamReader own(path);
        results[i].ok =
            readVerifiedEntry(own, manifest.files.at(i), EntrySink(), &results[i].why, &results[i].tooLarge);
    };
    if (listed > 1 && QThread::idealThreadCount() > 1) {
        QThreadPool readers;
        readers.setMaxThreadCount(std::min<int>(QThread::idealThreadCount(), ZipStreamWriter::kMaxDeflateThreads));
        for (qsizetype i = 0; i < listed; ++i)
            readers.start([&check, i] { check(i); });
        readers.waitForDone();
    } else {
        for (qsizetype i = 0; i < listed; ++i)
            check(i);
    }
    for (const Check& c : checks)
        if (!c.ok) {
            fail(c.why);
            r.entryTooLarge = c.tooLarge;
            return r;
        }
    if (!listingError.isEmpty())
        return fail(listingError);
    --present[QStringLiteral("manifest.json")];
    int left = 0;
    for (auto it = present.cbegin(); it != present.cend(); ++it)
        left += std::max(0, it.value());
    if (left > 0)
        return fail(archiveSaidCount("The archive contains %1 file the manifest does not account for.",
                                     "The archive contains %1 files the manifest does not account for.", left));
    r.ok = true;
    r.manifest = manifest;
    r.bytes = info.size();
    return r;
}

} // namespace quorvane
