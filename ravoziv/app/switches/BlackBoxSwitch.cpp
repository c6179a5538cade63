// The run deletes a journal file and builds the whole window, so it enters its sandbox and a
// temporary settings store before anything else: it can never reach the trader's journal or
// desk. The journal store the round trip is kept in comes with a later version; those checks
// say "not built" until then.
#include "app/switches/BlackBoxSwitch.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>

#include <cmath>
#include <cstdio>
#include <limits>

#include "app/switches/SelfTestSwitch.h"
#include "app/switches/ShellHarness.h"
#include "core/Theme.h"
#include "levels/LevelsStore.h"
#include "market/LevelObject.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"
#include "trading/TradingDesk.h"
#include "trading/capture/TradeCapture.h"
#include "journal/TradeStore.h"

namespace quorvane::switches {

namespace {

constexpr char kJournalStore[] = "trade journal store";

class BlackBoxReport {
public:
    explicit BlackBoxReport(const QString& value) {
        const QString path = value == QLatin1String("1") || value.isEmpty()
                                 ? QDir::tempPath() + QStringLiteral("/quorvane_blackbox.log")
                                 : value;
        m_log.setFileName(path);
        if (!m_log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            m_log.setFileName(QString());
    }
    void check(bool ok, const QString& label) {
        failures += ok ? 0 : 1;
        write(QStringLiteral("blackbox %1: %2").arg(ok ? QStringLiteral("ok") : QStringLiteral("ASSERT FAIL"), label));
    }
    void notBuilt(const char* label) {
        ++failures;
        write(QStringLiteral("blackbox ASSERT FAIL: %1: not built (%2)")
                  .arg(QString::fromUtf8(label), QLatin1String(kJournalStore)));
    }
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
    const auto store =
        enterHarnessRun(run.app, QStringLiteral("blackbox"), HarnessIsolation::SandboxAndTemporarySettings);
    // Inside the sandbox only: a fresh journal each run.
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/journal.db"));
    BlackBoxReport report(run.value);
    applyDarkTheme(run.app);
    ShellHarness shell(QSize(1200, 800), 20);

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
    bookless.books.clear();
    const QJsonObject snap = buildEntrySnapshot(trip, bookless);
    report.check(snap.contains(QStringLiteral("entryPx")), QStringLiteral("entry snapshot carries entryPx"));
    report.check(snap.value(QStringLiteral("direction")).toString() == QLatin1String("long"),
                 QStringLiteral("entry snapshot carries direction"));
    report.check(!snap.contains(QStringLiteral("book")),
                 QStringLiteral("no fabricated book imbalance when no live book"));

    for (const char* label :
         {"trade inserted (v7 schema migrated cleanly)", "inserted trade reloads from SQLite",
          "context_json round-trips byte-identical", "screenshots round-trip",
          "SIM close skipped (no black box on replay/sim)", "entry-capture test: the broker trip is open",
          "entry black box checkpointed to SQLite (survives a restart)", "entry black box re-checkpoints on update",
          "the checkpointed entry black box merged at close", "a real capture is not marked unavailable",
          "the checkpoint row retires with the flat trip"})
        report.notBuilt(label);

    report.write(QStringLiteral("blackbox: %1 failure(s)").arg(report.failures));
    return report.failures;
}

} // namespace quorvane::switches
