// The narrator speaking through a real squawk to a recording voice, on an injected wall clock:
// one governed line from a batch of facts, keyed by the fact that leads it; lines the honesty
// rail catches dropped unsaid; the worked tape replayed print by print into the per-trade entry;
// tape lines skipped on a desk that cannot voice them; and the event feeds with a stand-in model.
#include <QDateTime>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "Deadlines.h"
#include "Sandbox.h"
#include "SquawkKit.h"
#include "WsGateway.h"
#include "core/FrameClock.h"
#include "core/Translation.h"
#include "data/DepthBook.h"
#include "data/MarketFeed.h"
#include "data/TickCoalescer.h"
#include "voice/CalloutLog.h"
#include "voice/VoiceAssistant.h"
#include "voice/narration/ShipWatch.h"
#include "voice/narration/ShipWatchChecks.h"
#include "voice/tape/TapeReplay.h"

using namespace quorvane;
using namespace quorvane::squawktest;

namespace {

constexpr qint64 kWall = 1790792700000LL; // 2026-09-30 14:25:00 New York

struct NarratorRig {
    SquawkRig rig;
    ShipWatch watch;
    qint64 wall = kWall;
    // How far the machine's clock was set by hand: the wall clock moves, the steady one does not.
    qint64 stepped = 0;

    NarratorRig() {
        watch.setSquawkForTest(rig.squawk.get());
        // The squawk's clock follows the narrator's steady clock, so nothing it queues looks stale.
        rig.now = wall;
        watch.setClockForTest([this] { return wall; });
        watch.setSteadyClockForTest([this] {
            rig.now = std::max(rig.now, steady());
            return steady();
        });
        CalloutLog::instance()->setClockForTest([this] { return wall; });
        QSettings s;
        s.remove(QStringLiteral("squawk"));
        s.setValue(QStringLiteral("squawk/comms_squelch"), false);
    }
    ~NarratorRig() {
        CalloutLog::instance()->setClockForTest({});
        QSettings().remove(QStringLiteral("squawk"));
    }
    // Everything the squawk has queued, said in order; each utterance runs to its end.
    QStringList drain() {
        QStringList out;
        rig.now = std::max(rig.now, steady());
        for (int i = 0; i < 20 && (rig.squawk->queuedForTest() > 0 || rig.squawk->pendingP0ForTest() > 0); ++i) {
            const size_t before = rig.voice->said.size();
            if (!rig.pumpUntilSaid(before + 1))
                break;
            out << rig.lastSaid();
            rig.voice->finish();
        }
        return out;
    }
    qint64 steady() const { return wall - stepped; }
    void stepMachineClock(qint64 by) {
        wall += by;
        stepped += by;
    }
    int tierOfLast() const { return rig.voice->said.empty() ? -1 : rig.voice->said.back().tier; }
};

// Call-out log entries from `from` on, as "kind|symbol|price|line".
QStringList logSince(int from) {
    QStringList out;
    const CalloutLog* log = CalloutLog::instance();
    for (int i = from; i < log->count(); ++i) {
        const CalloutEntry& e = log->at(i);
        out << QStringLiteral("%1|%2|%3|%4").arg(e.kind, e.symbol, QString::number(e.price, 'g', 10), e.line);
    }
    return out;
}

class StandInModel : public VoiceAssistant {
public:
    bool available(QString* = nullptr) const override { return true; }
    quint32 requestBackground(const QString& system, const QString& user) override {
        lastSystem = system;
        lastUser = user;
        return ++nextId;
    }
    quint32 nextId = 0;
    QString lastSystem;
    QString lastUser;
};

} // namespace

TEST(ShipWatchNarrator, OneLineLedByTheStrongestFactAndKeyedByIt) {
    NarratorRig n;
    n.watch.onTradeEx(QStringLiteral("ES"), 5000.25, 1, true, 0);
    n.watch.onTradeEx(QStringLiteral("NQ"), 21000.5, 1, true, 0);
    const int logStart = CalloutLog::instance()->count();
    n.watch.observe(QStringLiteral("move"), QStringLiteral("nq"), QStringLiteral("the Nasdaq up 1.6 percent on the day."));
    n.wall += 100;
    n.watch.observe(QStringLiteral("level"), QStringLiteral("ES"), QStringLiteral("the S and P crossed above the call wall."));
    EXPECT_TRUE(n.watch.narrationScheduledForTest());
    n.wall += 500;
    n.watch.narrateNow();
    EXPECT_EQ(n.drain(), QStringList{QStringLiteral("the S and P crossed above the call wall.")});
    EXPECT_EQ(n.tierOfLast(), 1) << "a crossing goes out at tier 1";
    // The log and the governor take the leading fact's symbol and price, not the oldest one's.
    EXPECT_EQ(logSince(logStart), QStringList{QStringLiteral("watch|ES|5000.25|the S and P crossed above the call wall.")});
    EXPECT_FALSE(n.watch.governorAllows(QStringLiteral("narrate"), QStringLiteral("ES"), n.wall + 25000));
    EXPECT_TRUE(n.watch.governorAllows(QStringLiteral("narrate"), QStringLiteral("NQ"), n.wall + 25000));
}

TEST(ShipWatchNarrator, TheBatchSpeaksOnce600MsAfterItsFirstFact) {
    NarratorRig n;
    n.watch.observe(QStringLiteral("imbalance"), QStringLiteral("ES"), QStringLiteral("the S and P, bids outweigh offers, four to one."));
    n.watch.observe(QStringLiteral("level"), QStringLiteral("ES"), QStringLiteral("the S and P crossed above the flip."));
    EXPECT_EQ(n.watch.pendingObservationsForTest(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !n.watch.narrationScheduledForTest(); }, 5000));
    EXPECT_EQ(n.watch.pendingObservationsForTest(), 0);
    EXPECT_EQ(n.drain(), QStringList{QStringLiteral(
                             "the S and P crossed above the flip. the S and P, bids outweigh offers, four to one. They agree.")});
    // Inside the narrate gap the next batch is refused and dropped, not kept.
    n.wall += 5000;
    n.watch.observe(QStringLiteral("level"), QStringLiteral("ES"), QStringLiteral("the S and P crossed below the flip."));
    n.watch.narrateNow();
    EXPECT_TRUE(n.drain().isEmpty());
    EXPECT_EQ(n.watch.pendingObservationsForTest(), 0);
}

TEST(ShipWatchNarrator, TheHonestyRailDropsALineAndItsRefusalIsNeverSpoken) {
    NarratorRig n;
    const int logStart = CalloutLog::instance()->count();
    n.watch.observe(QStringLiteral("level"), QStringLiteral("ES"), QStringLiteral("You should buy the call wall."));
    n.wall += 700;
    n.watch.narrateNow();
    EXPECT_TRUE(n.drain().isEmpty());
    EXPECT_TRUE(logSince(logStart).isEmpty());
}

namespace {

struct Print {
    qint64 us;
    double price;
    double size;
    bool buy;
};

QList<Print> workedTape() {
    QList<Print> prints;
    QFile f(tape::fixtureDir() + QLatin1Char('/') + QLatin1String(tape::kWorkedTapeFile));
    if (!f.open(QIODevice::ReadOnly))
        return prints;
    while (!f.atEnd()) {
        const QList<QByteArray> c = f.readLine().trimmed().split('\t');
        if (c.size() >= 4)
            prints.append({c[0].toLongLong(), c[1].toDouble(), c[2].toDouble(), c[3].startsWith('b')});
    }
    return prints;
}

// Replays the worked tape into the per-trade entry with the wall clock at print time, offers the
// tape lane after every print and narrates any batch 600 ms after its first fact.
QStringList replayThroughNarrator(NarratorRig& n) {
    QStringList said;
    qint64 firstPending = 0;
    for (const Print& p : workedTape()) {
        n.wall = p.us / 1000;
        n.watch.onTradeEx(QStringLiteral("NQ"), p.price, p.size, p.buy, p.us);
        n.watch.tapeOffer(n.wall);
        if (n.watch.pendingObservationsForTest() > 0 && firstPending == 0)
            firstPending = n.wall;
        if (firstPending != 0 && n.wall - firstPending >= 600) {
            n.watch.narrateNow();
            firstPending = 0;
        }
        said << n.drain();
    }
    return said;
}

} // namespace

TEST(ShipWatchNarrator, WorkedTapeReplayedIntoTheLiveEntry) {
    ASSERT_EQ(workedTape().size(), 2399);
    NarratorRig n;
    QSettings().setValue(QStringLiteral("squawk/shipwatch_extreme_enabled"), false);
    n.watch.setFocusSymbol(QStringLiteral("nq"));
    n.watch.gate();
    ASSERT_TRUE(n.watch.tapeOkForTest());
    const int logStart = CalloutLog::instance()->count();
    const QStringList said = replayThroughNarrator(n);
    const QStringList lines = {
        QStringLiteral("Fifty-one lot buyer swept ten ticks, up to the nineteen."),
        QStringLiteral("Eighty lot seller hit the bid at the twenty-four point two five."),
        QStringLiteral("It is holding."),
        QStringLiteral("Fifty-one lot seller hit the bid at the twenty-four."),
    };
    EXPECT_EQ(said, lines);
    for (const auto& s : n.rig.voice->said)
        EXPECT_EQ(s.tier, 2) << s.text.toStdString();
    const QStringList log = logSince(logStart);
    ASSERT_EQ(log.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(log[i].startsWith(QLatin1String("watch|NQ|"))) << log[i].toStdString();
        EXPECT_TRUE(log[i].endsWith(lines[i])) << log[i].toStdString();
    }
}

TEST(ShipWatchNarrator, TapeLinesAreSkippedOnADeskThatCannotVoiceThem) {
    NarratorRig n;
    QSettings().setValue(QStringLiteral("squawk/shipwatch_extreme_enabled"), false);
    setCurrentLocale(QStringLiteral("de"));
    n.watch.setFocusSymbol(QStringLiteral("NQ"));
    const int logStart = CalloutLog::instance()->count();
    const QStringList said = replayThroughNarrator(n);
    setCurrentLocale(QStringLiteral("en"));
    EXPECT_TRUE(said.isEmpty());
    EXPECT_TRUE(logSince(logStart).isEmpty());
    EXPECT_FALSE(n.watch.tapeLaneForTest().hasLast) << "no line is phrased as a follow-up to one never heard";
}

TEST(ShipWatchNarrator, SonarModesAndSwitches) {
    struct Row {
        const char* name;
        bool narration;
        int sonar;
        bool spoken;
    };
    const Row rows[] = {{"narration on", true, 0, true},
                        {"narration off, tones only", false, 1, false},
                        {"narration off, tones and voice", false, 2, true},
                        {"narration off, sonar off", false, 0, false}};
    for (const Row& r : rows) {
        NarratorRig n;
        QSettings s;
        s.setValue(QStringLiteral("squawk/shipwatch_enabled"), r.narration);
        s.setValue(QStringLiteral("squawk/sonar_mode"), r.sonar);
        n.watch.setFocusSymbol(QStringLiteral("ES"));
        n.watch.setTrackedLevels(QStringLiteral("ES"), {TrackedLevel{5000, QStringLiteral("the call wall")}});
        n.watch.onTradeEx(QStringLiteral("ES"), 4999, 1, true, 0);
        n.wall += 1000;
        n.watch.onTradeEx(QStringLiteral("ES"), 5001, 1, true, 0);
        n.wall += 700;
        n.watch.narrateNow();
        const QStringList said = n.drain();
        EXPECT_EQ(said.size(), r.spoken ? 1 : 0) << r.name;
    }
}

// The watch hears every print of the feed: a feed naming thousands of new symbols leaves it the
// focus symbol's last price, whatever came since, and the last prices of the most recent others
// only, not one for every symbol ever named.
// A print's New York minute of the day and futures trade day decide which session's range it
// extends and which extreme it takes out, across both changes of the clock and New York's
// midnight, which the night's Asia session runs through from the 18:00 reopen: at 07:00
// UTC on the spring Sunday it is already 03:00 and London's session, and on the autumn Sunday
// London opens at 08:00 UTC. The minute and date are read once a minute (the offset changes only
// on a whole minute), and the ranges' keys once a run of one symbol, date and session.
TEST(ShipWatchNarrator, ExtremesFollowTheNewYorkClockAcrossItsChangesReadOnceAMinute) {
    NarratorRig n;
    n.watch.setFocusSymbol(QStringLiteral("ES"));
    struct Step {
        const char* utc;
        double price;
        const char* said; // the line it adds, if any
        int newYorkReads; // 1 in a minute not read before
        int keysBuilt;    // 1 where the symbol, date or session changed
    };
    const Step steps[] = {
        {"2026-03-08T06:50:00Z", 5000, "", 1, 1},                        // 01:50 EST, Asia
        {"2026-03-08T06:55:00Z", 4990, "", 1, 0},                        // Asia 4990..5000
        {"2026-03-08T06:59:59Z", 4995, "", 1, 0},                        // 01:59:59 EST
        {"2026-03-08T07:00:00Z", 5010, "Took out the Asia high.", 1, 1}, // 03:00 EDT, London
        {"2026-03-08T07:00:30Z", 5011, "", 0, 0},                        // said once
        {"2026-03-08T07:05:00Z", 4980, "Took out the Asia low.", 1, 0},
        {"2026-03-09T03:59:00Z", 5005, "", 1, 1},                       // 23:59 EDT on the 8th: the 9th's night
        {"2026-03-09T04:00:00Z", 5200, "", 1, 0},                       // midnight: the same night's range
        {"2026-03-09T07:00:00Z", 5150, "", 1, 1},                       // London, inside the night's 5005..5200
        {"2026-03-09T07:01:00Z", 5004, "Took out the Asia low.", 1, 0}, // the 9th's night, not the 8th's
        {"2026-11-01T05:30:00Z", 5000, "", 1, 1},                       // 01:30 EDT, Asia
        {"2026-11-01T05:59:59Z", 4990, "", 1, 0},
        {"2026-11-01T06:00:00Z", 5005, "", 1, 0}, // 01:00 EST again, Asia
        {"2026-11-01T06:00:40Z", 4995, "", 0, 0},
        {"2026-11-01T07:30:00Z", 5020, "", 1, 0},                        // 02:30 EST, still Asia
        {"2026-11-01T08:00:00Z", 5021, "Took out the Asia high.", 1, 1}, // 03:00 EST, London
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.utc);
        n.wall = QDateTime::fromString(QLatin1String(step.utc), Qt::ISODate).toMSecsSinceEpoch();
        ASSERT_GT(n.wall, 0);
        const QStringList before = n.watch.pendingTextsForTest();
        const qint64 reads = n.watch.newYorkReadsForTest();
        const qint64 keys = n.watch.extremeKeysBuiltForTest();
        n.watch.onTradeEx(QStringLiteral("ES"), step.price, 1, true, 0);
        QStringList added = n.watch.pendingTextsForTest().mid(before.size());
        EXPECT_EQ(added, *step.said ? QStringList{QLatin1String(step.said)} : QStringList());
        EXPECT_EQ(n.watch.newYorkReadsForTest() - reads, step.newYorkReads);
        EXPECT_EQ(n.watch.extremeKeysBuiltForTest() - keys, step.keysBuilt);
    }
}

TEST(ShipWatchNarrator, TheFocusPriceOutlastsAFloodOfNewSymbolsAndTheRestIsBounded) {
    NarratorRig n;
    n.watch.setFocusSymbol(QStringLiteral("ES"));
    n.watch.onTradeEx(QStringLiteral("ES"), 6812, 1, true, 0);
    for (int i = 0; i < 20000; ++i)
        n.watch.onTradeEx(QStringLiteral("FLOOD%1").arg(i), 10.0 + i % 7, 1, true, 0);
    EXPECT_EQ(n.watch.lastPriceForTest(QStringLiteral("ES")), 6812.0);
    EXPECT_EQ(n.watch.lastPriceForTest(QStringLiteral("FLOOD0")), 0.0) << "an early flood symbol is gone";
    EXPECT_EQ(n.watch.lastPriceForTest(QStringLiteral("FLOOD19999")), 10.0 + 19999 % 7);
    // A new focus on a symbol printed a moment ago starts from its price.
    n.watch.setFocusSymbol(QStringLiteral("FLOOD19998"));
    EXPECT_EQ(n.watch.lastPriceForTest(QStringLiteral("FLOOD19998")), 10.0 + 19998 % 7);
}

// The four sonar cues as the trader hears them: each scenario starts its own cue on the sound
// engine (counted as played, and its tone, told apart by pitch, in the rendered mix) and no
// other; with its switch off the cue is neither played nor heard. A headline's squelch plays
// before the line, which follows it.
TEST(ShipWatchNarrator, SonarCuesSoundOnTheEngine) {
    enum class Scenario { LargePrint, LevelTaken, WallBuilding, Headline };
    const struct Cue {
        SoundEngine::Event event;
        double hz;
    } cues[] = {{SoundEngine::DomLargePrint, 400},
                {SoundEngine::DomSweep, 700},
                {SoundEngine::DomWallBuild, 1000},
                {SoundEngine::CommsIncoming, 1300}};
    const struct Row {
        const char* name;
        Scenario scenario;
        int sonar;
        bool squelch;
        SoundEngine::Event cue;
        bool sounds;
    } rows[] = {
        {"large print, tones", Scenario::LargePrint, 1, false, SoundEngine::DomLargePrint, true},
        {"large print, sonar off", Scenario::LargePrint, 0, false, SoundEngine::DomLargePrint, false},
        {"level taken, tones and voice", Scenario::LevelTaken, 2, false, SoundEngine::DomSweep, true},
        {"level taken, sonar off", Scenario::LevelTaken, 0, false, SoundEngine::DomSweep, false},
        {"wall building, tones", Scenario::WallBuilding, 1, false, SoundEngine::DomWallBuild, true},
        {"wall building, sonar off", Scenario::WallBuilding, 0, false, SoundEngine::DomWallBuild, false},
        {"headline, squelch on", Scenario::Headline, 0, true, SoundEngine::CommsIncoming, true},
        {"headline, squelch off", Scenario::Headline, 0, false, SoundEngine::CommsIncoming, false},
    };
    const QString es = QStringLiteral("ES");
    for (const Row& r : rows) {
        NarratorRig n;
        soundtest::OfflineEngine& sound = n.rig.sound;
        QSettings s;
        s.setValue(QStringLiteral("audio/master_volume"), 1.0);
        for (const Cue& c : cues) {
            const QString key = QLatin1String(SoundEngine::eventKey(c.event));
            s.setValue(QStringLiteral("audio/event/%1/file").arg(key),
                       sound.writeTone(QStringLiteral("cues/%1.wav").arg(key), c.hz, 0.1, 400));
        }
        sound->reloadConfig();
        s.setValue(QStringLiteral("squawk/sonar_mode"), r.sonar);
        s.setValue(QStringLiteral("squawk/comms_squelch"), r.squelch);
        n.watch.setSquelchDelayForTest(50);
        n.watch.setFocusSymbol(es);
        int before[4];
        for (int i = 0; i < 4; ++i)
            before[i] = sound->playedCount(cues[i].event);

        switch (r.scenario) {
        case Scenario::LargePrint:
            for (int i = 0; i < 20; ++i)
                n.watch.onTradeEx(es, 5000, 5, true, 0);
            n.watch.onTradeEx(es, 5000, 40, true, 0);
            break;
        case Scenario::LevelTaken:
            n.watch.setTrackedLevels(es, {TrackedLevel{5000, QStringLiteral("the call wall")}});
            n.watch.onTradeEx(es, 4999, 1, true, 0);
            n.wall += 1000;
            n.watch.onTradeEx(es, 5001, 1, true, 0);
            break;
        case Scenario::WallBuilding: {
            DepthBook book = narrationcheck::fixtureBook(8, 8, false);
            book.bids[2].second = 50;
            n.watch.onDepthBook(es, std::make_shared<const DepthBook>(book));
            break;
        }
        case Scenario::Headline:
            n.watch.offerNewsHeadline(QStringLiteral("n1"), QStringLiteral("Fed holds rates steady"));
            break;
        }

        for (int i = 0; i < 4; ++i) {
            const bool expected = r.sounds && cues[i].event == r.cue;
            EXPECT_EQ(sound->playedCount(cues[i].event) - before[i], expected ? 1 : 0)
                << r.name << ": " << SoundEngine::eventKey(cues[i].event);
        }
        // What the mix carries before any line is spoken (the squawk clicks in front of its
        // lines): silence, or the cue's own pitch, read as upward crossings over 200 ms.
        const std::vector<float> mix = soundtest::render(*sound.engine, 48000 / 5);
        const double rms = soundtest::leftRms(mix, 480);
        if (r.sounds) {
            EXPECT_GT(rms, 0.01) << r.name;
            double hz = 0;
            for (const Cue& c : cues)
                if (c.event == r.cue)
                    hz = c.hz;
            EXPECT_NEAR(soundtest::upCrossings(mix, 480), hz * (9600 - 480) / 48000.0, hz * 0.2 * 0.05) << r.name;
        } else {
            EXPECT_LT(rms, 1e-4) << r.name;
        }
        if (r.scenario == Scenario::Headline) {
            QStringList said;
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    said << n.drain();
                    return !said.isEmpty();
                },
                5000))
                << r.name;
            EXPECT_EQ(said, QStringList{QStringLiteral("Headline. Fed holds rates steady.")}) << r.name;
        }
    }
}

TEST(ShipWatchNarrator, EventsWithAStandInModel) {
    NarratorRig n;
    StandInModel model;
    n.watch.assistant = &model;
    QObject::connect(&model, &VoiceAssistant::backgroundReady, &n.watch, &ShipWatch::onEnrichmentReady);
    const int logStart = CalloutLog::instance()->count();

    n.watch.offerEconTminus(QStringLiteral("d|CPI"), QStringLiteral("the C P I"), 290);
    EXPECT_EQ(n.drain(), QStringList{QStringLiteral("Heads up. the C P I in 5 minutes.")});
    EXPECT_EQ(n.tierOfLast(), 1);
    n.wall += 1000;
    n.watch.offerNewsHeadline(QStringLiteral("n1"), QStringLiteral("Fed holds rates steady"));
    EXPECT_EQ(n.drain(), QStringList{QStringLiteral("Headline. Fed holds rates steady.")});

    // A short statement is spoken at once; a long one waits for the model's verbatim copy.
    n.wall += 20000;
    n.watch.offerKelvoxStatement(QStringLiteral("s1"), QStringLiteral("I am putting a 50% tariff on all steel from Brazil."),
                                 QStringLiteral("SPEAK"), n.wall - 60000);
    EXPECT_EQ(n.drain(), QStringList{QStringLiteral("Kelvox on Ostrel. I am putting a 50% tariff on all steel from Brazil.")});
    const QString longStatement =
        QStringLiteral("Happy Sunday to everybody, it is a wonderful day and the weather is beautiful all across the country. "
                       "I am putting a 50% TARIFF on all steel from Brazil, effective Monday. God bless America and everyone "
                       "in it, have a great week.");
    ASSERT_GE(longStatement.size(), 200);
    n.wall += 20000;
    n.watch.offerKelvoxStatement(QStringLiteral("s2"), longStatement, QStringLiteral("SPEAK"), n.wall - 60000);
    EXPECT_TRUE(n.drain().isEmpty()) << "waiting for the model";
    EXPECT_TRUE(model.lastUser.startsWith(QLatin1String("Statement:\n")));
    emit model.backgroundReady(model.nextId, QStringLiteral("I am putting a 50% TARIFF on all steel from Brazil, effective Monday."));
    EXPECT_EQ(n.drain(), QStringList{QStringLiteral("Kelvox on Ostrel. I am putting a 50% TARIFF on all steel from Brazil, effective Monday.")});
    // A paraphrase is refused: the keyword-chosen line (here the whole statement, which fits) is
    // spoken instead.
    const QString fallback = QStringLiteral("Kelvox on Ostrel. ") + longStatement;
    n.wall += 20000;
    n.watch.offerKelvoxStatement(QStringLiteral("s3"), longStatement + QStringLiteral(" "), QStringLiteral("SPEAK"), n.wall - 60000);
    emit model.backgroundReady(model.nextId, QStringLiteral("Kelvox will punish Brazil with tariffs."));
    EXPECT_EQ(n.drain(), QStringList{fallback});
    // No answer: the fallback after the time-out, and a late answer is ignored.
    n.watch.setEnrichTimeoutForTest(20);
    n.wall += 20000;
    n.watch.offerKelvoxStatement(QStringLiteral("s4"), longStatement + QStringLiteral("  "), QStringLiteral("SPEAK"), n.wall - 60000);
    QStringList timedOut;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        timedOut << n.drain();
        return !timedOut.isEmpty();
    }, 5000));
    EXPECT_EQ(timedOut, QStringList{fallback});
    emit model.backgroundReady(model.nextId, QStringLiteral("I am putting a 50% TARIFF on all steel from Brazil, effective Monday."));
    EXPECT_TRUE(n.drain().isEmpty());

    // A day move is a fact for the narration, not a direct line.
    n.wall += 60000;
    n.watch.offerMove(QStringLiteral("ES"), QStringLiteral("the S and P"), 1.6);
    EXPECT_TRUE(n.drain().isEmpty());
    n.wall += 700;
    n.watch.narrateNow();
    EXPECT_EQ(n.drain(), QStringList{QStringLiteral("the S and P up 1.6 percent on the day.")});

    const QStringList log = logSince(logStart);
    ASSERT_GE(log.size(), 2);
    EXPECT_TRUE(log[0].startsWith(QLatin1String("econ||0|")));
    EXPECT_TRUE(log[1].startsWith(QLatin1String("news||0|")));
}

TEST(ShipWatchNarrator, TheSquelchDelaysTheLineButNotTheLog) {
    NarratorRig n;
    QSettings().setValue(QStringLiteral("squawk/comms_squelch"), true);
    n.watch.setSquelchDelayForTest(250);
    const int logStart = CalloutLog::instance()->count();
    n.watch.offerEconTminus(QStringLiteral("d|GDP"), QStringLiteral("G D P"), 60);
    EXPECT_EQ(logSince(logStart).size(), 1) << "the log entry is written at once";
    QStringList said;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        said << n.drain();
        return !said.isEmpty();
    }, 5000));
    EXPECT_EQ(said, QStringList{QStringLiteral("G D P in sixty seconds.")});
}

// The narrator on the live road: a gateway on 127.0.0.1, the feed's stream thread and trade bus,
// and the narrator on both with ES (or the market given) in focus once `start` has run (after the
// test's settings).
struct GatewayNarrator {
    testkit::Sandbox sandbox;
    testkit::WsGateway gateway;
    bool listening = pointAtGateway();
    NarratorRig n;
    TickCoalescer coalescer;
    MarketFeed feed{&coalescer};

    bool pointAtGateway() {
        if (!gateway.listen())
            return false;
        sandbox.setEnv("QUORVANE_WS_URL", gateway.baseUrl().toUtf8());
        sandbox.setEnv("QUORVANE_WS_TOKEN", QByteArray());
        return true;
    }
    // False when the stream never reached the gateway.
    bool start(const char* focus = "ES") {
        symbol = QLatin1String(focus);
        feed.createStream();
        feed.moveStreamToThread();
        feed.connectStreamLife();
        n.watch.attach(feed.streamClient(), feed.tradeBus());
        n.watch.setFocusSymbol(symbol);
        feed.startStream();
        return listening && gateway.waitForConnections(1);
    }
    void print(double price, int size, const char* side, const char* stamp) {
        gateway.sendToAll(QStringLiteral(R"({"channel":"trades:%5","data":{"symbol":"%5","price":%1,"size":%2,"side":"%3","timestamp":"%4"}})")
                              .arg(price)
                              .arg(size)
                              .arg(QLatin1String(side), QLatin1String(stamp), symbol));
    }
    ~GatewayNarrator() { feed.shutdown(); }
    QString symbol;
};

TEST(ShipWatchNarrator, ABlockOnTheGatewayIsSpokenOnceThroughTheTradeBus) {
    GatewayNarrator g;
    NarratorRig& n = g.n;
    QSettings().setValue(QStringLiteral("squawk/shipwatch_extreme_enabled"), false);
    ASSERT_TRUE(g.start());
    auto print = [&g](double price, int size, const char* side, const char* stamp) { g.print(price, size, side, stamp); };
    // A 160-lot seller in one millisecond, closed by the next print; then a second block 5 s
    // later, which the tape lane's floor holds back.
    for (int i = 0; i < 160; ++i)
        print(6812.25, 1, "sell", "2026-09-30T18:26:43.330Z");
    print(6812.5, 1, "buy", "2026-09-30T18:26:43.429Z");
    for (int i = 0; i < 160; ++i)
        print(6811.75, 1, "sell", "2026-09-30T18:26:48.330Z");
    print(6812, 1, "buy", "2026-09-30T18:26:48.429Z");
    QStringList said;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        said << n.drain();
        return n.watch.lastPriceForTest(QStringLiteral("ES")) == 6812.0;
    }, 10000));
    // The batch that closed the second block offered it to the lane in the same call. With no
    // observation waiting for its narration, the only later way to the squawk is the tape timer's
    // next run (the clock stands still, so each run finds what the one before found): once a run
    // has come, whatever it had to say is queued.
    EXPECT_FALSE(n.watch.narrationScheduledForTest()) << n.watch.pendingTextsForTest().join(" | ").toStdString();
    auto* tapeTimer = n.watch.findChild<FrameTimer*>();
    ASSERT_NE(tapeTimer, nullptr);
    int runs = 0;
    QObject::connect(tapeTimer, &FrameTimer::timeout, [&runs] { ++runs; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0 || !tapeTimer->isActive(); }, testkit::kMustHappenMs));
    said << n.drain();
    EXPECT_EQ(said, QStringList{QStringLiteral("One hundred sixty lot seller hit the bid at the twelve point two five.")});
}

// Crude below zero on the gateway, with the block size the trader set for CL (a root without one
// has its tape lane off): a seller's block at -40.32 and, a minute on, a buyer's at -37.63 are
// called at their prices.
TEST(ShipWatchNarrator, CrudesBlocksBelowZeroAreCalledOffTheTape) {
    GatewayNarrator g;
    NarratorRig& n = g.n;
    QSettings().setValue(QStringLiteral("squawk/shipwatch_extreme_enabled"), false);
    QSettings().setValue(QStringLiteral("squawk/tape/CL/block_min"), 20);
    ASSERT_TRUE(g.start("CL"));
    ASSERT_TRUE(n.watch.gate().tape && n.watch.tapeOkForTest());
    auto* tapeTimer = n.watch.findChild<FrameTimer*>();
    ASSERT_NE(tapeTimer, nullptr);
    int runs = 0;
    QObject::connect(tapeTimer, &FrameTimer::timeout, [&runs] { ++runs; });
    // The block's prints in one millisecond, closed by a later print; once that print is read
    // and the tape timer has run after it, whatever the tape had to say is queued.
    const auto block = [&](double price, int lots, const char* side, const char* stamp, double closing,
                           const char* closedAt) {
        for (int i = 0; i < lots; ++i)
            g.print(price, 1, side, stamp);
        g.print(closing, 1, "buy", closedAt);
        QStringList said;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            said << n.drain();
            return n.watch.lastPriceForTest(QStringLiteral("CL")) == closing;
        }, testkit::kMustHappenMs)) << "crude's last price below zero is its price";
        const int from = runs;
        EXPECT_TRUE(QTest::qWaitFor([&] { return runs > from || !tapeTimer->isActive(); }, testkit::kMustHappenMs));
        said << n.drain();
        return said;
    };
    EXPECT_EQ(block(-40.32, 80, "sell", "2026-09-30T18:26:43.330Z", -40.3, "2026-09-30T18:26:43.429Z"),
              QStringList{QStringLiteral("Eighty lot seller hit the bid at the minus forty point three two.")});
    n.wall += 60000;
    EXPECT_EQ(block(-37.63, 25, "buy", "2026-09-30T18:27:43.330Z", -37.6, "2026-09-30T18:27:43.429Z"),
              QStringList{QStringLiteral("Twenty-five lot buyer lifted the offer at the minus thirty-seven point six three.")});
}

// A gateway that resends its last prints after a reconnect: the narrator has read them, and
// crosses no level again at their old prices; what comes after them is read as ever.
TEST(ShipWatchNarrator, PrintsResentAfterAReconnectAreNotReadTwice) {
    GatewayNarrator g;
    NarratorRig& n = g.n;
    testkit::WsGateway& gateway = g.gateway;
    QSettings().setValue(QStringLiteral("squawk/shipwatch_extreme_enabled"), false);
    QSettings().setValue(QStringLiteral("squawk/shipwatch_tape_enabled"), false);
    n.watch.setTrackedLevels(QStringLiteral("ES"), {TrackedLevel{6812, QStringLiteral("yesterday's high")}});
    ASSERT_TRUE(g.start());
    auto print = [&g](double price, const char* stamp) { g.print(price, 1, "buy", stamp); };
    auto readThrough = [&](double price) {
        return QTest::qWaitFor([&] { return n.watch.lastPriceForTest(QStringLiteral("ES")) == price; }, testkit::kMustHappenMs);
    };
    auto sayAll = [&] {
        QStringList said;
        QTest::qWaitFor([&] {
            said << n.drain();
            return !n.watch.narrationScheduledForTest() && n.watch.pendingTextsForTest().isEmpty();
        }, testkit::kMustHappenMs);
        return said + n.drain();
    };
    const QString above = QStringLiteral("the S and P crossed above yesterday's high.");
    const QString below = QStringLiteral("the S and P crossed below yesterday's high.");

    // The first print only places the level; the second crosses it.
    print(6811.75, "2026-09-30T18:24:10.000Z");
    print(6812.25, "2026-09-30T18:24:41.000Z");
    ASSERT_TRUE(readThrough(6812.25));
    EXPECT_EQ(sayAll(), QStringList{above});

    // Two minutes on (past the level's 90 s), the gateway drops the connection; on the new one
    // it resends the two prints before the next.
    n.wall += 120000;
    gateway.dropAll();
    ASSERT_TRUE(gateway.waitFor([&] { return gateway.connectionCount() == 2 && gateway.openConnections() == 1; },
                                testkit::kMustHappenMs));
    print(6811.75, "2026-09-30T18:24:10.000Z");
    print(6812.25, "2026-09-30T18:24:41.000Z");
    print(6812.5, "2026-09-30T18:26:41.000Z");
    ASSERT_TRUE(readThrough(6812.5));
    EXPECT_FALSE(n.watch.narrationScheduledForTest()) << n.watch.pendingTextsForTest().join(" | ").toStdString();
    EXPECT_EQ(sayAll(), QStringList{});

    // A print a moment out of order is still news, and so is the next cross.
    print(6811.5, "2026-09-30T18:26:40.500Z");
    ASSERT_TRUE(readThrough(6811.5));
    EXPECT_EQ(sayAll(), QStringList{below});
}

// One print stamped a year ahead of the desk's clock (a feed's glitch) is read for its price, but
// its stamp is no exchange time: the prints after it are news as ever, and the cross they make
// is said.
TEST(ShipWatchNarrator, APrintStampedFarAheadDoesNotSilenceThePrintsAfterIt) {
    GatewayNarrator g;
    NarratorRig& n = g.n;
    QSettings().setValue(QStringLiteral("squawk/shipwatch_extreme_enabled"), false);
    QSettings().setValue(QStringLiteral("squawk/shipwatch_tape_enabled"), false);
    n.watch.setTrackedLevels(QStringLiteral("ES"), {TrackedLevel{6812, QStringLiteral("yesterday's high")}});
    ASSERT_TRUE(g.start());
    g.print(6811.75, 1, "buy", "2026-09-30T18:24:10.000Z");
    g.print(6811.5, 1, "buy", "2027-09-30T18:24:11.000Z");
    g.print(6812.25, 1, "buy", "2026-09-30T18:24:12.000Z");
    ASSERT_TRUE(QTest::qWaitFor([&] { return n.watch.lastPriceForTest(QStringLiteral("ES")) == 6812.25; },
                                testkit::kMustHappenMs));
    QStringList said;
    QTest::qWaitFor([&] {
        said << n.drain();
        return !n.watch.narrationScheduledForTest() && n.watch.pendingTextsForTest().isEmpty();
    }, testkit::kMustHappenMs);
    said << n.drain();
    EXPECT_EQ(said, QStringList{QStringLiteral("the S and P crossed above yesterday's high.")});
}

// The tape's timer sleeps while nothing has fed the tape since its lane was set (each of its
// runs found nothing to do), and a print that feeds it wakes it on its pace of 250 ms, kept on
// its own grid however late the frames it rides on come.
TEST(ShipWatchNarrator, TheTapeTimerSleepsUntilAPrintFeedsTheTapeAndThenKeepsItsPace) {
    NarratorRig n;
    n.watch.setFocusSymbol(QStringLiteral("NQ"));
    n.watch.gate();
    ASSERT_TRUE(n.watch.tapeOkForTest());
    auto* tapeTimer = n.watch.findChild<FrameTimer*>();
    ASSERT_NE(tapeTimer, nullptr);
    std::vector<int64_t> ran;
    QObject::connect(tapeTimer, &FrameTimer::timeout, [&] { ran.push_back(tapeTimer->frameMs()); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ran.empty(); }, 5000));
    EXPECT_FALSE(tapeTimer->isActive()) << "with no print on the tape it sleeps";
    ran.clear();
    const int64_t fedAt = FrameClock::nowMs();
    n.watch.onTradeEx(QStringLiteral("NQ"), 24000.0, 2, true, n.wall * 1000);
    ASSERT_TRUE(tapeTimer->isActive()) << "a print on the tape wakes it";
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == 4; }, 5000));
    EXPECT_GE(ran[0] - fedAt, 250) << "never sooner than its pace";
    for (size_t i = 1; i < ran.size(); ++i) {
        SCOPED_TRACE(i);
        // A turn a whole interval late skips the points it missed; every run still sits within
        // a frame of one of them.
        const int64_t since = ran[i] - ran[0];
        EXPECT_GT(since, 250 * int64_t(i) - frames::kFrameMs);
        EXPECT_LT((since + frames::kFrameMs) % 250, 2 * frames::kFrameMs) << "within a frame of its point of the grid";
    }
    EXPECT_TRUE(tapeTimer->isActive()) << "a fed tape keeps its timer";
}

// The machine's clock set by an hour either way (a time service, or by hand) while the
// narrator speaks: a line 5 s after the last is still held by the 20 s gap, a fact waits its
// 600 ms batch without reading an hour stale, and one 21 s after the last is said. Set back,
// the wall clock held every line for the hour; set forward, it let the next one straight out
// and dropped a fact offered across the step as stale.
TEST(ShipWatchNarrator, TheNarrationsGapAndAFactsAgeHoldThroughAClockStep) {
    for (const qint64 step : {-3600000LL, 3600000LL}) {
        SCOPED_TRACE(step);
        NarratorRig n;
        const qint64 start = n.wall;
        const auto sayAt = [&](qint64 since, const char* symbol, const char* line, qint64 stepBefore, qint64 stepAfter) {
            n.wall = start + n.stepped + since;
            n.stepMachineClock(stepBefore);
            n.watch.observe(QStringLiteral("level"), QLatin1String(symbol), QLatin1String(line));
            n.stepMachineClock(stepAfter);
            n.wall += 600;
            n.watch.narrateNow();
            return n.drain();
        };
        EXPECT_EQ(sayAt(0, "ES", "the S and P crossed above the flip.", 0, 0),
                  QStringList{QStringLiteral("the S and P crossed above the flip.")});
        EXPECT_EQ(sayAt(5000, "NQ", "the Nasdaq crossed above the flip.", step, 0), QStringList{})
            << "inside the 20 s gap";
        EXPECT_EQ(sayAt(21000, "NQ", "the Nasdaq crossed below the flip.", 0, step),
                  QStringList{QStringLiteral("the Nasdaq crossed below the flip.")});
    }
}

// A block printed just before the machine's clock is set back an hour, with no print after it:
// the tape timer closes it 100 ms on by the steady clock and the block is called. On the wall
// clock the tape stood still for the hour and the block went unsaid until the next print.
TEST(ShipWatchNarrator, TheTapeClosesALastBlockThroughAClockSetBack) {
    NarratorRig n;
    QSettings().setValue(QStringLiteral("squawk/shipwatch_extreme_enabled"), false);
    n.watch.setFocusSymbol(QStringLiteral("ES"));
    n.watch.gate();
    ASSERT_TRUE(n.watch.tapeOkForTest());
    auto* tapeTimer = n.watch.findChild<FrameTimer*>();
    ASSERT_NE(tapeTimer, nullptr);
    int runs = 0;
    QObject::connect(tapeTimer, &FrameTimer::timeout, [&runs] { ++runs; });
    for (int i = 0; i < 160; ++i)
        n.watch.onTradeEx(QStringLiteral("ES"), 6812.25, 1, false, n.wall * 1000);
    ASSERT_TRUE(n.drain().isEmpty()) << "the block is open while its millisecond may still print";
    n.stepMachineClock(-3600000);
    n.wall += 150;
    const int from = runs;
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs > from; }, testkit::kMustHappenMs));
    EXPECT_EQ(n.drain(), QStringList{QStringLiteral("One hundred sixty lot seller hit the bid at the twelve point two five.")});
}

// The trader moves the chart from the S and P to the Nasdaq: whatever the narrator had gathered
// or queued of the S and P is his old market, and nothing of it is said after the switch, neither
// a batch still gathering nor a line already waiting in the squawk. The new market's lines speak.
TEST(ShipWatchNarrator, NothingOfTheOldMarketIsSaidAfterASymbolSwitch) {
    NarratorRig n;
    n.watch.setFocusSymbol(QStringLiteral("ES"));
    // A line already handed to the squawk and waiting behind a long one being said.
    n.rig.squawk->announceShipSpeak(QStringLiteral("Morning."));
    n.rig.runPump();
    ASSERT_EQ(n.rig.lastSaid(), QStringLiteral("Morning."));
    n.watch.observe(QStringLiteral("level"), QStringLiteral("ES"), QStringLiteral("the S and P crossed above the flip."));
    n.wall += 600;
    n.watch.narrateNow();
    ASSERT_EQ(n.rig.squawk->queuedForTest(), 1);
    // And a fact of the S and P gathered just before the switch.
    n.wall += 3000;
    n.watch.observe(QStringLiteral("imbalance"), QStringLiteral("ES"), QStringLiteral("the S and P, bids outweigh offers, four to one."));
    n.watch.setFocusSymbol(QStringLiteral("NQ"));
    EXPECT_EQ(n.watch.pendingObservationsForTest(), 0);
    n.wall += 600;
    n.watch.narrateNow();
    n.rig.voice->finish();
    EXPECT_TRUE(n.drain().isEmpty());
    // The Nasdaq's own line after the switch is said.
    n.wall += 30000;
    n.watch.observe(QStringLiteral("level"), QStringLiteral("NQ"), QStringLiteral("the Nasdaq crossed below the flip."));
    n.wall += 600;
    n.watch.narrateNow();
    EXPECT_EQ(n.drain(), QStringList{QStringLiteral("the Nasdaq crossed below the flip.")});
    // A day move names its market and stays true after a switch.
    n.watch.observe(QStringLiteral("move"), QStringLiteral("NQ"), QStringLiteral("the Nasdaq up 1.2 percent on the day."));
    n.watch.setFocusSymbol(QStringLiteral("ES"));
    EXPECT_EQ(n.watch.pendingTextsForTest(), QStringList{QStringLiteral("the Nasdaq up 1.2 percent on the day.")});
}

// A block of the S and P closed by its last print just before the trader moves to the Nasdaq:
// the tape reads its blocks on its next run, and by then the focus is the Nasdaq, so the block
// would be called as the Nasdaq's at the S and P's price.
TEST(ShipWatchNarrator, ABlockOfTheOldMarketIsNotCalledAfterASymbolSwitch) {
    for (const bool switchAway : {false, true}) {
        SCOPED_TRACE(switchAway ? "switched to NQ" : "stays on ES");
        NarratorRig n;
        QSettings().setValue(QStringLiteral("squawk/shipwatch_extreme_enabled"), false);
        n.watch.setFocusSymbol(QStringLiteral("ES"));
        n.watch.gate();
        ASSERT_TRUE(n.watch.tapeOkForTest());
        const qint64 stampUs = n.wall * 1000;
        for (int i = 0; i < 160; ++i)
            n.watch.onTradeEx(QStringLiteral("ES"), 6812.25, 1, false, stampUs);
        n.watch.onTradeEx(QStringLiteral("ES"), 6812.5, 1, true, stampUs + 100000);
        if (switchAway)
            n.watch.setFocusSymbol(QStringLiteral("NQ"));
        auto* tapeTimer = n.watch.findChild<FrameTimer*>();
        ASSERT_NE(tapeTimer, nullptr);
        int runs = 0;
        QObject::connect(tapeTimer, &FrameTimer::timeout, [&runs] { ++runs; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0 || !tapeTimer->isActive(); }, testkit::kMustHappenMs));
        const QStringList said = n.drain();
        if (switchAway)
            EXPECT_TRUE(said.isEmpty()) << said.join(" | ").toStdString();
        else
            EXPECT_EQ(said, QStringList{QStringLiteral("One hundred sixty lot seller hit the bid at the twelve point two five.")});
    }
}
