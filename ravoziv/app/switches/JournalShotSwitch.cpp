// QUORVANE_JOURNALSHOT: the journal window over a seeded journal (thirty paper round trips over
// fifteen weekdays, tags in a fixed rotation, an open ES trade with its black box), rendered in
// the harness sandbox as three pictures: the blotter with the open trade in the editor, the
// analytics board and the exits board.
#include "app/switches/JournalSwitches.h"
#include "app/switches/SwitchRounds.h"

#include "app/switches/SelfTestSwitch.h"
#include "chart/Chart.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/WidgetRetranslation.h"
#include "data/SnapshotStore.h"
#include "engine_bridge/EngineHandle.h"
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"
#include "journal/window/JournalWindow.h"
#include "selftest/FixedClock.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QPixmap>
#include <QTimeZone>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace quorvane::switches {

namespace {

// Midnight UTC on 30 June 2024, a Sunday. The seeded entry dates, the black box bars and the
// harness clock are all derived from it, so moving it moves them together.
constexpr qint64 kPinnedMs = 1719705600000;

// "x.png" -> "x_analytics.png"; "x" -> "x_analytics.png".
QString variant(const QString& path, const char* marker) {
    // The test is case-sensitive: "x.PNG" does not match and becomes "x.PNG_analytics.png".
    if (path.endsWith(QLatin1String(".png")))
        return path.left(path.size() - 4) + QLatin1String(marker) + QLatin1String(".png");
    return path + QLatin1String(marker) + QLatin1String(".png");
}

// Whether the picture was saved; a picture that was not fails the run.
bool save(QWidget& window, const QString& path, const char* label) {
    const bool ok = window.grab().toImage().save(path);
    std::fprintf(stderr, "%s: %s -> %s\n", label, ok ? "saved" : "FAILED", qPrintable(path));
    return ok;
}

// Fifteen weekdays back from the pinned day (included when it is one), oldest first.
QList<QDate> weekdays() {
    // The pinned day is a Sunday, so the walk starts there, skips both weekend days and first
    // keeps Friday 28 June; the fifteenth day it prepends is Monday 10 June, which ends up at
    // index 0.
    QList<QDate> days;
    for (QDate d = QDateTime::fromMSecsSinceEpoch(kPinnedMs, QTimeZone::utc()).date(); days.size() < 15;
         d = d.addDays(-1))
        if (d.dayOfWeek() <= 5)
            days.prepend(d);
    return days;
}

// Each round trip goes through the store in the order bracket, entry fill, a tick, exit fill. For
// i = 0 that is one ES long from 7428 + 0.2 * 6 * (0 - 5) = 7422, with bracket prices 7416 and
// 7434 and an exit at 7422 + 1.8 * 6 = 7432.8 six minutes later. The tags are set after all thirty
// are closed, and the open trade comes last.
void seed(TradeStore& store) {
    struct Row {
        const char* symbol;
        double base;
        double step;
    };
    const Row rows[3] = {{"ES", 7428, 6}, {"NQ", 28800, 25}, {"AAPL", 231, 1.5}};
    const double excursion[10] = {1.8, -1.0, 0.6, 2.4, -0.5, -1.2, 1.1, 3.4, -0.8, 0.4};
    const QString paper = QStringLiteral("PAPER");
    const QList<QDate> days = weekdays();
    // Thirty trades at two a day use days[0] to days[14], exactly the length of the list from
    // weekdays(); a higher count needs more days. Entries fall at minute 31 to 55 of hour 9 or 12
    // and last 6 to 43 minutes, so the morning trade is flat before the midday one opens.
    for (int i = 0; i < 30; ++i) {
        const Row& r = rows[i % 3];
        const QString symbol = QString::fromLatin1(r.symbol);
        const int qty = i % 3 + 1;
        const int d = (i / 2) % 2 == 0 ? 1 : -1;
        const int minute = (13 * i) % 25 + 31;
        const QDateTime entry(days[i / 2], QTime(i % 2 == 0 ? 9 : 12, minute), QTimeZone::utc());
        const double o = r.base + 0.2 * r.step * (((7 * i) % 11) - 5);
        // Trades 5, 12, 19 and 26 get no bracket, so the boards also have round trips without one.
        if (i % 7 != 5)
            store.recordBracket(symbol, o - d * r.step, o + 2 * d * r.step, paper, QString());
        const double e = excursion[i % 10];
        const qint64 at = entry.toMSecsSinceEpoch();
        store.recordFillAt(symbol, d > 0 ? QStringLiteral("BUY") : QStringLiteral("SELL"), qty, o, 1.1 * qty,
                           QString(), 0, paper, at, QString(), QString(), 0);
        // The tick lies at least 0.3 steps on the favourable side, so a losing trade has also been
        // in profit before it closes. For i = 1, an NQ long from 28810, the tick is 28817.5 and
        // the exit 28785.
        store.onTick(symbol, o + d * std::max(e, 0.3) * r.step);
        store.recordFillAt(symbol, d > 0 ? QStringLiteral("SELL") : QStringLiteral("BUY"), qty, o + d * e * r.step,
                           1.1 * qty, QString(), 0, paper, at + qint64((11 * i) % 38 + 6) * 60000, QString(),
                           QString(), 0);
    }
    // Looks a tag up by its exact name and gives 0 when the store has none; the loop that applies
    // the tags skips such ids.
    auto tagId = [&store](const char* name) {
        for (const JournalTag& t : store.tags())
            if (t.name == QLatin1String(name))
                return t.id;
        return 0;
    };
    const char* const setups[3] = {"Breakout", "Pullback", "Reversal"};
    const char* const mistakes[2] = {"Late Exit", "Chased"};
    TradeFilter closed;
    closed.includeOpen = false;
    const QList<RoundTripTrade> trades = store.trades(closed);
    for (int k = 0; k < trades.size(); ++k) {
        const RoundTripTrade& t = trades[k];
        // The k / 6 term moves the rotation on by one every six trades: k = 0 to 5 give setups 0,
        // 1, 2, 0, 1, 2 and k = 6 gives 1. Without it the setup would repeat in step with anything
        // else that has a period of three, as the symbols do.
        QList<int> tags{tagId(setups[(k + k / 6) % 3])};
        if (t.netPnl < 0)
            tags << tagId(mistakes[k % 2]);
        if (k % 8 == 0)
            tags << tagId("Trend Day");
        if (k % 8 == 4)
            tags << tagId("Chop");
        // The call toggles, so a tag listed twice for one trade would be taken off again; the
        // names gathered above are all different.
        for (const int id : tags)
            if (id > 0)
                store.toggleTag(t.id, id);
    }
    // No opposite fill follows this buy of two at 7431.25, so it stays open, and the last tick
    // puts it 2.75 points ahead. openEsTrade() looks for this trade.
    store.recordBracket(QStringLiteral("ES"), 7424, 7444, paper, QString());
    store.recordFill(QStringLiteral("ES"), QStringLiteral("BUY"), 2, 7431.25, 0, QString(), 0, paper);
    store.onTick(QStringLiteral("ES"), 7434);
}

// A trade counts as open while its closeMs is not positive. The result 0 means none was found, and
// the caller then leaves out both the black box and the selection.
qint64 openEsTrade(TradeStore& store) {
    for (const RoundTripTrade& t : store.trades(TradeFilter()))
        if (t.closeMs <= 0 && t.symbol == QLatin1String("ES"))
            return t.id;
    return 0;
}

// The chart at the fill and the context of the moment, as the window's capture stores them.
void captureBlackBox(TradeStore& store, qint64 id) {
    // The fixed seed makes the generator start from the same state on every run.
    std::mt19937 rng(424242);
    std::normal_distribution<double> z;
    QJsonArray bars;
    double close = 7428;
    // Bar times are in seconds, one bar a minute; the last of the 120 starts one minute before the
    // pinned time.
    const qint64 first = kPinnedMs / 1000 - 120 * 60;
    for (int i = 0; i < 120; ++i) {
        const double open = close;
        // Rounds the close to a quarter point: 7429.37 becomes 7429.25. The next bar opens at this
        // close, so the series has no gaps.
        close = 0.25 * std::round(4 * (open + 3 * z(rng)));
        bars.append(QJsonObject{{QStringLiteral("time"), first + i * 60},
                                {QStringLiteral("open"), open},
                                {QStringLiteral("high"), std::max(open, close) + 1.25},
                                {QStringLiteral("low"), std::min(open, close) - 1.25},
                                {QStringLiteral("close"), close},
                                {QStringLiteral("volume"), 800}});
    }
    SnapshotStore::instance().ingestChartJson(
        QStringLiteral("ES"), QStringLiteral("tpo"),
        QJsonDocument(QJsonObject{{QStringLiteral("ohlc"), bars}}).toJson(QJsonDocument::Compact));
    EngineHandle engine;
    Chart* chart = makeChart(&engine);
    QWidget* shown = chart->widget();
    chart->setSymbol(QStringLiteral("ES"));
    shown->resize(520, 300);
    shown->show();
    eventRounds(12);
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/blackbox");
    // Saving a picture does not create directories, so the folder must exist before the grab is
    // written. The trade id in the file name keeps the pictures of different trades apart.
    QDir().mkpath(folder);
    const QString picture = folder + QStringLiteral("/trade_%1.png").arg(id);
    shown->grab().save(picture);
    shown->hide();
    shown->deleteLater();
    // Fixed values chosen to agree with the open trade: the direction is long as its fill was a
    // buy, and the two walls at 7380 and 7450 enclose the entry at 7431.25.
    const QJsonObject context{
        {QStringLiteral("v"), 1},
        {QStringLiteral("symbol"), QStringLiteral("ES")},
        {QStringLiteral("direction"), QStringLiteral("long")},
        {QStringLiteral("gex"),
         QJsonObject{{QStringLiteral("symbol"), QStringLiteral("ES")},
                     {QStringLiteral("walls"),
                      QJsonArray{QJsonObject{{QStringLiteral("label"), QStringLiteral("CALL WALL")},
                                             {QStringLiteral("price"), 7450}},
                                 QJsonObject{{QStringLiteral("label"), QStringLiteral("PUT WALL")},
                                             {QStringLiteral("price"), 7380}}}}}},
        {QStringLiteral("mag7"),
         QJsonObject{{QStringLiteral("leader"), QStringLiteral("NVDA")}, {QStringLiteral("laggard"), QStringLiteral("TSLA")}}},
        {QStringLiteral("levels"),
         QJsonArray{QJsonObject{{QStringLiteral("kind"), 0}, {QStringLiteral("price1"), 7440}}}},
        {QStringLiteral("chart"),
         QJsonObject{{QStringLiteral("symbol"), QStringLiteral("ES")}, {QStringLiteral("timeframe"), QStringLiteral("VOL")}}}};
    store.setBlackBox(id, {picture}, QString::fromUtf8(QJsonDocument(context).toJson(QJsonDocument::Compact)));
}

} // namespace

// Returns 4 when the sandbox could not be entered, otherwise how many of the three pictures were
// not saved, 0 to 3.
int runJournalShot(const SelfTestRun& run) {
    const auto settings =
        enterHarnessRun(run.app, QStringLiteral("journalshot"), HarnessIsolation::SandboxAndTemporarySettings);
    if (!settings)
        return 4;
    // The old journal file goes before the store is asked for and seeded, so that trades of an
    // earlier run do not mix with the thirty.
    QFile::remove(JournalDb::defaultPath());
    const QString path = run.value;
    // The dark look (QUORVANE_THEME=light gives the light one, for looking at both).
    applyTheme(Theme::Dark);
    applyDarkTheme(run.app);
    // The clock is pinned before seeding, because the open trade's fill is recorded without an
    // explicit time.
    fixedNowMsRef() = kPinnedMs;
    TradeStore& store = TradeStore::instance();
    seed(store);
    const qint64 open = openEsTrade(store);
    if (open != 0)
        captureBlackBox(store, open);

    JournalWindow window;
    window.resize(1500, 860);
    // The seeded trades cover three weeks, so a narrower range could drop some from the pictures.
    window.selectAllRange();
    window.show();
    if (currentLocale() != QLatin1String("en"))
        translateWidgetTree(&window);
    if (open != 0) {
        window.selectTradeForTest(open);
        eventRounds(20);
    }
    eventRounds(10);
    int unsaved = save(window, path, "journalshot") ? 0 : 1;
    // The same window is switched from view to view, with event rounds after each switch before
    // the grab; mode 1 is saved as the analytics picture and mode 4 as the exits one.
    window.setViewMode(1);
    eventRounds(20);
    unsaved += save(window, variant(path, "_analytics"), "journalshot[analytics]") ? 0 : 1;
    window.setViewMode(4);
    eventRounds(20);
    unsaved += save(window, variant(path, "_exits"), "journalshot[exits]") ? 0 : 1;
    fixedNowMsRef() = 0;
    return unsaved;
}

} // namespace quorvane::switches
