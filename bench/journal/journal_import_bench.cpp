// Bringing history in and keeping it safe, at size: a 50 MB broker export (about 400,000 fill
// rows) read, split, parsed, previewed and booked into a fresh journal (on the worker's own
// connection, then taken into the window's store), beside a raw line and
// field split of the same bytes; and a 200 MB journal exported into a proven archive and
// verified again, beside hashing its bytes once. A million-row export (58 MB) and one of two
// million go the watched folder's way, beside a plain line-by-line CSV read. The peak resident
// size is recorded.
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"
#include "journal/archive/JournalArchive.h"
#include "journal/archive/ZipStream.h"
#include "journal/import/ExportFills.h"
#include "journal/import/journal_import.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QPair>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace quorvane;

namespace {

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// Each benchmark records its own peak: the kernel starts the count again from what is resident now.
void restartPeakResident() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The process's heap (mimalloc replaces malloc once the engine is linked) gives back what it
// holds freed only when asked.
extern "C" void mi_collect(bool force) __attribute__((weak));

// What is resident now: freed memory is handed back first, so a peak starts from what the
// process still holds, not from what the benchmark before it let go of.
double residentMiBAfterTrim() {
    if (mi_collect)
        mi_collect(true);
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

double peakResidentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// A MotiveWave executions export of alternating buys and sells over four contracts: every
// pair is a round trip, so booking it exercises the whole path.
const QString& bigExport() {
    static const QString path = [] {
        const QString p = scratch().path() + QStringLiteral("/executions.csv");
        QFile f(p);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write("Account,Ticket,Symbol,Time,Action,Quantity,Price,Commission,Note\n");
        const char* const symbols[] = {"ESM26", "NQM26", "CLN26", "GCQ26"};
        QDateTime t(QDate(2026, 1, 5), QTime(9, 30));
        const QByteArray padding(52, 'x');
        qint64 bytes = 0;
        for (int i = 0; bytes < 50LL * 1024 * 1024; ++i) {
            const QByteArray row = QStringLiteral("SIM%1,T%2,%3,%4,%5,%6,%7,2.10,")
                                       .arg((i / 2) % 3)
                                       .arg(i)
                                       .arg(QLatin1String(symbols[(i / 2) % 4]),
                                            t.addSecs(i).toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")),
                                            i % 2 ? QStringLiteral("SLD") : QStringLiteral("BOT"))
                                       .arg(1 + (i / 2) % 3)
                                       .arg(5000.25 + (i % 40) * 0.25, 0, 'f', 2)
                                       .toUtf8() +
                                   padding + '\n';
            f.write(row);
            bytes += row.size();
        }
        return p;
    }();
    return path;
}

// Every round books into a journal of its own, also across repetitions: a journal that already
// holds the export books nothing.
int nextJournalNumber() {
    static int number = 0;
    return ++number;
}

void BM_ExportParsedPreviewedAndBooked(benchmark::State& state) {
    const QString path = bigExport();
    restartPeakResident();
    for (auto _ : state) {
        using namespace journal_import;
        QElapsedTimer phase;
        phase.start();
        QString text;
        readExportText(path, &text, nullptr);
        const QChar delimiter = detectDelimiter(text);
        const CsvRows rows = parseCsvText(text, delimiter);
        const ImportPreset* preset = detectPreset(rows.first());
        const ParsedRows parsed =
            parsePresetRows(rows, 1, *preset, resolveColumns(*preset, rows.first()), QTimeZone::utc(), false);
        const FifoPreview preview = simulateFifo(parsed.fills);
        state.counters["parsedAndPreviewedMs"] = double(phase.restart());
        // As the import dialog books: on a connection of the worker's own, then taken into the
        // window's store (the only part on the GUI thread).
        JournalDb db(scratch().path() + QStringLiteral("/book-%1.db").arg(nextJournalNumber()));
        TradeStore store(db);
        phase.restart();
        TradeStore::ImportHandover handover = TradeStore::importOnOwnConnection(
            db.dbPath(), parsed.fills, QStringLiteral("IMPORT"), QStringLiteral("Imported"), preset->id, {});
        const TradeStore::ImportSummary booked = handover.summary;
        state.counters["bookedMs"] = double(phase.restart());
        store.adoptImport(std::move(handover));
        state.counters["takenInOnGuiThreadMs"] = double(phase.elapsed());
        state.counters["rows"] = double(rows.size() - 1);
        state.counters["fills"] = double(parsed.fills.size());
        state.counters["previewTrips"] = preview.roundTrips;
        state.counters["bookedTrips"] = booked.roundTrips;
    }
    state.counters["fileMiB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    state.counters["peakRssMiB"] = peakResidentMiB();
}
BENCHMARK(BM_ExportParsedPreviewedAndBooked)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same export booked into a journal that already holds it once under other keys: what the
// window's thread spends taking the batch in over a history of that size.
void BM_BatchTakenInOverAHistory(benchmark::State& state) {
    using namespace journal_import;
    QString text;
    readExportText(bigExport(), &text, nullptr);
    const CsvRows rows = parseCsvText(text, detectDelimiter(text));
    const ImportPreset* preset = detectPreset(rows.first());
    const ParsedRows parsed =
        parsePresetRows(rows, 1, *preset, resolveColumns(*preset, rows.first()), QTimeZone::utc(), false);
    QList<TradeStore::ImportedFill> later = parsed.fills;
    for (TradeStore::ImportedFill& f : later) {
        f.importKey += QStringLiteral("-again");
        f.timeMs += 400LL * 24 * 3600 * 1000;
    }
    JournalDb db(scratch().path() + QStringLiteral("/history-%1.db").arg(nextJournalNumber()));
    TradeStore store(db);
    store.adoptImport(TradeStore::importOnOwnConnection(db.dbPath(), parsed.fills, QStringLiteral("IMPORT"),
                                                        QStringLiteral("Imported"), preset->id, {}));
    for (auto _ : state) {
        // As BackgroundImport books.
        TradeStore::ImportHandover handover = TradeStore::importOnOwnConnection(
            db.dbPath(), later, QStringLiteral("IMPORT"), QStringLiteral("Imported"), preset->id, {});
        state.counters["bookedTrips"] = handover.summary.roundTrips;
        state.counters["duplicates"] = handover.summary.duplicates;
        QElapsedTimer gui;
        gui.start();
        store.adoptImport(std::move(handover));
        state.counters["takenInOnGuiThreadMs"] = double(gui.elapsed());
    }
    state.counters["historyTrips"] = double(parsed.fills.size() / 2);
    TradeFilter closed;
    closed.includeOpen = false;
    state.counters["closedAfter"] = double(store.closedAscending(closed).size());
    state.counters["closedInFile"] = double(db.countRows(JournalDb::RowCount::Trades));
}
BENCHMARK(BM_BatchTakenInOverAHistory)->Unit(benchmark::kMillisecond)->Iterations(1);

// Peer: the same bytes split into lines and fields, nothing more.
void BM_ExportRawLineSplit(benchmark::State& state) {
    QFile f(bigExport());
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    for (auto _ : state) {
        qsizetype fields = 0;
        for (const QByteArray& line : bytes.split('\n'))
            fields += line.split(',').size();
        benchmark::DoNotOptimize(fields);
    }
}
BENCHMARK(BM_ExportRawLineSplit)->Unit(benchmark::kMillisecond)->Iterations(1);

// A million fill rows of about 58 bytes each (a 58 MB export), in the same MotiveWave shape
// without the padding: the size a year of a busy account's executions reaches; and twice that.
// Without tickets every fill carries its synthetic key, a hash, so the keys arrive in no order.
const QString& rowExport(int rows, bool tickets) {
    static QHash<QPair<int, bool>, QString> paths;
    if (const auto it = paths.constFind({rows, tickets}); it != paths.cend())
        return it.value();
    const QString p = scratch().path() + QStringLiteral("/rows-%1-%2.csv").arg(rows).arg(tickets);
    QFile f(p);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write("Account,Ticket,Symbol,Time,Action,Quantity,Price,Commission,Note\n");
    const char* const symbols[] = {"ESM26", "NQM26", "CLN26", "GCQ26"};
    const QDateTime t(QDate(2026, 1, 5), QTime(9, 30));
    QByteArray chunk;
    for (int i = 0; i < rows; ++i) {
        chunk +=
            QStringLiteral("SIM%1,%2,%3,%4,%5,%6,%7,2.10,\n")
                .arg((i / 2) % 3)
                .arg(tickets ? QStringLiteral("T%1").arg(1000000 + i) : QString())
                .arg(QLatin1String(symbols[(i / 2) % 4]), t.addSecs(i).toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")),
                     i % 2 ? QStringLiteral("SLD") : QStringLiteral("BOT"))
                .arg(1 + (i / 2) % 3)
                .arg(5000.25 + (i % 40) * 0.25, 0, 'f', 2)
                .toUtf8();
        if (chunk.size() > (1 << 20)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    f.write(chunk);
    return *paths.insert({rows, tickets}, p);
}

// The watched folder's way with a million rows (and two million): the export recognised, read,
// parsed and booked as it is read on a connection of its own into a fresh journal, and its open
// trips taken into the window's store (its closed trades stay in the file, where the store reads
// them). bookingPeakRssMiB is the peak of reading, parsing and booking, which holds a window of
// the file; peakRssMiB adds what the store keeps afterwards, measured alone as
// journalResidentMiB and as a start on the same file (restartResidentMiB); closedTradesHeld is
// the count of closed trades the store holds.
void BM_RowsThroughTheWatchedFolder(benchmark::State& state) {
    const QString path = rowExport(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        const double before = residentMiBAfterTrim();
        state.counters["residentBeforeMiB"] = before;
        restartPeakResident();
        QElapsedTimer whole;
        whole.start();
        QElapsedTimer phase;
        phase.start();
        const QString journal = scratch().path() + QStringLiteral("/rows-%1.db").arg(nextJournalNumber());
        double bookingPeak = 0;
        qint64 bookingMs = 0;
        {
            JournalDb db(journal);
            TradeStore store(db);
            ExportFills::Recognition recognition;
            const std::unique_ptr<ExportFills> fills = ExportFills::recognise(path, &recognition);
            if (!fills) {
                state.SkipWithError("the export was not recognised");
                return;
            }
            // The last report of the booking comes before its trades are read back.
            const auto booking = [&](int done, int) {
                if (done >= 0) {
                    bookingPeak = peakResidentMiB();
                    bookingMs = phase.elapsed();
                }
                return true;
            };
            TradeStore::ImportHandover handover =
                TradeStore::importOnOwnConnection(db.dbPath(), *fills, QStringLiteral("IMPORT"),
                                                  QStringLiteral("Imported"), recognition.presetId, booking);
            state.counters["bookedMs"] = double(phase.restart());
            state.counters["readParsedAndBookedMs"] = double(bookingMs);
            state.counters["bookedTrips"] = handover.summary.roundTrips;
            state.counters["fills"] = handover.summary.imported;
            state.counters["staged"] = fills->footprint().staged;
            store.adoptImport(std::move(handover));
            state.counters["takenInOnGuiThreadMs"] = double(phase.elapsed());
            state.counters["closedTradesHeld"] = double(store.closedTradesHeld());
            state.counters["importMs"] = double(whole.elapsed());
            state.counters["bookingPeakRssMiB"] = bookingPeak;
            state.counters["peakRssMiB"] = peakResidentMiB();
            state.counters["journalResidentMiB"] = residentMiBAfterTrim() - before;
        }
        // Not part of the import's time: a start on the same file, which holds the same book.
        state.PauseTiming();
        {
            JournalDb db(journal);
            TradeStore store(db);
            state.counters["restartResidentMiB"] = residentMiBAfterTrim() - before;
        }
        QFile::remove(journal);
        QFile::remove(journal + QStringLiteral("-wal"));
        QFile::remove(journal + QStringLiteral("-shm"));
        state.ResumeTiming();
    }
    state.counters["fileMiB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_RowsThroughTheWatchedFolder)
    ->ArgNames({"rows", "tickets"})
    ->Args({1000000, 1})
    ->Args({2000000, 1})
    ->Args({1000000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Peer: the same rows read line by line and split into their fields, nothing more.
void BM_RowsPlainCsvRead(benchmark::State& state) {
    const QString path = rowExport(int(state.range(0)), true);
    for (auto _ : state) {
        const double before = residentMiBAfterTrim();
        state.counters["residentBeforeMiB"] = before;
        restartPeakResident();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        qsizetype fields = 0;
        while (!f.atEnd())
            fields += f.readLine().split(',').size();
        benchmark::DoNotOptimize(fields);
        state.counters["peakRssMiB"] = peakResidentMiB();
        state.counters["peakAboveBeforeMiB"] = peakResidentMiB() - before;
    }
}
BENCHMARK(BM_RowsPlainCsvRead)
    ->ArgName("rows")
    ->Arg(1000000)
    ->Arg(2000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A journal of about 200 MB: closed round trips whose notes are incompressible text.
const QString& bigJournal() {
    static const QString path = [] {
        const QString p = scratch().path() + QStringLiteral("/journal.db");
        {
            JournalDb db(p);
            db.open();
        }
        sqlite3* s = nullptr;
        sqlite3_open(p.toUtf8().constData(), &s);
        sqlite3_exec(s, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* t = nullptr;
        sqlite3_prepare_v2(s,
                           "INSERT INTO trades(account, symbol, direction, qty_max, multiplier, gross_pnl, fees, "
                           "net_pnl, open_ms, close_ms, note) VALUES('LIVE','ES',1,1,50,50,2,48,?,?,?)",
                           -1, &t, nullptr);
        QRandomGenerator random(7);
        QByteArray note(2000, ' ');
        const qint64 start = 1767225600000;
        for (int i = 0; i < 51000; ++i) {
            for (char& c : note)
                c = char('!' + random.bounded(90));
            sqlite3_bind_int64(t, 1, start + i * 120000LL);
            sqlite3_bind_int64(t, 2, start + i * 120000LL + 60000);
            sqlite3_bind_text(t, 3, note.constData(), int(note.size()), SQLITE_TRANSIENT);
            sqlite3_step(t);
            sqlite3_reset(t);
        }
        sqlite3_finalize(t);
        sqlite3_exec(s, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(s);
        return p;
    }();
    return path;
}

void BM_JournalExportedAndVerified(benchmark::State& state) {
    const QString path = bigJournal();
    JournalDb db(path);
    db.open();
    restartPeakResident();
    int round = 0;
    for (auto _ : state) {
        const QString zip = scratch().path() + QStringLiteral("/export-%1.zip").arg(++round);
        const ArchiveResult exported = JournalArchive::exportFrom(db, 0, zip, {QStringLiteral("export"), false, -1});
        const ArchiveResult verified = JournalArchive::verify(zip);
        if (!exported.ok || !verified.ok)
            state.SkipWithError("the archive did not prove");
        state.counters["archiveMiB"] = double(exported.bytes) / (1024.0 * 1024.0);
        QFile::remove(zip);
    }
    state.counters["journalMiB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    state.counters["peakRssMiB"] = peakResidentMiB();
    // How many chunks deflate at once on the cores this run may use.
    state.counters["deflateThreads"] = std::clamp(QThread::idealThreadCount(), 1, ZipStreamWriter::kMaxDeflateThreads);
}
BENCHMARK(BM_JournalExportedAndVerified)->Unit(benchmark::kMillisecond)->Iterations(1);

// Peer: the journal's bytes hashed once.
void BM_JournalBytesHashed(benchmark::State& state) {
    const QString path = bigJournal();
    for (auto _ : state)
        benchmark::DoNotOptimize(JournalArchive::sha256OfFile(path));
}
BENCHMARK(BM_JournalBytesHashed)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
