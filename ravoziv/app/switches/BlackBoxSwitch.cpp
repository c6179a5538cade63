// The run deletes a journal file and builds the whole window, so it enters its sandbox and a
// temporary settings store before anything else: it can never reach the trader's journal or
// desk.
#include "app/switches/BlackBoxSwitch.h"

#include <QApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "app/switches/SelfTestSwitch.h"
#include "app/switches/ShellHarness.h"
#include "core/Theme.h"
#include "core/levels/LevelsStore.h"
#include "market/LevelObject.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"
#include "trading/TradingDesk.h"
#include "trading/capture/TradeCapture.h"
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"

namespace quorvane::switches {

namespace {

// Drives the black box path from capture to storage and reports every expectation as a line of
// text. The run injects gamma walls and a drawn level, builds a context and an entry snapshot from
// what the desk gathers, then stores the context on a trade and reads it back through the
// database. After that it takes a broker trip from opening fill to closing fill and follows its
// entry record. The order matters: the walls and the level must be in place before the desk
// gathers its inputs, and the database steps share one journal. Failed checks do not stop the run;
// they add up to the result.
class BlackBoxReport {
public:
    explicit BlackBoxReport(const QString& value) {
        const QString path = value == QLatin1String("1") || value.isEmpty()
                                 ? QDir::tempPath() + QStringLiteral("/quorvane_blackbox.log")
                                 : value;
        m_log.setFileName(path);
        // A log that cannot be opened is not a failed check: the file stays closed, write() sees
        // that through isOpen(), and the lines still reach standard error.
        if (!m_log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            m_log.setFileName(QString());
    }
    void check(bool ok, const QString& label) {
        failures += ok ? 0 : 1;
        write(QStringLiteral("blackbox %1: %2").arg(ok ? QStringLiteral("ok") : QStringLiteral("ASSERT FAIL"), label));
    }
    // Both outputs are flushed line by line, so the lines written before a crash are not lost in a
    // buffer.
    void write(const QString& line) {
        const QByteArray bytes = line.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
        std::fflush(stderr);
        if (m_log.isOpen()) {
            m_log.write(bytes);
            m_log.flush();
        }
    }
    int failures = 0;

private:
    QFile m_log;
};

} // namespace

int runBlackBox(const SelfTestRun& run) {
    // Held until the function returns, because the temporary settings must outlast the window and
    // the desk that are built below.
    const auto store =
        enterHarnessRun(run.app, QStringLiteral("blackbox"), HarnessIsolation::SandboxAndTemporarySettings);
    // Inside the sandbox only: a fresh journal each run.
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/journal.db"));
    BlackBoxReport report(run.value);
    applyDarkTheme(run.app);
    ShellHarness shell(QSize(1200, 800), 20);

    // Filed under the root ES while the trade below is in ESM6, so the walls reach the context
    // only if the contract is mapped to its root. The number of walls here must match the count of
    // 3 checked below.
    shell.injectGex(QStringLiteral("ES"), {{7450.0, QStringLiteral("CALL WALL"), 0},
                                           {7380.0, QStringLiteral("PUT WALL"), 1},
                                           {7415.0, QStringLiteral("GEX FLIP"), 2}});
    LevelObject level;
    level.symbol = QStringLiteral("ES");
    level.kind = LevelKind::Horizontal;
    level.price1 = 7440.0;
    level.colorIndex = -1;
    level.alertArmed = true;
    level.muted = false;
    level.note = QStringLiteral("overnight high");
    LevelsStore::instance().upsert(level);

    RoundTripTrade trip;
    trip.account = QStringLiteral("PAPER");
    trip.symbol = QStringLiteral("ESM6");
    trip.direction = 1;
    trip.qtyMax = 2;
    trip.netPnl = 125.0;
    // NaN stands for a trip without a planned stop or target; 0.0 would be a number that reads
    // like a price.
    trip.plannedStop = std::numeric_limits<double>::quiet_NaN();
    trip.plannedTarget = std::numeric_limits<double>::quiet_NaN();

    TradingDesk& desk = TradingDesk::ensure(shell.window());
    const CaptureInputs inputs = desk.gatherCaptureInputs(trip.symbol);
    const QJsonObject ctx = buildBlackBoxContext(trip, inputs);
    const QJsonObject gex = ctx.value(QStringLiteral("gex")).toObject();
    report.check(ctx.value(QStringLiteral("symbol")).toString() == QLatin1String("ESM6"),
                 QStringLiteral("context carries the traded symbol"));
    report.check(gex.value(QStringLiteral("symbol")).toString() == QLatin1String("ES"),
                 QStringLiteral("GEX mapped ESM6 → ES"));
    report.check(gex.value(QStringLiteral("walls")).toArray().size() == 3, QStringLiteral("all 3 GEX walls captured"));
    report.check(!ctx.value(QStringLiteral("levels")).toArray().isEmpty(), QStringLiteral("drawn level captured"));
    report.check(ctx.contains(QStringLiteral("chart")), QStringLiteral("chart state captured"));
    report.check(ctx.value(QStringLiteral("v")).toInt() == 2, QStringLiteral("black box schema v2 (entry snapshot)"));

    // No stream runs here, so the window holds no live book for the symbol.
    CaptureInputs bookless = inputs;
    // Cleared on a copy, so the snapshot is built without a book whatever the desk gathered, and
    // the inputs themselves stay as they were.
    bookless.books.clear();
    const QJsonObject snap = buildEntrySnapshot(trip, bookless);
    report.check(snap.contains(QStringLiteral("entryPx")), QStringLiteral("entry snapshot carries entryPx"));
    report.check(snap.value(QStringLiteral("direction")).toString() == QLatin1String("long"),
                 QStringLiteral("entry snapshot carries direction"));
    // The key has to be absent altogether. A zero or neutral imbalance would look like a
    // measurement.
    report.check(!snap.contains(QStringLiteral("book")),
                 QStringLiteral("no fabricated book imbalance when no live book"));

    // Stored on a trade in the journal file and read back exactly.
    JournalDb& db = TradeStore::instance().database();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    RoundTripTrade stored = trip;
    // Open and close lie ten minutes apart (600000 ms), which makes this a finished trade with a
    // plausible span.
    stored.openMs = now - 600000;
    stored.closeMs = now;
    const qint64 id = db.insertTrade(stored);
    report.check(id >= 1, QStringLiteral("trade inserted (v7 schema migrated cleanly)"));
    const QStringList shots{QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                            QStringLiteral("/blackbox/x.png")};
    // These exact bytes are kept for the comparison after the reload; serialising the context a
    // second time would not show what the database returned.
    const QByteArray compact = QJsonDocument(ctx).toJson(QJsonDocument::Compact);
    db.updateBlackBox(id, shots.join(QLatin1Char('\n')), QString::fromUtf8(compact));
    // Goes back to the database on each call, so a check sees what was stored and not the local
    // copy. An id that is not found gives nullopt, which the checks test before they look at a
    // field.
    const auto reloaded = [&db](qint64 wanted) -> std::optional<RoundTripTrade> {
        for (const RoundTripTrade& t : db.loadTrades())
            if (t.id == wanted)
                return t;
        return std::nullopt;
    };
    const std::optional<RoundTripTrade> back = reloaded(id);
    report.check(back.has_value(), QStringLiteral("inserted trade reloads from SQLite"));
    report.check(back && back->contextJson.toUtf8() == compact, QStringLiteral("context_json round-trips byte-identical"));
    report.check(back && back->screenshots == shots, QStringLiteral("screenshots round-trip"));

    // A replayed or simulated trade gets no black box.
    RoundTripTrade sim = trip;
    // The copied trip carries no context of its own, as the context above went straight to the
    // database. Any text found after captureBlackBox() would therefore come from that call.
    sim.account = QStringLiteral("SIM");
    sim.openMs = now - 600000;
    sim.closeMs = now;
    const qint64 simId = db.insertTrade(sim);
    desk.captureBlackBox(simId);
    const std::optional<RoundTripTrade> simBack = reloaded(simId);
    report.check(simBack && simBack->contextJson.isEmpty(), QStringLiteral("SIM close skipped (no black box on replay/sim)"));

    // The entry black box of a broker trip: checkpointed while open, merged at the close.
    TradeStore& journal = TradeStore::instance();
    const QString account = QStringLiteral("BLACKBOXTEST");
    TradeFilter filter;
    filter.account = account;
    // Looks at the last trip of the test account only. The condition groups as (not empty and last
    // is open) ? id : 0, so 0 means that no trip is open.
    const auto openTripId = [&] {
        const QList<RoundTripTrade> trips = journal.trades(filter);
        return !trips.isEmpty() && trips.last().isOpen() ? trips.last().id : qint64(0);
    };
    // Reads the open-trip rows from the database, not from the trade store, because the point is
    // what would still be there after a restart. No row for the account gives an empty string.
    const auto checkpointedEntry = [&db, &account] {
        for (const JournalDb::OpenTripRow& row : db.loadOpenTrips())
            if (row.trade.account == account)
                return row.entryJson;
        return QString();
    };
    journal.recordFill(QStringLiteral("ES"), QStringLiteral("BUY"), 1, 7400.0, 0.0, QString(), 0.0, account);
    // Lets work queued by the fill run before the trip and its checkpoint are looked at.
    QCoreApplication::processEvents();
    const qint64 tripId = openTripId();
    // An open trip is expected to carry a negative id, while a stored trade above had to be 1 or
    // more. The 0 of a missing trip fails here too.
    report.check(tripId < 0, QStringLiteral("entry-capture test: the broker trip is open"));
    report.check(checkpointedEntry().contains(QLatin1String("entryPx")),
                 QStringLiteral("entry black box checkpointed to SQLite (survives a restart)"));
    // The extra harness key marks this text. Finding it again in the checkpoint, and later in the
    // closed trade, shows that this very entry travelled through and not one captured afresh.
    journal.setEntryContext(tripId, QStringLiteral("{\"entryPx\":7400,\"direction\":\"long\",\"harness\":1}"));
    report.check(checkpointedEntry().contains(QLatin1String("harness")),
                 QStringLiteral("entry black box re-checkpoints on update"));
    journal.recordFill(QStringLiteral("ES"), QStringLiteral("SELL"), 1, 7405.0, 0.0, QString(), 0.0, account);
    QCoreApplication::processEvents();
    QJsonObject entry;
    const QList<RoundTripTrade> trips = journal.trades(filter);
    // Searched from the back, so the closed ES trip nearest the end of the list is taken. If there
    // is none, entry stays an empty object and the harness check below fails.
    for (auto it = trips.crbegin(); it != trips.crend(); ++it)
        if (!it->isOpen() && it->symbol == QLatin1String("ES")) {
            entry = QJsonDocument::fromJson(it->contextJson.toUtf8()).object().value(QStringLiteral("entry")).toObject();
            break;
        }
    report.check(entry.value(QStringLiteral("harness")).toInt() == 1,
                 QStringLiteral("the checkpointed entry black box merged at close"));
    // An empty entry would satisfy this check by itself; the harness check before it is what
    // proves that an entry was found.
    report.check(!entry.contains(QStringLiteral("unavailable")),
                 QStringLiteral("a real capture is not marked unavailable"));
    report.check(checkpointedEntry().isEmpty(), QStringLiteral("the checkpoint row retires with the flat trip"));

    report.write(QStringLiteral("blackbox: %1 failure(s)").arg(report.failures));
    return report.failures;
}

} // namespace quorvane::switches
