# Script mode: plants every form MarketRulesHome.cmake must catch on a made-up tree (a New York
# clock built from an offset, the cash session in UTC with its length, the reopen and the marks
# as numbers, an enumeration of the day's phases outside market/, ...), beside the look-alikes it
# must leave alone, and checks that the guard fails naming exactly the planted lines, by rule, in
# order.
#   cmake -DGUARD=<MarketRulesHome.cmake> -DWORK=<empty folder of this test> -P this
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")

# The rules written out where they do not belong.
file(WRITE "${WORK}/app/Planted.cpp" [=[
// Planted: each line below is a market rule written outside market/.
const QTimeZone zone("America/New_York");
if (minute >= 570 && minute < 960)
const bool after = m >= 960;
if (m < 9 * 60 + 30)
if (m >= 16 * 60)
const int64_t open = day * 86400 + 34200 + 18000;
const int64_t close = day * 86400 + 16 * 3600;
const int64_t cash = midnight + 9 * 3600 + 1800;
const QTime open(9, 30);
const QTime close = QTime(16, 0);
const QTime at = QTime::fromString("09:30");
const bool month = QStringLiteral("FGHJKMNQUVXZ").contains(c);
return era * 146097 + doe - 719468;
const int weekday = int(((day % 7) + 7 + 4) % 7);
const int year = 1970 + int(days / 365.2425);
const QDateTime dt = QDateTime::fromSecsSinceEpoch(s + easternOffsetSec(s), Qt::UTC);
const QDateTime wall = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone(-18000));
const int64_t local = utcSec - 5 * 3600;
const QDateTime start(day, QTime(14, 30), Qt::UTC);
const QDateTime end = start.addSecs(23400);
const int64_t summerOpen = day * 86400 + 48600;
if (localSec - day * 86400 < 18 * 3600)
if (minuteOfDay >= 1080)
if (minuteOfDay < 720)
enum class DeskPhase : int { PreOpen, Rth, Evening, Closed };
enum DayPart {
    Quiet = 0, // a comment
    PreMarket = 1,
    Regular = 2,
    AfterHours = 3,
};
]=])
# Look-alikes that are no rule: comments, pixels, user texts, a configured schedule's default,
# enumerations that are not the day's phases, a wall time without a zone, a minute that is no mark.
file(WRITE "${WORK}/app/LookAlike.cpp" [=[
// The cash session opens at 09:30 (570) and closes at 16:00 (960); "America/New_York".
window.resize(960, 340);
const QSize shot(1600, 900);
const QString label = tr_("Full cash session, 09:30-16:00 ET");
int sunClose = 23 * 60 + 59, friClose = 16 * 60;
 * a block comment quoting QTime(9, 30) and FGHJKMNQUVXZ
const double years = days / 365.25;
const int64_t minutes = 5700 + 9600;
enum class Filter { All, MegaCap, Next7Days, PreMarket, AfterHours };
enum Phase : int32_t { Idle = 0, Reading = 1, Ready = 2, Failed = 3 };
g.callOi = 1500 + 18000 * O + 6000 * X;
board.resize(1920, 1080);
for (int minute = 5; minute <= 1440; minute += 5)
if (fromMinute == 580)
const QTime reminder(14, 30);
const int breakStart = 17 * 60;
const QDateTime day = QDateTime::currentDateTime().toTimeZone(QTimeZone::utc());
]=])
# A file allowed one rule by name still answers for the others.
file(WRITE "${WORK}/app/Allowed.cpp" [=[
const qint64 start = QDateTime(day, QTime(9, 30), QTimeZone::utc()).toMSecsSinceEpoch();
const QString letters = "FGHJKMNQUVXZ";
]=])
# market/ is the home of exchange time and the session's marks; the month letters live in their
# own file there, and civil dates are <chrono>'s everywhere.
file(WRITE "${WORK}/market/SessionClock.h" [=[
inline constexpr int kRegularOpenMinute = 570;
inline constexpr int kLunchOpenMinute = 720;
const char* zone = "America/New_York";
enum SessionPhase : int32_t { PhaseClosed, PhasePreMarket, PhaseRegular, PhaseAfterHours };
int32_t easternOffsetSec(int64_t utcSec);
]=])
file(WRITE "${WORK}/market/FuturesMonthCodes.cpp" [=[
constexpr char16_t kCodes[] = u"FGHJKMNQUVXZ";
]=])
file(WRITE "${WORK}/market/Other.cpp" [=[
const QString kMonths = QStringLiteral("FGHJKMNQUVXZ");
const long z = floorDiv(t, 86400) + 719468;
]=])
# Tests hold fixtures of every kind.
file(WRITE "${WORK}/app/tests/PlantedTest.cpp" [=[
EXPECT_EQ(phaseAt(570), PhaseRegular); // "09:30"
const QString months = "FGHJKMNQUVXZ";
]=])

execute_process(COMMAND ${CMAKE_COMMAND} "-DROOTS=${WORK}" -DALLOWED=session:app/Allowed.cpp -P "${GUARD}"
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(_rc EQUAL 0)
  message(FATAL_ERROR "The guard passed a tree with planted rules:\n${_out}${_err}")
endif()
string(FIND "${_err}" "CMake Error" _end)
string(SUBSTRING "${_err}" 0 ${_end} _report)

set(_expected [=[
These sources build New York time themselves:
  app/Planted.cpp: const QTimeZone zone("America/New_York");
  app/Planted.cpp: const int64_t open = day * 86400 + 34200 + 18000;
  app/Planted.cpp: const QDateTime dt = QDateTime::fromSecsSinceEpoch(s + easternOffsetSec(s), Qt::UTC);
  app/Planted.cpp: const QDateTime wall = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone(-18000));
  app/Planted.cpp: const int64_t local = utcSec - 5 * 3600;
Ask market/ instead: newYorkTime, newYorkInstant, newYorkDaysLater (SessionClock.h) or newYorkDate, newYorkDateTime, newYorkMs (NewYorkClock.h).
These sources write the session's times and marks themselves:
  app/Planted.cpp: if (minute >= 570 && minute < 960)
  app/Planted.cpp: const bool after = m >= 960;
  app/Planted.cpp: if (m < 9 * 60 + 30)
  app/Planted.cpp: if (m >= 16 * 60)
  app/Planted.cpp: const int64_t open = day * 86400 + 34200 + 18000;
  app/Planted.cpp: const int64_t close = day * 86400 + 16 * 3600;
  app/Planted.cpp: const int64_t cash = midnight + 9 * 3600 + 1800;
  app/Planted.cpp: const QTime open(9, 30);
  app/Planted.cpp: const QTime close = QTime(16, 0);
  app/Planted.cpp: const QTime at = QTime::fromString("09:30");
  app/Planted.cpp: const QDateTime start(day, QTime(14, 30), Qt::UTC);
  app/Planted.cpp: const QDateTime end = start.addSecs(23400);
  app/Planted.cpp: const int64_t summerOpen = day * 86400 + 48600;
  app/Planted.cpp: if (localSec - day * 86400 < 18 * 3600)
  app/Planted.cpp: if (minuteOfDay >= 1080)
  app/Planted.cpp: if (minuteOfDay < 720)
Ask market/ instead: kRegularOpenMinute and the other marks, kRegularSessionMinutes, isRegularSessionMinute, isCashSessionAt, sessionPhaseAt, futuresTradeDay (SessionClock.h) or regularOpenTime, regularCloseTime, regularSessionOn, futuresTradeDayStartMs (NewYorkClock.h).
These sources enumerate the day's phases themselves:
  app/Planted.cpp: enum class DeskPhase : int
  app/Planted.cpp: enum DayPart
Ask market/ instead: SessionPhase, sessionPhaseAt, usDayPartAt (SessionClock.h).
These sources write the futures month letters themselves:
  app/Allowed.cpp: const QString letters = "FGHJKMNQUVXZ";
  app/Planted.cpp: const bool month = QStringLiteral("FGHJKMNQUVXZ").contains(c);
  market/Other.cpp: const QString kMonths = QStringLiteral("FGHJKMNQUVXZ");
Ask market/ instead: futuresMonthCodes, futuresMonthOfCode, isContractTail, withoutContractTail (FuturesMonthCodes.h).
These sources do civil-date arithmetic by hand:
  app/Planted.cpp: return era * 146097 + doe - 719468;
  app/Planted.cpp: const int weekday = int(((day % 7) + 7 + 4) % 7);
  app/Planted.cpp: const int year = 1970 + int(days / 365.2425);
  market/Other.cpp: const long z = floorDiv(t, 86400) + 719468;
Ask market/ instead: <chrono>'s calendar types (year_month_day, sys_days, weekday) or newYorkDayNumber (SessionClock.h).
]=])
if(NOT _report STREQUAL _expected)
  message(FATAL_ERROR "The guard's report differs.\n--- expected\n${_expected}--- reported\n${_report}")
endif()
file(REMOVE_RECURSE "${WORK}")
