// The levels and alerts check sets of the self-test chain. The store switches run on a fresh
// "journal.db" in the harness sandbox (the file and its companions deleted first), so the
// trader's own journal is never touched; the alert switches hand the whole set to the check
// their component carries.
#include "app/switches/LevelSwitches.h"
#include "app/switches/ChartShotReady.h"

#include "app/switches/GammaSwitches.h"
#include "chart/OwnedChart.h"
#include "chart/ChartDrawingTools.h"
#include "data/SnapshotStore.h"
#include "engine_bridge/EngineHandle.h"
#include "selftest/FixedClock.h"

#include "data/HistoricalTickFetcher.h"
#include "journal/JournalDb.h"
#include "levels/ClassicDrawingsMigration.h"
#include "levels/DrawingHistory.h"
#include "levels/LevelBackfiller.h"
#include "levels/LevelTouchClassifier.h"
#include "levels/LevelTouchEngine.h"
#include "levels/LevelsBoardProvider.h"
#include "levels/LevelsStore.h"
#include "journal/window/JournalWindow.h"
#include "levels/alerts/AlertableStudyOutputs.h"
#include "levels/alerts/BookAlertTracker.h"
#include "market/Instruments.h"
#include "selftest/HarnessCheckPrinter.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace quorvane::switches {

namespace {

// The isolated world of one store switch and its empty journal file; false when it cannot be
// made (the run then fails before it could touch anything real).
bool lsFreshJournal(const SelfTestRun& run, const QString& name, std::unique_ptr<TemporarySettingsStore>& settings) {
    // The harness is entered before the path below is asked for, so that AppDataLocation already
    // points into the sandbox. Asked for earlier, the path would name the trader's own data folder
    // and the loop below would delete files there.
    settings = enterHarnessRun(run.app, name, HarnessIsolation::SandboxAndTemporarySettings);
    if (!settings)
        return false;
    // The folder may not exist yet in a new sandbox, and SQLite creates a database file but not
    // the folder that holds it.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    // SQLite keeps recent writes in the "-wal" file and an index to them in "-shm". Left beside a
    // deleted database, they could bring rows of an earlier run into the new one. A file that is
    // not there is simply passed over. Callers must come here before they first touch LevelsStore
    // or JournalDb, so that no connection is open on a file being deleted.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(dir + QStringLiteral("/journal.db") + QLatin1String(suffix));
    // The settings object now belongs to the caller, who keeps it in a local so that the temporary
    // settings last until the switch returns.
    return true;
}

// A value read through a connection of its own on the journal file, as another program would.
QVariant lsReadOnSide(const QString& connection, const QString& sql, const QVariant& bind, bool* opened) {
    // Stays invalid when the file does not open, the query fails or no row comes back. An invalid
    // QVariant converts to 0, so a caller that expects 0 must also test isValid().
    QVariant out;
    {
        // The inner block ends the life of the database handle and its query before
        // removeDatabase() runs. Qt warns that the connection is still in use, and breaks its
        // queries, when a copy is alive at that point.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(JournalDb::instance()->dbPath());
        *opened = db.open();
        if (*opened) {
            QSqlQuery q(db);
            q.prepare(sql);
            if (bind.isValid())
                q.addBindValue(bind);
            if (q.exec() && q.next())
                out = q.value(0);
            db.close();
        }
    }
    // Frees the name, so one check set can use the same connection name for several reads in a
    // row.
    QSqlDatabase::removeDatabase(connection);
    return out;
}

// Builds a level in memory and leaves its id at the default, which makes the store's upsert()
// insert a new row and return the id. What the arguments do not cover keeps the defaults of
// LevelObject.
LevelObject lsLevel(const QString& symbol, LevelKind kind, double p1, double p2 = 0, int64_t t1 = 0, int64_t t2 = 0) {
    LevelObject o;
    o.symbol = symbol;
    o.kind = kind;
    o.price1 = p1;
    o.price2 = p2;
    o.t1Ms = t1;
    o.t2Ms = t2;
    return o;
}

// The tolerance is inclusive and absolute, meant for prices that went through the database or a
// division. A NaN on either side compares as not near.
bool lsNear(double a, double b, double tol = 1e-9) { return std::fabs(a - b) <= tol; }

// Ends a store switch: the summary on standard error and in the report, the failure count.
int lsFinish(HarnessCheckPrinter& printer, const char* upper) {
    const QString summary = printer.passedSummary(QString::fromLatin1(upper));
    printer.line(summary);
    return printer.exitCode();
}

// The classifier run of the touch checks: one classifier, ticks 100 ms apart from 1000 ms.
std::vector<LevelTouchRow> lsClassify(const LevelObject& level, const std::vector<double>& prices,
                                      int64_t firstMs = 1000, int64_t stepMs = 100) {
    // A new classifier for each call, so no half-finished visit to a level carries over from one
    // check to the next. The tick size comes from the level's symbol: 0.25 for ES, which makes one
    // point four ticks.
    LevelTouchClassifier classifier(level, tickSizeForSymbol(level.symbol));
    std::vector<LevelTouchRow> rows;
    int64_t t = firstMs;
    for (const double p : prices) {
        // Rows arrive through the callback during onTick(). Nothing is flushed after the last
        // price, so a price list must contain the tick that settles the visit, or its row will be
        // missing.
        classifier.onTick(t, p, TouchSource::Live, [&rows](const LevelTouchRow& r) { rows.push_back(r); });
        t += stepMs;
    }
    return rows;
}

// The sizes are compared first because the loop indexes rows by the position in kinds; with fewer
// rows than kinds it would read past the end. Order counts: Broken then Retest does not match
// Retest then Broken.
bool lsKinds(const std::vector<LevelTouchRow>& rows, std::initializer_list<TouchKind> kinds) {
    if (rows.size() != kinds.size())
        return false;
    size_t i = 0;
    for (const TouchKind k : kinds)
        if (rows[i++].kind != k)
            return false;
    return true;
}

} // namespace

// Takes four levels through insert, query, update, mute and removal on one store. The steps build
// on each other: the ids of the first inserts are used to the end, and the row counts (three ES
// levels, then two) hold only in this order. Returns 4 when the isolated world could not be made,
// otherwise the printer's exit code.
int runLevelsTest(const SelfTestRun& run) {
    std::unique_ptr<TemporarySettingsStore> settings;
    if (!lsFreshJournal(run, QStringLiteral("levelstest"), settings))
        return 4;
    HarnessCheckPrinter printer(QStringLiteral("levelstest"), run.value,
                                HarnessCheckPrinter::ReportFile::ReplaceUnlessOne);
    LevelsStore& store = LevelsStore::instance();
    int changed = 0;
    QObject::connect(&store, &LevelsStore::levelsChanged, &store, [&changed](const QString&) { ++changed; });
    printer.check(store.available(), QStringLiteral("store DB-backed (driver present)"));

    LevelObject h = lsLevel(QStringLiteral("ES"), LevelKind::Horizontal, 5321.25);
    h.colorIndex = 4;
    h.note = QStringLiteral("ES range high");
    LevelObject z = lsLevel(QStringLiteral("ES"), LevelKind::Zone, 5300, 5290.5);
    z.colorIndex = 7;
    z.alertArmed = true;
    // The two anchor times are one hour apart (3,600,000 ms) and far beyond 32 bits, so a column
    // or conversion that cut them short would show up in the round-trip check.
    LevelObject t = lsLevel(QStringLiteral("ES"), LevelKind::Trendline, 5250, 5330, 1700000000000, 1700003600000);
    t.colorIndex = 9;
    LevelObject n = lsLevel(QStringLiteral("NQ"), LevelKind::Horizontal, 18650.75);
    const int64_t hId = store.upsert(h);
    printer.check(hId >= 1, QStringLiteral("upsert Horizontal returns id"));
    const int64_t zId = store.upsert(z);
    printer.check(zId >= 1 && zId != hId, QStringLiteral("upsert Zone returns fresh id"));
    const int64_t tId = store.upsert(t);
    printer.check(tId >= 1, QStringLiteral("upsert Trendline returns id"));
    const int64_t nId = store.upsert(n);
    printer.check(nId >= 1, QStringLiteral("upsert NQ Horizontal returns id"));
    // At least four, one for each insert above; a store that signals more often than that still
    // passes.
    printer.check(changed >= 4, QStringLiteral("levelsChanged emitted on each upsert"));

    const QList<LevelObject> es = store.forSymbol(QStringLiteral("ES"));
    printer.check(es.size() == 3, QStringLiteral("ES query returns 3 levels"));
    bool allEs = true;
    for (const LevelObject& o : es)
        allEs = allEs && o.symbol == QLatin1String("ES");
    printer.check(allEs, QStringLiteral("ES query rows are all ES (no NQ leak)"));
    printer.check(store.forSymbol(QStringLiteral("NQ")).size() == 1, QStringLiteral("NQ query returns 1 level"));
    // The horizontal was inserted first and must be listed first, also when several inserts share
    // one millisecond.
    printer.check(!es.isEmpty() && es.first().id == hId, QStringLiteral("forSymbol ordered by created_ms (H first)"));

    // The id and createdMs are left out on purpose. upsert() also accepts temporaries, so it
    // cannot write back into h, z or t; these keep their unset id and time while the stored rows
    // carry assigned ones.
    const auto same = [](const LevelObject& a, const LevelObject& b) {
        return a.symbol == b.symbol && a.kind == b.kind && lsNear(a.price1, b.price1) && lsNear(a.price2, b.price2) &&
               a.t1Ms == b.t1Ms && a.t2Ms == b.t2Ms && a.colorIndex == b.colorIndex && a.alertArmed == b.alertArmed &&
               a.muted == b.muted && a.note == b.note;
    };
    printer.check(same(store.byId(hId), h), QStringLiteral("Horizontal fields round-trip"));
    printer.check(same(store.byId(zId), z), QStringLiteral("Zone fields round-trip (price1/price2/armed)"));
    printer.check(same(store.byId(tId), t), QStringLiteral("Trendline fields round-trip (incl. t1_ms/t2_ms)"));

    // The copy comes from the store and so carries its id, which is what makes the next upsert()
    // an update and not a fifth level. The creation time is kept aside first, to show that an edit
    // does not stamp it anew.
    LevelObject edit = store.byId(hId);
    const int64_t created = edit.createdMs;
    edit.price1 = 5322.5;
    printer.check(store.upsert(edit) == hId, QStringLiteral("upsert(existing id) updates in place"));
    const LevelObject edited = store.byId(hId);
    printer.check(edited.createdMs == created && lsNear(edited.price1, 5322.5),
                  QStringLiteral("update preserves created_ms, edits price"));
    printer.check(store.setMuted(hId, true), QStringLiteral("setMuted returns true"));

    bool opened = false;
    // Read through a second connection, so the value must have been committed to the file; a bit
    // held just in the store's memory or in an open transaction would not be seen.
    const QVariant muted =
        lsReadOnSide(QStringLiteral("levelstest_reopen"), QStringLiteral("SELECT muted FROM levels WHERE id = ?"),
                     qlonglong(hId), &opened);
    printer.check(opened, QStringLiteral("reopen: independent connection opens"));
    if (opened) {
        printer.check(muted.toInt() == 1, QStringLiteral("reopen: muted bit persisted to disk"));
        // The counter belongs to the journal, which brings a fresh file to its own number
        // before the store prepares its tables; the store only ever raises it.
        const QVariant version = lsReadOnSide(QStringLiteral("levelstest_reopen"),
                                              QStringLiteral("PRAGMA user_version"), QVariant(), &opened);
        printer.check(version.toInt() == JournalDb::kSchemaVersion,
                      QStringLiteral("reopen: PRAGMA user_version == %1 (the journal's; never lowered by the store)")
                          .arg(JournalDb::kSchemaVersion));
    }
    printer.check(store.remove(tId), QStringLiteral("remove(Trendline) returns true"));
    // The second removal finds no row and must say so, which shows that the return value reports a
    // deleted row and not merely a statement that ran.
    printer.check(!store.remove(tId), QStringLiteral("remove(already-gone) returns false"));
    printer.check(store.forSymbol(QStringLiteral("ES")).size() == 2,
                  QStringLiteral("ES query has 2 levels after remove"));
    return lsFinish(printer, "LEVELSTEST");
}

namespace {

// The scorecard fixture: an ES horizontal, zone and trendline and an NQ horizontal, created 10,
// 40, 2 and 5 days before `now`, and nineteen touches on them (the scorecard check and shot).
struct LsScoreFixture {
    int64_t esH = 0, esZ = 0, esT = 0, nqH = 0;
};

// Takes `now` from the caller, so creation times and touch times are measured from the same
// instant and the ages between them are exact. Returns the four ids; a value below 1 means that
// the level could not be stored.
LsScoreFixture lsSeedScoreFixture(LevelsStore& store, int64_t now) {
    constexpr int64_t kMin = 60000, kHour = 3600000, kDay = 86400000;
    const auto seed = [&](const char* symbol, LevelKind kind, double price, int64_t ageMs) {
        const int64_t id = store.upsert(lsLevel(QString::fromLatin1(symbol), kind, price));
        if (id < 1)
            return id;
        // Moves the creation time back directly in the table, over the journal's own connection.
        // The decay bands depend on the time from a level's creation to its touch, so without this
        // step the touches would lie before the creation of their levels.
        QSqlQuery q(JournalDb::instance()->database());
        q.prepare(QStringLiteral("UPDATE levels SET created_ms = ? WHERE id = ?"));
        q.addBindValue(qlonglong(now - ageMs));
        q.addBindValue(qlonglong(id));
        q.exec();
        return id;
    };
    // The zone and the trendline get no second price or times. Their touches are written straight
    // to the store below, no classifier looks at the geometry, and the scorecards group by kind
    // and symbol.
    const int64_t esH = seed("ES", LevelKind::Horizontal, 5300, 10 * kDay);
    const int64_t esZ = seed("ES", LevelKind::Zone, 5280, 40 * kDay);
    const int64_t esT = seed("ES", LevelKind::Trendline, 5250, 2 * kDay);
    const int64_t nqH = seed("NQ", LevelKind::Horizontal, 18600, 5 * kDay);
    struct Touch {
        int64_t level;
        const char* symbol;
        int64_t age;
        TouchKind kind;
        double reaction;
    };
    using K = TouchKind;
    // Ages count back from now. The level's age minus the touch's age gives how old the level was
    // when touched: the first row is 10 days minus 9 days 23 hours, one hour after creation.
    // Within one level the ages differ, since the store ignores a second touch with the same time
    // and kind. Changing a row changes the figures that runLevelScoreTest expects.
    const Touch touches[] = {
        {esH, "ES", 9 * kDay + 23 * kHour, K::Respected, 0.5},
        {esH, "ES", 8 * kDay, K::Respected, 1.5},
        {esH, "ES", 5 * kDay, K::Respected, 3},
        {esH, "ES", 1 * kDay, K::Respected, 6},
        {esH, "ES", 1 * kHour, K::Respected, 20},
        {esH, "ES", 30 * kMin, K::Broken, 0},
        {esH, "ES", 20 * kMin, K::Touch, 0},
        {esH, "ES", 10 * kMin, K::Retest, 2},
        {esZ, "ES", 39 * kDay, K::Respected, 2},
        {esZ, "ES", 38 * kDay, K::Respected, 3},
        {esZ, "ES", 37 * kDay, K::Respected, 4},
        {esZ, "ES", 35 * kDay, K::Broken, 0},
        {esZ, "ES", 34 * kDay, K::Broken, 0},
        {esZ, "ES", 33 * kDay, K::Broken, 0},
        {esT, "ES", 47 * kHour, K::Respected, 4},
        {nqH, "NQ", 4 * kDay, K::Respected, 3},
        {nqH, "NQ", 3 * kDay, K::Respected, 5},
        {nqH, "NQ", 2 * kDay, K::Broken, 0},
        {nqH, "NQ", 1 * kDay, K::Broken, 0},
    };
    for (const Touch& t : touches) {
        LevelTouchRow r;
        r.tsMs = now - t.age;
        r.kind = t.kind;
        r.price = 5000;
        r.reactionTicks = t.reaction;
        r.source = TouchSource::Backfill;
        store.recordTouch(t.level, QString::fromLatin1(t.symbol), r);
    }
    return {esH, esZ, esT, nqH};
}

} // namespace

int runLevelScoreTest(const SelfTestRun& run) {
    std::unique_ptr<TemporarySettingsStore> settings;
    if (!lsFreshJournal(run, QStringLiteral("levelscoretest"), settings))
        return 4;
    HarnessCheckPrinter printer(QStringLiteral("levelscoretest"), run.value,
                                HarnessCheckPrinter::ReportFile::ReplaceUnlessOne);
    LevelsStore& store = LevelsStore::instance();
    printer.check(store.available(), QStringLiteral("store DB-backed (driver present)"));
    // Read once and shared by the whole fixture; a second reading could shift creation and touch
    // times against each other.
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    const LsScoreFixture fx = lsSeedScoreFixture(store, now);
    const int64_t esH = fx.esH, esZ = fx.esZ, esT = fx.esT, nqH = fx.nqH;
    printer.check(esH >= 1 && esZ >= 1 && esT >= 1 && nqH >= 1,
                  QStringLiteral("seed: 4 levels created across 2 symbols / 3 kinds"));
    const QList<LevelScorecard> byKind = store.scorecardByKind();
    printer.check(byKind.size() == 3, QStringLiteral("scorecardByKind: 3 rows (H / Z / T)"));
    // Looks a row up by the number of its kind: 0 horizontal, 1 zone, 2 trendline. A missing row
    // yields a default scorecard, so the checks that follow fail with a message and do not read
    // past the list.
    const auto kindRow = [&byKind](int kind) {
        for (const LevelScorecard& c : byKind)
            if (c.kind == kind)
                return c;
        return LevelScorecard{};
    };
    const LevelScorecard h = kindRow(0), z = kindRow(1), tr = kindRow(2);
    // Rates are percentages, not fractions, and compare within 0.01. An undefined rate, such as a
    // division by zero decided touches, counts as wrong.
    const auto rate = [](double v, double want) { return std::isfinite(v) && std::fabs(v - want) <= 0.01; };
    // The ES horizontal adds five respected and one broken, the NQ one two and two: 7 and 3. The
    // respect rate is therefore 7 / (7 + 3) = 70%.
    printer.check(h.respectedCount == 7 && h.brokenCount == 3,
                  QStringLiteral("byKind H: 7 respected / 3 broken across symbols"));
    printer.check(h.levelCount == 2, QStringLiteral("byKind H: levelCount = 2 (ES + NQ)"));
    printer.check(rate(h.respectRate, 70.0), QStringLiteral("byKind H: respectRate = 70.0%"));
    printer.check(rate(h.breakRate, 30.0), QStringLiteral("byKind H: breakRate = 30.0%"));
    // All touches count here, 8 on ES and 4 on NQ, also the plain Touch and the Retest. These two
    // are not in the rate, whose base is the 10 decided touches; a base of 12 would give about
    // 58%.
    printer.check(h.totalTouches == 12, QStringLiteral("byKind H: totalTouches = 12 (Touch+Retest counted)"));
    printer.check(h.retestCount == 1, QStringLiteral("byKind H: retestCount = 1 (excluded from rate)"));
    // Three respected and three broken zone touches. This 50% is also the runner-up that the
    // horizontal must beat in the bestArchetype checks.
    printer.check(rate(z.respectRate, 50.0), QStringLiteral("byKind Z: respectRate = 50.0%"));
    printer.check(tr.respectedCount == 1 && tr.brokenCount == 0, QStringLiteral("byKind T: 1 respected / 0 broken"));
    printer.check(rate(tr.respectRate, 100.0), QStringLiteral("byKind T: respectRate = 100.0% (but n=1)"));
    printer.check(lsNear(h.maxReactionTicks, 20), QStringLiteral("byKind H: maxReactionTicks = 20"));
    printer.check(h.avgReactionTicks > 0, QStringLiteral("byKind H: avgReactionTicks > 0"));

    const QList<LevelScorecard> bySymbol = store.scorecardBySymbol();
    printer.check(bySymbol.size() == 2, QStringLiteral("scorecardBySymbol: 2 rows (ES, NQ)"));
    // ES has 8 + 6 + 1 = 15 touches and NQ has 4, so the order is by touch count, highest first.
    // The size is tested before the index in the same condition, so a short list fails the check
    // without being read.
    printer.check(bySymbol.size() >= 1 && bySymbol[0].symbol == QLatin1String("ES") && bySymbol[0].totalTouches == 15,
                  QStringLiteral("bySymbol: ES first, 15 touches (most-touched)"));
    printer.check(bySymbol.size() >= 2 && bySymbol[1].symbol == QLatin1String("NQ") && bySymbol[1].totalTouches == 4,
                  QStringLiteral("bySymbol: NQ second, 4 touches"));

    // No symbol and -1 for the second argument narrow nothing: the 12 bars and 7 zeros counted
    // below add up to the whole fixture of 19 touches.
    const ReactionHistogram all = store.reactionDistribution(QString(), -1);
    // The bars are the touches that moved away; the zero reactions are counted beside them.
    int bars = 0;
    for (const int32_t b : all.buckets)
        bars += b;
    // Six Broken touches and one plain Touch have a reaction of 0. They must stay out of the first
    // bar, which would otherwise show 8 and not 1.
    printer.check(all.zeroReaction == 7, QStringLiteral("reactionDistribution: zeroReaction = 7"));
    printer.check(bars == 12, QStringLiteral("reactionDistribution: 12 reaction bars total"));
    // The 20-tick bounce is the one reaction that reaches the last bar, and the 0.5-tick bounce
    // the one that stays in the first; 1.5 already belongs further up.
    printer.check(all.buckets[5] == 1, QStringLiteral("reactionDistribution: one 16+ tick bounce"));
    printer.check(all.buckets[0] == 1, QStringLiteral("reactionDistribution: one 0-1 tick bounce"));
    const ReactionHistogram nq = store.reactionDistribution(QStringLiteral("NQ"), -1);
    int nqBars = 0;
    for (const int32_t b : nq.buckets)
        nqBars += b;
    printer.check(nqBars == 2 && nq.zeroReaction == 2, QStringLiteral("reactionDistribution(NQ): 2 bars, 2 zero"));

    const QList<DecayBucket> decay = store.decayAnalysis(QString(), -1);
    // Bands without touches are listed too. The oldest age in the fixture is just under 10 days
    // (the ES horizontal, touched 10 minutes ago), so the last band is empty and must still be
    // there.
    printer.check(decay.size() == 4, QStringLiteral("decayAnalysis: 4 age buckets"));
    printer.check(decay.size() == 4 && decay.first().label == QLatin1String("<1d") &&
                      decay.last().label == QLatin1String(">30d"),
                  QStringLiteral("decayAnalysis: bands ordered <1d..>30d"));
    // Two touches came one hour after their level was made: the first on the ES horizontal and the
    // one on the trendline (2 days minus 47 hours).
    printer.check(!decay.isEmpty() && decay.first().respectedCount >= 1,
                  QStringLiteral("decayAnalysis: <1d band has a respect"));
    int aged = 0;
    for (const DecayBucket& b : decay)
        aged += b.touchCount;
    // Equal to the number of seeded touches, so none is lost at a band's edge and none is counted
    // in two bands. Several ages in the fixture are exact whole days, which puts such edges to the
    // test.
    printer.check(aged == 19, QStringLiteral("decayAnalysis: 19 aged touches across bands"));

    // The second argument is the least number of decided touches a kind needs. The horizontal has
    // 10 and the zone 6, so both qualify and 70% beats 50%. The trendline's 100% rests on one
    // touch and is passed over.
    const ArchetypePick best = store.bestArchetype(QString(), 5);
    printer.check(best.kind == 0, QStringLiteral("bestArchetype: Horizontal wins (70% over 50%)"));
    printer.check(best.kind != 2, QStringLiteral("bestArchetype: tiny-sample Trendline NOT crowned"));
    printer.check(best.decided >= 5, QStringLiteral("bestArchetype: winner clears the n>=5 floor"));
    printer.check(rate(best.respectRate, 70.0), QStringLiteral("bestArchetype: winner respectRate = 70.0%"));
    // With a floor of 100 no kind qualifies, and the store says so with a negative kind. Callers
    // must test for that before they use the pick, since 0 is a real kind.
    printer.check(store.bestArchetype(QString(), 100).kind < 0,
                  QStringLiteral("bestArchetype: no kind credible at floor=100"));
    return lsFinish(printer, "LEVELSCORETEST");
}

// Works from the inside out: first the classifier alone on short price lists, then the live engine
// writing to the store, then parsed historical ticks through the backfiller. The later parts use
// the same bounce as the first, so a failure there with the first part passing points at the
// engine or the store and not at the rules.
int runLevelTouchTest(const SelfTestRun& run) {
    std::unique_ptr<TemporarySettingsStore> settings;
    if (!lsFreshJournal(run, QStringLiteral("leveltouchtest"), settings))
        return 4;
    HarnessCheckPrinter printer(QStringLiteral("leveltouchtest"), run.value,
                                HarnessCheckPrinter::ReportFile::ReplaceUnlessOne);
    using K = TouchKind;
    printer.check(lsNear(tickSizeForSymbol(QStringLiteral("ES")), 0.25),
                  QStringLiteral("shared tickSizeForSymbol(ES) == 0.25"));
    // A contract code with month and year must find the tick size of its root. With the 0.01
    // default one point would count as 100 ticks, and the distances that separate a touch from a
    // bounce would be wrong.
    printer.check(lsNear(tickSizeForSymbol(QStringLiteral("ESZ5")), 0.25),
                  QStringLiteral("dated-suffix ESZ5 resolves to 0.25"));
    printer.check(lsNear(tickSizeForSymbol(QStringLiteral("AAPL")), 0.01),
                  QStringLiteral("unknown symbol AAPL defaults to 0.01"));

    const QString es = QStringLiteral("ES");
    const LevelObject h = lsLevel(es, LevelKind::Horizontal, 5300);
    // The zone spans 5300 down to 5290, with the upper edge as price1. The trendline rises from
    // 5300 at 10000 ms to 5310 at 20000 ms, which is 0.001 per millisecond.
    const LevelObject zone = lsLevel(es, LevelKind::Zone, 5300, 5290);
    const LevelObject trend = lsLevel(es, LevelKind::Trendline, 5300, 5310, 10000, 20000);
    // The threshold is four ticks; the small allowance keeps a reaction that is four apart from
    // floating-point rounding from failing.
    constexpr double kRespect = 4.0 - 1e-9;
    // Comes from above, goes to one tick over the level and one tick through it, then back to
    // 5301. That is (5301 - 5300) / 0.25 = 4 ticks on the side it came from, just enough for
    // Respected. One tick through does not count as a break.
    std::vector<LevelTouchRow> rows = lsClassify(h, {5302, 5300.25, 5299.75, 5301});
    printer.check(lsKinds(rows, {K::Respected}), QStringLiteral("horizontal: respected bounce → 1 Respected"));
    printer.check(rows.size() == 1 && rows[0].reactionTicks >= kRespect,
                  QStringLiteral("respected: reaction_ticks >= kRespect (4)"));
    // The last price lies four ticks beyond the level on the far side, which settles the visit as
    // Broken.
    printer.check(lsKinds(lsClassify(h, {5302, 5300.25, 5299}), {K::Broken}),
                  QStringLiteral("horizontal: clean break → 1 Broken"));
    // 5301 is still four ticks away, outside the band in which a visit begins, so turning back
    // there leaves no row.
    printer.check(lsClassify(h, {5302, 5301, 5302}).empty(),
                  QStringLiteral("shallow poke (never enters band) → 0 rows"));
    // The visit ends at 5300.75, three ticks off and one short of the threshold. It still leaves a
    // row, as a plain Touch.
    printer.check(lsKinds(lsClassify(h, {5302, 5300.25, 5300, 5300.75}), {K::Touch}),
                  QStringLiteral("< kRespect reaction → Touch (not Respected)"));
    // The price breaks down, comes back to the level and moves off again to 5298.5. That last move
    // is six ticks, yet the visit is a Retest and not Respected, because a break came before it.
    printer.check(lsKinds(lsClassify(h, {5302, 5300.25, 5299, 5298, 5300.25, 5298.5}), {K::Broken, K::Retest}),
                  QStringLiteral("retest after break → Broken then Retest"));
    printer.check(lsKinds(lsClassify(zone, {5302, 5299, 5297, 5301}), {K::Respected}),
                  QStringLiteral("zone: enter + bounce out near edge → Respected"));
    // 5289 lies four ticks under the lower edge at 5290. Prices inside the zone, such as 5299,
    // settle nothing by themselves.
    printer.check(lsKinds(lsClassify(zone, {5302, 5299, 5289}), {K::Broken}),
                  QStringLiteral("zone: trade past far edge → Broken"));
    // Ticks start at 15000 ms, halfway along the line, where it stands at 5305, and follow 1 ms
    // apart so that it hardly moves (0.003 by the last tick). The closing price of 5306.5 is about
    // six ticks above it. Measured against either anchor price, these ticks would not come near.
    printer.check(lsClassify(trend, {5307, 5305.25, 5304.75, 5306.5}, 15000, 1).size() == 1,
                  QStringLiteral("trendline: projected-price touch resolves"));
    // The time is 365 days after the second anchor, so the line must not be drawn out that far to
    // meet the tick.
    printer.check(lsClassify(trend, {5305}, 31536020000).empty(),
                  QStringLiteral("trendline: tick far outside window is skipped"));
    // No tick falls near the level here: the price jumps from eight ticks above to eight below.
    // The crossing itself has to be noticed by comparing with the side of the tick before.
    printer.check(lsKinds(lsClassify(h, {5302, 5298}), {K::Broken}),
                  QStringLiteral("gap-through above→below → 1 Broken (never silent)"));
    printer.check(lsKinds(lsClassify(h, {5298, 5302}), {K::Broken}),
                  QStringLiteral("gap-through below→above → 1 Broken (symmetry)"));
    printer.check(lsClassify(h, {5302, 5301}).empty(), QStringLiteral("same-side approach (no cross) → 0 rows"));
    // The mirror image of the first check. Arriving from below, the bounce is the move back down
    // to 5299, and the passage through 5300.25 is the tolerated poke.
    rows = lsClassify(h, {5298, 5299.75, 5300.25, 5299});
    printer.check(lsKinds(rows, {K::Respected}), QStringLiteral("from-below: respected bounce → 1 Respected"));
    printer.check(rows.size() == 1 && rows[0].reactionTicks >= kRespect,
                  QStringLiteral("from-below respected: reaction_ticks >= kRespect"));
    printer.check(lsKinds(lsClassify(h, {5298, 5299.75, 5301}), {K::Broken}),
                  QStringLiteral("from-below: clean break up → 1 Broken"));
    printer.check(lsKinds(lsClassify(h, {5298, 5299.75, 5300, 5299.25}), {K::Touch}),
                  QStringLiteral("from-below: < kRespect reaction → Touch"));
    // The same closing price, 5289, was a break when the zone was entered from above. Here the
    // price came from below, so 5290 is the near edge and leaving under it is a bounce. The side
    // of arrival decides, not the direction of the exit.
    printer.check(lsKinds(lsClassify(zone, {5288, 5291, 5293, 5289}), {K::Respected}),
                  QStringLiteral("zone from-below: bounce out near edge → Respected"));

    LevelsStore& store = LevelsStore::instance();
    printer.check(store.available(), QStringLiteral("store DB-backed (driver present)"));
    LevelObject live = lsLevel(es, LevelKind::Horizontal, 5300);
    // The id is kept to find this level's summary later. The engine itself gets its levels from
    // the store's list, ids included, and files its rows under them.
    live.id = store.upsert(live);
    printer.check(live.id >= 1, QStringLiteral("upsert engine-test Horizontal"));
    LevelTouchEngine& engine = LevelTouchEngine::instance();
    // The ticks carry just a symbol and a price, so the time of a touch is the engine's to supply.
    // The summary is read right after the loop without running events, which requires the engine
    // to write its rows before onTick() returns.
    engine.setActiveLevels(es, store.forSymbol(es));
    for (const double p : {5302.0, 5300.25, 5299.75, 5301.0})
        engine.onTick(es, p);
    printer.check(store.summariesForSymbol(es).value(live.id).respectedCount == 1,
                  QStringLiteral("live engine: respected bounce recorded (1)"));
    printer.check(store.setMuted(live.id, true), QStringLiteral("setMuted true"));
    // The list is handed over again after the change, since it holds level objects as they were
    // read. The prices below visit the level once more; the count must remain at 1, the bounce
    // from before.
    engine.setActiveLevels(es, store.forSymbol(es));
    for (const double p : {5300.25, 5299.75, 5303.0})
        engine.onTick(es, p);
    printer.check(store.summariesForSymbol(es).value(live.id).touchCount == 1,
                  QStringLiteral("muted level records NOTHING"));
    // Empties the engine's list before rows are written by hand, so that from here on the touches
    // of this level come from the direct calls alone.
    engine.setActiveLevels(es, {});
    LevelTouchRow touch;
    touch.tsMs = 1700000000000;
    touch.kind = K::Respected;
    touch.price = 5300;
    touch.reactionTicks = 4;
    printer.check(store.recordTouch(live.id, es, touch), QStringLiteral("recordTouch inserts"));
    // Time and kind identify a touch within its level. The return value tells an inserted row from
    // an ignored one, and the backfiller's count of new rows depends on that distinction.
    printer.check(!store.recordTouch(live.id, es, touch),
                  QStringLiteral("recordTouch same (ts,kind) deduped (INSERT OR IGNORE)"));

    LevelObject back = lsLevel(es, LevelKind::Horizontal, 5400);
    back.id = store.upsert(back);
    printer.check(back.id >= 1, QStringLiteral("upsert backfill-test Horizontal"));
    // Writes the tape with times in microseconds, 100,000 apart, which must come out as 100 ms
    // steps from 1700000000000 to 1700000000300. Numbers of this size are still exact in a double.
    // The prices are the respected bounce from above, moved to a level of 5400. Without `flags`
    // the two flag keys are left out altogether.
    const auto tape = [](bool flags) {
        QJsonArray ticks;
        const double prices[] = {5402, 5400.25, 5399.75, 5401};
        for (int i = 0; i < 4; ++i)
            ticks.append(
                QJsonObject{{"t", 1700000000000000.0 + i * 100000.0}, {"p", prices[i]}, {"s", 1}, {"side", "b"}});
        QJsonObject o{{"ticks", ticks}};
        if (flags) {
            o.insert("truncated", true);
            o.insert("clamped", true);
        }
        return QJsonDocument(o).toJson(QJsonDocument::Compact);
    };
    // Both start as true, so that finding them false shows the parser wrote them; starting from
    // false, a parser that never set them would pass.
    bool truncated = true, clamped = true;
    const QList<HistoricalTick> ticks = HistoricalTickFetcher::parseTicksJson(es, tape(false), &truncated, &clamped);
    printer.check(ticks.size() == 4, QStringLiteral("parseTicksJson parses all 4 fixture ticks"));
    printer.check(ticks.size() == 4 && ticks[0].timeMs == 1700000000000 && ticks[3].timeMs == 1700000000300,
                  QStringLiteral("parseTicksJson normalizes micros → ms (no clamp)"));
    printer.check(!truncated && !clamped, QStringLiteral("parseTicksJson reads truncated/clamped flags"));
    const LevelObject stored = store.byId(back.id);
    // The third argument is the time from which the history has been covered. It is stored with
    // the level and read back below as backfilledFromMs, separately from the touches found.
    const int inserted = LevelBackfiller::backfillFromTicks(stored, ticks, 1700000000000, &store);
    printer.check(inserted == 1 && store.touchesFor(back.id, 4).value(0).kind == K::Respected &&
                      store.touchesFor(back.id, 4).value(0).source == TouchSource::Backfill,
                  QStringLiteral("backfillFromTicks records 1 Respected (bulk)"));
    const LevelTouchSummary summary = store.summariesForSymbol(es).value(back.id);
    printer.check(summary.respectedCount == 1, QStringLiteral("backfill summary: respectedCount == 1"));
    printer.check(summary.backfilledFromMs == 1700000000000,
                  QStringLiteral("backfill stamps backfilled_from_ms (horizon)"));
    // The same ticks give the same time and kind, so the store refuses the row and the count is 0.
    // A repeated backfill may therefore run over ground already covered without raising the
    // figures.
    printer.check(LevelBackfiller::backfillFromTicks(stored, ticks, 1700000000000, &store) == 0,
                  QStringLiteral("backfill re-run is idempotent (0 inserted)"));
    const QList<HistoricalTick> flagged = HistoricalTickFetcher::parseTicksJson(es, tape(true), &truncated, &clamped);
    printer.check(truncated && clamped, QStringLiteral("parseTicksJson surfaces truncated+clamped=true"));
    printer.check(flagged.size() == 4, QStringLiteral("clamped payload still yields its ticks"));
    // The payload carries an error next to a usable tick and a truncated flag. The error must win
    // over both. The flags are still true from the call before, so the parser has to clear them on
    // this path as well.
    const QList<HistoricalTick> refused = HistoricalTickFetcher::parseTicksJson(
        es, R"({"error":"forbidden","status":403,"ticks":[{"t":1700000000000,"p":5400}],"truncated":true})", &truncated,
        &clamped);
    printer.check(refused.isEmpty(), QStringLiteral("error/403-shaped payload → 0 ticks (no fabricate)"));
    printer.check(!truncated && !clamped, QStringLiteral("error payload leaves flags false"));

    // Shown first because the count of 0 after the removal would prove nothing if there had been
    // no rows.
    printer.check(!store.touchesFor(back.id, 10).isEmpty(),
                  QStringLiteral("backfill level has touch rows before remove"));
    printer.check(store.remove(back.id), QStringLiteral("remove(backfill level)"));
    bool opened = false;
    const QVariant left = lsReadOnSide(QStringLiteral("leveltouchtest_reopen"),
                                       QStringLiteral("SELECT COUNT(*) FROM level_touches WHERE level_id = ?"),
                                       qlonglong(back.id), &opened);
    // isValid() separates a true count of 0 from a query that failed, which would also convert to
    // 0.
    printer.check(opened && left.isValid() && left.toInt() == 0,
                  QStringLiteral("remove() cascade-deletes level_touches"));
    const QVariant version = lsReadOnSide(QStringLiteral("leveltouchtest_reopen"),
                                          QStringLiteral("PRAGMA user_version"), QVariant(), &opened);
    printer.check(opened && version.toInt() == JournalDb::kSchemaVersion,
                  QStringLiteral("reopen: PRAGMA user_version == %1 (the journal's; never lowered by the store)")
                      .arg(JournalDb::kSchemaVersion));
    const QVariant table = lsReadOnSide(
        QStringLiteral("leveltouchtest_reopen"),
        QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'level_touches'"),
        QVariant(), &opened);
    printer.check(opened && table.toInt() == 1, QStringLiteral("reopen: level_touches table on disk"));
    return lsFinish(printer, "LEVELTOUCHTEST");
}

// Checks first the reading of saved drawings by itself, then the whole move into the store, run
// twice. The first payload belongs to symbol a and the second to symbol b, and the expected totals
// are sums over both.
int runClassicMigrateTest(const SelfTestRun& run) {
    std::unique_ptr<TemporarySettingsStore> settings;
    if (!lsFreshJournal(run, QStringLiteral("classicmigrate"), settings))
        return 4;
    HarnessCheckPrinter printer(QStringLiteral("classicmigrate"), run.value);
    LevelsStore& store = LevelsStore::instance();
    // Three usable prices among five: 5000.25 and 5012.5 from the plain list and 5030 from the
    // labelled one. The four other lists hold one drawing each; these are tied to bars and are
    // counted but not moved.
    const QByteArray first =
        R"({"hlevels":[5000.25,5012.5,-1],"annotated":[{"price":5030,"label":" put wall "},{"price":0,"label":"x"}],)"
        R"("trendlines":[{}],"fibs":[{}],"gann":[{}],"rr":[{}]})";
    const QByteArray second = R"({"hlevels":[],"trendlines":[{},{}]})";
    // Starts at -1 so that a counter left unwritten cannot be taken for 0.
    int32_t counter = -1;
    const QList<ClassicPriceLevel> levels = classicPriceLevelsFrom(first, &counter);
    printer.check(levels.size() == 3 && lsNear(levels[0].price, 5000.25) && lsNear(levels[1].price, 5012.5) &&
                      lsNear(levels[2].price, 5030) && levels[2].label == QLatin1String("put wall"),
                  QStringLiteral("plain levels then labelled ones; -1 and 0 dropped; label trimmed"));
    printer.check(counter == 4, QStringLiteral("bar-anchored drawings counted (4)"));
    counter = -1;
    printer.check(classicPriceLevelsFrom("not json", &counter).isEmpty() && counter == 0,
                  QStringLiteral("not json: no levels, counter 0"));

    // The time in the name keeps the two symbols apart from any others, so the expected row counts
    // are exact.
    const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
    const QString a = QStringLiteral("CMA") + stamp;
    const QString b = QStringLiteral("CMB") + stamp;
    QSettings s;
    // With this mark in the settings the migration takes itself for done; it is removed so that
    // the first call does the work.
    s.remove(QStringLiteral("chart/classic_drawings_migrated"));
    s.setValue(QStringLiteral("drawings/") + a, first);
    s.setValue(QStringLiteral("drawings/") + b, second);
    // Puts one of the three prices in the store beforehand. The migration must recognise it and
    // not add it again, which leaves 2 to move and 1 already present. Skipped are 4 drawings from
    // the first payload and 2 from the second, 6 together.
    store.upsert(lsLevel(a, LevelKind::Horizontal, 5012.5));
    const ClassicMigrationResult r = migrateClassicDrawings(s, store);
    printer.check(r.ran, QStringLiteral("first run reports ran"));
    printer.check(r.symbolsRead == 2 && r.moved == 2 && r.alreadyPresent == 1 && r.barAnchoredSkipped == 6,
                  QStringLiteral("2 symbols read, 2 moved, 1 already present, 6 bar-anchored skipped"));
    const QList<LevelObject> moved = store.forSymbol(a);
    int disarmed = 0;
    bool label = false;
    for (const LevelObject& o : moved) {
        disarmed += (!o.alertArmed && o.kind == LevelKind::Horizontal) ? 1 : 0;
        label = label || (lsNear(o.price1, 5030) && o.note == QLatin1String("put wall"));
    }
    printer.check(moved.size() == 3, QStringLiteral("first symbol has exactly three horizontal levels"));
    // Two of the three: the moved ones must not start to alert by themselves, and the level that
    // was there before must keep its alert as it was.
    printer.check(disarmed == 2, QStringLiteral("moved levels have their alerts disarmed"));
    printer.check(label, QStringLiteral("the 5030 level carries its label as the note"));
    printer.check(store.forSymbol(b).isEmpty(), QStringLiteral("second symbol has no levels"));
    printer.check(s.contains(QStringLiteral("drawings/") + a), QStringLiteral("saved drawings entry kept"));
    // The saved drawings are still in the settings, as the check above shows, so the second call
    // has the same input. It must stop because of the finished first run, not for lack of
    // something to move.
    const ClassicMigrationResult again = migrateClassicDrawings(s, store);
    printer.check(!again.ran && store.forSymbol(a).size() == 3, QStringLiteral("second run does nothing"));

    for (const LevelObject& o : store.forSymbol(a))
        store.remove(o.id);
    s.remove(QStringLiteral("drawings"));
    printer.line(printer.prefixSummary().replace(QStringLiteral("ALL PASS"), QStringLiteral("PASSED")));
    return printer.exitCode();
}

namespace {

// The drawing test's stand-in for the chart: id to drawing, changed by the history's actions.
struct DrawingMap {
    QMap<int64_t, LevelObject> map;
    // Other kinds fall through without effect, so the NoAction that comes back from an empty
    // history can be applied like any other.
    void apply(const DrawingUndoAction& a) {
        if (a.kind == DrawingUndoAction::Upsert)
            map.insert(a.level.id, a.level);
        else if (a.kind == DrawingUndoAction::Remove)
            map.remove(a.removeId);
    }
    void apply(const QList<DrawingUndoAction>& step) {
        for (const DrawingUndoAction& a : step)
            apply(a);
    }
};

LevelObject dwLevel(int64_t id, double price) {
    LevelObject o = lsLevel(QStringLiteral("ES"), LevelKind::Horizontal, price);
    o.id = id;
    return o;
}

} // namespace

// Phases 1, 2 and 5 use the history alone with a map in place of the chart; phases 3 and 4 check
// what the history needs from the store: an undone deletion must come back under its old id and
// with its old creation time.
int runDrawingTest(const SelfTestRun& run) {
    std::unique_ptr<TemporarySettingsStore> settings;
    if (!lsFreshJournal(run, QStringLiteral("drawingtest"), settings))
        return 4;
    HarnessCheckPrinter printer(QStringLiteral("drawingtest"), run.value);
    const auto depth = [](const DrawingHistory& h, int u, int r) {
        return h.undoOps.size() == u && h.redoOps.size() == r;
    };

    // Phase 1: one level through create, move, restyle and delete, then back and forth.
    {
        // The history records changes and hands back what to do, but changes no drawing itself. So
        // throughout the test the map is changed by hand and the step recorded beside it, while
        // undo() and redo() results go through apply().
        DrawingHistory h;
        DrawingMap m;
        const LevelObject l = dwLevel(1, 100.0);
        m.map.insert(1, l);
        h.recordCreate(l);
        LevelObject moved = l;
        moved.price1 = 110.0;
        m.map.insert(1, moved);
        h.recordEdit(l, moved);
        LevelObject styled = moved;
        styled.lineWidth = 3;
        styled.lineStyle = 1;
        m.map.insert(1, styled);
        h.recordEdit(moved, styled);
        m.map.remove(1);
        // The complete drawing is handed over, style and price included, because the history is
        // the one place it can be restored from once it is gone.
        h.recordDelete(styled);
        printer.check(!m.map.contains(1), QStringLiteral("after-delete-absent"));
        printer.check(depth(h, 4, 0), QStringLiteral("depth-4-0-after-build"));
        // Each undo returns the opposite of the recorded step and moves it to the redo side. Going
        // back from the deletion gives the styled drawing at 110, then the plain one at 110, then
        // the plain one at 100, then none.
        m.apply(h.undo());
        printer.check(m.map.contains(1) && m.map[1].lineWidth == 3 && m.map[1].lineStyle == 1 &&
                          m.map[1].price1 == 110.0,
                      QStringLiteral("undo1-reinsert-styled-price110"));
        m.apply(h.undo());
        printer.check(m.map.contains(1) && m.map[1].lineWidth == 0 && m.map[1].price1 == 110.0,
                      QStringLiteral("undo2-unstyle"));
        m.apply(h.undo());
        printer.check(m.map.contains(1) && m.map[1].price1 == 100.0, QStringLiteral("undo3-unmove"));
        m.apply(h.undo());
        printer.check(!m.map.contains(1), QStringLiteral("undo4-uncreate-empty"));
        printer.check(m.map.isEmpty(), QStringLiteral("store-empty-after-full-undo"));
        printer.check(depth(h, 0, 4), QStringLiteral("depth-0-4-after-undo"));
        printer.check(h.undo().kind == DrawingUndoAction::NoAction && h.undoOps.isEmpty(),
                      QStringLiteral("undo-past-empty-noop"));
        // Brings the drawing back as it was when created, at 100 and without style; the later move
        // and style are steps of their own and follow one by one.
        m.apply(h.redo());
        printer.check(m.map.contains(1) && m.map[1].price1 == 100.0 && m.map[1].lineWidth == 0,
                      QStringLiteral("redo1-recreate-clean"));
        m.apply(h.redo());
        printer.check(m.map.value(1).price1 == 110.0, QStringLiteral("redo2-move"));
        m.apply(h.redo());
        printer.check(m.map.value(1).lineWidth == 3 && m.map.value(1).lineStyle == 1, QStringLiteral("redo3-style"));
        m.apply(h.redo());
        printer.check(!m.map.contains(1) && m.map.isEmpty(), QStringLiteral("redo4-delete-empty"));
        printer.check(h.redo().kind == DrawingUndoAction::NoAction && h.redoOps.isEmpty(),
                      QStringLiteral("redo-past-empty-noop"));
        // Leaves one step to redo, the deletion. The new drawing recorded next starts another
        // course of events, in which that deletion has no place, so the redo side must be emptied.
        m.apply(h.undo());
        printer.check(h.redoOps.size() == 1, QStringLiteral("pre-truncate-redo-1"));
        const LevelObject other = dwLevel(2, 200.0);
        m.map.insert(2, other);
        h.recordCreate(other);
        printer.check(h.redoOps.size() == 0, QStringLiteral("new-op-truncates-redo-tail"));
        printer.check(h.redoOps.isEmpty(), QStringLiteral("redo-tail-empty-after-truncate"));
    }
    // Phase 2: the cross-symbol guard.
    {
        DrawingHistory h;
        DrawingMap m;
        const LevelObject l = dwLevel(5001, 5000.0);
        m.map.insert(5001, l);
        h.recordCreate(l);
        // Looks at the next undo without taking it from the history; false selects undo, as the
        // redo side is empty here and a symbol still comes back.
        const QString peek = h.nextStepSymbol(false);
        printer.check(peek == QLatin1String("ES"), QStringLiteral("peek-symbol-is-ES"));
        // The comparison is made by the one who calls, since undoStep() takes no symbol and could
        // not refuse. On a mismatch it must not be called at all: it would take the step off the
        // history, and the drawing could no longer be undone from its own chart.
        const auto undoFor = [&](const QString& chart) {
            if (peek.compare(chart, Qt::CaseInsensitive) != 0)
                return false;
            m.apply(h.undoStep());
            return true;
        };
        printer.check(!undoFor(QStringLiteral("NQ")), QStringLiteral("cross-symbol-undo-refused"));
        printer.check(m.map.contains(5001), QStringLiteral("ES-drawing-survives-cross-symbol-undo"));
        printer.check(h.undoOps.size() == 1, QStringLiteral("refused-op-left-on-stack"));
        printer.check(undoFor(QStringLiteral("ES")) && !m.map.contains(5001),
                      QStringLiteral("same-symbol-undo-applies"));
        DrawingHistory third;
        third.recordCreate(dwLevel(5002, 5000.0));
        third.clear();
        printer.check(third.undoOps.isEmpty(), QStringLiteral("clear-on-switch-empties-undo"));
    }
    // Phase 3: the levels store keeps an id and every field through a removal and re-insert.
    LevelsStore& store = LevelsStore::instance();
    {
        LevelObject l = lsLevel(QStringLiteral("__DRAWTEST_ZZ__"), LevelKind::Horizontal, 4242.25);
        l.lineWidth = 2;
        l.lineStyle = 2;
        const int64_t u = store.upsert(l);
        printer.check(u >= 1, QStringLiteral("store-insert-minted-id"));
        // The copy carries the id of a row that no longer exists. upsert() must then insert under
        // that id and not mint a new one, or the remaining undo and redo steps, which name
        // drawings by id, would miss it.
        const LevelObject copy = store.byId(u);
        store.remove(u);
        printer.check(store.byId(u).id == 0, QStringLiteral("store-removed"));
        printer.check(store.upsert(copy) == u, QStringLiteral("store-reinsert-preserves-id"));
        const LevelObject back = store.byId(u);
        printer.check(back.id == u && lsNear(back.price1, 4242.25, 1e-6) && back.lineWidth == 2 && back.lineStyle == 2,
                      QStringLiteral("store-reinsert-fields-exact"));
        store.remove(u);
        printer.check(store.byId(u).id == 0, QStringLiteral("store-cleanup"));
    }
    // Phase 4: creation times.
    {
        LevelObject l = lsLevel(QStringLiteral("__DRAWTEST_ZZ__"), LevelKind::Horizontal, 4242.25);
        // A time of 0 asks the store to stamp the row. The time is known to the caller just by
        // reading the level back, so it is that stored copy, not `l`, that goes into the history
        // below.
        l.createdMs = 0;
        const int64_t g = store.upsert(l);
        const LevelObject stored = store.byId(g);
        printer.check(stored.id >= 1 && stored.createdMs >= 1, QStringLiteral("create-stamps-created_ms"));
        DrawingHistory h;
        h.recordCreate(stored);
        h.undo();
        const DrawingUndoAction redo = h.redo();
        printer.check(redo.kind == DrawingUndoAction::Upsert && redo.level.createdMs == stored.createdMs,
                      QStringLiteral("recorded-create-preserves-created_ms"));
        // With a time already set, the insert must keep it. A new stamp would move the drawing in
        // the order by creation and make the level look younger than it is.
        store.remove(g);
        store.upsert(stored);
        printer.check(store.byId(g).createdMs == stored.createdMs,
                      QStringLiteral("store-reinsert-preserves-created_ms"));
        store.remove(g);
        printer.check(store.byId(g).id == 0, QStringLiteral("created_ms-cleanup"));
    }
    // Phase 5: step groups.
    {
        // The undo side is built from one creation, three deletions in a group and another
        // creation: five operations, but three steps for the user.
        DrawingHistory h;
        DrawingMap m;
        const LevelObject a = dwLevel(1, 10.0);
        m.map.insert(1, a);
        h.recordCreate(a);
        // Put in the map without recording, so they count as drawings that were there before and
        // the history begins with drawing 1.
        for (int id = 2; id <= 4; ++id)
            m.map.insert(id, dwLevel(id, id * 10.0));
        h.openGroup();
        for (int id = 2; id <= 4; ++id) {
            // The value is read from the map before it is removed from it; the other way round an
            // empty drawing would be recorded and undo would bring that back.
            h.recordDelete(m.map.value(id));
            m.map.remove(id);
        }
        h.closeGroup();
        const LevelObject c = dwLevel(5, 50.0);
        m.map.insert(5, c);
        h.recordCreate(c);
        const QMap<int64_t, LevelObject> built = m.map;
        printer.check(h.undoOps.size() == 5, QStringLiteral("batch-build-depth-5"));
        // An operation outside a group comes back as a list of one, so callers treat both cases
        // alike. undoOps still counts operations, not steps.
        QList<DrawingUndoAction> step = h.undoStep();
        m.apply(step);
        printer.check(step.size() == 1 && !m.map.contains(5), QStringLiteral("step-undo1-single-C"));
        step = h.undoStep();
        printer.check(step.size() == 3, QStringLiteral("step-undo2-batch-pops-as-one"));
        m.apply(step);
        printer.check(m.map.contains(2) && m.map.contains(3) && m.map.contains(4),
                      QStringLiteral("step-undo2-batch-reinserts-ids"));
        step = h.undoStep();
        m.apply(step);
        printer.check(step.size() == 1 && !m.map.contains(1), QStringLiteral("step-undo3-single-A"));
        int secondSize = 0;
        // Redo runs in the order of building: drawing 1, the group, drawing 5. The group is
        // therefore the second step, at i == 1, and must come back with three operations.
        for (int i = 0; i < 3; ++i) {
            step = h.redoStep();
            if (i == 1)
                secondSize = int(step.size());
            m.apply(step);
        }
        printer.check(secondSize == 3, QStringLiteral("step-redo-batch-pops-as-one"));
        printer.check(m.map.keys() == built.keys(), QStringLiteral("step-redo-restores-post-build-state"));
        // Takes back drawing 5 and the group, 1 + 3 operations, which wait on the redo side. From
        // here on the map is not kept up, as the remaining checks look just at the history.
        h.undoStep();
        h.undoStep();
        printer.check(h.redoOps.size() == 4, QStringLiteral("pre-truncate-batched-redo-4"));
        h.recordCreate(dwLevel(6, 60.0));
        printer.check(h.redoOps.isEmpty(), QStringLiteral("new-op-truncates-batched-redo-tail"));
        printer.check(h.redoStep().isEmpty(), QStringLiteral("redo-step-past-empty-empty-vector"));
        // Two steps are left at this point, drawing 6 and drawing 1; the third call finds nothing
        // and must return an empty list.
        h.undoStep();
        h.undoStep();
        printer.check(h.undoStep().isEmpty(), QStringLiteral("undo-step-past-empty-empty-vector"));
    }
    printer.line(printer.prefixSummary());
    return printer.exitCode();
}

// Enters no harness of its own and passes on the failure count. Standard output is buffered when
// it goes to a file or pipe, so it is flushed before returning to keep the report in order with
// what is written later.
int runAlertStudyTest(const SelfTestRun&) {
    const int failures = testAlertsStudyCoverage();
    std::fflush(stdout);
    return failures;
}

int runBookAlertTest(const SelfTestRun&) {
    const int failures = testBookAlertRails();
    std::fflush(stdout);
    std::fflush(stderr);
    return failures;
}

// Draws made-up levels on a chart that is not shown and saves the picture. The levels go straight
// to the chart and not through LevelsStore, which is why isolating the settings is enough here and
// no fresh journal is made.
int runLevelsShot(const SelfTestRun& run) {
    const auto store = enterHarnessRun(run.app, QStringLiteral("levelsshot"), HarnessIsolation::TemporarySettings);
    const QString path = run.value;
    // Pins the clock before the chart exists, so that what depends on the current time is drawn
    // alike on each run. It is put back to 0 at the end, so that later code in the process does
    // not inherit the pinned time.
    fixedNowMsRef() = 1719705600000;
    QByteArray payload;
    if (const QString file = qEnvironmentVariable("QUORVANE_CHARTV3SHOT_JSON"); !file.isEmpty()) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            payload = f.readAll();
    }
    // Also covers a file that is named but cannot be read or is empty; the picture is then drawn
    // from the built-in bars without a message.
    if (payload.isEmpty())
        payload = fixedEsBarsJson(false);
    SnapshotStore::instance().ingestChartJson(QStringLiteral("ES"), QStringLiteral("tpo"), payload);
    // Declared before the chart that holds a pointer to it, so that it is destroyed after the
    // chart.
    EngineHandle engine;
    const OwnedChart chart(&engine);
    // Must be set before show(): the widget is then laid out and painted like a visible one, but
    // no window appears on the screen.
    chart.widget()->setAttribute(Qt::WA_DontShowOnScreen);
    chart.widget()->resize(1440, 860);
    chart.widget()->show();
    // Lets queued layout and paint events run, some of which post further ones. The number of
    // rounds is fixed, so the run cannot hang here, but it also waits for nothing in particular.
    for (int i = 0; i < 12; ++i)
        QApplication::processEvents();
    chartShotReady(*chart);

    constexpr int64_t t0 = 1700000000000;
    struct Fixture {
        int64_t id;
        LevelKind kind;
        double p1, p2, p3;
        int64_t t1, t2, t3;
        int colour;
        bool muted;
        const char* params;
        const char* note;
        bool armed;
    };
    // Times are offsets from t0 in milliseconds, so t0 + 1200000 is 20 minutes on. Levels 1 to 3
    // get touch summaries further down; level 4 is muted; level 5 is a horizontal without a
    // summary, to show how one with no history looks. Level 11 is the one whose alert is off.
    const Fixture fixtures[] = {
        {1, LevelKind::Horizontal, 5318, 0, 0, 0, 0, 0, 4, false, "", "", true},
        {2, LevelKind::Zone, 5296, 5286, 0, 0, 0, 0, 7, false, "", "", true},
        {3, LevelKind::Trendline, 5282, 5322, 0, t0 + 1200000, t0 + 7200000, 0, 9, false, "", "", true},
        {4, LevelKind::Horizontal, 5308, 0, 0, 0, 0, 0, 6, true, "", "", true},
        {5, LevelKind::Horizontal, 5326, 0, 0, 0, 0, 0, 2, false, "", "", true},
        {6, LevelKind::RiskReward, 5300, 5293, 5314, t0 + 2700000, t0 + 4680000, 0, 8, false, "", "", true},
        {7, LevelKind::VolumeProfile, 5300, 5300, 0, t0 + 300000, t0 + 1920000, 0, 3, false, "{\"rows\":24,\"va\":70}",
         "", true},
        {8, LevelKind::GannFan, 5300, 0, 0, t0 + 3300000, 0, 0, 5, false, "", "", true},
        {9, LevelKind::Channel, 5300, 5312, 5292, t0 + 5700000, t0 + 7500000, t0 + 5700000, 4, false, "", "", true},
        {10, LevelKind::Pitchfork, 5298, 5314, 5300, t0 + 3720000, t0 + 5400000, t0 + 5400000, 7, false, "", "", true},
        {11, LevelKind::TextNote, 5322, 0, 0, t0 + 6000000, 0, 0, 2, false, "", "watch this level", false},
    };
    QList<LevelObject> levels;
    for (const Fixture& f : fixtures) {
        LevelObject o = lsLevel(QStringLiteral("ES"), f.kind, f.p1, f.p2, f.t1, f.t2);
        o.id = f.id;
        o.price3 = f.p3;
        o.t3Ms = f.t3;
        o.colorIndex = f.colour;
        o.muted = f.muted;
        o.paramsJson = QString::fromLatin1(f.params);
        o.note = QString::fromUtf8(f.note);
        o.alertArmed = f.armed;
        levels.append(o);
    }
    chart->drawings().setLevels(levels);
    const auto row = [](int64_t t, TouchKind kind, double reaction, double mfe) {
        LevelTouchRow r;
        r.tsMs = t;
        r.kind = kind;
        r.price = 5318;
        r.reactionTicks = reaction;
        r.mfeTicks = mfe;
        r.source = TouchSource::Backfill;
        return r;
    };
    QHash<qint64, LevelTouchSummary> summaries;
    // The values are matched by position, so they depend on the member order of LevelTouchSummary.
    // They agree with the rows that follow: four touches, three Respected and one Broken, the
    // newest first, with its time repeated as t0 + 4200000. Change the rows and the figures
    // together.
    summaries.insert(
        1, LevelTouchSummary{4,
                             3,
                             1,
                             0,
                             t0 + 4200000,
                             t0 + 300000,
                             {row(t0 + 4200000, TouchKind::Respected, 6, 8), row(t0 + 3300000, TouchKind::Broken, 1, 3),
                              row(t0 + 2520000, TouchKind::Respected, 5, 7),
                              row(t0 + 1920000, TouchKind::Respected, 4, 6)}});
    summaries.insert(2, LevelTouchSummary{2, 2, 0, 0, 0, t0 + 300000, {}});
    summaries.insert(3, LevelTouchSummary{3, 1, 2, 0, 0, t0 + 300000, {}});
    chart->drawings().setLevelTouchSummaries(summaries);
    chart.widget()->update();

    // Chosen before the click, because the click is handled under the tool then in force; a
    // drawing tool could place a new drawing on the picture.
    chart->drawings().setDrawTool(ChartDrawTool::Select);
    const QPointF at(1200, 430);
    // Press and release differ in the fifth argument, the buttons held after the event: left for
    // the press, none for the release. The point is in widget coordinates, inside the 1440 by 860
    // set above, and the global position is derived from it.
    QMouseEvent press(QEvent::MouseButtonPress, at, chart.widget()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier, QPointingDevice::primaryPointingDevice());
    // sendEvent() delivers at once and does not take ownership, so an event on the stack is right
    // here; postEvent() would need one from the heap.
    QApplication::sendEvent(chart.widget(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, chart.widget()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier, QPointingDevice::primaryPointingDevice());
    QApplication::sendEvent(chart.widget(), &release);
    for (int i = 0; i < 8; ++i)
        QApplication::processEvents();
    // Comes after the click and its events have been worked off, so that their handling cannot
    // replace the hover. Level 1 is the one whose summary has touch rows to show.
    chart->drawings().setHoveredLevelForShot(1);
    for (int i = 0; i < 8; ++i)
        QApplication::processEvents();
    // An empty path counts as a failure and skips the grab. save() also returns false when the
    // folder is missing or the file ending names no known picture format.
    const bool saved = !path.isEmpty() && chart.widget()->grab().toImage().save(path);
    std::fprintf(stderr, "levelsshot: %s -> %s (H+Zone+Trend+mutedH+new+badges+card)\n", saved ? "saved" : "FAILED",
                 qPrintable(path));
    fixedNowMsRef() = 0;
    return saved ? 0 : 1;
}

int runLevelScorecardShot(const SelfTestRun& run) {
    std::unique_ptr<TemporarySettingsStore> settings;
    if (!lsFreshJournal(run, QStringLiteral("levelscorecardshot"), settings))
        return 4;
    // Outside the window's subsystems the journal's board reads the store through the same source.
    installLevelsBoardSources();
    // Unlike the levels shot this one writes to the store, hence the fresh journal. The rows are
    // there before the window is built, so its first reading already finds them.
    lsSeedScoreFixture(LevelsStore::instance(), QDateTime::currentMSecsSinceEpoch());
    JournalWindow window;
    window.resize(1180, 760);
    // The fixture's touches go back 39 days; a shorter range could leave out the older ones and
    // thin out the tables.
    window.selectAllRange();
    window.show();
    // Each round handles pending events for at most about 20 ms and returns sooner when there are
    // none, so it gives the window turns to work and is no fixed waiting time.
    const auto rounds = [](int n) {
        for (int i = 0; i < n; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    rounds(20);
    // Switched after the first rounds, when the window has been laid out; the rounds after it give
    // the new view its own layout and paint before the picture is taken.
    window.setViewMode(3);
    rounds(20);
    const bool ok = !run.value.isEmpty() && window.grab().toImage().save(run.value);
    std::fprintf(stderr, "levelscorecardshot: %s -> %s (archetype tiles + by-type/by-symbol + reaction + decay)\n",
                 ok ? "saved" : "FAILED", qPrintable(run.value));
    return ok ? 0 : 1;
}

} // namespace quorvane::switches
