// The one writer of journal archives: a snapshot of the book into a private work folder, counts
// and trades.csv read from the snapshot alone, the zip written to a part file beside the
// destination, read back in full and proved, and only then moved into place.
#include "journal/archive/JournalArchive.h"

#include "journal/archive/ArchiveIo.h"
#include "journal/archive/ZipStream.h"
#include "core/Logging.h"
#include "core/StoredFile.h"
#include "core/spreadsheet.h"
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>

#include <atomic>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace quorvane {

namespace {

// Hands Qt text to the logger and its format strings as UTF-8 bytes in a std::string.
std::string jaStd(const QString& s) { return s.toStdString(); }

// Shared by the whole process and bumped with an atomic fetch_add, so exports running on different
// threads do not draw the same number.
std::atomic<int> g_connectionSerial{0};
// Holds the step at which writeArchive is to fail, or -1 for none. The steps run from 0 (snapshot)
// to 7 (final move), so -1 matches no check.
std::atomic<int> g_failStep{-1};

// Checked in front of the real operation at most steps, so a forced failure short-circuits it and
// takes the same error and clean-up path as a genuine one.
bool injected(int step) { return g_failStep.load() == step; }

// Qt keeps database connections in one registry by name, and adding a name already in use replaces
// the earlier connection. The millisecond clock alone could repeat, so the serial settles ties:
// two calls in millisecond 1700 give prefix_1700_0 and prefix_1700_1.
QString uniqueConnection(const char* prefix) {
    return QStringLiteral("%1_%2_%3")
        .arg(QLatin1String(prefix))
        .arg(QDateTime::currentMSecsSinceEpoch())
        .arg(g_connectionSerial.fetch_add(1));
}

// What the manifest counts, each a fixed statement of this file (never composed from input).
enum class SnapshotCount {
    ClosedTrades,
    OpenTrips,
    Fills,
    Tags,
    TagGroups,
    DayNotes,
    PlaybookLinks,
    Playbooks,
    Levels,
    LevelsArmed,
    LevelTouches
};

// Ties a count to its statement and to the table that must exist before the statement is run.
// Several counts can share a table: PlaybookLinks and ClosedTrades both look for trades.
struct CountQuery {
    SnapshotCount which;
    const char* table;
    const char* sql;
};

// SnapshotDb::count searches this list by enum value, not by position, so the order is free. A new
// SnapshotCount value needs a row here, or its count comes back as 0.
constexpr CountQuery kCountQueries[] = {
    {SnapshotCount::ClosedTrades, "trades", "SELECT COUNT(*) FROM trades WHERE close_ms > 0"},
    {SnapshotCount::OpenTrips, "open_trips", "SELECT COUNT(*) FROM open_trips"},
    {SnapshotCount::Fills, "fills", "SELECT COUNT(*) FROM fills"},
    {SnapshotCount::Tags, "tags", "SELECT COUNT(*) FROM tags"},
    {SnapshotCount::TagGroups, "tag_groups", "SELECT COUNT(*) FROM tag_groups"},
    {SnapshotCount::DayNotes, "day_notes", "SELECT COUNT(*) FROM day_notes"},
    {SnapshotCount::PlaybookLinks, "trades", "SELECT COUNT(*) FROM trades WHERE playbook_node_id <> 0"},
    {SnapshotCount::Playbooks, "playbook", "SELECT COUNT(*) FROM playbook"},
    {SnapshotCount::Levels, "levels", "SELECT COUNT(*) FROM levels"},
    {SnapshotCount::LevelsArmed, "levels", "SELECT COUNT(*) FROM levels WHERE alert_armed <> 0"},
    {SnapshotCount::LevelTouches, "level_touches", "SELECT COUNT(*) FROM level_touches"},
};

// One read-only connection to the snapshot file, closed and removed with the object.
class SnapshotDb {
public:
    // Opening can fail without an exception, so the result is kept in open_ and the caller asks
    // isOpen() before querying. The read-only option keeps the counting and the CSV pass from
    // altering the file that is zipped afterwards.
    explicit SnapshotDb(const QString& path) : name_(uniqueConnection("quorvane_journal_snap")) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        open_ = db.open();
    }
    // The inner braces matter: removeDatabase expects that no QSqlDatabase handle or query still
    // uses the connection, so the local handle has to go out of scope first. The false argument
    // fetches the connection without opening it again. Queries made on db() must likewise be gone
    // before this object is.
    ~SnapshotDb() {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    // A copy would carry the same connection name, and the first of the two to be destroyed would
    // remove the connection under the other.
    SnapshotDb(const SnapshotDb&) = delete;
    SnapshotDb& operator=(const SnapshotDb&) = delete;

    bool isOpen() const { return open_; }
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }
    QString name() const { return name_; }

    // Looks the table up in sqlite_master before counting, so a book whose schema lacks a table,
    // levels for instance, reports 0 for it and the export carries on.
    int count(SnapshotCount which) const {
        for (const CountQuery& q : kCountQueries) {
            if (q.which != which)
                continue;
            QSqlQuery exists(db());
            exists.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"));
            exists.addBindValue(QString::fromLatin1(q.table));
            if (!exists.exec() || !exists.next())
                return 0;
            QSqlQuery c(db());
            if (!c.exec(QString::fromLatin1(q.sql)) || !c.next())
                return 0;
            return c.value(0).toInt();
        }
        return 0;
    }

private:
    QString name_;
    bool open_ = false;
};

// trades.csv is the copy a trader opens in a spreadsheet without the terminal: a text cell that
// begins like a formula opens there as its text.
QString csvCell(const QString& raw) {
    const QString text = spreadsheet::defusedFormula(raw);
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Keeps up to 12 significant digits with no padding zeros, which suits prices and quantities of
// any scale: 0.25 stays 0.25. A NULL gives an empty cell, so an unset value is not mistaken for a
// zero.
QString general(const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 12); }
// Same NULL rule as general(), with a set number of decimals: 1.5 with two decimals is written
// 1.50.
QString fixed(const QVariant& v, int decimals) {
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', decimals);
}
// Zero and negative times stand for no time and give an empty cell. Milliseconds are cut, not
// rounded: 1999 becomes 1970-01-01T00:00:01Z. The Z is appended by hand because the format string
// carries no zone.
QString isoUtc(qint64 ms) {
    if (ms < 1)
        return QString();
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QLatin1Char('Z');
}

// Runs one statement of the snapshot forward-only (a cached query would hold every row, every
// note, in memory at once), handing each row to `row`. Empty when every row was read; otherwise
// the database's reason, whether the statement failed at its start or mid-read (the rows read
// before then stay handed).
template <typename Row>
QString readRows(const QSqlDatabase& db, const QString& sql, Row&& row) {
    // next() returns false both at the end of the rows and on a read error, so the error is looked
    // at after the loop to tell the two apart. The fallback text keeps a failure from coming back
    // as an empty string, which callers take as success.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (q.exec(sql)) {
        while (q.next())
            row(q);
        if (!q.lastError().isValid())
            return QString();
    }
    const QString why = q.lastError().text();
    return why.isEmpty() ? QStringLiteral("unknown error") : why;
}

// Written to `path` a block at a time, so a book of long notes never sits whole in memory. What
// of the book could not be read goes to `unread` (the file then holds what could); false only
// when the file itself cannot be written.
bool writeTradesCsv(const QSqlDatabase& db, const QString& path, QStringList* unread) {
    // Takes the result of readRows directly: an empty reason means the rows were all read and
    // nothing is recorded. Otherwise the reason is logged and added to unread under a short label
    // such as fills, which later ends up in the error text or the result.
    const auto note = [unread](const char* what, const QString& why) {
        if (why.isEmpty())
            return;
        logFormatted(LogLevel::Warn, "Journal archive: trades.csv query failed — {}", jaStd(why));
        *unread << QStringLiteral("%1: %2").arg(QLatin1String(what), why);
    };
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block;
    // Compares the bytes accepted with the block's size, so a short write counts as a failure too.
    // The block is emptied either way, ready for the next rows.
    const auto flush = [&file, &block] {
        const bool ok = file.write(block) == block.size();
        block.clear();
        return ok;
    };
    // The column order here must match the order in which the row is built further down; nothing
    // ties the two together but position.
    block = QByteArrayLiteral("trade_id,account,symbol,side,qty_max,multiplier,opened_utc,closed_utc,hold_ms,"
                              "avg_entry,avg_exit,fills,gross_pnl,fees,net_pnl,planned_stop,planned_target,"
                              "initial_risk,r_multiple,mfe,mae,rating,tags,playbook,captures,note\n");
    // Running sums for one trade, with entries and exits kept apart. The Px fields hold price
    // times quantity, not a price; dividing by the matching Qty gives the weighted average.
    // Entries of 1 at 100 and 3 at 104 sum to 412 over 4, an average of 103.
    struct Legs {
        double entryPx = 0, entryQty = 0, exitPx = 0, exitQty = 0;
        int count = 0;
    };
    // The fills are gathered before the trades are read, so each trade row finds its sums by id
    // without a query of its own. Memory grows with the number of trades that have fills, not with
    // the number of fills.
    QHash<qint64, Legs> legs;
    note("fills",
         readRows(db, QStringLiteral("SELECT trade_id, price, qty, is_exit FROM fills"), [&legs](const QSqlQuery& f) {
             Legs& l = legs[f.value(0).toLongLong()];
             // The sign of the quantity is dropped, since is_exit already says which side the fill
             // belongs to and a signed sum could cancel out.
             const double q = std::abs(f.value(2).toDouble());
             if (f.value(3).toInt() != 0) {
                 l.exitPx += f.value(1).toDouble() * q;
                 l.exitQty += q;
             } else {
                 l.entryPx += f.value(1).toDouble() * q;
                 l.entryQty += q;
             }
             ++l.count;
         }));
    QHash<qint64, QStringList> tagNames;
    note("tags",
         readRows(db, QStringLiteral("SELECT tt.trade_id, t.name FROM trade_tags tt JOIN tags t ON t.id = tt.tag_id"),
                  [&tagNames](const QSqlQuery& t) { tagNames[t.value(0).toLongLong()] << t.value(1).toString(); }));
    // Shared with the row callback below. Once a block fails to write, it stays false and decides
    // the function's result.
    bool written = true;
    note("trades",
         readRows(
             db,
             QStringLiteral("SELECT id, account, symbol, direction, qty_max, multiplier, open_ms, close_ms, "
                            "gross_pnl, fees, net_pnl, planned_stop, planned_target, initial_risk, r_multiple, mfe, "
                            "mae, rating, playbook_label, screenshots, note FROM trades WHERE close_ms > 0 ORDER BY "
                            "close_ms ASC"),
             [&](const QSqlQuery& q) {
                 // readRows offers no way to stop early, so after a failed write the remaining
                 // rows are still visited but skipped here.
                 if (!written)
                     return;
                 const qint64 id = q.value(0).toLongLong();
                 const qint64 openMs = q.value(6).toLongLong();
                 const qint64 closeMs = q.value(7).toLongLong();
                 // A trade with no fills gets a default Legs, which gives a fill count of 0 and
                 // empty average cells instead of a division by zero.
                 const Legs l = legs.value(id);
                 QStringList captures;
                 // The screenshots column holds one path per line. The CSV carries the bare file
                 // names joined by a bar, so folders of this machine do not appear in that column.
                 for (const QString& p : q.value(19).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                     captures << QFileInfo(p).fileName();
                 QStringList row;
                 // hold_ms is the close time minus the open time and stays empty when the open
                 // time is unknown; a trade opened at 1000 and closed at 4500 gives 3500. Free
                 // text goes through csvCell, while numbers and dates hold nothing that needs
                 // quoting.
                 row << QString::number(id) << csvCell(q.value(1).toString()) << csvCell(q.value(2).toString())
                     << (q.value(3).toInt() > 0 ? QStringLiteral("LONG") : QStringLiteral("SHORT"))
                     << general(q.value(4)) << general(q.value(5)) << isoUtc(openMs) << isoUtc(closeMs)
                     << (openMs < 1 ? QString() : QString::number(closeMs - openMs))
                     << (l.entryQty > 0 ? QString::number(l.entryPx / l.entryQty, 'g', 12) : QString())
                     << (l.exitQty > 0 ? QString::number(l.exitPx / l.exitQty, 'g', 12) : QString())
                     << QString::number(l.count) << fixed(q.value(8), 2) << fixed(q.value(9), 2)
                     << fixed(q.value(10), 2) << general(q.value(11)) << general(q.value(12)) << fixed(q.value(13), 2)
                     << fixed(q.value(14), 3) << fixed(q.value(15), 2) << fixed(q.value(16), 2)
                     << QString::number(q.value(17).isNull() ? 0 : q.value(17).toInt())
                     << csvCell(tagNames.value(id).join(QLatin1Char('|'))) << csvCell(q.value(18).toString())
                     << csvCell(captures.join(QLatin1Char('|'))) << csvCell(q.value(20).toString());
                 block += row.join(QLatin1Char(',')).toUtf8() + '\n';
                 // Flushes once the block reaches 1 MiB (1,048,576 bytes). The test comes after a
                 // whole row was added, so a block can run past that by up to one row.
                 if (block.size() >= (1 << 20))
                     written = flush();
             }));
    // Writes the rows left in the last block, or just the header for a book with no closed trades,
    // then pushes out QFile's own buffer so that a late write error is seen here.
    return written && flush() && file.flush();
}

using SnapshotFn = std::function<bool(const QString& snapshotPath, QString* error)>;

// Carries both forms of a message: the text shown to the user and its English counterpart for the
// log.
ArchiveResult failed(const ArchiveText& text) {
    ArchiveResult r;
    r.error = text.shown;
    r.logError = text.english;
    return r;
}

// Runs before any folder or file is created, so a refused destination leaves no trace on disk.
ArchiveResult preflight(const QString& destination) {
    if (destination.isEmpty())
        return failed(archiveSaid("No destination was given for the archive."));
    if (QFileInfo(destination).isDir())
        return failed(archiveSaid("%1 is a folder, not a file — give me a file name to write the archive to.")
                          .arg(QDir::toNativeSeparators(destination)));
    ArchiveResult ok;
    ok.ok = true;
    return ok;
}

// Whatever the source of the book, the export runs through here. The snapshot is taken by the
// callback handed in, and from then on the journal data comes from that copy. The destination
// itself is left alone until the part file has passed verify, so the failure exits before that
// point just remove the temporary files.
ArchiveResult writeArchive(const SnapshotFn& snapshot, int pendingCloseWrites, const QString& destination,
                           const JournalArchive::ExportOptions& options) {
    const QString dest = QFileInfo(destination).absoluteFilePath();
    QDir().mkpath(QFileInfo(dest).absolutePath());
    // One timestamp names the part file, the work folder and the set-aside archive, and is the
    // manifest's creation time. For book.zip and 1700 the names are book.zip.part-1700,
    // book.zip.part-1700.work and book.zip.prev-1700. Keeping them beside the destination lets the
    // last step be a rename in the same folder, not a copy between disks.
    const qint64 n = QDateTime::currentMSecsSinceEpoch();
    const QString part = dest + QStringLiteral(".part-%1").arg(n);
    const QString work = part + QStringLiteral(".work");
    const QString snap = work + QStringLiteral("/journal.db");
    QDir().mkpath(work);
    // Run on the failure exits from the snapshot onwards. Removing a part file that does not exist
    // yet does no harm, so it can be called at any stage. It does not touch the set-aside previous
    // archive.
    const auto cleanUp = [&] {
        QDir(work).removeRecursively();
        QFile::remove(part);
    };
    QString why;
    if (injected(0) || !snapshot(snap, &why)) {
        cleanUp();
        return failed(archiveSaid("Could not snapshot the journal: %1").arg(why));
    }
    ArchiveManifest m;
    m.format = QLatin1String(ArchiveManifest::kFormat);
    m.formatVersion = ArchiveManifest::kFormatVersion;
    m.appVersion = QCoreApplication::applicationVersion();
    m.createdUnixMs = n;
    m.kind = options.kind;
    m.pendingCloseWrites = pendingCloseWrites;

    const QString tradesCsv = work + QStringLiteral("/trades.csv");
    bool csvWritten = false;
    QStringList unread; // what of the snapshot could not be read, each with the database's reason
    QStringList capturePaths;
    {
        // The connection lives in this block alone, so it is closed before journal.db is read into
        // the zip and before the work folder is removed.
        SnapshotDb s(snap);
        if (injected(1) || !s.isOpen()) {
            cleanUp();
            return failed(archiveSaid("The journal snapshot could not be re-opened for verification, so I will not "
                                      "claim it is a good archive."));
        }
        QSqlQuery v(s.db());
        m.schemaVersion = v.exec(QStringLiteral("PRAGMA user_version")) && v.next() ? v.value(0).toInt() : 0;
        m.closedTrades = s.count(SnapshotCount::ClosedTrades);
        m.openTrips = s.count(SnapshotCount::OpenTrips);
        m.fills = s.count(SnapshotCount::Fills);
        m.tags = s.count(SnapshotCount::Tags);
        m.tagGroups = s.count(SnapshotCount::TagGroups);
        m.dayNotes = s.count(SnapshotCount::DayNotes);
        m.playbookLinks = s.count(SnapshotCount::PlaybookLinks);
        m.playbooks = s.count(SnapshotCount::Playbooks);
        m.levels = s.count(SnapshotCount::Levels);
        m.levelsArmed = s.count(SnapshotCount::LevelsArmed);
        m.levelTouches = s.count(SnapshotCount::LevelTouches);
        // The result is kept and acted on later, at the point where trades.csv goes into the zip.
        // Unreadable rows travel separately through unread and are judged first.
        csvWritten = writeTradesCsv(s.db(), tradesCsv, &unread);
        // Several trades can point at the same image. Each distinct path is handled once, so a
        // missing file named by three trades adds 1 to capturesMissing, not 3.
        QSet<QString> seen;
        const QString capturesWhy = readRows(
            s.db(), QStringLiteral("SELECT screenshots FROM trades WHERE screenshots <> ''"), [&](const QSqlQuery& c) {
                for (const QString& p : c.value(0).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                    if (seen.contains(p))
                        continue;
                    seen.insert(p);
                    if (QFileInfo(p).isFile())
                        capturePaths << p;
                    else
                        ++m.capturesMissing;
                }
            });
        if (!capturesWhy.isEmpty()) {
            logFormatted(LogLevel::Warn, "Journal archive: the capture list query failed — {}", jaStd(capturesWhy));
            unread << QStringLiteral("captures: %1").arg(capturesWhy);
        }
    }
    // A trader's own archive (an export, a generation) that said it was good while trades, their
    // fills, tags or images were missing from it would be trusted the day it is needed. The
    // copy a restore keeps of the book it replaces is the exception: that book is often the
    // damaged one the restore is there to mend, so it is kept with what could be read, and the
    // restore says what that was not.
    if (!unread.isEmpty() && options.kind != QLatin1String("pre-restore")) {
        cleanUp();
        return failed(archiveSaid("The journal snapshot could not be read in full for trades.csv (%1), so I will "
                                  "not claim it is a good archive. Nothing at the destination was changed.")
                          .arg(unread.join(QStringLiteral("; "))));
    }
    // Measured before the part file is created, because the budget decides for all the images
    // together: they go in as a set or not at all.
    qint64 captureTotal = 0;
    for (const QString& p : capturePaths)
        captureTotal += QFileInfo(p).size();
    bool includeImages = false;
    // The manifest keeps the reason in English; its summary reads it in the desk's language.
    QString reason;
    const QString noneReason =
        m.capturesMissing > 0
            ? QString::fromUtf8(QT_TR_NOOP("none of the images this book points at are still on this machine"))
            : QString::fromUtf8(QT_TR_NOOP("this book has no capture images yet"));
    // The order of the tests picks the reason that is reported: no image on disk comes first, then
    // the caller's choice, then the budget. A negative budget means no limit, and a total equal to
    // the budget still fits: with a budget of 100 bytes, 100 go in and 101 do not.
    if (capturePaths.isEmpty())
        reason = noneReason;
    else if (!options.includeCaptures)
        reason = QString::fromUtf8(QT_TR_NOOP("they were left out on purpose"));
    else if (options.captureBudgetBytes < 0 || captureTotal <= options.captureBudgetBytes)
        includeImages = true;
    else
        reason = QStringLiteral("%1 of images is over this backup's %2 budget; use Export to archive them")
                     .arg(JournalArchive::humanBytes(captureTotal), JournalArchive::humanBytes(options.captureBudgetBytes));

    QFile partFile(part);
    if (injected(2) || !partFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // Read before cleanUp, so the reason reported is the one from opening the file.
        const QString err = partFile.errorString();
        cleanUp();
        return failed(archiveSaid("Could not create %1 — %2").arg(QDir::toNativeSeparators(part), err));
    }
    {
        ZipStreamWriter zip(&partFile);
        // One read per file, in chunks: the checksum, the size and the zipped bytes are the same
        // bytes, and none of them is held whole.
        const auto addFromDisk = [&](const QString& entry, const QString& source, const QString& origin) {
            QFile in(source);
            if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly))
                return false;
            ZipEntryDigest digest;
            if (!zip.addFile(entry, &in, &digest))
                return false;
            // The entry is listed with the size and checksum taken while zipping, and just when
            // that succeeded, so the manifest names no file that failed to go in. The origin is
            // empty for the database and the CSV, and the absolute source path for an image.
            m.files.append(ArchiveFile{entry, digest.bytes, digest.sha256, origin});
            return true;
        };
        if (injected(3) || !addFromDisk(QStringLiteral("journal.db"), snap, QString())) {
            // The part file is closed before cleanUp tries to delete it, since some platforms
            // refuse to remove an open file.
            partFile.close();
            cleanUp();
            return failed(archiveSaid("Could not read the journal snapshot back to archive it."));
        }
        if (!csvWritten || !addFromDisk(QStringLiteral("trades.csv"), tradesCsv, QString())) {
            partFile.close();
            cleanUp();
            return failed(archiveSaid("Writing the archive failed — the disk may be full. Nothing at the destination "
                                      "was changed."));
        }
        if (includeImages) {
            // Images from different folders land in one captures folder, so names already taken
            // are tracked after the backslash replacement, which can itself make two names equal.
            QSet<QString> used;
            for (const QString& p : capturePaths) {
                const QFileInfo info(p);
                // An entry name is one plain file name; a backslash in a Linux file name would
                // read as a folder elsewhere.
                QString name = info.fileName().replace(QLatin1Char('\\'), QLatin1Char('_'));
                if (used.contains(name)) {
                    const QString base = QFileInfo(name).completeBaseName();
                    const QString suffix = QFileInfo(name).suffix();
                    QString candidate;
                    // Numbering starts at 2, the unsuffixed name being the first: a second
                    // chart.png becomes chart_2.png and a third chart_3.png. If no number up to
                    // 9999 is free, the name stays as it was, and the used check below then counts
                    // the image as missing.
                    for (int j = 2; j <= 9999; ++j) {
                        const QString c = QStringLiteral("%1_%2.%3").arg(base, QString::number(j), suffix);
                        if (!used.contains(c)) {
                            candidate = c;
                            break;
                        }
                    }
                    if (!candidate.isEmpty())
                        name = candidate;
                }
                if (!isAllowedEntry(QStringLiteral("captures/") + name) || used.contains(name)) {
                    ++m.capturesMissing;
                    continue;
                }
                used.insert(name);
                // An image that cannot be added does not fail the export; it raises
                // capturesMissing. This differs from journal.db and trades.csv, without which the
                // export stops.
                if (addFromDisk(QStringLiteral("captures/") + name, p, info.absoluteFilePath())) {
                    ++m.captureFiles;
                    m.captureBytes += m.files.last().bytes;
                } else {
                    ++m.capturesMissing;
                }
            }
        }
        m.capturesIncluded = includeImages;
        m.capturesSkippedReason = includeImages ? QString() : reason;
        // Computed once the list of entries is final. manifest.json is not in that list, because
        // it carries this hash and could not also be covered by it. For the same reason it is the
        // last entry added.
        m.payloadSha256 = payloadHash(m.files);
        zip.addBytes(QStringLiteral("manifest.json"), m.toJson());
        // What the writer wrote is then flushed to the disk.
        bool written = zip.close() && !injected(4) && partFile.error() == QFileDevice::NoError;
        // Closing pushes QFile's buffered bytes to the system, so the sync on the next line, which
        // works by path, covers the whole file.
        partFile.close();
        written = written && archive_io::syncPath(part, false);
        if (!written) {
            cleanUp();
            return failed(archiveSaid("Writing the archive failed — the disk may be full. Nothing at the destination "
                                      "was changed."));
        }
    }
    // Checks the part file as it reads back from disk, while the archive at the destination is
    // still in place.
    ArchiveResult proof = JournalArchive::verify(part);
    if (injected(5)) {
        proof.ok = false;
        proof.error = proof.logError = QStringLiteral("injected read-back failure");
    }
    if (!proof.ok) {
        cleanUp();
        // An entry that is too large keeps its own message and flag, so the caller can tell it
        // from other failures; the rest are wrapped in the general text about the archive being
        // discarded.
        ArchiveResult r =
            failed(proof.entryTooLarge ? ArchiveText{proof.error, proof.logError}
                                       : archiveSaid("The archive did not verify (%1) — it was discarded and nothing "
                                                     "was overwritten.")
                                             .arg(ArchiveText{proof.error, proof.logError}));
        r.entryTooLarge = proof.entryTooLarge;
        return r;
    }
    const QString previous = dest + QStringLiteral(".prev-%1").arg(n);
    bool movedAside = false;
    if (QFileInfo::exists(dest)) {
        // QFile::rename does not overwrite, so a leftover under this name would make the next
        // rename fail. The same rule is why an existing destination has to be moved aside before
        // the part file can take its name.
        QFile::remove(previous);
        if (injected(6) || !QFile::rename(dest, previous)) {
            cleanUp();
            return failed(archiveSaid("Could not replace %1 — it may be open in another program. The archive that "
                                      "was already there is untouched.")
                              .arg(QDir::toNativeSeparators(dest)));
        }
        // Remembered so that a failure of the final rename puts the old archive back, and so that
        // a first export does not look for one to delete.
        movedAside = true;
    }
    if (injected(7) || !QFile::rename(part, dest)) {
        if (movedAside)
            QFile::rename(previous, dest);
        cleanUp();
        return failed(archiveSaid("Could not move the finished archive into place at %1. Whatever was already there "
                                  "is still there.")
                          .arg(QDir::toNativeSeparators(dest)));
    }
    // The rename changes the folder, not the file's contents, so the folder is synced as well.
    // This comes before the replaced archive is deleted, while both are still there.
    archive_io::syncPath(QFileInfo(dest).absolutePath(), true);
    // By now the new archive is in place, so failing to delete the old one is a warning with its
    // path and the export still succeeds.
    if (movedAside && QFileInfo::exists(previous) && !QFile::remove(previous))
        logFormatted(LogLevel::Warn,
                     "Journal archive: the archive this one replaced could not be removed and is still at {}",
                     jaStd(QDir::toNativeSeparators(previous)));
    // Just the work folder is left to remove: the part file has become the destination.
    QDir(work).removeRecursively();
    ArchiveResult r;
    r.ok = true;
    // Reports the path as the caller gave it, which may be relative, whereas the size is read
    // through the absolute one.
    r.path = destination;
    r.bytes = QFileInfo(dest).size();
    r.manifest = m;
    // For kinds other than pre-restore this is empty here, since anything unread ended the export
    // earlier.
    r.unread = unread.join(QStringLiteral("; "));
    if (!unread.isEmpty())
        logFormatted(LogLevel::Warn, "Journal archive: {} written with what could be read — not read: {}",
                     jaStd(QDir::toNativeSeparators(dest)), jaStd(r.unread));
    logFormatted(LogLevel::Info, "Journal archive written: {} ({} trades, {} captures)",
                 jaStd(QDir::toNativeSeparators(dest)), m.closedTrades, m.captureFiles);
    return r;
}

} // namespace

// The setting lasts for later exports too, so a test passes -1 to switch it off again.
void JournalArchive::failExportStepForTest(int step) { g_failStep.store(step); }

ArchiveResult JournalArchive::exportFrom(JournalDb& db, int pendingCloseWrites, const QString& destination,
                                         const ExportOptions& options) {
    const ArchiveResult pre = preflight(destination);
    if (!pre.ok)
        return pre;
    if (!db.isOpen() && !db.open())
        return failed(archiveSaid("The journal database is not open, so there is nothing I can honestly archive."));
    if (db.transactionDepth() > 0)
        return failed(archiveSaid("A journal write is in flight. I will not snapshot a book mid-write — try again in a "
                                  "moment."));
    // The copy a restore keeps of the book it replaces is taken of a damaged book too: that
    // book is the one the restore is there to mend.
    const bool damagedToo = options.kind == QLatin1String("pre-restore");
    // Capturing db by reference holds because writeArchive calls the snapshot function before it
    // returns and does not keep it.
    return writeArchive([&db, damagedToo](const QString& path,
                                          QString* error) { return db.snapshotTo(path, error, damagedToo); },
                        pendingCloseWrites, destination, options);
}

ArchiveResult JournalArchive::exportTo(const QString& destination, const ExportOptions& options) {
    JournalDb& db = *JournalDb::instance();
    // The pending count is taken before exportFrom may open the database. With the book closed at
    // this point the manifest records 0.
    const int pending = db.isOpen() ? int(TradeStore::instance().pendingCloseWrites().size()) : 0;
    return exportFrom(db, pending, destination, options);
}

ArchiveResult JournalArchive::exportFile(const QString& databasePath, const QString& destination,
                                         const ExportOptions& options) {
    const ArchiveResult pre = preflight(destination);
    if (!pre.ok)
        return pre;
    // Opening a missing path with SQLite creates a new empty database, so the file has to be there
    // first; otherwise an empty book could be archived in its place.
    if (!QFileInfo(databasePath).isFile())
        return failed(archiveSaid("The journal database is not open, so there is nothing I can honestly archive."));
    // As the live book's copy: the copy kept before a restore of a damaged book is taken page for
    // page when the copy statement stops at the damage.
    const bool damagedToo = options.kind == QLatin1String("pre-restore");
    const auto snapshot = [&databasePath, damagedToo](const QString& path, QString* error) {
        const QString name = uniqueConnection("quorvane_journal_copy");
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(databasePath);
            if (db.open()) {
                QSqlQuery q(db);
                // VACUUM INTO writes a consistent copy of the database to a new file. The path is
                // bound as a value, so quotes in a folder name need no escaping.
                q.prepare(QStringLiteral("VACUUM INTO ?"));
                q.addBindValue(QDir::fromNativeSeparators(path));
                ok = q.exec() && QFileInfo::exists(path);
                if (!ok && error)
                    *error = q.lastError().text();
                if (!ok && damagedToo) {
                    // The failed statement may have left a partial file behind, so it is cleared
                    // before the page copy starts. If that copy works, error still holds the first
                    // failure's text, which writeArchive reads just when the snapshot returns
                    // false.
                    QFile::remove(path);
                    ok = JournalDb::copyPages(db, path);
                    if (ok)
                        logFormatted(LogLevel::Warn,
                                     "Journal archive: {} copied page for page — the copy statement failed: {}",
                                     jaStd(QDir::toNativeSeparators(databasePath)), jaStd(q.lastError().text()));
                }
                db.close();
            } else if (error) {
                *error = db.lastError().text();
            }
        }
        // Placed after the block for the same reason as in SnapshotDb: the handle and the query
        // must be gone before the connection is removed. It runs whether or not the open
        // succeeded.
        QSqlDatabase::removeDatabase(name);
        return ok;
    };
    // Works from a path, not from the running store, so there are no pending close writes to count
    // and 0 is recorded.
    return writeArchive(snapshot, 0, destination, options);
}

} // namespace quorvane
