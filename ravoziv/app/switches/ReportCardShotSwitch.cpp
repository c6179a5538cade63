// QUORVANE_REPORTCARDSHOT: the shareable report cards over a seeded journal, their numbers,
// wording and honesty rules checked line by line and four cards rendered. The per-setup cards
// scope to playbooks saved through the playbook store, under the ids it hands out.
#include "app/switches/JournalSwitches.h"

#include "app/switches/SelfTestSwitch.h"
#include "core/Theme.h"
#include "core/numtext.h"
#include "journal/EdgeAnalytics.h"
#include "journal/analytics/AnalyticsFormat.h"
#include "journal/JournalDb.h"
#include "journal/JournalTagPalette.h"
#include "journal/ReportCardRenderer.h"
#include "journal/TradeStore.h"
#include "journal/playbook/PlaybookModel.h"
#include "journal/playbook/PlaybookStore.h"
#include "journal/window/JournalPeriod.h"
#include "journal/window/JournalWindow.h"
#include "selftest/HarnessCheckPrinter.h"
#include "selftest/HarnessSandbox.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace quorvane::switches {

namespace {

// In milliseconds, the unit of the epoch times given to the store.
constexpr qint64 kMinute = 60000;

// A playbook of one decision node saved as a new snapshot: its snapshot id (-1 when the store
// refused it) and the node's id.
struct SavedSetup {
    qint64 snapshot = -1;
    int node = 0;
};
// Each call starts from a fresh model, so the ids that addNode hands out start over as well. The
// test of two snapshots sharing a node id depends on this.
SavedSetup saveOneNodePlaybook(const QString& name, const QString& label, int color) {
    PlaybookModel model;
    model.name = name;
    PlaybookNode node;
    node.label = label;
    node.kind = PlaybookNode::Decision;
    node.color = color;
    SavedSetup saved;
    // The node is added before the model is turned into JSON; the other way round the snapshot
    // would be stored without the node whose id is returned.
    saved.node = model.addNode(node);
    saved.snapshot = PlaybookStore::save(0, name, model.toJsonText());
    return saved;
}

// Fourteen weekdays back from the desk's today (included when it is one), oldest first: the
// card's scopes count the desk's days, which the hours after midnight UTC still give to yesterday.
QList<QDate> rcWeekdays() {
    // The newest weekday ends up at index 13. On a Wednesday that is today, index 11 is Monday and
    // index 10 the Friday before; on a Sunday index 13 is Friday. The fixture books nothing after
    // index 11, so no fill lies in the future at whatever hour the test runs.
    QList<QDate> days;
    for (QDate d = journalToday(); days.size() < 14; d = d.addDays(-1))
        if (d.dayOfWeek() <= 5)
            days.prepend(d);
    return days;
}

qint64 rcAt(const QDate& day, int hour, int minute) {
    return QDateTime(day, QTime(hour, minute), QTimeZone::utc()).toMSecsSinceEpoch();
}

// One long round trip of a single contract, so an exit below the entry is a loss. It books exactly
// two fills, which is where the fill counts in the provenance checks come from: 4 trips give 8
// fills, and the 12 LIVE trips give 24.
void rcTrip(TradeStore& store, const char* symbol, const char* account, qint64 at, double entry, double exit,
            qint64 holdMs, const QString& source = QString()) {
    const QString sym = QString::fromLatin1(symbol), acct = QString::fromLatin1(account);
    store.recordFillAt(sym, QStringLiteral("BUY"), 1, entry, 0, QString(), 0, acct, at, source, QString(), 1);
    store.recordFillAt(sym, QStringLiteral("SELL"), 1, exit, 0, QString(), 0, acct, at + holdMs, source, QString(), 1);
}

void seed(TradeStore& store) {
    const QList<QDate> days = rcWeekdays();
    // Results of the ES trades in units of risk. Seven are wins and three are losses, and they add
    // up to 6, so the average over ten trades is the +0.60R checked later. Changing one value
    // moves those expected figures. The first five and the last five each hold a loss, so a month
    // with at least five of these trades has a profit factor to show.
    const int p[10] = {2, 1, 1, -1, 1, -1, 2, 1, -1, 1};
    for (int i = 0; i < 10; ++i) {
        // Entry 7430 with the stop at 7424 risks 6 points, so the exit at 7430 + 6 * p gives
        // exactly p times the risk: 2 ends on the target 7442 and -1 on the stop. The bracket is
        // recorded ahead of the fills it belongs to.
        store.recordBracket(QStringLiteral("ES"), 7424, 7442, QStringLiteral("LIVE"), QString());
        rcTrip(store, "ES", "LIVE", rcAt(days.at(i), 9, 31 + i), 7430, 7430 + 6 * p[i], 12 * kMinute);
    }
    // The NQ trips have no bracket and so no risk to measure against. Both are wins: they count
    // for the win rate but not for the expectancy, and they are the two no-stop trades the
    // all-time card has to admit.
    rcTrip(store, "NQ", "LIVE", rcAt(days.at(10), 10, 5), 21500, 21505, 8 * kMinute);
    rcTrip(store, "NQ", "LIVE", rcAt(days.at(11), 10, 6), 21500, 21505, 8 * kMinute);
    for (int i = 0; i < 3; ++i)
        rcTrip(store, "CL", "PAPER", rcAt(days.at(i), 11, 15 + i), 78, 78.5, 9 * kMinute);
    // The only trip with a source of its own. It makes the PAPER account hold four trips, three of
    // them left when SIM_THEO is excluded.
    rcTrip(store, "ES_CALL_7450", "PAPER", rcAt(days.at(1), 12, 0), 12, 72, 7 * kMinute, QStringLiteral("SIM_THEO"));
}

// Oldest first, and as the seed books one ES trade a day, position i here is the trade with result
// p[i]. The links to playbooks below pick trades by this position.
QList<qint64> liveEsIds(const TradeStore& store) {
    TradeFilter f;
    f.symbol = QStringLiteral("ES");
    f.account = QStringLiteral("LIVE");
    f.includeOpen = false;
    QList<qint64> ids;
    for (const RoundTripTrade& t : store.closedAscending(f))
        ids << t.id;
    return ids;
}

// Closed trades only. Without a symbol the filter spans the whole account.
TradeFilter accountFilter(const char* account, const char* symbol = nullptr) {
    TradeFilter f;
    f.account = QString::fromLatin1(account);
    if (symbol)
        f.symbol = QString::fromLatin1(symbol);
    f.includeOpen = false;
    return f;
}

// A card of one playbook node: the setup's name as title, "ALL TIME" as scope label, the
// node's palette colour, at 880 x 660.
ReportCardRequest setupCard(qint64 snapshot, int node, const char* label, int colorIndex) {
    // The filter still covers the whole LIVE account; the narrowing to one setup comes from the
    // scope fields. The snapshot id has to go with the node id, since node ids repeat from one
    // playbook to the next.
    ReportCardRequest r;
    r.filter = accountFilter("LIVE");
    r.title = QString::fromLatin1(label);
    r.scope = 1;
    r.scopeId = node;
    r.playbookSnapshotId = snapshot;
    r.scopeLabel = QStringLiteral("ALL TIME");
    r.scopeColor = QColor::fromRgb(journalTagColor(colorIndex));
    r.width = 880;
    r.height = 660;
    return r;
}

// The value line under a tile's caption, empty when the card has no such tile.
QString tile(const QStringList& lines, const char* caption) {
    // Relies on the card listing each caption directly before its value. The caption must match a
    // whole line, and the first match wins.
    const qsizetype at = lines.indexOf(QString::fromLatin1(caption));
    return at >= 0 && at + 1 < lines.size() ? lines.at(at + 1) : QString();
}

bool anyLine(const QStringList& lines, const std::function<bool(const QString&)>& pred) {
    return std::any_of(lines.cbegin(), lines.cend(), pred);
}
bool hasDollar(const QStringList& lines) {
    return anyLine(lines, [](const QString& l) { return l.contains(QLatin1Char('$')); });
}
bool containsText(const QStringList& lines, const QString& text) {
    return anyLine(lines, [&](const QString& l) { return l.contains(text); });
}
bool smallSampleStamp(const QStringList& lines) {
    return anyLine(lines, [](const QString& l) { return l.startsWith(QLatin1String("SMALL SAMPLE")); });
}
// The checks that a word is absent would pass on an empty string, so callers also check that a
// line was found at all.
QString provenance(const QStringList& lines) {
    for (const QString& l : lines)
        if (l.startsWith(QLatin1String("Computed from")))
            return l;
    return QString();
}

// "shot.png" with "_setup" becomes "shot_setup.png", and a name without the ending simply gets
// both parts added. The ending is compared with case, so "shot.PNG" would become
// "shot.PNG_setup.png".
QString variant(const QString& base, const char* marker) {
    const QString stem = base.endsWith(QLatin1String(".png")) ? base.left(base.size() - 4) : base;
    return stem + QLatin1String(marker) + QLatin1String(".png");
}

} // namespace

int runReportCardShot(const SelfTestRun& run) {
    // Entered before anything asks for the journal's path or touches a store, and kept in a local
    // so that it lasts until the function returns.
    const auto settings =
        enterHarnessRun(run.app, QStringLiteral("reportcardshot"), HarnessIsolation::SandboxAndTemporarySettings);
    if (!settings)
        return 4;
    // Removed before the store is first used here: the checks compare absolute counts, and trades
    // left from an earlier run would shift them.
    QFile::remove(JournalDb::defaultPath());
    applyTheme(Theme::Dark);
    QStringList report;
    HarnessCheckPrinter print(QStringLiteral("reportcardshot"), QString());
    // Prints the verdict and keeps the same line for the text file written at the end.
    auto check = [&](bool pass, const char* label) {
        print.check(pass, QString::fromUtf8(label));
        report << QStringLiteral("reportcardshot: %1 %2")
                      .arg(pass ? QStringLiteral("PASS") : QStringLiteral("FAIL"), QString::fromUtf8(label));
    };

    TradeStore& store = TradeStore::instance();
    const SavedSetup edge = saveOneNodePlaybook(QStringLiteral("Edge Setups v1"), QStringLiteral("Breakout-A"), 4);
    check(edge.snapshot >= 1, "playbook snapshot saved");
    seed(store);
    const QList<qint64> es = liveEsIds(store);
    // The first four ES trades belong to Breakout-A. The second bound keeps a short list from
    // being indexed past its end; too few trades then show up as failed counts.
    for (int i = 0; i < 4 && i < es.size(); ++i)
        store.setPlaybookLink(es.at(i), edge.snapshot, edge.node, QStringLiteral("Breakout-A"), 4);

    // 1-7: the month card, no dollars: the month holding most of the fixture's ten ES trades
    // (spread over at most two months, so at least five, the card's least for its figures). The
    // month of a fixed weekday of the fixture held a single trade in a month's first days, and
    // the card dashed the figures the report counts on.
    const QDate inMonth = [] {
        const QList<QDate> days = rcWeekdays();
        QDate most = days.at(0);
        int mostTrades = 0;
        // For each of the ten ES days, count how many of the ten share its month. The strict
        // comparison keeps the earlier month on a tie: with five days in each of two months, the
        // older one is taken. Year and month are compared together.
        for (int i = 0; i < 10; ++i) {
            int trades = 0;
            for (int j = 0; j < 10; ++j)
                trades += days.at(j).year() == days.at(i).year() && days.at(j).month() == days.at(i).month();
            if (trades > mostTrades) {
                most = days.at(i);
                mostTrades = trades;
            }
        }
        return most;
    }();
    ReportCardRequest month;
    month.filter = accountFilter("LIVE");
    month.filter.from = QDateTime(QDate(inMonth.year(), inMonth.month(), 1), QTime(0, 0));
    // The filter ends at the last millisecond of the month's last day, so that day's trades are
    // inside it.
    month.filter.to =
        QDateTime(QDate(inMonth.year(), inMonth.month(), inMonth.daysInMonth()), QTime(23, 59, 59, 999));
    // The C locale gives English month names whatever language the system or the interface uses.
    month.title = QLocale::c().toString(inMonth, QStringLiteral("MMMM yyyy")).toUpper();
    const QStringList monthLines = ReportCardRenderer::cardTextLines(month, &store);
    // Asked for with the card's own filter, so the check can demand the exact line and not just a
    // similar wording.
    const QString monthMix = ReportCardRenderer::sourceMixLabel(month.filter, &store);
    const QString monthProvenance = provenance(monthLines);
    check(!hasDollar(monthLines), "default no-$ card draws zero '$' glyphs");
    check(monthLines.contains(monthMix), "source-mix label is drawn on the card");
    check(monthMix.contains(QLatin1String("live fills")),
          "source-mix is 'live fills' for a real-broker (LIVE) fixture");
    check(!monthProvenance.isEmpty(), "provenance line is drawn");
    check(monthProvenance.contains(QLatin1String("Verified by your Quorvane journal")),
          "provenance wording = 'Verified by your Quorvane journal'");
    check(!monthProvenance.contains(QLatin1String("returns"), Qt::CaseInsensitive), "provenance line has NO 'returns'");
    check(!monthProvenance.contains(QLatin1String("guarantee"), Qt::CaseInsensitive),
          "provenance line has NO 'guarantee'");

    // 8: the month's tiles against the store's statistics.
    TradeFilter monthStats = month.filter;
    // LIVE trades of the fixture have neither this account nor this source, so the two exclusions
    // remove nothing here. They matter for sets like the PAPER one.
    monthStats.excludeAccount = QStringLiteral("SIM");
    monthStats.excludeSource = QStringLiteral("SIM_THEO");
    const AnalyticsStats ms = store.analyticsStats(monthStats);
    const int decided = ms.totals.wins + ms.totals.losses;
    // Five decided trades are the least for which the card shows ratios. Below that the test
    // expects the opposite, a dash and the stamp, so it holds on whichever side of the limit the
    // month falls.
    if (decided >= 5) {
        check(tile(monthLines, "WIN %") == QString::asprintf("%.0f%%", ms.totals.wins * 100.0 / decided),
              "WIN % tile string matches analyticsStats");
        // countR is tested first because it is the divisor. It counts only trades with a known
        // risk, so NQ trades in the same month leave the expectancy alone.
        check(ms.totals.countR > 0 && tile(monthLines, "EXPECTANCY") == fmtR(ms.totals.sumR / ms.totals.countR),
              "EXPECTANCY tile string matches analyticsStats avgR");
        const QString pf = tile(monthLines, "PROFIT FACTOR");
        // Without a loss there is nothing to divide by, and the tile must then show something that
        // does not start with a digit.
        check(ms.totals.grossLoss > 1e-9 ? pf == QString::asprintf("%.2f", ms.totals.grossWin / ms.totals.grossLoss)
                                         : !pf.at(0).isDigit(),
              "PROFIT FACTOR tile string matches analyticsStats");
    } else {
        check(tile(monthLines, "WIN %") == QStringLiteral("—"), "P2-2: small-sample ALL-scope month card DASHES WIN %");
        check(smallSampleStamp(monthLines), "P2-2: small-sample ALL-scope month card stamps SMALL SAMPLE");
    }

    // 9: the LIVE figures of the fixture.
    TradeFilter live = accountFilter("LIVE");
    live.excludeAccount = QStringLiteral("SIM");
    live.excludeSource = QStringLiteral("SIM_THEO");
    const AnalyticsStats ls = store.analyticsStats(live);
    const int liveDecided = ls.totals.wins + ls.totals.losses;
    // Seven ES wins and two NQ wins make 9 of 12 decided trades, which is 75%. The expectancy
    // divides the sum of 6R by the ten ES trades only.
    check(liveDecided > 0 && std::abs(ls.totals.wins * 100.0 / liveDecided - 75.0) < 0.01,
          "fixture win% computes to the expected 75%");
    check(ls.totals.countR > 0 && std::abs(ls.totals.sumR / ls.totals.countR - 0.6) < 0.001,
          "fixture expectancy computes to +0.60R");

    // 10: the all-time card.
    ReportCardRequest allTime;
    allTime.filter = accountFilter("LIVE");
    allTime.title = QStringLiteral("ALL TIME");
    const QStringList allLines = ReportCardRenderer::cardTextLines(allTime, &store);
    check(tile(allLines, "WIN %") == QStringLiteral("75%"), "ALL-TIME card WIN % tile draws 75%");
    check(tile(allLines, "EXPECTANCY") == QStringLiteral("+0.60R"), "ALL-TIME card EXPECTANCY tile draws +0.60R");
    check(store.rHistogram(live).noR == 2, "rHistogram counts the 2 no-stop trades as noR");
    check(allLines.contains(QStringLiteral("2 no-stop")), "no-stop count is drawn on the card (honesty rail)");

    // 11: the NQ whole book, two decided trades.
    ReportCardRequest nq = allTime;
    // Both NQ trades won, so an unguarded card would boast a 100% win rate from two trades. The
    // ratios must be dashes, while the plain count stays visible.
    nq.filter.symbol = QStringLiteral("NQ");
    TradeFilter nqStats = live;
    nqStats.symbol = QStringLiteral("NQ");
    const AnalyticsStats ns = store.analyticsStats(nqStats);
    const QStringList nqLines = ReportCardRenderer::cardTextLines(nq, &store);
    check(ns.totals.wins + ns.totals.losses == 2, "P2-2 fixture: NQ whole-book has 2 decided trades (<5)");
    check(tile(nqLines, "WIN %") == QStringLiteral("—"), "P2-2: small whole-book ALL card DASHES the WIN % tile");
    check(tile(nqLines, "EXPECTANCY") == QStringLiteral("—"),
          "P2-2: small whole-book ALL card DASHES the EXPECTANCY tile");
    check(tile(nqLines, "PROFIT FACTOR") == QStringLiteral("—"),
          "P2-2: small whole-book ALL card DASHES the PROFIT FACTOR tile");
    check(smallSampleStamp(nqLines), "P2-2: small whole-book ALL card stamps a SMALL SAMPLE caveat");
    check(tile(nqLines, "TRADES") == QStringLiteral("2"),
          "P2-2: small whole-book ALL card still shows the honest count (2)");

    // 12: the week card with dollars.
    ReportCardRequest week;
    week.filter = accountFilter("LIVE");
    // The week of the fixture's last LIVE trade: early in a week the current one holds none yet,
    // and a card without trades draws no money at all.
    const QDate lastLive = rcWeekdays().at(11);
    // dayOfWeek runs from 1 for Monday to 7, so a Thursday (4) goes back three days and a Monday
    // stays. The filter gets no end, which adds nothing: the fixture has no LIVE trade after this
    // week's last one.
    const QDate monday = lastLive.addDays(1 - lastLive.dayOfWeek());
    week.filter.from = QDateTime(monday, QTime(0, 0));
    week.title = QStringLiteral("WEEK OF %1").arg(QLocale::c().toString(monday, QStringLiteral("MMM d, yyyy")));
    week.showDollars = true;
    check(hasDollar(ReportCardRenderer::cardTextLines(week, &store)), "with-$ card draws a '$' (opt-in honored)");

    // 13: the per-setup card.
    const QString code = JournalWindow::encodePlaybookScope(edge.snapshot, edge.node);
    qint64 snapshot = 0;
    int node = 0;
    // The outputs start at 0 and are compared only if parsing succeeded, so a refused code fails
    // both checks instead of comparing leftovers.
    const bool parsed = JournalWindow::parsePlaybookScope(code, &snapshot, &node);
    check(parsed, "per-setup scope token round-trips through encode/parse");
    check(parsed && snapshot == edge.snapshot && node == edge.node, "encode/parse preserves BOTH snapshotId and nodeId");
    const ReportCardRequest setup = setupCard(edge.snapshot, edge.node, "Breakout-A", 4);
    const QStringList setupLines = ReportCardRenderer::cardTextLines(setup, &store);
    const QString setupProvenance = provenance(setupLines);
    check(!hasDollar(setupLines), "per-setup no-$ card draws zero '$' glyphs");
    check(tile(setupLines, "TRADES") == QStringLiteral("4"),
          "per-setup card TRADES tile == the scoped count (4), positively");
    check(!setupProvenance.isEmpty(), "per-setup provenance line is drawn");
    check(setupProvenance.contains(QLatin1String("Computed from 8 journaled fills")),
          "per-setup provenance counts ONLY the scoped fills (8), not the whole book");
    // 24 would be the fills of all twelve LIVE trips, the sign that the line ignored the card's
    // scope.
    check(!setupProvenance.contains(QLatin1String("Computed from 24")),
          "per-setup provenance is NOT the whole-book fill count (24)");
    check(containsText(setupLines, QStringLiteral("BREAKOUT-A")), "per-setup card titles the setup");
    // The source mix is expected as the fourth line of the card; the size is tested first so that
    // a shorter card fails instead of being read past its end.
    check(setupLines.size() > 3 && setupLines.at(3).contains(QLatin1String("live fills")),
          "per-setup source-mix scopes to the setup's LIVE fills only");
    // Starts at -1 so that a missing row can be told from a row with no trades. Label and snapshot
    // must both match.
    int breakoutRows = -1;
    for (const EdgeRow& row : store.edgeRowsByPlaybook(live))
        if (row.label == QLatin1String("Breakout-A") && row.snapshotId == edge.snapshot)
            breakoutRows = row.trades;
    check(breakoutRows == 4, "edgeRowsByPlaybook scopes the setup to 4 trades");

    // 14: a thin setup of two trades.
    const SavedSetup thinSetup = saveOneNodePlaybook(QStringLiteral("Thin Setups"), QStringLiteral("ThinSetup"), 0);
    // Trades 4 and 5 go to the thin setup. The card's lines have to be read before the next
    // section, which links trade 5 to another setup.
    for (int i = 4; i < 6 && i < es.size(); ++i)
        store.setPlaybookLink(es.at(i), thinSetup.snapshot, thinSetup.node, QStringLiteral("ThinSetup"), 0);
    const ReportCardRequest thin = setupCard(thinSetup.snapshot, thinSetup.node, "ThinSetup", 0);
    const QStringList thinLines = ReportCardRenderer::cardTextLines(thin, &store);
    check(tile(thinLines, "TRADES") == QStringLiteral("2"),
          "small-sample card still shows the honest TRADES count (2)");
    check(tile(thinLines, "WIN %") == QStringLiteral("—"), "small-sample card DASHES the WIN % tile");
    check(tile(thinLines, "EXPECTANCY") == QStringLiteral("—"), "small-sample card DASHES the EXPECTANCY tile");
    check(tile(thinLines, "PROFIT FACTOR") == QStringLiteral("—"), "small-sample card DASHES the PROFIT FACTOR tile");
    check(smallSampleStamp(thinLines), "small-sample card stamps a SMALL SAMPLE caveat");
    check(provenance(thinLines).contains(QLatin1String("Computed from 4 journaled fills")),
          "small-sample card still shows the honest scoped provenance (4)");
    // Rendering is tried as well, since the checks above read only the text and a card full of
    // dashes still has to give a picture.
    check(!ReportCardRenderer::render(thin, &store).isNull(), "small-sample card renders");

    // 15: two snapshots whose nodes share an id never see each other's trades.
    const SavedSetup conflateA = saveOneNodePlaybook(QStringLiteral("Conflate A"), QStringLiteral("SetupA"), 0);
    const SavedSetup conflateB = saveOneNodePlaybook(QStringLiteral("Conflate B"), QStringLiteral("SetupB"), 0);
    check(conflateA.node == conflateB.node, "two fresh playbooks reuse the same nodeId (conflation setup)");
    check(conflateA.snapshot >= 1 && conflateB.snapshot >= 1 && conflateA.snapshot != conflateB.snapshot,
          "two distinct playbook snapshots saved");
    check(es.size() >= 5, "fixture has enough ES trades for the conflation test");
    for (int i = 5; i < 10 && i < es.size(); ++i) {
        // Trades 5, 6 and 7 go to snapshot A, 8 and 9 to snapshot B. A card that looked at the
        // node id alone would find all five, which is the union the checks rule out. Breakout-A's
        // four trades are not touched, so its picture further down still shows them.
        const SavedSetup& to = i < 8 ? conflateA : conflateB;
        store.setPlaybookLink(es.at(i), to.snapshot, to.node, i < 8 ? QStringLiteral("SetupA") : QStringLiteral("SetupB"),
                              0);
    }
    const QString aTrades = tile(
        ReportCardRenderer::cardTextLines(setupCard(conflateA.snapshot, conflateA.node, "SetupA", 0), &store), "TRADES");
    const QString bTrades = tile(
        ReportCardRenderer::cardTextLines(setupCard(conflateB.snapshot, conflateB.node, "SetupB", 0), &store), "TRADES");
    check(aTrades == QStringLiteral("3"), "P1-1: snapshot-A card sees ONLY its 3 trades (not the union)");
    check(bTrades == QStringLiteral("2"), "P1-1: snapshot-B card sees ONLY its 2 trades (not the union)");
    check(aTrades != QStringLiteral("5") && bTrades != QStringLiteral("5"),
          "P1-1: neither per-snapshot card reads the conflated union (5)");

    // 16: the paper card.
    ReportCardRequest paper;
    // The symbol keeps the option leg out, leaving the three CL trips; the set in the next section
    // has no symbol and so includes it.
    paper.filter = accountFilter("PAPER", "CL");
    paper.title = QStringLiteral("ALL TIME");
    const QStringList paperLines = ReportCardRenderer::cardTextLines(paper, &store);
    const QString paperMix = ReportCardRenderer::sourceMixLabel(paper.filter, &store);
    check(paperMix.contains(QLatin1String("paper only")), "PAPER-only card source-mix reads 'paper only' (simulated)");
    check(!paperMix.contains(QLatin1String("live"), Qt::CaseInsensitive),
          "PAPER-only card is NEVER labeled 'live' (no laundering)");
    check(paperLines.contains(paperMix), "PAPER card draws its simulated source-mix label");
    check(store.countTrades(paper.filter) == 3, "PAPER (CL) card trade count is 3");
    check(tile(paperLines, "TRADES") == QStringLiteral("3"), "PAPER card TRADES tile draws 3");

    // 17: the option leg booked from theoretical prices.
    const TradeFilter paperSet = accountFilter("PAPER");
    TradeFilter noTheo = paperSet;
    noTheo.excludeSource = QStringLiteral("SIM_THEO");
    const QString paperSetMix = ReportCardRenderer::sourceMixLabel(paperSet, &store);
    check(store.countTrades(paperSet) == 4, "fixture sanity: PAPER set holds 4 round trips incl. the SIM_THEO leg");
    check(store.countTrades(noTheo) == 3, "excludeSource drops the SIM_THEO round trip (4 → 3)");
    // The statistics must follow the filter exactly as the count does: the option leg goes only
    // when its source is excluded.
    check(store.stats(paperSet).trades == 4 && store.stats(noTheo).trades == 3,
          "SIM_THEO inflates the RAW count but NOT the card's");
    check(!paperSetMix.contains(QLatin1String("imported"), Qt::CaseInsensitive),
          "SIM_THEO is NEVER labeled 'imported history'");
    check(paperSetMix.contains(QLatin1String("simulated"), Qt::CaseInsensitive) ||
              paperSetMix.contains(QLatin1String("paper"), Qt::CaseInsensitive),
          "SIM_THEO is classified as simulated/paper");

    // 18: four cards as pictures.
    month.title = QLocale::c().toString(inMonth, QStringLiteral("MMMM yyyy")).toUpper();
    const struct {
        const ReportCardRequest* request;
        const char* marker;
        const char* label;
    } cards[] = {{&month, "_month_all", "month/ALL/no-$ saved"},
                 {&week, "_week_all_dollars", "week/ALL/with-$ saved"},
                 {&setup, "_setup", "per-setup card saved"},
                 {&paper, "_paper", "paper-only (simulated) card saved"}};
    // A picture that came out null cannot be saved, so this one check covers both the rendering
    // and the writing of the file.
    for (const auto& card : cards)
        check(ReportCardRenderer::render(*card.request, &store).save(variant(run.value, card.marker)), card.label);

    // Taken after the pictures so that a failed save is in the count too.
    const QString summary = QStringLiteral("reportcardshot: %1 assert failure(s)").arg(print.failures());
    // The text file sits beside the pictures under the plain name: "shot.png" gives "shot.txt",
    // with no marker.
    QString textPath = run.value.endsWith(QLatin1String(".png")) ? run.value.left(run.value.size() - 4) : run.value;
    textPath += QStringLiteral(".txt");
    QFile text(textPath);
    if (text.open(QIODevice::WriteOnly | QIODevice::Truncate))
        text.write((report.join(QLatin1Char('\n')) + QLatin1Char('\n') + summary + QLatin1Char('\n')).toUtf8());
    std::fprintf(stderr, "%s\n", qPrintable(summary));
    return print.exitCode();
}

} // namespace quorvane::switches
