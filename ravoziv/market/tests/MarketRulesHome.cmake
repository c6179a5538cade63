# Script mode: fails when a source outside its home writes a market rule itself instead of
# asking market/ for it. The rules are found by their tell-tale text:
#   zone     the New York time zone by name (exchange time is asked of SessionClock, NewYorkClock)
#   session  the cash session's times as literals: minutes 570 (09:30), 959 or 960 compared
#            (16:00), 9 * 60 + 30, 16 * 60 compared, seconds 34200, 57600, 16 * 3600 and
#            9 * 3600 + 1800, QTime(9, 30) and QTime(16, 0), the texts "09:30" and "16:00"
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
set(_home_month "market/FuturesMonthCodes.")
set(_home_civil "")

set(_d "[^0-9A-Za-z_.]")
set(_re_zone "America/New_York")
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
    "\"16:00(:00)?\"")
set(_re_month "FGHJKMNQUVXZ")
set(_re_civil
    "(^|[^0-9])(719468|146097|146096|36524|2440588)([^0-9]|$)"
    "%[ \t]*7[ \t]*\\)?[ \t]*\\+[ \t]*(7[ \t]*\\+[ \t]*)?(3|4|11)[ \t]*\\)[ \t]*%[ \t]*7"
    "365\\.2425")
set(_rules zone session month civil)

# One pass over each file picks the lines worth a closer look.
set(_any "America/New_York|570|959|960|34200|57600|16[ \t]*\\*|9[ \t]*\\*|QTime|9:30|16:00|FGHJKMNQUVXZ|719468|146097|146096|36524|2440588|%[ \t]*7|365\\.2425")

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

set(_ask_zone "newYorkTime, newYorkInstant (SessionClock.h) or newYorkDate, newYorkMs (NewYorkClock.h)")
set(_ask_session "kRegularOpenMinute and the other marks, isRegularSessionMinute, sessionPhaseAt, usDayPartAt (SessionClock.h) or regularOpenTime, regularCloseTime (NewYorkClock.h)")
set(_ask_month "futuresMonthCodes, futuresMonthOfCode, isContractTail, withoutContractTail (FuturesMonthCodes.h)")
set(_ask_civil "<chrono>'s calendar types (year_month_day, sys_days, weekday) or newYorkDayNumber (SessionClock.h)")
set(_title_zone "build New York time themselves")
set(_title_session "write the cash session's times themselves")
set(_title_month "write the futures month letters themselves")
set(_title_civil "do civil-date arithmetic by hand")
set(_failed OFF)
foreach(_rule IN LISTS _rules)
  if(_found_${_rule})
    message(NOTICE "These sources ${_title_${_rule}}:\n${_found_${_rule}}Ask market/ instead: ${_ask_${_rule}}.")
    set(_failed ON)
  endif()
endforeach()
if(_failed)
  message(FATAL_ERROR "Market rules outside market/")
endif()
