// The journal's archive, watched-folder and import check sets of the self-test chain, each on
// the process-wide journal inside its own harness sandbox, so the trader's journal, backups and
// settings are never touched.
#include "app/switches/JournalSwitches.h"

#include "app/switches/SelfTestSwitch.h"
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"
#include "journal/archive/JournalArchive.h"
#include "journal/archive/JournalBackup.h"
#include "journal/import/ImportFixtureCheck.h"
#include "journal/import/WatchedFolderImport.h"
#include "journal/import/journal_import.h"
#include "journal/window/JournalPeriod.h"
#include "market/NormalizedSymbol.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace quorvane::switches {

namespace {

// One "<prefix>: PASS|FAIL <label>" line per check and the summary; the failure count.
class CheckLines {
public:
    // Keeps the pointer without copying the text, so the prefix must outlive this object; the test
    // runs pass string literals.
    explicit CheckLines(const char* prefix) : prefix_(prefix) {}
    // Prints at once and only counts a failure, so one failed check doesn't stop those after it. A
    // step that later code depends on needs its own early return.
    void check(bool ok, const char* label) {
        std::fprintf(stderr, "%s: %s %s\n", prefix_, ok ? "PASS" : "FAIL", label);
        failures_ += ok ? 0 : 1;
    }
    // Can be called before all checks have run: both test runs return through it when their
    // temporary folder is invalid, so that failure still gets a summary and a non-zero result.
    int finish() const {
        std::fprintf(stderr, "%s: %s (%d failure(s))\n", prefix_, failures_ == 0 ? "ALL PASS" : "FAILED", failures_);
        std::fflush(stderr);
        return failures_;
    }

private:
    const char* prefix_;
    int failures_ = 0;
};

// Replaces any existing content. A short write counts as failure just like a failed open, and the
// file is closed on return, so the path can be handed straight to an importer.
bool writeText(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// SQLite keeps recent changes in the "-wal" file and its index in "-shm", so both must go along
// with the database, or old pages could meet a new file. Call it before the journal is opened.
// Files that don't exist are simply passed over.
void removeJournalFiles() {
    const QString db = JournalDb::defaultPath();
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(db + QLatin1String(suffix));
}

// A scratch folder below the usable temporary folder (the renamed application would make the
// default template a path with slashes in it); invalid when there is none.
std::unique_ptr<QTemporaryDir> scratchDir(const char* name) {
    const QString base = usableTemporaryPath();
    // The parent folder doesn't exist, so creation fails and isValid() is false. Callers therefore
    // get a non-null pointer they can dereference, and need to test only isValid().
    if (base.isEmpty())
        return std::make_unique<QTemporaryDir>(QStringLiteral("/nonexistent/unusable-XXXXXX"));
    // The X's are replaced by a unique suffix, and the folder is deleted with its contents when
    // the returned object is destroyed.
    return std::make_unique<QTemporaryDir>(QStringLiteral("%1/quorvane-%2-XXXXXX").arg(base, QLatin1String(name)));
}

// Records a fill of quantity 1, so two calls with opposite sides are enough to open and close a
// trade.
void paperFill(TradeStore& store, const char* symbol, const char* side, double price) {
    store.recordFill(QString::fromLatin1(symbol), QString::fromLatin1(side), 1, price, 0.0, QString(), 0.0,
                     QStringLiteral("PAPER"));
}

} // namespace

// Seeds a small journal, exports it, then checks verification, restore planning, a damaged copy
// and a failed export, and last the pruning of old backups. Returns 4 if the harness can't be
// entered, otherwise the number of failed checks.
int runJournalArchiveTest(const SelfTestRun& run) {
    // This has to succeed before anything else runs, because the next steps delete the journal
    // files and the whole backup folder at their default paths. A null result leaves before either
    // is touched.
    const auto settings =
        enterHarnessRun(run.app, QStringLiteral("journalarchivetest"), HarnessIsolation::SandboxAndTemporarySettings);
    if (!settings)
        return 4;
    CheckLines lines("journalarchive");
    removeJournalFiles();
    QDir(JournalBackup::backupDir()).removeRecursively();
    // A restore left pending from before would make the later "planning a restore stages nothing"
    // check fail for the wrong reason.
    JournalArchive::cancelPendingRestore();
    TradeStore& store = TradeStore::instance();
    // The four fills make two round trips: a long bought at 100.0 and sold at 101.0, then a short
    // sold at 101.0 and bought back at 100.5. The position is flat after each pair.
    paperFill(store, "ZZAR", "BUY", 100.0);
    paperFill(store, "ZZAR", "SELL", 101.0);
    paperFill(store, "ZZAR", "SELL", 101.0);
    paperFill(store, "ZZAR", "BUY", 100.5);
    TradeFilter closedOnly;
    closedOnly.includeOpen = false;
    // Counted before the export and reused as the expected manifest value, so no fills may be
    // recorded between here and the export.
    const int closed = store.countTrades(closedOnly);
    lines.check(closed >= 2, "seeded book has closed round trips");

    const auto scratch = scratchDir("journalarchive");
    // Refers into the object owned by scratch, which must stay alive until the last path below it
    // has been used.
    QTemporaryDir& t2 = *scratch;
    lines.check(t2.isValid(), "temp export folder created");
    // Every archive path below is built from this folder, so going on without it would only add
    // misleading failures.
    if (!t2.isValid())
        return lines.finish();
    const QString a = QDir(t2.path()).filePath(QStringLiteral("j.zip"));
    const JournalArchive::ExportOptions options{QStringLiteral("export"), true, -1};
    const ArchiveResult exported = JournalArchive::exportTo(a, options);
    lines.check(exported.ok, "export wrote an archive");
    lines.check(exported.manifest.closedTrades == closed, "manifest counts the closed trades it actually holds");
    lines.check(!exported.manifest.payloadSha256.isEmpty(), "manifest carries a payload checksum");
    lines.check(JournalArchive::verify(a).ok, "the finished archive verifies");
    const RestorePlan plan = JournalArchive::planRestore(a);
    lines.check(plan.ok && !plan.lines.isEmpty(), "restore plan states what it will do");
    // One matching line is enough. The search is case-sensitive, so the plan's wording must keep
    // the capitals.
    bool replaces = false;
    for (const QString& l : plan.lines)
        replaces = replaces || l.contains(QLatin1String("REPLACES"));
    lines.check(replaces, "restore plan says REPLACES, never merges");
    lines.check(!JournalArchive::hasPendingRestore(), "planning a restore stages nothing");
    // The damage is done to a copy, because the intact archive is verified again after the failed
    // export.
    const QString bad = QDir(t2.path()).filePath(QStringLiteral("bad.zip"));
    QFile::copy(a, bad);
    {
        // The inner scope closes the file, which flushes the changed byte to disk before verify()
        // reads it.
        QFile f(bad);
        if (f.open(QIODevice::ReadWrite) && f.size() >= 9) {
            // Picks the middle byte, for example offset 500 in an archive of 1000 bytes. The size
            // test keeps a missing or tiny copy from being edited.
            const qint64 at = f.size() / 2;
            f.seek(at);
            char byte = 0;
            f.getChar(&byte);
            // Reading the byte moved the position on by one, so without this second seek the write
            // would land on the following byte.
            f.seek(at);
            // XOR with a non-zero mask can't leave a byte unchanged: 0x00 becomes 0x5A and 0x5A
            // becomes 0x00. The copy therefore differs from the original whatever the byte held.
            f.putChar(char(byte ^ 0x5A));
        }
    }
    lines.check(!JournalArchive::verify(bad).ok, "a corrupted archive is refused");
    // The target is the existing scratch folder itself, which can't be written as a file, so this
    // forces the export's error path without relying on permissions or disk space.
    lines.check(!JournalArchive::exportTo(t2.path(), options).ok, "export onto a directory fails honestly");
    lines.check(QFileInfo(t2.path()).isDir() && JournalArchive::verify(a).ok,
                "the failed export left the good archive untouched");
    // Directories are listed as well as files, so a leftover of either kind fails the check.
    const QStringList parts =
        QDir(t2.path()).entryList({QStringLiteral("*.part-*")}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    lines.check(parts.isEmpty(), "no .part leftovers after a failed export");

    JournalBackup& backup = *JournalBackup::instance();
    // If the backup gives a reason not to run, these three checks are skipped and don't count as
    // failures, so the number of printed lines can differ between machines.
    if (backup.unsafeReason().isEmpty()) {
        const ArchiveResult generation = backup.runNow(true);
        lines.check(generation.ok, "a forced generation lands in the backup folder");
        lines.check(backup.stoppedAtBytes == 0, "a generation that proved leaves automatic backups ON");
        lines.check(backup.lastRunMs() >= 1, "the run is TIMED — the surface quotes a measured figure");
    }

    const QString dir = JournalBackup::backupDir();
    // Clears out the generation that may just have been made, since it would count towards the
    // limit of two and change the number pruned.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    // Three ordinary backups against a limit of two should leave exactly one to remove. That
    // result also relies on the zero age and size settings below removing nothing themselves.
    backup.keepGenerations = 2;
    backup.maxAgeDays = 0;
    backup.budgetBytes = 0;
    // The contents are a single "x", so pruning can't depend on reading the archives. The ordinary
    // backups are written in the order of their names, so name order and write order agree on
    // which is oldest. The pre-restore copy carries the earliest date of all, so pruning by date
    // alone would take it first.
    for (const char* name :
         {"journal-backup-20260101-000001.quorvanebak", "journal-backup-20260101-000002.quorvanebak",
          "journal-backup-20260101-000003.quorvanebak", "journal-before-restore-20250101-000000.quorvanebak"})
        writeText(QDir(dir).filePath(QString::fromLatin1(name)), "x");
    lines.check(backup.prune() == 1, "pruner drops exactly what keepCount forbids");
    lines.check(QFileInfo::exists(QDir(dir).filePath(QStringLiteral("journal-backup-20260101-000003.quorvanebak"))),
                "the newest generation always survives");
    lines.check(!QFileInfo::exists(QDir(dir).filePath(QStringLiteral("journal-backup-20260101-000001.quorvanebak"))),
                "the oldest generation goes");
    lines.check(
        QFileInfo::exists(QDir(dir).filePath(QStringLiteral("journal-before-restore-20250101-000000.quorvanebak"))),
        "pre-restore safety copies are never auto-deleted");
    return lines.finish();
}

// Imports the same file unchanged and then grown, followed by a damaged and an unrelated one, to
// check that each fill enters the journal once. Returns 4 if the harness can't be entered,
// otherwise the number of failed checks.
int runWatchFolderTest(const SelfTestRun& run) {
    const auto settings =
        enterHarnessRun(run.app, QStringLiteral("watchfolder"), HarnessIsolation::SandboxAndTemporarySettings);
    if (!settings)
        return 4;
    CheckLines lines("watchfolder");
    QFile::remove(JournalDb::defaultPath());
    const auto scratch = scratchDir("watchfolder");
    QTemporaryDir& drop = *scratch;
    lines.check(drop.isValid(), "temp drop folder created");
    if (!drop.isValid())
        return lines.finish();
    const QByteArray header = "Account,Ticket,Symbol,Time,Action,Quantity,Price,Commission\n";
    // Each pair of rows is one complete trade: T1 buys at 5000.00 and T2 sells at 5010.00, then T3
    // buys at 5010.00 and T4 sells at 5020.00. Any prefix of two or four rows thus ends flat.
    const QByteArray r1 = "SIMU,T1,ES,01/02/2026 09:30:00,BOT,1,5000.00,2.10\n";
    const QByteArray r2 = "SIMU,T2,ES,01/02/2026 09:45:00,SLD,1,5010.00,2.10\n";
    const QByteArray r3 = "SIMU,T3,ES,01/02/2026 10:00:00,BOT,1,5010.00,2.10\n";
    const QByteArray r4 = "SIMU,T4,ES,01/02/2026 10:15:00,SLD,1,5020.00,2.10\n";
    // Files are passed to the importer directly rather than waiting for a folder change to be
    // noticed, so every result is available as soon as the call returns.
    WatchedFolderImport& importer = *WatchedFolderImport::instance();
    const QString executions = QDir(drop.path()).filePath(QStringLiteral("executions.csv"));
    writeText(executions, header + r1 + r2);
    WatchedFolderImport::FileResult r = importer.importFile(executions);
    lines.check(r.recognized && r.presetId == QLatin1String("mw-executions"), "matched a known preset fingerprint");
    lines.check(r.counts.imported == 2 && r.counts.roundTrips == 1, "first import: 2 fills, 1 round trip");
    lines.check(r.counts.duplicates == 0, "first import: no duplicates");
    // The counts belong to this call alone, not to a running total, which is why an unchanged file
    // is expected to give zero imported and two duplicates.
    r = importer.importFile(executions);
    lines.check(r.counts.imported == 0 && r.counts.roundTrips == 0, "re-import adds NOTHING (no double-count)");
    lines.check(r.counts.duplicates == 2, "re-import: both fills seen as duplicates");
    // The file is rewritten with the old rows still in it, as a growing export would be. T1 and T2
    // must be recognised again, and only T3 and T4 may form a new round trip.
    writeText(executions, header + r1 + r2 + r3 + r4);
    r = importer.importFile(executions);
    lines.check(r.counts.imported == 2 && r.counts.roundTrips == 1, "appended file: only the 2 NEW fills import");
    lines.check(r.counts.duplicates == 2, "appended file: prior fills still deduped");
    const QString corrupt = QDir(drop.path()).filePath(QStringLiteral("corrupt.csv"));
    // The header is intact, so the file still matches the preset and the bad rows reach the
    // parser. One row has nothing but an account; the other has an unreadable time, quantity and
    // price.
    writeText(corrupt, header + "SIMU,,,,,,,\n" + "x,y,z,notadate,BOT,notaqty,notaprice,\n");
    r = importer.importFile(corrupt);
    lines.check(r.recognized && r.counts.roundTrips == 0, "corrupt-but-recognized file: 0 round trips, no fabrication");
    const QString foreign = QDir(drop.path()).filePath(QStringLiteral("foreign.csv"));
    writeText(foreign, "alpha,beta,gamma\nfoo,bar,baz\n");
    r = importer.importFile(foreign);
    lines.check(!r.recognized && r.counts.imported == 0, "non-preset file: recognized=false, imports nothing");
    return lines.finish();
}

namespace {

// One input with its expected result. Platform and asset class are plain integers matched to enum
// values, so renumbering either enum silently changes what the table tests.
struct NormalizerCase {
    const char* raw;
    int platform;
    // Settles which decade a one-digit year belongs to: "ESZ5" seen on 2026-01-15 is December
    // 2025, and "ESZ9" seen on 2030-01-05 is December 2029, not 2039.
    const char* asOf; // empty: today
    const char* symbol;
    // A contract that names only a month is expected on the first of it, so "ESM26" gives
    // 2026-06-01. A symbol with a full date keeps its day, as "221216" gives 2022-12-16.
    const char* expiry; // empty: none
    int assetClass;
    bool simulated;
};

// clang-format off
const NormalizerCase kNormalizerCases[] = {
    {"ESM26_FUT_CME", 1, "2026-05-01", "ES", "2026-06-01", 0, false},
    {"MESH26-CME", 1, "2026-01-15", "MES", "2026-03-01", 0, false},
    {"ESZ5.CME", 1, "2026-01-15", "ES", "2025-12-01", 0, false},
    {"FDAXM26-EUREX", 1, "2026-05-01", "FDAX", "2026-06-01", 0, false},
    {"[Sim]ESM26_FUT_CME", 1, "2026-05-01", "ES", "2026-06-01", 0, true},
    {"BTCUSDT_PERP_BINANCE", 1, "", "BTCUSDT", "", 5, false},
    {"AAPL-NQTV", 1, "", "AAPL", "", 1, false},
    {"F.US.EPM26", 1, "2026-05-01", "ES", "2026-06-01", 0, false},
    {"NQH4", 2, "2024-02-01", "NQ", "2024-03-01", 0, false},
    {"/NQ", 2, "", "NQ", "", 0, false},
    {"EPH24", 2, "2024-02-01", "ES", "2024-03-01", 0, false},
    {"@ESH24", 2, "2024-02-01", "ES", "2024-03-01", 0, false},
    {"ES 06-26", 3, "2026-05-01", "ES", "2026-06-01", 0, false},
    {"ES JUN 26", 3, "2026-05-01", "ES", "2026-06-01", 0, false},
    {"ESM6", 3, "2026-05-12", "ES", "2026-06-01", 0, false},
    {"MES 06-26", 3, "2026-05-01", "MES", "2026-06-01", 0, false},
    {"CME_MINI:ESM2026", 4, "2026-05-01", "ES", "2026-06-01", 0, false},
    {"FX:EURUSD", 4, "", "EURUSD", "", 4, false},
    {"BYBIT:BTCUSDT.P", 4, "", "BTCUSDT", "", 5, false},
    {"CME_MINI:ES1!", 4, "", "ES", "", 0, false},
    {"/ESZ2", 6, "2022-11-01", "ES", "2022-12-01", 0, false},
    {"SMR   221216C00012000", 6, "2022-10-28", "SMR", "2022-12-16", 2, false},
    {"./CLZ2 LO1X2 221104C91", 6, "2022-11-01", "CL", "2022-12-01", 3, false},
    {"BRK/A", 6, "", "BRK/A", "", 1, false},
    {"USD.EUR", 5, "", "USDEUR", "", 4, false},
    {"FDXS 20240315 M", 5, "2024-02-01", "FDXS", "2024-03-15", 0, false},
    {"ESZ9", 3, "2030-01-05", "ES", "2029-12-01", 0, false},
    {"6EZ6", 3, "2026-05-01", "6E", "2026-12-01", 0, false},
    {"M6EM26-CME", 1, "2026-05-01", "M6E", "2026-06-01", 0, false},
    {"EURUSD", 1, "", "EURUSD", "", 4, false},
};

// The journal as the playbook-era terminal left it (version 2), one closed trade with its fills.
const char* const kLegacyStatements[] = {
    "CREATE TABLE trades (id INTEGER PRIMARY KEY AUTOINCREMENT, account TEXT NOT NULL DEFAULT 'PAPER', symbol TEXT NOT NULL, direction INTEGER NOT NULL, qty_max REAL, multiplier REAL, gross_pnl REAL, fees REAL, net_pnl REAL, open_ms INTEGER, close_ms INTEGER, planned_stop REAL, planned_target REAL, initial_risk REAL, r_multiple REAL, mfe REAL, mae REAL, time_to_mfe_ms INTEGER, time_to_mae_ms INTEGER, rating INTEGER, note TEXT, screenshots TEXT)",
    "CREATE TABLE fills (id INTEGER PRIMARY KEY AUTOINCREMENT, trade_id INTEGER NOT NULL, unix_ms INTEGER NOT NULL, price REAL NOT NULL, qty REAL NOT NULL, fee REAL, order_id TEXT, intent_price REAL, is_exit INTEGER)",
    "CREATE INDEX idx_fills_trade ON fills(trade_id)",
    "CREATE TABLE tag_groups (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, exclusive INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE tags (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, group_id INTEGER, color_index INTEGER NOT NULL DEFAULT 3, score INTEGER, kind INTEGER, level INTEGER)",
    "CREATE TABLE trade_tags (trade_id INTEGER NOT NULL, tag_id INTEGER NOT NULL, PRIMARY KEY (trade_id, tag_id))",
    "CREATE TABLE day_notes (date TEXT PRIMARY KEY, note TEXT, rating INTEGER, day_tag_ids TEXT)",
    "CREATE TABLE playbook (id INTEGER PRIMARY KEY, name TEXT, json TEXT, updated_ms INTEGER)",
    "INSERT INTO trades (id, account, symbol, direction, qty_max, multiplier, gross_pnl, fees, net_pnl, open_ms, close_ms) VALUES (1, 'PAPER', 'ES', 1, 1, 50, 100, 2, 98, 1717000000000, 1717000600000)",
    "INSERT INTO fills (trade_id, unix_ms, price, qty, fee, order_id, intent_price, is_exit) VALUES (1, 1717000000000, 5000, 1, 1, '', 0, 0)",
    "INSERT INTO fills (trade_id, unix_ms, price, qty, fee, order_id, intent_price, is_exit) VALUES (1, 1717000600000, 5002, -1, 1, '', 0, 1)",
    "PRAGMA user_version = 2",
};
// clang-format on

class ImportLines {
public:
    // Each line is printed and also kept, so writeResults() can store the same report that went to
    // stderr.
    void line(const QString& text) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        lines_ << text;
    }
    // A group of checks can tell whether it passed by comparing failures() before and after, as
    // the key and database groups do.
    void fail(const QString& name, const QString& detail) {
        line(QStringLiteral("importtest: FAIL %1 — %2").arg(name, detail));
        ++failures_;
    }
    int failures() const { return failures_; }
    // Overwrites the previous report. If the file can't be opened nothing is written and the
    // failure count stays as it was.
    void writeResults(const QString& dir) const {
        QFile f(QDir(dir).filePath(QStringLiteral("_results.txt")));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write((lines_.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }

private:
    QStringList lines_;
    int failures_ = 0;
};

// Builds the old journal at the default path. It must run before TradeStore is first used, so that
// the store finds an existing version 2 database and has to upgrade it. A failed statement doesn't
// stop the loop, so each one that fails is reported.
bool preseedLegacyJournal(ImportLines& out) {
    // SQLite creates the database file but not the folder it belongs in.
    QDir().mkpath(QFileInfo(JournalDb::defaultPath()).absolutePath());
    bool ok = true;
    {
        // Uses its own connection name to stay apart from the journal's connection. The inner
        // scope destroys the database and query objects first, because Qt requires that no copy be
        // in use when removeDatabase() is called.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("importtest_preseed"));
        db.setDatabaseName(JournalDb::defaultPath());
        if (!db.open())
            return false;
        QSqlQuery q(db);
        for (const char* sql : kLegacyStatements)
            if (!q.exec(QString::fromLatin1(sql))) {
                out.fail(QStringLiteral("v2db-preseed"), QString::fromLatin1(sql));
                ok = false;
            }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("importtest_preseed"));
    return ok;
}

} // namespace

// Checks symbol parsing, import keys, the fixture files and finally the stored rows. Returns 4 if
// the harness can't be entered, 1 if the old journal or the expectations file can't be prepared,
// otherwise the failure count.
int runImportTest(const SelfTestRun& run) {
    // This folder is both input and output: the fixtures are read from it and the report is
    // written back into it.
    const QString fixtures = QString::fromLocal8Bit(qgetenv("QUORVANE_IMPORTTEST"));
    // Only the presence of the variable matters; even an empty value turns the upgrade check on.
    const bool legacy = qEnvironmentVariableIsSet("QUORVANE_IMPORTTEST_V2DB");
    const auto settings =
        enterHarnessRun(run.app, QStringLiteral("importtest"), HarnessIsolation::SandboxAndTemporarySettings);
    if (!settings)
        return 4;
    ImportLines out;
    removeJournalFiles();
    if (legacy) {
        if (!preseedLegacyJournal(out)) {
            std::fprintf(stderr, "importtest: cannot pre-seed v2 db\n");
            return 1;
        }
        out.line(QStringLiteral("importtest: pre-seeded a v2 (playbook-era) journal.db"));
    }

    bool normalizerOk = true;
    for (const NormalizerCase& c : kNormalizerCases) {
        const QDate asOf = *c.asOf ? QDate::fromString(QString::fromLatin1(c.asOf), Qt::ISODate) : journalToday();
        const NormalizedSymbol n =
            normalizeSymbol(QString::fromLatin1(c.raw), static_cast<SourcePlatform>(c.platform), asOf);
        // An empty entry becomes a null date, which compares equal only to another null date, so a
        // symbol given an unexpected expiry is caught.
        const QDate wantExpiry = *c.expiry ? QDate::fromString(QString::fromLatin1(c.expiry), Qt::ISODate) : QDate();
        if (n.root != QLatin1String(c.symbol) || n.expiry != wantExpiry || int(n.assetClass) != c.assetClass ||
            n.simulated != c.simulated) {
            normalizerOk = false;
            // Each wrong row counts as a failure of its own, while the flag only decides the
            // group's summary line.
            out.fail(QStringLiteral("normalizer"),
                     QStringLiteral("%1 → %2 exp %3 cls %4 sim %5")
                         .arg(QString::fromLatin1(c.raw), n.root, n.expiry.toString(Qt::ISODate))
                         .arg(int(n.assetClass))
                         .arg(n.simulated ? 1 : 0));
        }
    }
    out.line(QStringLiteral("importtest: normalizer %1 (%2 cases)")
                 .arg(normalizerOk ? QStringLiteral("PASS") : QStringLiteral("FAIL"))
                 .arg(int(std::size(kNormalizerCases))));

    TradeStore::ImportedFill f;
    f.timeMs = 1718038200000;
    f.symbol = QStringLiteral("ES");
    f.side = QStringLiteral("BUY");
    f.qty = 3;
    f.price = 5000.25;
    f.account = QStringLiteral("ACCT1");
    f.orderId = QStringLiteral("9");
    // Remembers the count so far, so that earlier symbol failures don't suppress the PASS line for
    // the keys.
    const int keyFailures = out.failures();
    // Calling it twice on one fill catches a key that depends on anything besides the fill, such
    // as a counter or the clock.
    if (journal_import::syntheticImportKey(f) != journal_import::syntheticImportKey(f))
        out.fail(QStringLiteral("synthkey"), QStringLiteral("same fill → different keys"));
    TradeStore::ImportedFill other = f;
    other.account = QStringLiteral("ACCT2");
    if (journal_import::syntheticImportKey(other) == journal_import::syntheticImportKey(f))
        out.fail(QStringLiteral("synthkey"), QStringLiteral("account not in the key blob"));
    // Starts again from the base fill so that only the order id differs. Otherwise the changed
    // account would make the keys differ and hide a missing order id.
    other = f;
    other.orderId = QStringLiteral("10");
    if (journal_import::syntheticImportKey(other) == journal_import::syntheticImportKey(f))
        out.fail(QStringLiteral("synthkey"), QStringLiteral("orderId not in the key blob"));
    if (out.failures() == keyFailures)
        out.line(QStringLiteral("importtest: synthetic-key PASS (stable + account/orderId distinct)"));

    QFile expectations(QDir(fixtures).filePath(QStringLiteral("expectations.json")));
    if (!expectations.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "importtest: cannot open %s\n", expectations.fileName().toUtf8().constData());
        return 1;
    }
    // Malformed JSON or a missing "files" entry yields an empty object, so the loop does nothing.
    // The run still fails, because no import keys will have been stored for the database check.
    const QJsonObject files =
        QJsonDocument::fromJson(expectations.readAll()).object().value(QLatin1String("files")).toObject();
    TradeStore& store = TradeStore::instance();
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        const QString name = it.key();
        if (name.startsWith(QLatin1Char('_')))
            continue;
        const QJsonObject expect = it.value().toObject();
        journal_import::FixtureCheck c = journal_import::checkFixtureFile(fixtures, name, expect);
        // Later count mismatches are added to the list the parser check already filled, so a
        // fixture with several problems is reported as one failure.
        QStringList& mismatches = c.mismatches;
        const QList<TradeStore::ImportedFill>& fills = c.parsed.fills;
        const int roundTrips = expect.value(QLatin1String("roundTrips")).toInt();
        // A fixture that can't be opened or holds no fills skips the store, and is judged by the
        // parser check alone.
        if (c.opened && !fills.isEmpty()) {
            const auto counts = [&](const char* what, int got, int want) {
                if (got != want)
                    mismatches << QStringLiteral("%1: got %2 want %3").arg(QLatin1String(what)).arg(got).arg(want);
            };
            // The fills are imported three times. For a fixture of 10 fills, the first pass
            // expects 10 new, the second 10 duplicates, and the third 10 duplicates plus 2 new
            // fills forming one round trip.
            const TradeStore::ImportSummary first =
                store.importFills(fills, QStringLiteral("IMPORT"), QStringLiteral("Imported"), c.presetId);
            counts("import#1 imported", first.imported, int(fills.size()));
            counts("import#1 duplicates", first.duplicates, 0);
            counts("import#1 roundTrips", first.roundTrips, roundTrips);
            const TradeStore::ImportSummary second =
                store.importFills(fills, QStringLiteral("IMPORT"), QStringLiteral("Imported"), c.presetId);
            counts("import#2 imported", second.imported, 0);
            counts("import#2 duplicates", second.duplicates, int(fills.size()));
            counts("import#2 roundTrips", second.roundTrips, 0);
            QList<TradeStore::ImportedFill> third = fills;
            TradeStore::ImportedFill open = fills.first();
            // The LL suffix is needed because 40 days is 3,456,000,000 ms, which is more than a
            // 32-bit int can hold.
            open.timeMs += 40LL * 86400000;
            open.side = QStringLiteral("BUY");
            open.qty = 3;
            // The copied fill still carries the first fill's key and would be taken for a
            // duplicate without a new one. The closing fill, copied from this one, needs another
            // for the same reason.
            open.importKey = fills.first().importKey + QStringLiteral("-ovl1");
            TradeStore::ImportedFill close = open;
            // Sells the same quantity of 3 one minute after the buy, so the added pair closes
            // completely and accounts for exactly one round trip.
            close.timeMs += 60000;
            close.side = QStringLiteral("SELL");
            close.importKey = fills.first().importKey + QStringLiteral("-ovl2");
            third << open << close;
            const TradeStore::ImportSummary overlap =
                store.importFills(third, QStringLiteral("IMPORT"), QStringLiteral("Imported"), c.presetId);
            counts("import#3 imported", overlap.imported, 2);
            counts("import#3 duplicates", overlap.duplicates, int(fills.size()));
            counts("import#3 roundTrips", overlap.roundTrips, 1);
        }
        if (!mismatches.isEmpty())
            out.fail(name, mismatches.join(QStringLiteral("; ")));
        else
            out.line(QStringLiteral("importtest: PASS %1 (%2 fills, %3 round trips, re-import 0 new)")
                         .arg(name)
                         .arg(fills.size())
                         .arg(c.fifo.roundTrips));
    }

    const int dbFailures = out.failures();
    // Passing false fetches the connection without opening it, so this inspects the one the store
    // already uses and reports a failure if the store never opened it.
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("quorvane_journal"), false);
    if (!db.isValid() || !db.isOpen()) {
        out.fail(QStringLiteral("db"), QStringLiteral("journal connection unavailable"));
    } else {
        QSqlQuery q(db);
        // A failed query gives -1, which can't be mistaken for the 0 SQLite reports on a database
        // whose version was never set.
        const int version = q.exec(QStringLiteral("PRAGMA user_version")) && q.next() ? q.value(0).toInt() : -1;
        if (version != JournalDb::kSchemaVersion)
            out.fail(QStringLiteral("db"),
                     QStringLiteral("user_version got %1 want %2").arg(version).arg(JournalDb::kSchemaVersion));
        // In SQL a NULL key doesn't satisfy this comparison, so only rows with real key text are
        // counted.
        const int keys = q.exec(QStringLiteral("SELECT COUNT(*) FROM fills WHERE import_key <> ''")) && q.next()
                             ? q.value(0).toInt()
                             : 0;
        if (keys < 1)
            out.fail(QStringLiteral("db"), QStringLiteral("no import keys persisted (got %1)").arg(keys));
        if (legacy) {
            // Both fills of the old trade must survive the upgrade with an empty key. A NULL key
            // wouldn't match, so the new column has to be filled with an empty string for existing
            // rows.
            const int old =
                q.exec(QStringLiteral("SELECT COUNT(*) FROM fills WHERE import_key = '' AND trade_id = 1")) && q.next()
                    ? q.value(0).toInt()
                    : -1;
            if (old != 2)
                out.fail(QStringLiteral("db"), QStringLiteral("legacy v2 fills got %1 want 2").arg(old));
        }
        if (out.failures() == dbFailures)
            out.line(QStringLiteral("importtest: db PASS (user_version %1, %2 persisted keys%3)")
                         .arg(version)
                         .arg(keys)
                         .arg(legacy ? QStringLiteral(", v2→v3 legacy rows intact") : QString()));
    }
    out.line(QStringLiteral("importtest: %1 (%2 failure(s))")
                 .arg(out.failures() == 0 ? QStringLiteral("ALL PASS") : QStringLiteral("FAILED"))
                 .arg(out.failures()));
    // Comes after the summary line so that the saved report includes it. The early returns above
    // leave any earlier report in place.
    out.writeResults(fixtures);
    std::fflush(stderr);
    return out.failures();
}

} // namespace quorvane::switches
