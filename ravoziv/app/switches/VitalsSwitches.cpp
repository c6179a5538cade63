// The cockpit vitals checks on the trader's baseline fixture: six sessions of six ES trips, 30
// in-day gaps of 30 minutes, a median size of 1 and twelve entries right after a loss.
#include "app/switches/VitalsSwitches.h"

#include "app/switches/SelfTestSwitch.h"
#include "core/CockpitVitals.h"
#include "core/SessionEventLog.h"
#include "core/TranslationTables.h"
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"
#include "selftest/HarnessCheckPrinter.h"
#include "selftest/HarnessSandbox.h"
#include "trading/risk/RiskLockout.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTimeZone>

#include <cmath>
#include <cstdio>

namespace quorvane::switches {

namespace {

// One minute in milliseconds, as a 64-bit value, so products with the fixture's int minutes are
// computed in 64 bits.
constexpr qint64 kVtMin = 60000;

// Minutes count from the session's start. Only the sign of the profit matters to the after-loss
// rule; the wire test below uses nothing else of it.
struct VtFixtureTrip {
    int entryMin, exitMin;
    double size, profit;
};
// Entries come every 30 minutes and last 10, which gives five gaps a session. Losses are the
// second, fourth and sixth trips; the first two of them are followed by another trip that day, so
// six sessions hold 12 after-loss entries. The single size of 2 per session is outvoted, 30 ones
// to 6 twos, and the median stays 1.
constexpr VtFixtureTrip kVtSession[] = {
    {0, 10, 2, 75}, {30, 40, 1, -50}, {60, 70, 1, 75}, {90, 100, 1, -50}, {120, 130, 1, 75}, {150, 160, 1, -50},
};

// The fields are filled by position, so the order must match VitalsTrip. A close of 0 marks a trip
// that is still open.
VitalsTrip vtTrip(const QString& symbol, qint64 open, qint64 close, double qty, double pnl, const QDate& day) {
    return VitalsTrip{symbol, open, close, qty, pnl, day};
}

// The 36 baseline trips, sessions starting 09:30 UTC on 2026-09-01 .. 2026-09-06.
QList<VitalsTrip> vtBaselineTrips() {
    QList<VitalsTrip> trips;
    for (int s = 0; s < 6; ++s) {
        const QDate day(2026, 9, 1 + s);
        const qint64 start = QDateTime(day, QTime(9, 30), QTimeZone::utc()).toMSecsSinceEpoch();
        for (const VtFixtureTrip& f : kVtSession)
            trips.append(vtTrip(QStringLiteral("ES"), start + f.entryMin * kVtMin, start + f.exitMin * kVtMin, f.size,
                                f.profit, day));
    }
    return trips;
}

// Stands in for a translator and returns the template as it is, so the checks compare the English
// text with its numbers filled in.
QString vtEnglish(const QString& s) { return s; }

// Also fails when a second fact comes along, so a check for the pace proves at the same time that
// size stays silent.
bool vtOneFact(const QList<QString>& facts, const QString& text) { return facts.size() == 1 && facts.first() == text; }

QString vtJoined(const QList<QString>& facts) { return QStringList(facts).join(QStringLiteral(" | ")); }

} // namespace

int runVitalsTest(const SelfTestRun& run) {
    HarnessCheckPrinter print(QStringLiteral("vitals"), run.value);
    const QList<VitalsTrip> history = vtBaselineTrips();
    const VitalsBaseline b = fitVitalsBaseline(history);
    // Five days after the last fixture session, so today's trips cannot share a day with the
    // history.
    const QDate today(2026, 9, 11);
    const qint64 t = QDateTime(today, QTime(9, 30), QTimeZone::utc()).toMSecsSinceEpoch();
    const QString es = QStringLiteral("ES");

    print.check(b.sessions == 6 && b.trades == 36, QStringLiteral("six sessions, 36 trades: a baseline"));
    print.check(std::fabs(b.medianGapMin - 30) < 1e-9 && b.gaps == 30,
                QStringLiteral("median gap 30 min over 30 in-day gaps"));
    const VitalsSize esSize = b.sizes.value(es);
    print.check(esSize.samples == 36 && esSize.medianQty == 1, QStringLiteral("ES median size 1"));
    // The sixth trip of a session also loses, but no trip follows it that day, so it adds no
    // sample: 2 a session, 12 and not 17.
    print.check(esSize.lossSamples == 12 && esSize.medianQtyAfterLoss == 1,
                QStringLiteral("12 trips opened right after a loss, median 1"));

    // Entries at minutes 0, 3 and 7, the last still open. The 7 minutes run from first entry to
    // last, and index 2 names the trip the facts are about.
    const QList<VitalsTrip> run3 = {vtTrip(es, t, t + 2 * kVtMin, 1, 20, today),
                                    vtTrip(es, t + 3 * kVtMin, t + 5 * kVtMin, 1, 30, today),
                                    vtTrip(es, t + 7 * kVtMin, 0, 1, 0, today)};
    print.check(vtOneFact(vitalsFacts(b, run3, 2, true, vtEnglish),
                          QStringLiteral("3 entries in 7 min · your median gap 30 min")),
                QStringLiteral("3 entries in 7 min, stated against the median gap"));
    // The same trips as above with only the entry flag turned off, so the flag alone silences the
    // pace.
    print.check(vitalsFacts(b, run3, 2, false, vtEnglish).isEmpty(), QStringLiteral("an add never restates the pace"));
    // Gaps of 25 minutes are a little shorter than the median of 30, and that small difference
    // must not be enough.
    const QList<VitalsTrip> ownPace = {vtTrip(es, t, t + 10 * kVtMin, 1, 20, today),
                                       vtTrip(es, t + 25 * kVtMin, t + 35 * kVtMin, 1, 20, today),
                                       vtTrip(es, t + 50 * kVtMin, 0, 1, 0, today)};
    print.check(vitalsFacts(b, ownPace, 2, true, vtEnglish).isEmpty(),
                QStringLiteral("entries at the trader's own pace: nothing"));
    // One minute apart is far under the median, yet a run needs three entries.
    const QList<VitalsTrip> two = {vtTrip(es, t, t + kVtMin, 1, 20, today), vtTrip(es, t + kVtMin, 0, 1, 0, today)};
    print.check(vitalsFacts(b, two, 1, true, vtEnglish).isEmpty(), QStringLiteral("two quick entries are not a run"));

    // The second entry comes 40 minutes after the first, slower than the median, so pace has
    // nothing to say and the size fact stands alone.
    const QList<VitalsTrip> twoLots = {vtTrip(es, t, t + 5 * kVtMin, 1, -120, today),
                                       vtTrip(es, t + 40 * kVtMin, 0, 2, 0, today)};
    print.check(vtOneFact(vitalsFacts(b, twoLots, 1, true, vtEnglish),
                          QStringLiteral("ES size 2 right after a loss · your median after a loss 1")),
                QStringLiteral("2 lots right after a loss, against the size after past losses"));
    // Changes just the sign of the first result. Size 2 is still above the plain median of 1, so
    // the check shows that the loss is what brings the fact out.
    QList<VitalsTrip> afterWin = twoLots;
    afterWin[0].netPnl = 120;
    print.check(vitalsFacts(b, afterWin, 1, true, vtEnglish).isEmpty(),
                QStringLiteral("the same size after a win: nothing"));
    // The new trip opens in the same millisecond the losing one closes, so "after the loss" has to
    // include equal times.
    const QList<VitalsTrip> reverse = {vtTrip(es, t, t + 5 * kVtMin, 1, -120, today),
                                       vtTrip(es, t + 5 * kVtMin, 0, 3, 0, today)};
    const QList<QString> reverseFacts = vitalsFacts(b, reverse, 1, true, vtEnglish);
    print.check(reverseFacts.size() == 1 && reverseFacts.first().startsWith(QLatin1String("ES size 3")),
                QStringLiteral("a stop-and-reverse is right after the loss"));
    // The loss closed 19 hours before the entry and belongs to the previous trade day. Size 3
    // would be stated if the day were not looked at.
    const QList<VitalsTrip> yesterday = {
        vtTrip(es, t - 20 * 60 * kVtMin, t - 19 * 60 * kVtMin, 1, -300, today.addDays(-1)),
        vtTrip(es, t, 0, 3, 0, today)};
    print.check(vitalsFacts(b, yesterday, 1, true, vtEnglish).isEmpty(),
                QStringLiteral("yesterday's loss does not follow today's first trade"));
    // The loss is in ES and the large size in CL. The baseline has no CL entry, so there is no
    // median to compare 5 with.
    const QList<VitalsTrip> otherSymbol = {vtTrip(es, t, t + 5 * kVtMin, 1, -120, today),
                                           vtTrip(QStringLiteral("CL"), t + 40 * kVtMin, 0, 5, 0, today)};
    print.check(vitalsFacts(b, otherSymbol, 1, true, vtEnglish).isEmpty(),
                QStringLiteral("a symbol with no history of its own: nothing about size"));

    QList<VitalsTrip> fewLosses = history;
    // Losses are put on the second trip of the first three sessions. Each has one follower, which
    // makes three after-loss samples, too few for a median of their own.
    for (qsizetype i = 0; i < fewLosses.size(); ++i)
        fewLosses[i].netPnl = (i == 1 || i == 7 || i == 13) ? -40 : 40;
    const VitalsBaseline thin = fitVitalsBaseline(fewLosses);
    print.check(thin.sizes.value(es).medianQtyAfterLoss == 0,
                QStringLiteral("3 after-loss trips: no after-loss median"));
    // A median of 0 means "not known" and must not be compared with or printed. The sentence
    // changes with the number, so the reader sees which median was used.
    print.check(vtOneFact(vitalsFacts(thin, twoLots, 1, true, vtEnglish),
                          QStringLiteral("ES size 2 right after a loss · your median 1")),
                QStringLiteral("falls back to the plain median and names it"));
    // The first 24 trips are four complete sessions. The check accepts either minimum as the
    // reason, so a change of one constant need not break it.
    const VitalsBaseline four = fitVitalsBaseline(history.mid(0, 24));
    print.check((four.sessions < kVitalsMinSessions || four.trades < kVitalsMinTrades) &&
                    vitalsFacts(four, run3, 2, true, vtEnglish).isEmpty(),
                QStringLiteral("four sessions: no baseline, nothing stated"));
    // The lookup key is the template with its placeholders. If the numbers were filled in before
    // translating, nothing would match and the English text would come out.
    const auto german = [](const QString& s) {
        return s == QStringLiteral("%1 entries in %2 min · your median gap %3 min")
                   ? QStringLiteral("%1 Einstiege in %2 Min. · dein Median-Abstand %3 Min.")
                   : s;
    };
    print.check(vtOneFact(vitalsFacts(b, run3, 2, true, german),
                          QStringLiteral("3 Einstiege in 7 Min. · dein Median-Abstand 30 Min.")),
                QStringLiteral("translated template, numbers after"));

    // The film saw every entry but the sixth session's; a move on every third filmed trade.
    const auto tapeOf = [&history](int filmed, bool withMoves) {
        VitalsTape tape;
        int seen = 0;
        for (qsizetype i = 0; i < 30 && seen < filmed; ++i, ++seen) {
            // The fill is 40 ms after the trip's recorded open, so fills must be matched to trips
            // with some tolerance and not by equal times.
            tape.fills[QStringLiteral("ES")].append(history.at(i).openMs + 40);
            if (withMoves && seen % 3 == 0)
                tape.moves[QStringLiteral("ES")].append(history.at(i).openMs + 180000);
        }
        return tape;
    };
    // Ten of the 30 filmed trades have one move and twenty have none, so the 90th percentile is 1.
    // The six trips of the last session must not appear as zeros, or samples would be 36.
    const VitalsMoveBaseline moves = fitVitalsMoves(history, tapeOf(30, true));
    print.check(moves.samples == 30 && moves.p90 == 1,
                QStringLiteral("30 filmed trades (the unfilmed session is not zero moves), p90 1"));
    print.check(moves.p90 < 3, QStringLiteral("never stated under three moves"));
    // Two moves are already above this trader's 90th percentile of 1, but the floor of three still
    // holds the fact back.
    print.check(vitalsMoveFact(moves, es, 2, vtEnglish).isEmpty(), QStringLiteral("2 moves: nothing"));
    print.check(vitalsMoveFact(moves, es, 3, vtEnglish) ==
                    QStringLiteral("3 order moves on this ES trade · 9 in 10 of your trades have 1 or fewer"),
                QStringLiteral("the third move is stated against the trader's own 90th percentile"));
    // The count decides when to speak: 3 states it, 4 does not, 6 does, 7 does not. A caller that
    // wants both statements has to pass each count as it is reached.
    print.check(vitalsMoveFact(moves, es, 4, vtEnglish).isEmpty() &&
                    !vitalsMoveFact(moves, es, 6, vtEnglish).isEmpty() &&
                    vitalsMoveFact(moves, es, 7, vtEnglish).isEmpty(),
                QStringLiteral("stated once, and again at twice that"));
    // A 90th percentile of 0 is a real baseline. It gets its own sentence, because "0 or fewer"
    // would read badly, and the floor of three moves still applies.
    const VitalsMoveBaseline still = fitVitalsMoves(history, tapeOf(30, false));
    print.check(still.p90 == 0 &&
                    vitalsMoveFact(still, es, 3, vtEnglish) ==
                        QStringLiteral("3 order moves on this ES trade · 9 in 10 of your trades have none"),
                QStringLiteral("a trader who never moves orders: 'have none'"));
    // One filmed trade short of the 30 needed. A negative percentile says there is no baseline,
    // since 0 already means that the trader makes no moves.
    print.check(fitVitalsMoves(history, tapeOf(29, false)).p90 < 0, QStringLiteral("29 filmed trades: no baseline"));

    print.line(print.failsSummary(QStringLiteral("VITALSTEST")));
    std::fflush(stderr);
    return print.exitCode();
}

namespace {

// The English texts every language must carry.
constexpr const char* kVtLines[] = {
    "%1 entries in %2 min · your median gap %3 min",
    "%1 size %2 right after a loss · your median after a loss %3",
    "%1 size %2 right after a loss · your median %3",
    "%1 order moves on this %2 trade · 9 in 10 of your trades have %3 or fewer",
    "%1 order moves on this %2 trade · 9 in 10 of your trades have none",
    "Measured against your own %1 trades over %2 sessions before today. Click to dismiss.",
    "VITALS",
    "At entry",
    "State my pace and size when they leave my own baseline",
};
// Each code is checked against each text above, 9 x 9 = 81 lookups, so a language added here needs
// all of the texts in its table.
constexpr const char* kVtLanguages[] = {"es", "zh", "ko", "de", "fr", "ja", "pt", "it", "ar"};

} // namespace

int runVitalsWireTest(const SelfTestRun& run) {
    const auto settings =
        enterHarnessRun(run.app, QStringLiteral("vitalswire"), HarnessIsolation::SandboxAndTemporarySettings);
    const QString dbPath = JournalDb::defaultPath();
    // This must come before the remove below, which deletes the journal at that path. If the path
    // is not the harness one, the run ends here with nothing deleted.
    if (!dbPath.contains(QLatin1String("harness/vitalswire"))) {
        std::fprintf(stderr, "vitalswire: FAIL journal is not sandboxed (%s)\n", qPrintable(dbPath));
        return 1;
    }
    // Starts from an empty journal, since trades left by an earlier run would change the counts.
    // It is done before this function first asks for the store.
    QFile::remove(dbPath);
    HarnessCheckPrinter print(QStringLiteral("vitalswire"), run.value);
    TradeStore& store = TradeStore::instance();
    // The wire test works from the real clock, so its fixture is laid out relative to the start of
    // the current trade day and not on fixed dates.
    const qint64 d = RiskLockout::riskTradeDayStartMs(QDateTime::currentMSecsSinceEpoch());
    const QDate day = RiskLockout::futuresTradeDayFor(QDateTime::currentMSecsSinceEpoch());
    const QString es = QStringLiteral("ES");
    // Records a single fill; the store pairs a buy and a sell into a round trip. The fields the
    // vitals do not need are left at zero or empty.
    const auto fill = [&store](const char* symbol, const char* side, int qty, double price, qint64 ms,
                               const char* account) {
        store.recordFillAt(QString::fromLatin1(symbol), QString::fromLatin1(side), qty, price, 0, QString(), 0,
                           QString::fromLatin1(account), ms, QString(), QString(), 0);
    };
    // The first session starts 9 days and 8 hours before today's start and the sixth 4 days and 8
    // hours before it, so the whole history lies before d.
    const qint64 firstSession = d - (9 * 24 + 8) * 3600000LL;
    QList<qint64> entries;
    for (int s = 0; s < 6; ++s) {
        const qint64 start = firstSession + s * 24 * 3600000LL;
        for (const VtFixtureTrip& f : kVtSession) {
            const int qty = int(f.size);
            const qint64 open = start + f.entryMin * kVtMin;
            fill("ES", "BUY", qty, 5000, open, "PAPER");
            // The exit price only has to give the right sign: five points up for a winner, five
            // down for a loser. The amounts differ from the fixture's profits.
            fill("ES", "SELL", qty, f.profit > 0 ? 5005 : 4995, start + f.exitMin * kVtMin, "PAPER");
            // Keeps the entry times in order, so the film further down can be written for the same
            // trades.
            entries.append(open);
        }
    }
    // Thirty losing drills of 9 lots in the SIM account, also before today. If the filter let them
    // in, the baseline would count 66 trades and not 36.
    for (int k = 0; k < 30; ++k) {
        const qint64 at = d - 3 * 24 * 3600000LL + k * kVtMin;
        fill("ES", "BUY", 9, 5000, at, "SIM");
        fill("ES", "SELL", 9, 4990, at + 30000, "SIM");
    }
    // Ten minutes back leaves room for the fills that follow, up to 140 seconds later. Just after
    // the trade day has begun, the entry is held at one minute past its start, so that it still
    // counts as today.
    const qint64 e = std::max(d + 60000, QDateTime::currentMSecsSinceEpoch() - 10 * kVtMin);
    fill("ES", "BUY", 1, 5000, e, "PAPER");

    const auto dayOf = [](qint64 ms) { return RiskLockout::futuresTradeDayFor(ms); };
    // Reads the store afresh on each call, so it has to be called again after new fills or a
    // changed note; earlier inputs do not update themselves.
    const auto wire = [&](bool includeOpen) {
        TradeFilter filter;
        filter.includeOpen = includeOpen;
        filter.excludeAccount = QStringLiteral("SIM");
        filter.excludeSource = QStringLiteral("SIM_THEO");
        const QList<RoundTripTrade> trades = store.trades(filter);
        qint64 openId = 0;
        for (const RoundTripTrade& trade : trades) {
            // A trade without a close time is the open one, and its id becomes the focus. The id
            // stays 0 when there is none; with several, the last in the list wins.
            if (trade.closeMs < 1)
                openId = trade.id;
        }
        return vitalsInputsFrom(trades, openId, d, day, dayOf, true);
    };
    VitalsInputs in = wire(true);
    // Fitted once and used for the checks that follow. The later fills belong to today, so they
    // must not move the baseline they are measured against.
    const VitalsBaseline b = fitVitalsBaseline(in.history);
    const auto english = [](const QString& s) { return s; };
    print.check(b.sessions == 6 && b.trades == 36,
                QStringLiteral("the store's history fits: %1 trades over %2 sessions (drills left out)")
                    .arg(b.trades)
                    .arg(b.sessions));
    print.check(std::fabs(b.medianGapMin - 30) < 1e-9, QStringLiteral("median gap %1 min").arg(b.medianGapMin));
    print.check(b.sizes.value(es).medianQtyAfterLoss == 1, QStringLiteral("ES after-loss median 1"));
    print.check(vitalsFacts(b, in.today, in.focusIndex, true, english).isEmpty(),
                QStringLiteral("the first entry of the day: nothing"));

    // Two winning trips are closed and reopened, giving entries at 0, 40 and 80 seconds. That is
    // three entries in 1.33 minutes, shown as 1; no loss is involved yet, so size stays silent.
    fill("ES", "SELL", 1, 5001, e + 20000, "PAPER");
    fill("ES", "BUY", 1, 5001, e + 40000, "PAPER");
    fill("ES", "SELL", 1, 5002, e + 60000, "PAPER");
    fill("ES", "BUY", 1, 5002, e + 80000, "PAPER");
    in = wire(true);
    QList<QString> facts = vitalsFacts(b, in.today, in.focusIndex, true, english);
    print.check(vtOneFact(facts, QStringLiteral("3 entries in 1 min · your median gap 30 min")),
                QStringLiteral("a run of three entries: ") + vtJoined(facts));

    // Bought at 5002 and sold at 4990, the first loss of the day. The next entry 20 seconds later
    // takes 2 lots, so it is both the fourth entry in 120 seconds and a larger size after a loss.
    fill("ES", "SELL", 1, 4990, e + 100000, "PAPER");
    fill("ES", "BUY", 2, 4990, e + 120000, "PAPER");
    in = wire(true);
    facts = vitalsFacts(b, in.today, in.focusIndex, true, english);
    // The order is part of the check: pace comes first, size second.
    print.check(facts.size() == 2 && facts.value(0) == QStringLiteral("4 entries in 2 min · your median gap 30 min") &&
                    facts.value(1) == QStringLiteral("ES size 2 right after a loss · your median after a loss 1"),
                QStringLiteral("pace and size right after a loss: ") + vtJoined(facts));

    // The film: five of the six sessions seen from the entry; the trail stop's steps are not moves.
    const QString film =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/vitals-film");
    // Clears what an earlier run left in this folder, so that old events are not read back along
    // with the new ones.
    QDir(film).removeRecursively();
    SessionEventLog& log = SessionEventLog::instance();
    // The log's session begins 20 days before today, earlier than the first trade nine days back,
    // so all events below fall inside it.
    log.beginSession(d - 20 * 24 * 3600000LL, film);
    for (qsizetype i = 0; i < 30; ++i) {
        const qint64 entry = entries.at(i);
        // Events name the symbol in lower case while the trades use "ES", so the match between
        // film and trades must not depend on case.
        log.record({entry + 3, SessionEventKind::Fill, QStringLiteral("es"), QStringLiteral("BUY 1 @ 5000"), {}});
        // A move of the trader's own on trades 0, 3, 6 and so on, ten of the thirty.
        if (i % 3 == 0)
            log.record({entry + 60000,
                        SessionEventKind::OrderModify,
                        QStringLiteral("es"),
                        QStringLiteral("move #7 -> 4996.00"),
                        {}});
        // Same event kind as the move above; only the detail text, "trail" and not "move", tells
        // them apart. Counted in, these would give ten trades two moves and push the 90th
        // percentile to 2.
        log.record({entry + 120000,
                    SessionEventKind::OrderModify,
                    QStringLiteral("es"),
                    QStringLiteral("trail #8 -> 4997.00"),
                    {}});
    }
    // The range begins where the log's session does and ends at d, so events from today cannot
    // enter the baseline.
    const QList<SessionEvent> events = QList<SessionEvent>(log.eventsInRange(d - 20 * 24 * 3600000LL, d));
    const VitalsMoveBaseline moves = fitVitalsMoves(in.history, vitalsTapeFromEvents(events));
    print.check(
        moves.samples == 30 && moves.p90 == 1,
        QStringLiteral("film-read baseline: %1 filmed trades, p90 %2 (the trail stop's moves are not the trader's)")
            .arg(moves.samples)
            .arg(moves.p90));
    // A text the table lacks comes back in English, so a missing German line shows up as a failed
    // comparison.
    const QHash<QString, QString> de = uiStringTable(QStringLiteral("de"));
    const auto germanUi = [&de](const QString& s) { return de.value(s, s); };
    const QString germanFact = vitalsMoveFact(moves, es, 3, germanUi);
    print.check(
        germanFact ==
            QStringLiteral("3 Orderverschiebungen in diesem ES-Trade · 9 von 10 deiner Trades haben 1 oder weniger"),
        QStringLiteral("German: ") + germanFact);
    int missing = 0;
    for (const char* code : kVtLanguages) {
        const QHash<QString, QString> table = uiStringTable(QString::fromLatin1(code));
        // The texts contain a middle dot, which is why they are read as UTF-8 here; read as
        // Latin-1 the key would not match.
        for (const char* line : kVtLines)
            missing += table.contains(QString::fromUtf8(line)) ? 0 : 1;
    }
    print.check(missing == 0, QStringLiteral("every vitals line in all nine languages (%1 missing)").arg(missing));

    // Closes the 2-lot trip, so the last of today's four trades is a finished one when the note is
    // put on it.
    fill("ES", "SELL", 2, 4991, e + 140000, "PAPER");
    {
        // This filter leaves out no account, so the drills may be in the list, and the loop checks
        // the account itself. The latest open time picks the 2-lot trade.
        TradeFilter all;
        const QList<RoundTripTrade> trades = store.trades(all);
        qint64 newest = 0, newestOpen = 0;
        for (const RoundTripTrade& trade : trades) {
            if (trade.openMs > newestOpen && trade.account == QLatin1String("PAPER")) {
                newestOpen = trade.openMs;
                newest = trade.id;
            }
        }
        // The note goes on one of today's four trades. The inputs read afterwards must hold the
        // other three, so the note is what marks a trade as the desk's.
        store.setNote(newest, QStringLiteral("Long 2 at 4990.00, one point in front of X (4989.00), cash session, "
                                             "regime unknown. Veylor desk, paper."));
    }
    in = wire(true);
    int trading = 0;
    {
        // Counts today's trades straight from the store: four, at 0, 40, 80 and 120 seconds. The
        // desk's trade is therefore still recorded and is left out only when the vitals inputs are
        // built.
        TradeFilter filter;
        filter.excludeAccount = QStringLiteral("SIM");
        for (const RoundTripTrade& trade : store.trades(filter))
            trading += trade.openMs >= d ? 1 : 0;
    }
    print.check(
        in.today.size() == 3 && trading == 4,
        QStringLiteral("the desk's trade is not the trader's (%1 of %2 today are)").arg(in.today.size()).arg(trading));

    print.line(print.failsSummary(QStringLiteral("VITALSWIRETEST")));
    std::fflush(stderr);
    return print.exitCode();
}

} // namespace quorvane::switches
