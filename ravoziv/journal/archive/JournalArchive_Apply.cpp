// Restore, the last stage: at start-up, before the journal's connection exists, the staged
// archive replaces the live book. Everything that can fail is checked or prepared beside the
// live file first; the swap itself is two renames recorded before they happen, so a start that
// finds them half done finishes or undoes them. A kill at any point leaves the old book, or the
// restored one at the next start, never a mix.
#include "journal/archive/JournalArchive.h"

#include "journal/archive/ArchiveIo.h"
#include "core/Logging.h"
#include "core/StoredFile.h"
#include "journal/TradeStore.h"
#include "journal/archive/JournalBackup.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane {

namespace {

std::atomic<JournalArchive::ApplyStepHook> g_stepHook{nullptr};

void reached(const char* step) {
    if (const JournalArchive::ApplyStepHook hook = g_stepHook.load())
        hook(step);
}

std::string apStd(const QString& s) { return s.toStdString(); }

QString now() { return QString::number(QDateTime::currentMSecsSinceEpoch()); }

bool fileIdentity(const QString& path, quint64* device, quint64* inode) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    *device = quint64(st.st_dev);
    *inode = quint64(st.st_ino);
    return true;
}

// A private connection closed and removed with the object.
class Connection {
public:
    Connection(const QString& name, const QString& path) : name_(name) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        open_ = db.open();
    }
    ~Connection() {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    bool isOpen() const { return open_; }
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }
    const QString& name() const { return name_; }

private:
    QString name_;
    bool open_ = false;
};

// Everything the live write-ahead log holds goes into the file itself, so the file alone is
// the whole book from here on (and the copy kept aside is complete on its own).
void foldWal(const QString& dbPath) {
    Connection c(QStringLiteral("quorvane_journal_fold"), dbPath);
    if (c.isOpen())
        QSqlQuery(c.db()).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

const char kRouteTables[] = "type='table' AND (name LIKE 'route\\_%' ESCAPE '\\' OR name = 'live_book')";

// The live route's orders, executions and book are this machine's, not the archive's: they are
// copied from the live file (emptied when there is none), so a restore never rewinds them.
bool carryRouteTables(const QSqlDatabase& next, const QString& livePath) {
    QSqlQuery q(next);
    const bool live = QFileInfo::exists(livePath);
    if (live) {
        q.prepare(QStringLiteral("ATTACH DATABASE ? AS live"));
        q.addBindValue(livePath);
        if (!q.exec())
            return false;
    }
    QStringList mine;
    if (!q.exec(QStringLiteral("SELECT name FROM main.sqlite_master WHERE %1").arg(QLatin1String(kRouteTables))))
        return false;
    while (q.next())
        mine << q.value(0).toString();
    QList<QPair<QString, QString>> theirs;
    QStringList indexes;
    if (live) {
        if (!q.exec(QStringLiteral("SELECT name, sql FROM live.sqlite_master WHERE %1").arg(QLatin1String(kRouteTables))))
            return false;
        while (q.next())
            theirs << qMakePair(q.value(0).toString(), q.value(1).toString());
        if (!q.exec(QStringLiteral("SELECT i.sql FROM live.sqlite_master i WHERE i.type='index' AND i.sql IS NOT NULL "
                                   "AND i.tbl_name IN (SELECT name FROM live.sqlite_master WHERE %1)")
                        .arg(QLatin1String(kRouteTables))))
            return false;
        while (q.next())
            indexes << q.value(0).toString();
    }
    bool ok = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    for (const QString& t : mine)
        ok = ok && q.exec(QStringLiteral("DROP TABLE main.%1").arg(archive_io::quotedIdentifier(t)));
    for (const auto& [name, sql] : theirs) {
        ok = ok && q.exec(sql);
        ok = ok && q.exec(QStringLiteral("INSERT INTO main.%1 SELECT * FROM live.%1").arg(archive_io::quotedIdentifier(name)));
    }
    for (const QString& sql : indexes)
        ok = ok && q.exec(sql);
    ok = ok && q.exec(QStringLiteral("COMMIT"));
    if (!ok)
        q.exec(QStringLiteral("ROLLBACK"));
    if (live)
        q.exec(QStringLiteral("DETACH DATABASE live"));
    return ok;
}

// A trade's capture paths pointed at where the restored images now are.
void repointCaptures(const QSqlDatabase& db, const QHash<QString, QString>& byOrigin,
                     const QHash<QString, QString>& byName) {
    QList<QPair<qint64, QString>> updates;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT id, screenshots FROM trades WHERE screenshots <> ''")))
        return;
    while (q.next()) {
        QStringList parts = q.value(1).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        bool mapped = false;
        for (QString& p : parts) {
            if (const auto it = byOrigin.constFind(p); it != byOrigin.cend()) {
                p = it.value();
                mapped = true;
            } else if (const auto named = byName.constFind(QFileInfo(p).fileName()); named != byName.cend()) {
                p = named.value();
                mapped = true;
            }
        }
        if (mapped)
            updates << qMakePair(q.value(0).toLongLong(), parts.join(QLatin1Char('\n')));
    }
    if (updates.isEmpty())
        return;
    QSqlQuery(db).exec(QStringLiteral("BEGIN"));
    QSqlQuery u(db);
    u.prepare(QStringLiteral("UPDATE trades SET screenshots = ? WHERE id = ?"));
    for (const auto& [id, text] : updates) {
        u.addBindValue(text);
        u.addBindValue(id);
        u.exec();
    }
    QSqlQuery(db).exec(QStringLiteral("COMMIT"));
}

bool copyInto(const QString& from, const QString& to) {
    const QString temp = to + QStringLiteral(".restoring");
    QFile::remove(temp);
    if (!QFile::copy(from, temp))
        return false;
    archive_io::syncPath(temp, false);
    QFile::remove(to);
    return QFile::rename(temp, to);
}

bool moveAside(const QString& from, const QString& to) { return !QFileInfo::exists(from) || QFile::rename(from, to); }

} // namespace

void JournalArchive::setApplyStepHookForTest(ApplyStepHook hook) { g_stepHook.store(hook); }

bool JournalArchive::applyPendingRestore(const QString& databasePath) {
    const QString p = pendingRestoreDir();
    const QString manifestPath = p + QStringLiteral("/manifest.json");
    if (!QFileInfo::exists(manifestPath))
        return false;
    const QString d = databasePath;
    const QString statePath = p + QStringLiteral("/apply-state.json");
    const QString next = p + QStringLiteral("/journal.next");
    const QString c = TradeStore::blackBoxDir();

    QString aside;
    int capturesPlaced = 0;
    ArchiveManifest manifest;
    const auto finish = [&](const QString& keptAt) {
        // The manifest goes first: a start that finds the folder half removed sees no stage.
        QFile::remove(manifestPath);
        archive_io::syncPath(p, true);
        QDir(p).removeRecursively();
        logFormatted(LogLevel::Info,
                     "Journal RESTORED from a staged archive: {} closed trades, {} capture images; previous database "
                     "kept at {}",
                     manifest.closedTrades, capturesPlaced, apStd(QDir::toNativeSeparators(keptAt)));
        return true;
    };
    const auto abandon = [&](const char* reason) {
        const QString failed = p + QStringLiteral(".failed-") + now();
        if (!QDir().rename(p, failed))
            QDir(p).removeRecursively();
        logFormatted(LogLevel::Warn, "Journal restore ABANDONED ({}) — the live book was left exactly as it was", reason);
        return false;
    };

    QFile mf(manifestPath);
    if (!mf.open(QIODevice::ReadOnly))
        return abandon("staged manifest unreadable");
    bool valid = false;
    manifest = ArchiveManifest::fromJson(mf.readAll(), &valid);
    mf.close();

    // A swap that a kill interrupted: done (the journal is the prepared file) or undone.
    if (QFileInfo::exists(statePath)) {
        QFile sf(statePath);
        const QJsonObject state =
            sf.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(sf.readAll()).object() : QJsonObject();
        aside = state.value(QLatin1String("aside")).toString();
        quint64 dev = 0, ino = 0;
        if (fileIdentity(d, &dev, &ino) && QString::number(ino) == state.value(QLatin1String("inode")).toString() &&
            QString::number(dev) == state.value(QLatin1String("device")).toString()) {
            capturesPlaced = state.value(QLatin1String("captures")).toInt();
            return finish(aside);
        }
        if (!QFileInfo::exists(d) && !aside.isEmpty() && QFileInfo::exists(aside)) {
            QFile::rename(aside, d);
            for (const char* side : {"-wal", "-shm"})
                if (QFileInfo::exists(aside + QLatin1String(side)))
                    QFile::rename(aside + QLatin1String(side), d + QLatin1String(side));
        }
        QFile::remove(statePath);
    }

    if (!valid)
        return abandon("staged manifest invalid");
    // The staged manifest is held to the same rules as an archive's: no path outside the
    // format, and a file list that matches its own checksum.
    for (const ArchiveFile& f : manifest.files)
        if (!isAllowedEntry(f.path) || f.path == QLatin1String("manifest.json"))
            return abandon("staged manifest lists a path this format does not allow");
    if (payloadHash(manifest.files) != manifest.payloadSha256)
        return abandon("staged manifest's file list does not match its checksum");
    for (const ArchiveFile& f : manifest.files) {
        const QFileInfo info(p + QLatin1Char('/') + f.path);
        if (!info.isFile() || info.size() != f.bytes || sha256OfFile(info.absoluteFilePath()) != f.sha256)
            return abandon("staged payload failed its checksum");
    }
    if (!QFileInfo::exists(p + QStringLiteral("/journal.db")))
        return abandon("staged payload has no database");
    reached("checked");

    // The live book, whole in its file, and archived first when it changed after staging.
    if (QFileInfo::exists(d)) {
        foldWal(d);
        reached("folded");
        QFile fp(p + QStringLiteral("/book.sha256"));
        const QString staged = fp.open(QIODevice::ReadOnly) ? QString::fromLatin1(fp.readAll()).trimmed() : QString();
        fp.close();
        QString live;
        {
            Connection digest(QStringLiteral("quorvane_journal_digest"), d);
            if (digest.isOpen())
                live = bookDigest(digest.name());
        }
        if (staged.isEmpty() || live != staged) {
            QDir().mkpath(JournalBackup::backupDir());
            const QString copy =
                archive_io::freeStampedPath(JournalBackup::backupDir(), QStringLiteral("journal-before-restore-"),
                                            QDateTime::currentMSecsSinceEpoch(), QLatin1String(kBackupSuffix));
            ExportOptions options;
            options.kind = QStringLiteral("pre-restore");
            const ArchiveResult kept = exportFile(d, copy, options);
            if (!kept.ok) {
                logFormatted(LogLevel::Warn, "Journal restore: the book changed since staging could not be archived — {}",
                             apStd(kept.error));
                return abandon("the book changed since staging could not be archived first");
            }
            logFormatted(LogLevel::Info, "Journal restore: the book changed since staging; archived it to {} first",
                         apStd(QDir::toNativeSeparators(copy)));
            // A start after a kill from here on finds the book it already archived.
            QFile out(fp.fileName());
            if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                out.write(live.toLatin1());
        }
        reached("archived");
    }

    // The restored book, prepared beside the staged copy: the images placed without touching a
    // single existing capture, the trades pointed at them, the route's tables carried over.
    QHash<QString, QString> byOrigin;
    QHash<QString, QString> byName;
    if (manifest.capturesIncluded) {
        QDir().mkpath(c);
        const QString ownFolder = c + QStringLiteral("/restored-") + manifest.payloadSha256.left(12);
        for (const ArchiveFile& f : manifest.files) {
            if (!f.path.startsWith(QLatin1String("captures/")))
                continue;
            const QString name = f.path.mid(9);
            const QString staged = p + QLatin1Char('/') + f.path;
            QString dest = c + QLatin1Char('/') + name;
            // A same-named image that is not this one stays; this one goes into a folder of its own.
            if (QFileInfo::exists(dest) && sha256OfFile(dest) != f.sha256) {
                QDir().mkpath(ownFolder);
                dest = ownFolder + QLatin1Char('/') + name;
            }
            if (!(QFileInfo::exists(dest) && sha256OfFile(dest) == f.sha256) && !copyInto(staged, dest))
                continue;
            ++capturesPlaced;
            if (!f.origin.isEmpty())
                byOrigin.insert(f.origin, dest);
            byName.insert(name, dest);
        }
        archive_io::syncPath(c, true);
        reached("captures");
    }
    QFile::remove(next);
    if (!QFile::copy(p + QStringLiteral("/journal.db"), next))
        return abandon("the restored database could not be prepared");
    {
        Connection prepared(QStringLiteral("quorvane_journal_repath"), next);
        if (!prepared.isOpen() || !carryRouteTables(prepared.db(), d))
            return abandon("the live route's tables could not be carried over");
        repointCaptures(prepared.db(), byOrigin, byName);
    }
    archive_io::syncPath(next, false);
    reached("prepared");

    // The swap, recorded before it happens.
    aside = d + QStringLiteral(".replaced-") + now();
    quint64 dev = 0, ino = 0;
    if (!fileIdentity(next, &dev, &ino))
        return abandon("the restored database could not be prepared");
    QJsonObject state;
    state.insert(QStringLiteral("aside"), aside);
    state.insert(QStringLiteral("device"), QString::number(dev));
    state.insert(QStringLiteral("inode"), QString::number(ino));
    state.insert(QStringLiteral("captures"), capturesPlaced);
    QString why;
    if (!writeStoredFileDurably(statePath, QJsonDocument(state).toJson(QJsonDocument::Compact), &why))
        return abandon("the swap could not be recorded");
    reached("recorded");
    QStringList moved;
    bool asideOk = moveAside(d, aside);
    if (asideOk && QFileInfo::exists(aside))
        moved << QString();
    for (const char* side : {"-wal", "-shm"}) {
        if (!asideOk)
            break;
        asideOk = moveAside(d + QLatin1String(side), aside + QLatin1String(side));
        if (asideOk && QFileInfo::exists(aside + QLatin1String(side)))
            moved << QLatin1String(side);
    }
    if (!asideOk) {
        for (const QString& side : moved)
            QFile::rename(aside + side, d + side);
        QFile::remove(statePath);
        return abandon("the current database could not be moved aside");
    }
    archive_io::syncPath(QFileInfo(d).absolutePath(), true);
    reached("aside");
    if (!QFile::rename(next, d)) {
        for (const QString& side : moved)
            QFile::rename(aside + side, d + side);
        QFile::remove(statePath);
        return abandon("the restored database could not be moved into place");
    }
    archive_io::syncPath(QFileInfo(d).absolutePath(), true);
    reached("swapped");
    return finish(aside);
}

} // namespace quorvane
