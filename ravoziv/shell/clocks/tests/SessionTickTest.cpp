// The status bar's session clocks: phase and next change on both clocks across weekends,
// halts, holidays and both daylight-saving days; the marks and cues of each tick decided from
// the previous and current minute; and the window's tick showing and handing them on.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QLabel>
#include <QSet>
#include <QStatusBar>
#include <QTimeZone>

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "core/Translation.h"
#include "shell/ShellHost.h"
#include "shell/clocks/SessionTick.h"
#include "voice/SoundEngine.h"

using namespace quorvane;
using namespace quorvane::clocks;

namespace {

int64_t utc(int y, int mo, int d, int h, int mi) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc()).toSecsSinceEpoch();
}

// New York wall time in June (UTC-4).
int64_t nyJune(int d, int h, int mi) { return utc(2024, 6, d, h, mi) + 4 * 3600; }

struct PhaseCase {
    const char* name;
    int64_t at;
    bool futures;
    int phase;
    int64_t nextChange; // seconds, -1 for none
};

TEST(SessionTickTest, PhaseAndNextChangeOnBothClocks) {
    const PhaseCase cases[] = {
        // Friday 2024-06-28 17:00: the weekend close lasts until Sunday 18:00.
        {"friday 17:00 futures", nyJune(28, 17, 0), true, 0, 49 * 3600},
        {"friday 16:59 futures", nyJune(28, 16, 59), true, 3, 60},
        {"sunday 17:59 futures", nyJune(30, 17, 59), true, 0, 60},
        {"sunday 18:00 futures", nyJune(30, 18, 0), true, 4, 15 * 3600 + 30 * 60},
        {"daily halt 17:30", nyJune(25, 17, 30), true, 0, 30 * 60},
        {"cash rth 10:00", nyJune(25, 10, 0), false, 2, 6 * 3600},
        {"cash pre 04:00", nyJune(25, 4, 0), false, 1, 5 * 3600 + 30 * 60},
        {"cash post 20:00 closes", nyJune(25, 20, 0), false, 0, 8 * 3600},
        {"cash saturday", nyJune(29, 12, 0), false, 0, 40 * 3600},
        // Thursday 2024-07-04: cash is shut all day, futures trade overnight hours.
        {"holiday cash 10:00", utc(2024, 7, 4, 14, 0), false, 0, 18 * 3600},
        {"holiday futures 10:00", utc(2024, 7, 4, 14, 0), true, 4, 7 * 3600},
        // Friday 2026-11-27, the day after Thanksgiving: the stock market closes at 13:00 and
        // its after-hours run to 20:00.
        {"half day cash 12:59", utc(2026, 11, 27, 17, 59), false, 2, 60},
        {"half day cash 13:00", utc(2026, 11, 27, 18, 0), false, 3, 7 * 3600},
        // Spring forward on Sunday 2024-03-10: Friday 17:00 EST to Sunday 18:00 EDT is 48 h.
        {"spring friday 17:00", utc(2024, 3, 8, 22, 0), true, 0, 48 * 3600},
        {"spring sunday 17:59", utc(2024, 3, 10, 21, 59), true, 0, 60},
        {"spring sunday 18:00", utc(2024, 3, 10, 22, 0), true, 4, -2},
        // Fall back on Sunday 2024-11-03: Friday 17:00 EDT to Sunday 18:00 EST is 50 h.
        {"fall friday 17:00", utc(2024, 11, 1, 21, 0), true, 0, 50 * 3600},
        {"fall sunday 17:59", utc(2024, 11, 3, 22, 59), true, 0, 60},
        {"fall sunday 18:00", utc(2024, 11, 3, 23, 0), true, 4, -2},
    };
    for (const PhaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int phase = clockPhase(c.at, c.futures);
        EXPECT_EQ(phase, c.phase);
        if (c.nextChange != -2)
            EXPECT_EQ(nextPhaseChange(c.at, c.futures, phase), c.nextChange);
    }
    EXPECT_EQ(phaseToolTip(0, 49 * 3600, true), QStringLiteral("CLOSED — next change in 49h 0m (futures clock)"));
    EXPECT_EQ(phaseToolTip(0, 60, false), QStringLiteral("CLOSED — next change in 0h 1m (cash clock)"));
    EXPECT_EQ(phaseToolTip(4, -1, true), QStringLiteral("GLOBEX"));
}

// The status bar asks for the next change every second: across a weekend's close, an evening's
// halt and reopen and a cash day, on both clocks and with the clock stepped back, each answer is
// the full search's, and a second that the last change found still holds for reads no minute.
TEST(SessionTickTest, TheNextChangeAskedEachSecondIsTheSearchesAndReadsNoMinuteWhileItHolds) {
    struct Walk {
        const char* name;
        int64_t from;
        int64_t to;
        bool futures;
    };
    const Walk walks[] = {
        {"weekend close, futures", nyJune(29, 1, 40), nyJune(29, 1, 50), true},
        {"into the reopen, futures", nyJune(30, 17, 50), nyJune(30, 18, 10), true},
        {"the daily halt, futures", nyJune(25, 16, 55), nyJune(25, 17, 5), true},
        {"the evening reopen, futures", nyJune(25, 17, 55), nyJune(25, 18, 5), true},
        {"cash open and close", nyJune(25, 9, 20), nyJune(25, 9, 40), false},
        {"cash close", nyJune(25, 15, 55), nyJune(25, 16, 5), false},
    };
    const auto searched = [](int64_t at, bool futures, int phase) {
        const int64_t offset = 60 - ((at % 60) + 60) % 60;
        for (int64_t step = 0; step < 5760; ++step)
            if (clockPhase(at + offset + step * 60, futures) != phase)
                return offset + step * 60;
        return int64_t(-1);
    };
    for (const Walk& w : walks) {
        SCOPED_TRACE(w.name);
        int changes = 0;
        int lastPhase = -1;
        const uint64_t readsBefore = phaseSearchReads();
        for (int64_t at = w.from; at <= w.to; ++at) {
            const int phase = clockPhase(at, w.futures);
            changes += lastPhase != -1 && phase != lastPhase;
            lastPhase = phase;
            ASSERT_EQ(nextPhaseChange(at, w.futures, phase), searched(at, w.futures, phase)) << at - w.from;
        }
        // A search for each phase the walk passes through, and for each crossing of it.
        const uint64_t perSearch = 5760;
        EXPECT_LE(phaseSearchReads() - readsBefore, (changes + 2) * perSearch) << "read again for seconds it held for";
        // Stepped back by an hour, and the other clock asked in between: still the search's.
        const int64_t back = w.to - 3600;
        const int phaseBack = clockPhase(back, w.futures);
        EXPECT_EQ(nextPhaseChange(back, w.futures, phaseBack), searched(back, w.futures, phaseBack));
        const int other = clockPhase(w.to, !w.futures);
        EXPECT_EQ(nextPhaseChange(w.to, !w.futures, other), searched(w.to, !w.futures, other));
        EXPECT_EQ(nextPhaseChange(w.to, w.futures, lastPhase), searched(w.to, w.futures, lastPhase));
    }
}

TEST(SessionTickTest, ChartSymbolChoosesTheClock) {
    EXPECT_TRUE(usesFuturesClock(QStringLiteral("ES")));
    EXPECT_TRUE(usesFuturesClock(QStringLiteral("NQU4")));
    EXPECT_FALSE(usesFuturesClock(QStringLiteral("AAPL")));
    EXPECT_FALSE(usesFuturesClock(QString()));
}

struct TickCase {
    const char* name;
    int64_t before; // 0: a fresh memory (the first tick)
    int64_t at;
    bool futures;
    QList<SessionMark> marks;
    const char* cue;
    bool flash;
};

TEST(SessionTickTest, MarksAndCuesFollowThePreviousAndCurrentMinute) {
    const auto mk = [](const char* m, const char* l) { return SessionMark{QLatin1String(m), QLatin1String(l)}; };
    const TickCase cases[] = {
        {"globex open at 18:00",
         nyJune(25, 17, 59),
         nyJune(25, 18, 0),
         true,
         {mk("GLOBEX_OPEN", "Globex open.")},
         "",
         true},
        {"first tick is silent", 0, nyJune(25, 18, 0), true, {}, "", false},
        {"opening range 18:30",
         nyJune(25, 18, 29),
         nyJune(25, 18, 30),
         true,
         {mk("GLOBEX_RANGE", "Opening range set.")},
         "",
         false},
        {"slept through 18:00 to 20:05",
         nyJune(25, 17, 59),
         nyJune(25, 20, 5),
         true,
         {mk("GLOBEX_OPEN", "Globex open."), mk("GLOBEX_RANGE", "Opening range set."), mk("ASIA", "Asia.")},
         "",
         true},
        {"london and us pre",
         nyJune(26, 2, 59),
         nyJune(26, 4, 0),
         true,
         {mk("LONDON", "London open."), mk("US_PRE", "US pre-market.")},
         "",
         false},
        // Tokyo keeps no summer time: in New York's winter it opens at 19:00, and Asia is
        // marked then, not at 20:00. London opens at 04:00 New York in the weeks New York has
        // changed its clock and Europe has not.
        {"asia at tokyo's winter open",
         utc(2027, 1, 5, 23, 59),
         utc(2027, 1, 6, 0, 0),
         true,
         {mk("ASIA", "Asia.")},
         "",
         false},
        {"no asia mark an hour after tokyo's winter open",
         utc(2027, 1, 6, 0, 59),
         utc(2027, 1, 6, 1, 0),
         true,
         {},
         "",
         false},
        {"no london mark at 03:00 in the spring gap",
         utc(2027, 3, 16, 6, 59),
         utc(2027, 3, 16, 7, 0),
         true,
         {},
         "",
         false},
        {"london and us pre together in the spring gap",
         utc(2027, 3, 16, 7, 59),
         utc(2027, 3, 16, 8, 0),
         true,
         {mk("LONDON", "London open."), mk("US_PRE", "US pre-market.")},
         "",
         false},
        // Good Friday 2027 (26 March, in the spring gap): London is shut, as the US markets are.
        {"no london mark on a london holiday",
         utc(2027, 3, 26, 7, 59),
         utc(2027, 3, 26, 8, 0),
         true,
         {mk("HOLIDAY", "US markets are closed today.")},
         "",
         false},
        // Easter Monday 2027: London is shut, the US trades.
        {"easter monday: us pre only",
         utc(2027, 3, 29, 6, 59),
         utc(2027, 3, 29, 8, 0),
         true,
         {mk("US_PRE", "US pre-market.")},
         "",
         false},
        {"london at 04:00 in the autumn gap",
         utc(2027, 11, 2, 7, 59),
         utc(2027, 11, 2, 8, 0),
         true,
         {mk("LONDON", "London open."), mk("US_PRE", "US pre-market.")},
         "",
         false},
        {"holiday at 04:00 futures",
         utc(2024, 7, 4, 7, 59),
         utc(2024, 7, 4, 8, 0),
         true,
         {mk("HOLIDAY", "US markets are closed today.")},
         "",
         false},
        {"holiday at 04:00 cash",
         utc(2024, 7, 4, 7, 59),
         utc(2024, 7, 4, 8, 0),
         false,
         {mk("HOLIDAY", "US markets are closed today.")},
         "",
         false},
        {"pre-market opens",
         nyJune(25, 3, 59),
         nyJune(25, 4, 0),
         false,
         {mk("PRE", "Pre-market.")},
         "session_pre_open",
         true},
        {"cash open",
         nyJune(25, 9, 29),
         nyJune(25, 9, 30),
         false,
         {mk("RTH_AM", "Cash open.")},
         "session_cash_open",
         true},
        {"lunch", nyJune(25, 11, 59), nyJune(25, 12, 0), false, {mk("LUNCH", "Lunch.")}, "session_lunch", true},
        {"lunch to rth_pm is silent", nyJune(25, 12, 59), nyJune(25, 13, 0), false, {}, "", true},
        {"last hour",
         nyJune(25, 14, 59),
         nyJune(25, 15, 0),
         false,
         {mk("LAST_HOUR", "Last hour.")},
         "session_last_hour",
         true},
        {"cash close",
         nyJune(25, 15, 59),
         nyJune(25, 16, 0),
         false,
         {mk("POST", "Cash close.")},
         "session_close",
         true},
        {"settlement after post",
         nyJune(25, 19, 59),
         nyJune(25, 20, 0),
         false,
         {mk("SETTLEMENT", "Settlement.")},
         "session_settle",
         true},
        {"a quiet minute", nyJune(25, 10, 0), nyJune(25, 10, 1), false, {}, "", false},
        // The day after Thanksgiving 2026 closes at 13:00: its last hour from 12:00, its close at
        // 13:00, and nothing more at 15:00 or 16:00.
        {"half day last hour",
         utc(2026, 11, 27, 16, 59),
         utc(2026, 11, 27, 17, 0),
         false,
         {mk("LAST_HOUR", "Last hour.")},
         "session_last_hour",
         true},
        {"half day close",
         utc(2026, 11, 27, 17, 59),
         utc(2026, 11, 27, 18, 0),
         false,
         {mk("POST", "Cash close.")},
         "session_close",
         true},
        {"half day 15:00", utc(2026, 11, 27, 19, 59), utc(2026, 11, 27, 20, 0), false, {}, "", false},
        {"half day 16:00", utc(2026, 11, 27, 20, 59), utc(2026, 11, 27, 21, 0), false, {}, "", false},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.name);
        SessionTickMemory memory;
        if (c.before)
            decideSessionTick(sessionTickInput(c.before, c.futures), memory);
        const SessionTickDecision d = decideSessionTick(sessionTickInput(c.at, c.futures), memory);
        EXPECT_EQ(d.allMarks(), c.marks);
        EXPECT_EQ(d.cue, QLatin1String(c.cue));
        EXPECT_EQ(d.arcChanged, c.flash);
    }
}

TEST(SessionTickTest, SettlementOnlyFollowsPost) {
    SessionTickMemory memory{1019, QStringLiteral("GLOBEX")};
    SessionTickInput closed{1020, 2, false, 0, QStringLiteral("CLOSED")};
    SessionTickDecision d = decideSessionTick(closed, memory);
    EXPECT_TRUE(d.allMarks().isEmpty());
    EXPECT_TRUE(d.cue.isEmpty());
    EXPECT_TRUE(d.arcChanged) << "the label still flashes";
    EXPECT_EQ(memory.lastArc, QStringLiteral("CLOSED"));
    EXPECT_EQ(memory.lastMinute, 1020);
}

TEST(SessionTickTest, EveryMarkOfAWeekIsSaidInEveryDeskLanguage) {
    // A week with a holiday (the observed Fourth of July), minute by minute on both clocks: each
    // line a mark can hand the squawk has its spoken row, so a desk never hears "Globex open."
    // in English.
    QSet<QString> lines;
    for (const bool futures : {true, false}) {
        SessionTickMemory memory;
        for (int64_t at = utc(2026, 6, 28, 4, 0); at < utc(2026, 7, 6, 4, 0); at += 60)
            for (const SessionMark& mark : decideSessionTick(sessionTickInput(at, futures), memory).allMarks())
                lines.insert(mark.line);
    }
    for (const char* expected : {"Globex open.", "London open.", "Cash open.", "Settlement."})
        EXPECT_TRUE(lines.contains(QLatin1String(expected))) << expected;
    for (int i = 1; i < kLocaleCount; ++i) {
        setCurrentLocale(QString::fromLatin1(kLocales[i].code));
        for (const QString& line : std::as_const(lines))
            EXPECT_FALSE(trProbe(line).isEmpty()) << kLocales[i].code << ": no row for \"" << line.toStdString() << "\"";
    }
    setCurrentLocale(QStringLiteral("en"));
}

using SessionTickWindowTest = testkit::TerminalFixture;

TEST_F(SessionTickWindowTest, TheWindowsTickShowsThePhaseAndHandsOnMarksAndCues) {
    QList<SessionMark> heard;
    setSessionMarkAnnouncer([&](const QString& mark, const QString& line) { heard.append({mark, line}); });
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
    ShellHost& window = *windowOwner;
    QLabel* session = nullptr;
    for (QLabel* label : window.statusBar()->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("CLOSED"))
            session = label;
    ASSERT_NE(session, nullptr);
    const int settles = SoundEngine::instance().requestCount(SoundEngine::SessionSettle);

    int64_t nowMs = nyJune(25, 19, 59) * 1000;
    window.setClock([&] { return nowMs; });
    window.refreshQuickStats();
    EXPECT_EQ(session->text(), QStringLiteral("POST"));
    EXPECT_EQ(session->toolTip(), QStringLiteral("POST — next change in 0h 1m (cash clock)"));

    nowMs = nyJune(25, 20, 0) * 1000;
    window.refreshQuickStats();
    EXPECT_EQ(session->text(), QStringLiteral("CLOSED"));
    EXPECT_TRUE(session->styleSheet().contains(QStringLiteral("background:#a0a5aa"))) << "flashes inverted";
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard[0].mark, QStringLiteral("SETTLEMENT"));
    EXPECT_EQ(SoundEngine::instance().requestCount(SoundEngine::SessionSettle), settles + 1);

    nowMs += 1000;
    window.refreshQuickStats();
    EXPECT_FALSE(session->styleSheet().contains(QStringLiteral("background"))) << "the next tick restores the style";
    EXPECT_EQ(heard.size(), 1);
    setSessionMarkAnnouncer({});
}

} // namespace
