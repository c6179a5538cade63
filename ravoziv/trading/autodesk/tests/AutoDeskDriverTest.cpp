// The desk's driver on the pinned New York clock with its real paper book: dates and the
// allow list, arming, a whole trade through the book, cut-offs and closes, restarts and the
// re-entrant flatten.
#include <QJsonDocument>
#include <QSettings>

#include "AutoDeskTestKit.h"
#include "core/Translation.h"

using namespace quorvane;
using namespace quorvane::autodesktest;

namespace {

// Two walls 40 points apart, so a print at 6520 sits between them and fills neither entry. The
// desk rests its buy one point in front of the put wall, at 6501, and the tests below take their
// fill, target and stop prices from that.
DaySnapshot wallDay() {
    DaySnapshot d;
    d.regime = QStringLiteral("positive");
    d.levels << level("put_wall", "the put wall", 6500, true) << level("call_wall", "the call wall", 6540, false);
    return d;
}

class AutoDeskDriverTest : public DeskFixture {
protected:
    // An armed desk on its book with the cash session begun on the walls at 09:31.
    AutoDesk& armedCashDesk() {
        // The order matters: the book and the snapshot provider must be in place before the tick,
        // because it is the tick that begins the cash session and reads the walls. Without walls
        // the session only waits, as ArmingLinesAndStatus shows.
        AutoDesk& d = makeDesk();
        d.attach(&makeBook());
        d.snapshotProvider = [](const QString&) { return wallDay(); };
        d.setArmed(true);
        d.tick();
        return d;
    }
};

} // namespace

// A session's trade date can differ from the calendar date. Sunday 6 September at 18:05 is minute
// 1085 of a calendar Sunday, yet the evening session starting then belongs to Monday the 7th.
// Weekdays count from Monday as 1, so Friday evening, dated Saturday, expects 6.
TEST_F(AutoDeskDriverTest, NewYorkDatesOfSessions) {
    const DeskConfig rules = DeskConfig::defaults();
    const struct {
        int64_t ms;
        int session;
        const char* date;
        int weekday;
    } cases[] = {
        {nyMs(2026, 9, 6, 18, 5), 0, "2026-09-07", 1}, // Sunday evening: Monday's session
        {nyMs(2026, 9, 4, 18, 5), 0, "2026-09-05", 6}, // Friday evening: dated Saturday
        {nyMs(2026, 9, 8, 0, 30), 0, "2026-09-08", 2}, // after midnight: the calendar date
        {nyMs(2026, 9, 8, 9, 45), 2, "2026-09-08", 2}, {nyMs(2026, 1, 13, 18, 5), 0, "2026-01-14", 3}, // winter time
    };
    for (const auto& c : cases) {
        QString date;
        int weekday = -1;
        // First the instant becomes a New York minute of the day with its calendar date and
        // weekday, then tradeDateFor turns these into the session's date. The winter case checks
        // that the conversion follows the clock change.
        const int minute = AutoDesk::etMinuteNow(c.ms, &date, &weekday);
        QString t;
        int tw = -1;
        AutoDesk::tradeDateFor(rules.sessions[c.session], minute, date, weekday, &t, &tw);
        EXPECT_EQ(t, QString::fromLatin1(c.date)) << c.date;
        EXPECT_EQ(tw, c.weekday) << c.date;
    }
    // Both out-parameters may be null when just the minute is wanted: 9 * 60 + 45 = 585.
    EXPECT_EQ(AutoDesk::etMinuteNow(nyMs(2026, 9, 8, 9, 45), nullptr, nullptr), 585);

    // Friday evening never begins; Sunday evening does.
    setNow(nyMs(2026, 9, 4, 18, 5));
    AutoDesk& d = makeDesk();
    d.setArmed(true);
    d.tick();
    // An empty day date marks a session that has not begun, even though the desk is armed and the
    // hour is right.
    EXPECT_TRUE(d.core.states[0].day.date.isEmpty());
    setNow(nyMs(2026, 9, 6, 18, 5));
    d.tick();
    EXPECT_EQ(d.core.states[0].day.date, "2026-09-07");
    // The Asia session opens without levels, whereas the cash session holds back until it has its
    // walls.
    EXPECT_TRUE(logged("asia session open for 2026-09-07 · unknown gamma · no levels yet."));
}

TEST_F(AutoDeskDriverTest, SessionAllowList) {
    const DeskConfig rules = DeskConfig::defaults();
    const DeskConfig cash = AutoDesk::applySessionAllowList(rules, QStringLiteral("cash"));
    EXPECT_EQ(cash.sessions[2].legs.size(), 5);
    // A session left off the list keeps its legs but gets an entry window of zero length: armUntil
    // equals from, so it has no minute in which to arm.
    EXPECT_EQ(cash.sessions[1].armUntil, cash.sessions[1].from);
    EXPECT_EQ(cash.sessions[0].armUntil, cash.sessions[0].from);
    EXPECT_EQ(cash.sessions[1].legs.size(), 2);
    // Names are matched without regard to case or surrounding spaces, and "session.leg" keeps a
    // single leg of that session. London's own entry window stays as it was, ending at minute 475,
    // which is 07:55.
    const DeskConfig london = AutoDesk::applySessionAllowList(rules, QStringLiteral(" London.Asia_Range "));
    ASSERT_EQ(london.sessions[1].legs.size(), 1);
    EXPECT_EQ(london.sessions[1].armUntil, 475);
    EXPECT_EQ(london.sessions[2].armUntil, london.sessions[2].from);
    // A list holding nothing but separators counts as no list, so the rules come back unchanged.
    EXPECT_EQ(AutoDesk::applySessionAllowList(rules, QStringLiteral(" , ,")).toJson(), rules.toJson());

    sandbox.setEnv("QUORVANE_AUTODESK_SESSIONS", "cash");
    AutoDesk& d = makeDesk();
    d.reloadSettings();
    EXPECT_TRUE(logged("QUORVANE_AUTODESK_SESSIONS=cash — trading only: cash (wall, overnight, flip, ib, yd)."));
    // Cleared before each reload so that a line from the previous one cannot satisfy the next
    // check.
    log.clear();
    sandbox.setEnv("QUORVANE_AUTODESK_SESSIONS", ", ,");
    d.reloadSettings();
    EXPECT_TRUE(logged("trading only: asia (go_pos, go_neg); london (asia_range, close); cash (wall, overnight, flip, "
                       "ib, yd)."));
    log.clear();
    // A name that matches no session is still a list, so it switches every session off. This is
    // the opposite of the separators-only case above.
    sandbox.setEnv("QUORVANE_AUTODESK_SESSIONS", "nowhere");
    d.reloadSettings();
    EXPECT_TRUE(logged("trading only: nothing."));
}

// Two kinds of bad rules are told apart: text that does not parse leaves the defaults in force
// with no log line, while a parsed field out of range is logged and replaced by its default, here
// a quantity of 9 falling back to 1.
TEST_F(AutoDeskDriverTest, RulesFromSettings) {
    QSettings().setValue("autodesk/rules", "not json");
    AutoDesk& d = makeDesk();
    d.reloadSettings();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(d.core.config.toJson(), DeskConfig::defaults().toJson());
    QSettings().setValue("autodesk/rules", R"({"qty":9})");
    d.reloadSettings();
    EXPECT_TRUE(logged("autodesk/rules had a field out of range; the researched defaults stand for that field."));
    EXPECT_EQ(d.core.config.qty, 1);
}

TEST_F(AutoDeskDriverTest, PrintsOfTheDesksOneContract) {
    AutoDesk& d = makeDesk();
    d.attach(&makeBook());
    EXPECT_TRUE(d.symbolIsDesks("ES"));
    EXPECT_TRUE(d.symbolIsDesks("es"));
    // The root must match as a whole: MES ends in ES but is another contract.
    EXPECT_FALSE(d.symbolIsDesks("MES"));
    EXPECT_TRUE(d.symbolIsDesks("ESZ5"));
    // The desk follows one dated contract, the book's rule: another month never reaches it.
    EXPECT_FALSE(d.symbolIsDesks("ESZ25"));
    EXPECT_FALSE(d.symbolIsDesks("ESH6"));
    EXPECT_TRUE(d.symbolIsDesks("ESZ5"));
}

TEST_F(AutoDeskDriverTest, ArmingLinesAndStatus) {
    setNow(nyMs(2026, 9, 8, 9, 35));
    AutoDesk& d = makeDesk();
    EXPECT_EQ(d.statusLine(), "SIM · disarmed");
    d.setArmed(true);
    // Hours past 24 belong to the next calendar day, so 26:59 is 02:59 in the morning and the Asia
    // window runs across midnight.
    EXPECT_TRUE(logged("Desk armed — paper, 1 contract: asia 18:00–26:59, london 03:00–09:25, cash 09:30–15:55."));
    ASSERT_EQ(spoken.size(), 1);
    EXPECT_EQ(spoken[0], "I've got your levels. I'll call the crosses.");
    EXPECT_TRUE(QSettings().value("autodesk/armed").toBool());
    // Arming a desk that is already armed must not speak the greeting again.
    d.setArmed(true);
    EXPECT_EQ(spoken.size(), 1);
    // The cash session waits for its walls: the line names the next session to open.
    d.tick();
    // At 09:35 London's opening at 03:00 has passed and cash has no walls, which leaves Asia at
    // 18:00 as the next to open.
    EXPECT_EQ(d.statusLine(), "SIM · armed · asia opens at 18:00 ET");
    EXPECT_TRUE(logged("Waiting for the morning walls (ES)…"));
}

// The panel reads the desk's line in the trader's language; the exported state keeps English.
TEST_F(AutoDeskDriverTest, ThePanelLineIsTranslatedAndTheExportedOneIsNot) {
    AutoDesk& d = armedCashDesk();
    const QString english = d.statusLine();
    ASSERT_EQ(english, "SIM · armed · cash · positive gamma · today +0.00 pts · 0W 0L");
    sandbox.setEnv("QUORVANE_LOCALE", {});
    // The table is keyed by the English template with its placeholders. The gamma word is
    // translated by its own entry and then put in as %2, so both entries are needed for a fully
    // German line.
    i18n_testing::overrideTables({{QStringLiteral("de"),
                                   {{QStringLiteral("SIM · armed · %1 · %2 gamma · today %3 pts · %4W %5L"),
                                     QStringLiteral("SIM · scharf · %1 · %2 Gamma · heute %3 Pkt · %4G %5V")},
                                    {QStringLiteral("positive"), QStringLiteral("positiv")}}}});
    setCurrentLocale(QStringLiteral("de"));
    EXPECT_EQ(d.shownStatusLine(), "SIM · scharf · cash · positiv Gamma · heute +0.00 Pkt · 0G 0V");
    EXPECT_EQ(d.statusLine(), english);
    // Locale and tables are shared by the whole process; left in place, they would make later
    // tests read German lines.
    setCurrentLocale(QStringLiteral("en"));
    i18n_testing::overrideTables({});
    i18n_testing::resetProcessState();
}

TEST_F(AutoDeskDriverTest, AWholeTradeThroughTheBook) {
    AutoDesk& d = armedCashDesk();
    ASSERT_EQ(d.core.states[2].day.date, "2026-09-08");
    EXPECT_TRUE(logged("cash session open for 2026-09-08 · positive gamma · the put wall 6500.00 · the call wall "
                       "6540.00."));
    QSignalSpy closed(&d, &AutoDesk::tradeClosed);
    setNow(nyMs(2026, 9, 8, 9, 41));
    print(6520);
    // One entry rests in front of each wall. For the put wall the bracket is measured from the
    // entry: 6501 + 6 = 6507 for the target and 6501 - 13 = 6488 for the stop.
    ASSERT_EQ(book->ordersFor("ES").size(), 2);
    EXPECT_TRUE(logged("Resting: buy 1 ES at 6501.00, in front of the put wall · target 6507.00 · stop 6488.00."));
    print(6501);
    ASSERT_EQ(d.core.openTradeIdx(), 0);
    EXPECT_TRUE(logged("Filled: long 1 ES at 6501.00, the put wall · target 6507.00 · stop 6488.00."));
    ASSERT_FALSE(spoken.isEmpty());
    EXPECT_TRUE(spoken.back().startsWith("Target — sixty-five oh-seven. Stop — sixty-four eighty-eight."));
    // The call wall's entry was pulled while the trade is open.
    print(6503);
    for (const PaperOrder& o : book->ordersFor("ES"))
        EXPECT_TRUE(o.bracketChild);
    setNow(now + 60000);
    print(6488);
    EXPECT_EQ(d.core.openTradeIdx(), -1);
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(d.core.trades[0].result, "stop");
    // 6488 - 6501 = -13 points, and one ES contract is worth $50 a point, so the loss is $650.
    EXPECT_TRUE(logged("Stopped at 6488.00: -13.00 pts (-$650) · today -13.00 pts, 0W 1L."));
    EXPECT_EQ(d.statusLine(), "SIM · armed · cash · positive gamma · today -13.00 pts · 0W 1L");
    EXPECT_EQ(book->positionFor("ES").quantity, 0);
}

TEST_F(AutoDeskDriverTest, CutoffAndCloseLines) {
    // The session bounds are minutes of the New York day: 570 is 09:30 and 955 is 15:55, the time
    // of the closing line checked below. The single leg names both walls, hence two entries to
    // pull.
    QSettings().setValue("autodesk/rules", R"({"legs":[{"id":"wall","levels":["put_wall","call_wall"]}],
        "sessionFrom":570,"sessionTo":955})");
    AutoDesk& d = armedCashDesk();
    // Moves the cutoff to minute 600, 10:00, on the running desk. The tick at exactly 10:00
    // already counts as past it.
    d.core.config.sessions[2].armUntil = 600;
    setNow(nyMs(2026, 9, 8, 9, 41));
    print(6520);
    ASSERT_EQ(book->ordersFor("ES").size(), 2);
    setNow(nyMs(2026, 9, 8, 10, 0));
    d.tick();
    EXPECT_TRUE(logged("10:00 — cash cutoff: 2 resting entries pulled, no new entries today."));
    EXPECT_TRUE(book->ordersFor("ES").isEmpty());

    // A close with a trade open flattens it on the desk's book.
    AutoDesk& e = armedCashDesk();
    setNow(nyMs(2026, 9, 8, 9, 41));
    print(6520);
    print(6501);
    ASSERT_EQ(e.core.openTradeIdx(), 0);
    setNow(nyMs(2026, 9, 8, 15, 55));
    print(6503); // a fresh tape for the flatten
    e.tick();
    EXPECT_TRUE(logged("15:55 — the cash session is done: resting orders cancelled, the open trade flattened."));
    EXPECT_EQ(book->positionFor("ES").quantity, 0);
    // A trade closed by the session's end is recorded as "flat", which keeps it apart from one
    // that reached its stop or target.
    EXPECT_EQ(e.core.trades[0].result, "flat");
}

TEST_F(AutoDeskDriverTest, ReentrantFlattenInsideApplyOrders) {
    AutoDesk& d = armedCashDesk();
    setNow(nyMs(2026, 9, 8, 9, 41));
    print(6520);
    print(6501);
    ASSERT_EQ(d.core.openTradeIdx(), 0);
    print(6502);
    // A flatten that fills at once books its fill inside the list; the cancel after it still
    // runs and finds the state consistent.
    AutoDeskCore::Order flatten;
    flatten.kind = AutoDeskCore::Order::Flatten;
    flatten.sessionIdx = 2;
    AutoDeskCore::Order cancel;
    cancel.kind = AutoDeskCore::Order::Cancel;
    cancel.sessionIdx = 2;
    // An id that matches none of the desk's orders: the cancel has nothing to find, and must leave
    // the trade just closed by the flatten alone.
    cancel.orderId = 999999;
    d.applyOrders({flatten, cancel});
    EXPECT_EQ(d.core.openTradeIdx(), -1);
    EXPECT_EQ(d.core.trades[0].result, "flat");
    EXPECT_EQ(book->positionFor("ES").quantity, 0);
    // The close must also have reached the state file, with no persist call made here, so a
    // restart right after it would not find the trade open.
    QFile f(statePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject saved = QJsonDocument::fromJson(f.readAll()).object();
    EXPECT_EQ(saved.value("trades").toArray().at(0).toObject().value("result").toString(), "flat");
}

TEST_F(AutoDeskDriverTest, RestartWithAFlatBookOrStaleEntries) {
    {
        armedCashDesk();
        setNow(nyMs(2026, 9, 8, 9, 41));
        print(6520);
        ASSERT_EQ(book->ordersFor("ES").size(), 2);
    }
    // The desk comes back armed with its two entries still resting at the book.
    desk.reset();
    PaperTradingEngine& b = makeBook();
    // No print has reached this book yet, so the two orders can come only from the state kept
    // across the restart.
    ASSERT_EQ(b.ordersFor("ES").size(), 2);
    AutoDesk& d = makeDesk();
    ASSERT_TRUE(d.core.armed);
    // Reconciling happens in attach, when the restored desk first meets its book: the armed flag
    // is already back, and old entries are cancelled so that re-arming cannot double them.
    d.attach(&b);
    EXPECT_TRUE(logged("Restart: 2 resting order(s) at the desk's entries cancelled before re-arming."));
    EXPECT_TRUE(b.ordersFor("ES").isEmpty());

    // An open trade whose book came back flat is recorded as zero.
    DeskTrade open;
    open.seq = 1;
    open.date = "2026-09-08";
    open.entryPx = 6501;
    open.entryAt = now - 60000;
    open.label = "the put wall";
    open.levelPx = 6500;
    // The exit time is left unset, which is what makes this trade an open one. It is written to
    // the state file before the desk is dropped, since the next desk knows just what was saved.
    d.core.trades = {open};
    d.persist();
    desk.reset();
    PaperTradingEngine& flat = makeBook();
    AutoDesk& again = makeDesk();
    log.clear();
    again.attach(&flat);
    ASSERT_EQ(again.core.trades.size(), 1);
    // With no position and no exit fill to price the trade, it is closed at zero points under its
    // own result, so it is not taken for a real stop or target.
    EXPECT_EQ(again.core.trades[0].result, "restart");
    EXPECT_DOUBLE_EQ(again.core.trades[0].pts, 0);
    EXPECT_TRUE(again.core.trades[0].note.endsWith("counted as zero."));
    EXPECT_TRUE(logged("Restart: the open trade came back flat; recorded as zero."));
    EXPECT_TRUE(again.resetRecord());
}
