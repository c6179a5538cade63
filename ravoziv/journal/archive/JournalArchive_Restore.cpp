// Restore, the first two stages: a plan that says exactly what replacing the book would do and
// changes nothing, and a stage that archives the live book first and unpacks the proven archive
// beside the journal for the next start to apply.
#include "journal/archive/JournalArchive.h"

#include "journal/archive/ArchiveIo.h"
#include "core/Logging.h"
#include "core/StoredFile.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"
#include "journal/archive/JournalBackup.h"
#include "journal/archive/ZipStream.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>

namespace quorvane {

namespace {

std::string jrStd(const QString& s) { return s.toStdString(); }

// Each refusal in stageRestore is built here, directly or through abandon. Only the text and the
// size flag are set. The flag travels with the error so that a caller can tell an entry too large
// to read back from an ordinary failure.
ArchiveResult stageFailed(const QString& text, bool tooLarge = false) {
    ArchiveResult r;
    r.error = text;
    r.entryTooLarge = tooLarge;
    return r;
}

// QSaveFile writes to a temporary file, so the target name shows either its earlier content or the
// whole new one. A short write returns before the commit, and the temporary file is dropped when f
// goes out of scope.
bool writeSaved(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(bytes) != bytes.size())
        return false;
    return commitWhole(f);
}

} // namespace

// Hashes the book by content rather than by file bytes, so two database files holding the same
// rows give the same digest whatever their page layout. Tables go in name order and rows in value
// order. An empty result means the digest could not be taken: any failed query returns at once
// instead of hashing part of a book.
QString JournalArchive::bookDigest(const QString& connectionName) {
    // The false argument stops Qt from opening a closed connection here, so a closed book yields
    // an empty digest and is not reopened as a side effect.
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen())
        return QString();
    QStringList tables;
    QSqlQuery t(db);
    if (!t.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER "
                               "BY name")))
        return QString();
    // Route tables are left out, so a change in them does not change the digest of the book.
    while (t.next())
        if (!archive_io::isRouteTable(t.value(0).toString()))
            tables << t.value(0).toString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& table : tables) {
        hash.addData(QByteArrayView("T:"));
        hash.addData(table.toUtf8());
        QSqlQuery cols(db);
        if (!cols.exec(QStringLiteral("PRAGMA table_info(%1)").arg(archive_io::quotedIdentifier(table))))
            return QString();
        int columns = 0;
        while (cols.next())
            ++columns;
        // With no columns the ORDER BY list below would be empty and the statement invalid. The
        // table's name has already been hashed, so it still counts.
        if (columns == 0)
            continue;
        // Rows in the order of all their values: a snapshot may renumber hidden row ids.
        QStringList order;
        // Column positions are used as sort keys, so a table of three columns is read with ORDER
        // BY 1,2,3. Rows that tie on all of them are identical, and their relative order cannot
        // change the digest.
        for (int i = 1; i <= columns; ++i)
            order << QString::number(i);
        QSqlQuery rows(db);
        rows.setForwardOnly(true);
        if (!rows.exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(archive_io::quotedIdentifier(table), order.join(QLatin1Char(',')))))
            return QString();
        while (rows.next()) {
            hash.addData(QByteArrayView("R"));
            for (int i = 0; i < columns; ++i) {
                const QVariant v = rows.value(i);
                // A NULL gets its own mark, which keeps it apart from an empty text that is hashed
                // with a type and a length of 0.
                if (v.isNull()) {
                    hash.addData(QByteArrayView("N|"));
                    continue;
                }
                const QByteArray bytes = v.toByteArray();
                // Type and length go in front of the bytes so that neighbouring values cannot run
                // together. The texts "ab" and "c" hash as 10:2:ab10:1:c, while "a" and "bc" hash
                // as 10:1:a10:2:bc; without the lengths both would be abc. The type id is part of
                // the digest, so the number 1 and the text 1 differ as well.
                hash.addData(QByteArray::number(int(v.typeId())) + ':' + QByteArray::number(bytes.size()) + ':');
                hash.addData(bytes);
            }
        }
    }
    return QString::fromLatin1(hash.result().toHex());
}

QString JournalArchive::pendingRestoreDir() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/journal-restore-pending");
}

// The manifest is the mark of a finished staging, because stageRestore writes it last. A folder
// left half filled by an interrupted run has no manifest and does not count as pending.
bool JournalArchive::hasPendingRestore() {
    return QFileInfo::exists(pendingRestoreDir() + QStringLiteral("/manifest.json"));
}

void JournalArchive::cancelPendingRestore() { QDir(pendingRestoreDir()).removeRecursively(); }

RestorePlan JournalArchive::planRestore(const QString& archivePath) {
    JournalDb& db = *JournalDb::instance();
    return planRestore(archivePath, db, TradeStore::instance());
}

// Proves the archive first, then sets the counts of the live book beside those in the manifest and
// turns them into the lines shown to the trader. It only reads. When verification fails, the plan
// carries just the path and the error, and ok stays unset, which makes stageRestore refuse it.
RestorePlan JournalArchive::planRestore(const QString& archivePath, JournalDb& db, const TradeStore& store) {
    RestorePlan plan;
    plan.archivePath = archivePath;
    const ArchiveResult v = verify(archivePath);
    if (!v.ok) {
        plan.error = v.error;
        return plan;
    }
    plan.manifest = v.manifest;
    plan.replacesCaptures = v.manifest.capturesIncluded;
    // These figures describe the moment of planning and serve only the text below. stageRestore
    // takes nothing from them, so a trade closed after the plan was shown makes the text stale but
    // does not affect what is archived or staged.
    plan.currentDbBytes = QFileInfo(db.dbPath()).size();
    TradeFilter closedOnly;
    closedOnly.includeOpen = false;
    plan.currentClosedTrades = store.countTrades(closedOnly);
    const QDir captures(captureDir());
    plan.currentCaptureFiles = captures.exists() ? int(captures.entryList(QDir::Files).size()) : 0;
    plan.currentPlaybooks = db.countRows(JournalDb::RowCount::Playbooks);
    plan.currentLevels = db.countRows(JournalDb::RowCount::Levels);
    plan.currentLevelsArmed = db.countRows(JournalDb::RowCount::ArmedLevels);
    plan.currentLevelTouches = db.countRows(JournalDb::RowCount::LevelTouches);
    const ArchiveManifest& m = plan.manifest;
    QStringList& l = plan.lines;
    l << tr_("This REPLACES your journal. It is not a merge — two books cannot be combined without "
             "double-counting trades, so I will not pretend to try.");
    // Each count reads in its own plural form; the sentence around them holds no count.
    l << tr_("On this machine right now: %1, a %2 database, and %3 in the capture folder.")
             .arg(trCountArg("%1 closed round trip", "%1 closed round trips", plan.currentClosedTrades),
                  humanBytes(plan.currentDbBytes), trCountArg("%1 image", "%1 images", plan.currentCaptureFiles));
    l << tr_("In the archive: %1 and %2 — only the ones a trade still points at, which is why that can be lower than "
             "the folder count above without anything being lost.")
             .arg(trCountArg("%1 closed round trip", "%1 closed round trips", m.closedTrades),
                  trCountArg("%1 image", "%1 images", m.capturesIncluded ? m.captureFiles : 0));
    l << tr_("Your PLAYBOOK and your SAVED LEVELS are in this same file, so they are replaced too — this is "
             "not only about trades.");
    l << tr_("Playbooks — now %1, in the archive %2. Saved levels — now %3 (%4 armed), in the archive %5 (%6 "
             "armed). Scored level touches — now %7, in the archive %8.")
             .arg(plan.currentPlaybooks)
             .arg(m.playbooks)
             .arg(plan.currentLevels)
             .arg(plan.currentLevelsArmed)
             .arg(m.levels)
             .arg(m.levelsArmed)
             .arg(plan.currentLevelTouches)
             .arg(m.levelTouches);
    // Collects the kinds of data the live book has and the archive has none of. A smaller but
    // non-zero count is not listed: 5 playbooks now against 2 in the archive gives no warning, 5
    // against 0 does.
    QStringList lost;
    if (plan.currentPlaybooks >= 1 && m.playbooks == 0)
        lost << trCountArg("%1 playbook", "%1 playbooks", plan.currentPlaybooks);
    if (plan.currentLevels >= 1 && m.levels == 0)
        lost << trCountArg("%1 saved level", "%1 saved levels", plan.currentLevels);
    if (plan.currentLevelTouches >= 1 && m.levelTouches == 0)
        lost << trCountArg("%1 scored level touch", "%1 scored level touches", plan.currentLevelTouches);
    if (!lost.isEmpty()) {
        // Joins the names pairwise through the translated pattern. With three kinds lost, the
        // first pass gives "2 playbooks and 5 saved levels" and the second appends "and 9 scored
        // level touches" to that.
        QString named = lost.takeFirst();
        for (const QString& more : lost)
            named = tr_("%1 and %2").arg(named, more);
        l << tr_("WARNING — this archive carries none of them: restoring it takes away your %1. The safety archive "
                 "below is how you get them back.")
                 .arg(named);
    }
    l << tr_("Before anything is replaced I write a full archive of your CURRENT book — including its images "
             "— into the backup folder, so this is reversible.");
    if (plan.replacesCaptures)
        l << tr_("Your existing captures stay where they are — nothing is moved or deleted. The archive's "
                 "images are added beside them, and one whose name is already taken goes into a folder of "
                 "its own.");
    else
        l << tr_("This archive carries no images, so your existing captures stay exactly where they are — "
                 "trades whose pictures came from another machine will show no capture.");
    if (m.schemaVersion >= 1)
        l << tr_("The archive's schema is v%1; anything this build's migrations have added since is applied "
                 "on the next open.")
                 .arg(m.schemaVersion);
    l << tr_("Your live orders and broker positions are kept as they are on this machine — the restore "
             "never rewinds them.");
    l << tr_("The swap happens at the next launch — the database is held open for the whole session, and "
             "swapping it under a running book is how journals get corrupted. Restart when you are ready.");
    plan.ok = true;
    return plan;
}

ArchiveResult JournalArchive::stageRestore(const RestorePlan& plan) {
    JournalDb& db = *JournalDb::instance();
    return stageRestore(plan, db, TradeStore::instance());
}

// Works in a fixed order: prove the archive, check that no trade is still on its way, archive the
// live book, take its digest, then unpack into the pending folder. The live database is not
// replaced here. Failures up to and including the safety archive leave an earlier staging in
// place; later ones leave no usable staging behind.
ArchiveResult JournalArchive::stageRestore(const RestorePlan& plan, JournalDb& db, TradeStore& store) {
    if (!plan.ok)
        return stageFailed(plan.error.isEmpty() ? tr_("That restore plan was never verified.") : plan.error);
    // The archive is verified again because the file may have changed or gone since the plan was
    // made. The manifest used from here on is this fresh one, not the copy in the plan.
    const ArchiveResult v = verify(plan.archivePath);
    if (!v.ok)
        return stageFailed(v.error, v.entryTooLarge);
    // The safety archive must hold the whole book: trades still on their way to the file would
    // be in neither book after the swap.
    const int pending = int(store.pendingCloseWrites().size());
    if (pending > 0)
        return stageFailed(trCountArg("Waiting for a safe moment — %1 just-closed trade has not reached the database "
                                      "yet. Nothing was staged; try again in a moment.",
                                      "Waiting for a safe moment — %1 just-closed trades have not reached the database "
                                      "yet. Nothing was staged; try again in a moment.",
                                      pending));
    const QString backups = JournalBackup::backupDir();
    QDir().mkpath(backups);
    // JournalBackup::list recognises this prefix as a safety archive by name, so the two spellings
    // must stay the same.
    const QString safety =
        archive_io::freeStampedPath(backups, QStringLiteral("journal-before-restore-"),
                                    QDateTime::currentMSecsSinceEpoch(), QLatin1String(kBackupSuffix));
    ExportOptions options;
    options.kind = QStringLiteral("pre-restore");
    options.includeCaptures = true;
    options.captureBudgetBytes = -1;
    const ArchiveResult safe = exportFrom(db, pending, safety, options);
    if (!safe.ok)
        return stageFailed(tr_("I could not archive your current book first (%1), so I did not touch it. "
                               "Nothing was restored.")
                               .arg(safe.error));
    // The book as that archive holds it: nothing runs between the export and this read.
    const QString digest = bookDigest(db.connectionName());
    const QString pendingDir = pendingRestoreDir();
    // An earlier staging is cleared only now that the safety archive exists. Clearing it first
    // also keeps its files from mixing with the new ones.
    QDir(pendingDir).removeRecursively();
    if (!QDir().mkpath(pendingDir + QStringLiteral("/captures")))
        return stageFailed(tr_("Could not create the staging folder."));
    // From here on a failure has to go through this, so that the half-filled folder is removed
    // together with the error being reported.
    const auto abandon = [&pendingDir](const QString& text, bool tooLarge = false) {
        QDir(pendingDir).removeRecursively();
        return stageFailed(text, tooLarge);
    };
    ZipStreamReader zip(plan.archivePath);
    for (const ArchiveFile& f : v.manifest.files) {
        const QString target = pendingDir + QLatin1Char('/') + f.path;
        QDir().mkpath(QFileInfo(target).absolutePath());
        QSaveFile out(target);
        const bool opened = out.open(QIODevice::WriteOnly);
        ArchiveText why;
        bool tooLarge = false;
        // Each entry is checked while it streams to disk in chunks, and it is committed only after
        // the check has passed. An entry that fails therefore does not appear under its target
        // name.
        const bool verified = opened && readVerifiedEntry(
                                            zip, f,
                                            [&out](QByteArrayView chunk) {
                                                return out.write(chunk.data(), chunk.size()) == chunk.size();
                                            },
                                            &why, &tooLarge);
        if (verified && commitWhole(out))
            continue;
        out.cancelWriting();
        // The disk message covers three cases: the file did not open, the reader gave no reason,
        // or the entry was good and only the commit failed. Otherwise the reader's own reason is
        // shown, with its size flag.
        if (!opened || why.isEmpty() || verified)
            return abandon(tr_("Could not stage %1 — the disk may be full. Your journal is untouched.").arg(f.path));
        return abandon(why.shown, tooLarge);
    }
    // The order matters: the || writes the digest first and reaches the manifest only if that
    // succeeded. Since hasPendingRestore looks for the manifest alone, writing it earlier would
    // announce a staging that still lacks its digest.
    if (!writeSaved(pendingDir + QStringLiteral("/book.sha256"), digest.toLatin1()) ||
        !writeSaved(pendingDir + QStringLiteral("/manifest.json"), v.manifest.toJson()))
        return abandon(tr_("Could not write the staging manifest. Your journal is untouched."));
    ArchiveResult r;
    r.ok = true;
    // The result mixes two archives: path, bytes and unread belong to the safety archive just
    // written, while manifest describes the archive that was staged.
    r.path = safety;
    r.bytes = safe.bytes;
    r.manifest = v.manifest;
    r.unread = safe.unread;
    logFormatted(LogLevel::Info, "Journal restore staged from {} (old book archived to {})",
                 jrStd(QDir::toNativeSeparators(plan.archivePath)), jrStd(QDir::toNativeSeparators(safety)));
    return r;
}

} // namespace quorvane
