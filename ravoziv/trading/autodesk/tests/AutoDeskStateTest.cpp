// The desk's state file and track record: careful reading of a ledger that cannot be read,
// refusals that protect trades on disk, restoring today's sessions, the export's statistics.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>

#include "AutoDeskTestKit.h"

#include "core/Translation.h"
#include "Sandbox.h"
#include "SettingsText.h"

using namespace quorvane;
using namespace quorvane::autodesktest;

namespace {

DeskTrade closedTrade(const char* date, double pts, const char* session = "cash") {
    DeskTrade t;
    t.date = QString::fromLatin1(date);
    t.session = QString::fromLatin1(session);
    t.entryPx = 6500;
    t.exitPx = 6500 + pts;
    t.entryAt = 1788874860000;
    t.exitAt = 1788874920000;
    t.pts = pts;
    t.usd = pts * 50;
    t.result = "target";
    return t;
}

QByteArray stateWith(const QJsonArray& trades, const QJsonArray& sessions = {}) {
    QJsonObject o;
    o.insert("v", 2);
    o.insert("trades", trades);
    o.insert("sessions", sessions);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QJsonArray tradesJson(int n) {
    QJsonArray a;
    for (int i = 0; i < n; ++i) {
        DeskTrade t = closedTrade("2026-09-07", i % 2 ? 3 : -2);
        t.seq = i + 1;
        a.append(t.toJson());
    }
    return a;
}

QJsonObject readJson(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object();
}

using DeskStateTest = DeskFixture;

} // namespace

TEST_F(DeskStateTest, NoFileThenTwelveTradesProtected) {
    AutoDesk& d = makeDesk();
    EXPECT_EQ(d.diskTradeCount, 0);
    d.persist();
    EXPECT_TRUE(readJson(statePath()).value("trades").toArray().isEmpty());

    sandbox.writeFile("autodesk.json", stateWith(tradesJson(12)));
    AutoDesk& e = makeDesk();
    EXPECT_EQ(e.core.trades.size(), 12);
    EXPECT_EQ(e.diskTradeCount, 12);
    const QByteArray before = testkit::Sandbox::readFile(statePath());
    e.core.trades.clear();
    e.persist();
    EXPECT_TRUE(logged("Refusing to write an empty record over 12 trade(s) on disk"));
    EXPECT_EQ(testkit::Sandbox::readFile(statePath()), before);
    EXPECT_TRUE(e.resetRecord());
    EXPECT_TRUE(readJson(statePath()).value("trades").toArray().isEmpty());
}

TEST_F(DeskStateTest, UnreadableFilesAreSetAsideOrLeftAlone) {
    const QString stamp = QStringLiteral("20260908-133100");
    for (const QByteArray& bad : {QByteArray("not json {"), QByteArray("[1,2,3]")}) {
        SCOPED_TRACE(bad.constData());
        QFile::remove(statePath() + ".unreadable-" + stamp);
        sandbox.writeFile("autodesk.json", bad);
        AutoDesk& d = makeDesk();
        EXPECT_TRUE(d.core.trades.isEmpty());
        EXPECT_EQ(d.diskTradeCount, -1);
        EXPECT_EQ(testkit::Sandbox::readFile(statePath() + ".unreadable-" + stamp), bad);
        d.persist();
        EXPECT_TRUE(readJson(statePath()).contains("trades"));
    }

    // An earlier copy of that name is kept as it is; this one goes beside it.
    sandbox.writeFile("autodesk.json", "garbage");
    sandbox.writeFile("autodesk.json.unreadable-" + stamp, "older copy");
    AutoDesk& beside = makeDesk();
    EXPECT_FALSE(beside.stateWritesBlocked());
    EXPECT_EQ(testkit::Sandbox::readFile(statePath() + ".unreadable-" + stamp), QByteArray("older copy"));
    EXPECT_EQ(testkit::Sandbox::readFile(statePath() + ".unreadable-" + stamp + "-1"), QByteArray("garbage"));

    // The copy cannot be made (its name is taken by a link to nowhere, which no write may
    // follow): the unreadable file is the only copy of the ledger, and this run writes nothing
    // over it.
    sandbox.writeFile("autodesk.json", "garbage");
    QFile::remove(statePath() + ".unreadable-" + stamp);
    ASSERT_TRUE(QFile::link(sandbox.path(QStringLiteral("nowhere/at-all")), statePath() + ".unreadable-" + stamp));
    AutoDesk& d = makeDesk();
    EXPECT_TRUE(d.stateWritesBlocked());
    d.persist();
    d.resetRecord();
    EXPECT_EQ(testkit::Sandbox::readFile(statePath()), QByteArray("garbage"));

    // A state file that cannot be opened (here a folder in its place) is never written.
    QFile::remove(statePath());
    QDir().mkpath(statePath());
    AutoDesk& e = makeDesk();
    EXPECT_TRUE(e.stateWritesBlocked());
    e.core.trades << closedTrade("2026-09-08", 1);
    e.persist();
    EXPECT_TRUE(e.resetRecord());
    EXPECT_TRUE(QFileInfo(statePath()).isDir());
}

TEST_F(DeskStateTest, HostileStateFilesAreRefusedKeptAsideAndNeverWrittenOver) {
    const QString stamp = QStringLiteral("20260908-133100");
    const auto doc = [](const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); };
    // Three sound trades, the second with the given trade number.
    const auto withSeq = [](const QJsonValue& seq) {
        QJsonArray a = tradesJson(3);
        QJsonObject second = a[1].toObject();
        second.insert(QStringLiteral("seq"), seq);
        a[1] = second;
        return a;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"trades an object", doc({{"v", 2}, {"trades", QJsonObject{{"1", tradesJson(1)[0]}}}}),
         "\"trades\" is not a list of records"},
        {"a trade a number", doc({{"v", 2}, {"trades", QJsonArray{1}}}), "\"trades\" is not a list of records"},
        {"sessions a string", doc({{"v", 2}, {"sessions", "cash"}}), "\"sessions\" is not a list of records"},
        {"fillSeq -1", doc({{"v", 2}, {"trades", tradesJson(2)}, {"fillSeq", -1}}), "\"fillSeq\" is not a fill number"},
        {"fillSeq 1e300", doc({{"v", 2}, {"fillSeq", 1e300}}), "\"fillSeq\" is not a fill number"},
        {"fillSeq 2.5", doc({{"v", 2}, {"fillSeq", 2.5}}), "\"fillSeq\" is not a fill number"},
        {"fillSeq a string", doc({{"v", 2}, {"fillSeq", "7"}}), "\"fillSeq\" is not a fill number"},
        {"trade seq 1e300", doc({{"v", 2}, {"trades", withSeq(1e300)}}), "trade 2 has a \"seq\" that is not"},
        {"trade seq -1", doc({{"v", 2}, {"trades", withSeq(-1)}}), "trade 2 has a \"seq\" that is not"},
        {"trade seq 2.5", doc({{"v", 2}, {"trades", withSeq(2.5)}}), "trade 2 has a \"seq\" that is not"},
        {"trade seq a string", doc({{"v", 2}, {"trades", withSeq("2")}}), "trade 2 has a \"seq\" that is not"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(statePath() + ".unreadable-" + stamp);
        sandbox.writeFile("autodesk.json", c.bytes);
        AutoDesk& d = makeDesk();
        EXPECT_TRUE(d.core.trades.isEmpty());
        EXPECT_EQ(d.lastFillSeq, 0u);
        EXPECT_TRUE(d.stateProblem().contains(QString::fromUtf8(c.reason))) << d.stateProblem().toStdString();
        EXPECT_EQ(testkit::Sandbox::readFile(statePath() + ".unreadable-" + stamp), c.bytes) << "kept aside whole";
    }

    // A link to a device, or a file past the cap, is refused unread, and this run never writes
    // over it.
    QFile::remove(statePath());
    ASSERT_TRUE(testkit::Sandbox::linkToEndlessFile(statePath()));
    {
        AutoDesk& d = makeDesk();
        EXPECT_TRUE(d.stateWritesBlocked());
        EXPECT_TRUE(d.stateProblem().contains(QStringLiteral("not a regular file"))) << d.stateProblem().toStdString();
        d.core.trades << closedTrade("2026-09-08", 1);
        d.persist();
        EXPECT_TRUE(QFileInfo(statePath()).isSymLink());
    }
    QFile::remove(statePath());
    sandbox.writeFile("autodesk.json", QByteArray(AutoDesk::kMaxStateFileBytes + 1, ' '));
    {
        AutoDesk& d = makeDesk();
        EXPECT_TRUE(d.stateWritesBlocked());
        EXPECT_TRUE(d.stateProblem().contains(QStringLiteral("more than"))) << d.stateProblem().toStdString();
        d.persist();
        EXPECT_EQ(QFileInfo(statePath()).size(), AutoDesk::kMaxStateFileBytes + 1);
    }

    // A sound file with a fill number reads it exactly.
    QFile::remove(statePath());
    sandbox.writeFile("autodesk.json", doc({{"v", 2}, {"trades", tradesJson(3)}, {"fillSeq", 41}}));
    AutoDesk& ok = makeDesk();
    EXPECT_TRUE(ok.stateProblem().isEmpty());
    EXPECT_EQ(ok.lastFillSeq, 41u);
    EXPECT_EQ(ok.core.trades.size(), 3);
}

TEST_F(DeskStateTest, TodaysSessionsComeBack) {
    const auto levelState = [](const char* key, int touches, bool inTrade, int tradeIdx, bool done,
                               const char* leg = nullptr) {
        QJsonObject o{{"key", key},           {"touches", touches}, {"inTrade", inTrade},
                      {"tradeIdx", tradeIdx}, {"needAway", true},   {"done", done}};
        if (leg)
            o.insert("leg", leg);
        return o;
    };
    const QJsonArray levels{QJsonObject{{"key", "put_wall"}, {"label", "the put wall"}, {"price", 6500}, {"buy", true}},
                            QJsonObject{{"key", "call_wall"}, {"label", "the call wall"}, {"price", 6540}}};
    QJsonArray trades = tradesJson(2);
    const QJsonArray sessions{QJsonObject{{"id", "cash"},
                                          {"date", "2026-09-08"},
                                          {"regime", "positive"},
                                          {"closed", false},
                                          {"levels", levels},
                                          {"levelStates", QJsonArray{levelState("put_wall", 2, false, -1, true),
                                                                     levelState("call_wall", 1, true, 1, false)}}},
                              QJsonObject{{"id", "london"}, {"date", "2026-09-07"}, {"levels", QJsonArray{}}}};
    sandbox.writeFile("autodesk.json", stateWith(trades, sessions));
    AutoDesk& d = makeDesk();
    EXPECT_EQ(d.core.trades.size(), 2);
    EXPECT_TRUE(d.core.states[1].day.date.isEmpty()); // yesterday's London dropped
    const AutoDeskCore::SessionState& cash = d.core.states[2];
    ASSERT_EQ(cash.levelStates.size(), 2);
    EXPECT_EQ(cash.day.regime, "positive");
    EXPECT_EQ(cash.levelStates[0].touches, 2);
    EXPECT_TRUE(cash.levelStates[0].done);
    EXPECT_FALSE(cash.levelStates[0].resting);
    // In a trade that is closed: not in a trade.
    EXPECT_FALSE(cash.levelStates[1].inTrade);
    EXPECT_EQ(cash.levelStates[1].tradeIdx, -1);

    // The older single-day form restores the cash session.
    QJsonObject old{{"day", QJsonObject{{"date", "2026-09-08"}, {"levels", levels}, {"closed", true}}},
                    {"levelStates", QJsonArray{levelState("put_wall", 1, false, -1, false)}},
                    {"trades", QJsonArray{}}};
    sandbox.writeFile("autodesk.json", QJsonDocument(old).toJson());
    AutoDesk& e = makeDesk();
    EXPECT_TRUE(e.core.states[2].closed);
    EXPECT_EQ(e.core.states[2].levelStates[0].touches, 1);
}

TEST_F(DeskStateTest, LevelStatesOfTwoLegsKeepTheirOwnValues) {
    // The Asia session's two legs trade the same opening-range levels.
    setNow(nyMs(2026, 9, 8, 19, 0));
    const QJsonArray levels{
        QJsonObject{{"key", "ib_high"}, {"label", "the Globex-open high"}, {"price", 6512}, {"buy", false}}};
    const auto ls = [](const char* leg, int touches, bool done) {
        return QJsonObject{{"key", "ib_high"}, {"leg", leg}, {"touches", touches}, {"done", done}};
    };
    const QJsonArray sessions{QJsonObject{{"id", "asia"},
                                          {"date", "2026-09-09"},
                                          {"levels", levels},
                                          {"levelStates", QJsonArray{ls("go_pos", 1, true), ls("go_neg", 0, false)}}}};
    sandbox.writeFile("autodesk.json", stateWith({}, sessions));
    AutoDesk& d = makeDesk();
    const auto& states = d.core.states[0].levelStates;
    ASSERT_EQ(states.size(), 2);
    EXPECT_EQ(states[0].touches, 1);
    EXPECT_TRUE(states[0].done);
    EXPECT_EQ(states[1].touches, 0);
    EXPECT_FALSE(states[1].done);
    // What the desk writes names the leg, so it reads back the same.
    d.persist();
    AutoDesk& e = makeDesk();
    EXPECT_TRUE(e.core.states[0].levelStates[0].done);
    EXPECT_FALSE(e.core.states[0].levelStates[1].done);
}

TEST_F(DeskStateTest, ResetRecordRules) {
    AutoDesk& d = makeDesk();
    DeskTrade open = closedTrade("2026-09-08", 0);
    open.exitAt = 0;
    d.core.trades = {open};
    EXPECT_FALSE(d.resetRecord());
    EXPECT_TRUE(logged("The record is not reset while a trade is open."));
    d.core.trades.clear();
    for (int i = 0; i < 7; ++i)
        d.core.trades << closedTrade("2026-09-08", 1);
    EXPECT_TRUE(d.resetRecord());
    EXPECT_TRUE(logged("Record reset: 7 trade(s) cleared; the count starts again from here."));
}

TEST_F(DeskStateTest, TrackRecordStatistics) {
    AutoDesk& d = makeDesk();
    d.core.trades = {closedTrade("2026-09-07", 3), closedTrade("2026-09-07", -5), closedTrade("2026-09-07", 1, "")};
    QJsonObject rec = d.recordJson().value("record").toObject();
    EXPECT_DOUBLE_EQ(rec.value("maxDrawdownPts").toDouble(), -5);
    EXPECT_DOUBLE_EQ(rec.value("bestDayPts").toDouble(), 0);
    EXPECT_DOUBLE_EQ(rec.value("worstDayPts").toDouble(), -1);
    EXPECT_NEAR(rec.value("winRate").toDouble(), 0.667, 0.001);
    EXPECT_EQ(rec.value("greenDays").toInt(), 0);
    EXPECT_EQ(rec.value("days").toInt(), 1);
    EXPECT_EQ(rec.value("bySession").toObject().value("cash").toObject().value("trades").toInt(), 3);

    DeskTrade four = closedTrade("2026-09-08", 4);
    four.usd = 12345; // the day's dollars come from the rules, not from the trades
    d.core.trades = {four};
    rec = d.recordJson().value("record").toObject();
    EXPECT_DOUBLE_EQ(rec.value("byDay").toArray().at(0).toObject().value("usd").toDouble(), 200);

    d.core.trades.clear();
    for (int i = 0; i < 75; ++i) {
        DeskTrade t = closedTrade("2026-09-08", 1);
        t.seq = i + 1;
        d.core.trades << t;
    }
    const QJsonArray recent = d.recordJson().value("recent").toArray();
    ASSERT_EQ(recent.size(), 60);
    EXPECT_EQ(recent.first().toObject().value("seq").toInt(), 16);
    EXPECT_EQ(recent.last().toObject().value("seq").toInt(), 75);

    EXPECT_EQ(d.recordJson().value("costs").toString(), "none");
    d.core.config.costPts = 0.5;
    EXPECT_EQ(d.recordJson().value("costs").toString(), "0.5 pt per round trip");
    EXPECT_EQ(d.recordJson().value("today").toObject().value("date").toString(), "2026-09-08");
    EXPECT_EQ(d.recordJson().value("updatedAt").toString(), "2026-09-08T13:31:00Z");
}

TEST_F(DeskStateTest, ExportsAtMostEveryTwoSeconds) {
    const QString out = sandbox.path("record.json");
    QSettings().setValue("autodesk/export_path", out);
    AutoDesk& d = makeDesk();
    d.exportNow();
    ASSERT_TRUE(QFile::exists(out));
    QFile::remove(out);
    setNow(now + 1000);
    d.exportDirty = true; // a change one second after the export
    d.tick();
    EXPECT_FALSE(QFile::exists(out));
    setNow(now + 999);
    d.tick();
    EXPECT_FALSE(QFile::exists(out));
    setNow(now + 1);
    d.tick();
    EXPECT_TRUE(QFile::exists(out));
    EXPECT_EQ(readJson(out).value("book").toString(), "SIM");

    // A folder that does not exist: said once, then no export until the next start.
    d.exportPath = sandbox.path("missing/folder/record.json");
    d.exportNow();
    d.exportNow();
    EXPECT_EQ(log.filter("Could not write the record to").size(), 1);
    EXPECT_TRUE(d.exportPath.isEmpty());
}

// The desk's arming as a hand-edited settings file holds it: "no" or "off" starts the desk
// disarmed, where Qt's own reading took those words as armed and let it place entries.
TEST_F(DeskStateTest, AnArmingSwitchWrittenByHandStartsTheDeskAsWritten) {
    const struct {
        const char* value;
        bool armed;
    } rows[] = {{"no", false}, {"off", false}, {"false", false}, {"0", false},
                {"yes", true}, {"on", true},   {"true", true}};
    for (const auto& row : rows) {
        testkit::writeSettingsText("[autodesk]\narmed=" + QByteArray(row.value) + "\n");
        EXPECT_EQ(makeDesk().core.armed, row.armed) << row.value;
    }
}

// A state file a newer version of the terminal wrote (its format 3, with what this version does
// not know of: a fee on each trade, a key of its own) is read for what this version knows, but
// the first save rewrote it in format 2, and what only the newer version knew was gone for the
// trader's next start on it. The file is now kept aside whole before it is first written over,
// and the trader is told where.
TEST_F(DeskStateTest, AFileOfANewerVersionIsKeptAsideBeforeItIsWrittenOver) {
    QJsonArray trades = tradesJson(3);
    for (qsizetype i = 0; i < trades.size(); ++i) {
        QJsonObject t = trades[i].toObject();
        t.insert(QStringLiteral("feeUsd"), 4.5);
        trades[i] = t;
    }
    const QByteArray bytes =
        QJsonDocument(QJsonObject{{"v", 3}, {"trades", trades}, {"journalLinks", QJsonArray{1, 2, 3}}}).toJson();
    sandbox.writeFile("autodesk.json", bytes);
    const QString copy = statePath() + QStringLiteral(".v3-20260908-133100");

    AutoDesk& d = makeDesk();
    EXPECT_EQ(d.core.trades.size(), 3) << "what this version knows is read";
    EXPECT_TRUE(d.stateProblem().contains(copy)) << d.stateProblem().toStdString();
    d.persist();
    EXPECT_EQ(testkit::Sandbox::readFile(copy), bytes) << "kept aside whole";
    EXPECT_TRUE(testkit::Sandbox::readFile(statePath()).contains("\"v\":2"));

    // The next start reads this version's own file: nothing more is set aside.
    QFile::remove(copy);
    AutoDesk& again = makeDesk();
    EXPECT_EQ(again.core.trades.size(), 3);
    EXPECT_TRUE(again.stateProblem().isEmpty()) << again.stateProblem().toStdString();
    EXPECT_FALSE(QFileInfo::exists(copy));
}

// A start that quit before its first save leaves the newer file in place, and a new start in the
// same second found the first start's copy under the name it wanted: it said no copy could be
// made and saved nothing all session, though the file was kept. Each start keeps its own copy.
TEST_F(DeskStateTest, TwoStartsInOneSecondOverANewerFileEachKeepACopyAndSave) {
    const QByteArray bytes = QJsonDocument(QJsonObject{{"v", 3}, {"trades", tradesJson(2)}}).toJson();
    sandbox.writeFile("autodesk.json", bytes);
    const QString copy = statePath() + QStringLiteral(".v3-20260908-133100");

    AutoDesk& first = makeDesk();
    ASSERT_TRUE(first.stateProblem().contains(copy)) << first.stateProblem().toStdString();
    AutoDesk& second = makeDesk();
    EXPECT_TRUE(second.stateProblem().contains(copy + QStringLiteral("-1"))) << second.stateProblem().toStdString();
    EXPECT_EQ(testkit::Sandbox::readFile(copy + QStringLiteral("-1")), bytes);
    EXPECT_EQ(testkit::Sandbox::readFile(copy), bytes) << "the first copy is not written over";
    second.persist();
    EXPECT_TRUE(testkit::Sandbox::readFile(statePath()).contains("\"v\":2")) << "the second start saves";

    // The notice reads in the trader's language, the log in English.
    sandbox.writeFile("autodesk.json", bytes);
    setCurrentLocale(QStringLiteral("de"));
    AutoDesk& german = makeDesk();
    setCurrentLocale(QStringLiteral("en"));
    EXPECT_TRUE(german.shownStateProblem().startsWith(QStringLiteral("Die Zustandsdatei des Auto-Desks stammt von einer "
                                                                     "neueren Version (Format 3)")))
        << german.shownStateProblem().toStdString();
    EXPECT_TRUE(german.shownStateProblem().contains(copy + QStringLiteral("-2")));
    EXPECT_TRUE(german.stateProblem().startsWith(QStringLiteral("The desk's state file was written by a newer version")));
}
