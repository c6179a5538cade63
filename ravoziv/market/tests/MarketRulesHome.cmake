# Script mode: fails when a source outside its home writes a market rule itself instead of
# asking market/ for it. The rules are found by what they mean, in the forms code takes:
#   zone     a New York clock built by hand: the zone by name, an offset rule of SessionClock
#            (easternOffsetSec and its kin) called to shift an instant, a zone of a fixed offset
#            (QTimeZone(-18000), fromSecondsAheadOfUtc, Qt::OffsetFromUTC with its offset) or
#            four or five hours added to an instant (newYorkTime, newYorkDateTime answer)
#   session  a session clock written out: the cash session's New York times as literals
#            (minutes 570, 959 or 960 compared, 9 * 60 + 30, 16 * 60 compared, seconds 34200,
#            57600, 16 * 3600 and 9 * 3600 + 1800, QTime(9, 30) and QTime(16, 0), "09:30" and
#            "16:00"); the session in UTC (13:30, 14:30, 20:00 or 21:00 on a line that names UTC,
#            52200, 48600, 75600 seconds of the day, 72000 added) or its length (23400 s,
#            23400000 ms); the futures reopen and break by hand (17 or 18 * 3600, 61200, 64800
#            seconds, 1020 or 1080 or 17 or 18 * 60 compared); and a New York minute compared
#            with a number that is one of the day's marks, whose values are read from
#            market/SessionClock.h itself
#   phase    an enumeration of the day's phases: an enum most of whose values (at least two)
#            are parts of the trading day (pre-market, regular, after-hours, overnight, Globex,
#            evening, weekend, holiday); SessionPhase is the one
#   month    the futures month letters "FGHJKMNQUVXZ" (FuturesMonthCodes.h)
#   civil    hand-written civil-date arithmetic: the days-from-civil constants (719468, 146097,
#            146096, 36524, 2440588), a weekday from a day count ("(d % 7 + 4) % 7"), a year
#            from the mean Gregorian year (365.2425); civil dates come from <chrono>
# Comments are not read; a user text that quotes a time ("Cash open (09:30)") is not a rule.
# Test folders are skipped.
#   cmake -DROOTS=<dir>;<dir> -DALLOWED=<rule>:<path relative to a root>,... -P this
cmake_minimum_required(VERSION 3.25)

# Where each rule lives: a path prefix relative to a root; civil-date arithmetic has no home
# at all, market/ included.
set(_home_zone "market/")
set(_home_session "market/")
set(_home_phase "market/")
set(_home_month "market/FuturesMonthCodes.")
set(_home_civil "")

# The day's marks, as market/ writes them: every "inline constexpr int k...Minute = N;" of the
# session clock of a root.
set(_marks "")
foreach(_root IN LISTS ROOTS)
  if(EXISTS "${_root}/market/SessionClock.h")
    file(STRINGS "${_root}/market/SessionClock.h" _mark_lines REGEX "constexpr int k[A-Za-z]+Minute = [0-9]+;")
    foreach(_mark_line IN LISTS _mark_lines)
      string(REGEX REPLACE ".*= ([0-9]+);.*" "\\1" _mark "${_mark_line}")
      list(APPEND _marks ${_mark})
    endforeach()
  endif()
endforeach()
list(REMOVE_DUPLICATES _marks)
string(REPLACE ";" "|" _marks_re "${_marks}")

set(_d "[^0-9A-Za-z_.]")
set(_re_zone
    "America/New_York"
    "(easternOffsetSec|centralOffsetSec|newYorkWallOffsetSec|newYorkOffsetSec|centralEuropeanOffsetSec)[ \t]*\\("
    "QTimeZone[ \t]*[({][ \t]*[-+]?[ \t]*[0-9]"
    "fromSecondsAheadOfUtc"
    "Qt::OffsetFromUTC[ \t]*,"
    "setOffsetFromUtc[ \t]*\\("
    "[-+][ \t]*[45][ \t]*\\*[ \t]*3600(000)?([^0-9]|$)"
    "[-+][ \t]*(14400|18000)(000)?[ \t]*([^0-9* \t]|$)")
set(_minute_name "[A-Za-z_.>-]*([mM]inute|[eE]tMin|[nN]yMin)[A-Za-z]*")
set(_re_session
    "(^|${_d})(570|959|34200|57600)(${_d}|$)"
    "([<>]=?|==)[ \t]*960(${_d}|$)"
    "(^|${_d})960[ \t]*[<>]"
    "(^|[^0-9])9[ \t]*\\*[ \t]*60[ \t]*\\+[ \t]*30([^0-9]|$)"
    "([<>]=?|==)[ \t]*16[ \t]*\\*[ \t]*60([^0-9]|$)"
    "(^|[^0-9])16[ \t]*\\*[ \t]*3600([^0-9]|$)"
    "(^|[^0-9])9[ \t]*\\*[ \t]*3600[ \t]*\\+[ \t]*1800([^0-9]|$)"
    "QTime([ \t]+[A-Za-z_][A-Za-z0-9_]*)?[ \t]*[({][ \t]*0?9[ \t]*,[ \t]*30[ \t]*[,)}]"
    "QTime([ \t]+[A-Za-z_][A-Za-z0-9_]*)?[ \t]*[({][ \t]*16[ \t]*,[ \t]*0?0[ \t]*[,)}]"
    "\"0?9:30(:00)?\""
    "\"16:00(:00)?\""
    "QTime([ \t]+[A-Za-z_][A-Za-z0-9_]*)?[ \t]*[({][ \t]*1[34][ \t]*,[ \t]*30[ \t]*[,)}].*([Uu][Tt][Cc])"
    "QTime([ \t]+[A-Za-z_][A-Za-z0-9_]*)?[ \t]*[({][ \t]*2[01][ \t]*,[ \t]*0?0[ \t]*[,)}].*([Uu][Tt][Cc])"
    "(^|${_d})(52200|48600|75600)(${_d}|$)"
    "\\+[ \t]*72000(${_d}|$)"
    "(^|${_d})23400(000)?(${_d}|$)"
    "(^|[^0-9])1[78][ \t]*\\*[ \t]*3600([^0-9]|$)"
    "(^|${_d})(61200|64800)(${_d}|$)"
    "([<>]=?|==)[ \t]*(1020|1080)(${_d}|$)"
    "([<>]=?|==)[ \t]*1[78][ \t]*\\*[ \t]*60([^0-9]|$)")
if(_marks_re)
  list(APPEND _re_session "${_minute_name}[ \t]*([<>]=?|==|!=)[ \t]*(${_marks_re})(${_d}|$)"
       "(^|${_d})(${_marks_re})[ \t]*([<>]=?|==|!=)[ \t]*${_minute_name}")
endif()
# An enumerator that names a part of the trading day.
set(_phase_word "^[A-Za-z0-9_]*(PreMarket|Premarket|PreOpen|BeforeOpen|Pre|Rth|RTH|Regular|AfterHours|AfterClose|Post|PostMarket|Evening|Overnight|Globex|Weekend|Holiday)$")
set(_re_month "FGHJKMNQUVXZ")
set(_re_civil
    "(^|[^0-9])(719468|146097|146096|36524|2440588)([^0-9]|$)"
    "%[ \t]*7[ \t]*\\)?[ \t]*\\+[ \t]*(7[ \t]*\\+[ \t]*)?(3|4|11)[ \t]*\\)[ \t]*%[ \t]*7"
    "365\\.2425")
set(_rules zone session month civil)

# One pass over each file picks the lines worth a closer look.
set(_any "America/New_York|570|959|960|34200|57600|16[ \t]*\\*|9[ \t]*\\*|QTime|9:30|16:00|FGHJKMNQUVXZ|719468|146097|146096|36524|2440588|%[ \t]*7|365\\.2425|OffsetSec|QTimeZone|fromSecondsAheadOfUtc|OffsetFromU|3600|14400|18000|52200|48600|75600|72000|23400|61200|64800|1020|1080|[mM]inute|[eE]tMin|[nN]yMin")

string(REPLACE "," ";" _allowed "${ALLOWED}")
foreach(_rule IN LISTS _rules)
  set(_found_${_rule} "")
endforeach()
foreach(_root IN LISTS ROOTS)
  file(GLOB_RECURSE _files RELATIVE "${_root}" "${_root}/*.cpp" "${_root}/*.h")
  foreach(_file IN LISTS _files)
    if(_file MATCHES "(^|/)tests/")
      continue()
    endif()
    file(STRINGS "${_root}/${_file}" _lines REGEX "${_any}")
    foreach(_line IN LISTS _lines)
      # Code only: what follows "//" and a line inside a block comment are not read.
      string(REGEX REPLACE "//.*$" "" _code "${_line}")
      if(_code MATCHES "^[ \t]*(\\*|/\\*)")
        continue()
      endif()
      foreach(_rule IN LISTS _rules)
        string(LENGTH "${_home_${_rule}}" _home_length)
        string(SUBSTRING "${_file}" 0 ${_home_length} _prefix)
        if((_home_length GREATER 0 AND _prefix STREQUAL _home_${_rule}) OR "${_rule}:${_file}" IN_LIST _allowed)
          continue()
        endif()
        foreach(_re IN LISTS _re_${_rule})
          if(_code MATCHES "${_re}")
            string(STRIP "${_line}" _shown)
            string(APPEND _found_${_rule} "  ${_file}: ${_shown}\n")
            break()
          endif()
        endforeach()
      endforeach()
    endforeach()
  endforeach()
endforeach()

# The phase rule reads whole enumerations: an enum most of whose values are parts of the day.
set(_found_phase "")
foreach(_root IN LISTS ROOTS)
  file(GLOB_RECURSE _files RELATIVE "${_root}" "${_root}/*.cpp" "${_root}/*.h")
  foreach(_file IN LISTS _files)
    if(_file MATCHES "(^|/)tests/" OR _file MATCHES "^${_home_phase}" OR "phase:${_file}" IN_LIST _allowed)
      continue()
    endif()
    file(STRINGS "${_root}/${_file}" _enum_lines REGEX "(^|[^A-Za-z0-9_])enum([^A-Za-z0-9_]|$)")
    if(NOT _enum_lines)
      continue()
    endif()
    file(READ "${_root}/${_file}" _text)
    # Comments out, and the list separators CMake would split at.
    string(REGEX REPLACE "//[^\n]*" "" _text "${_text}")
    string(REPLACE ";" "," _text "${_text}")
    string(REGEX MATCHALL "(^|[^A-Za-z0-9_])enum[ \t\n]+[^{}(),=]*\\{[^{}]*\\}" _enums "${_text}")
    foreach(_enum IN LISTS _enums)
      string(REGEX REPLACE "^[^e]*enum" "enum" _enum "${_enum}")
      string(REGEX REPLACE "[ \t\n]*\\{.*" "" _head "${_enum}")
      string(REGEX REPLACE "[ \t\n]+" " " _head "${_head}")
      string(REGEX REPLACE "^[^{]*\\{|\\}$" "" _body "${_enum}")
      string(REPLACE "," ";" _values "${_body}")
      set(_total 0)
      set(_named "")
      foreach(_value IN LISTS _values)
        string(REGEX REPLACE "=.*" "" _value "${_value}")
        string(STRIP "${_value}" _value)
        if(_value STREQUAL "")
          continue()
        endif()
        math(EXPR _total "${_total} + 1")
        if(_value MATCHES "${_phase_word}")
          string(REGEX REPLACE "${_phase_word}" "\\1" _word "${_value}")
          list(APPEND _named ${_word})
        endif()
      endforeach()
      list(REMOVE_DUPLICATES _named)
      list(LENGTH _named _phases)
      math(EXPR _half "(${_total} + 1) / 2")
      if(_phases GREATER_EQUAL 2 AND _phases GREATER_EQUAL _half)
        string(APPEND _found_phase "  ${_file}: ${_head}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

set(_ask_zone "newYorkTime, newYorkInstant, newYorkDaysLater (SessionClock.h) or newYorkDate, newYorkDateTime, newYorkMs (NewYorkClock.h)")
set(_ask_session "kRegularOpenMinute and the other marks, kRegularSessionMinutes, isRegularSessionMinute, isCashSessionAt, sessionPhaseAt, futuresTradeDay (SessionClock.h) or regularOpenTime, regularCloseTime, regularSessionOn, futuresTradeDayStartMs (NewYorkClock.h)")
set(_ask_phase "SessionPhase, sessionPhaseAt, usDayPartAt (SessionClock.h)")
set(_ask_month "futuresMonthCodes, futuresMonthOfCode, isContractTail, withoutContractTail (FuturesMonthCodes.h)")
set(_ask_civil "<chrono>'s calendar types (year_month_day, sys_days, weekday) or newYorkDayNumber (SessionClock.h)")
set(_title_zone "build New York time themselves")
set(_title_session "write the session's times and marks themselves")
set(_title_phase "enumerate the day's phases themselves")
set(_title_month "write the futures month letters themselves")
set(_title_civil "do civil-date arithmetic by hand")
set(_failed OFF)
foreach(_rule IN ITEMS zone session phase month civil)
  if(_found_${_rule})
    message(NOTICE "These sources ${_title_${_rule}}:\n${_found_${_rule}}Ask market/ instead: ${_ask_${_rule}}.")
    set(_failed ON)
  endif()
endforeach()
if(_failed)
  message(FATAL_ERROR "Market rules outside market/")
endif()
