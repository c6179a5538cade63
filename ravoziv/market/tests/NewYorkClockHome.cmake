# Script mode: fails when a source outside market/ names the New York time zone, so exchange
# time is asked of market/ (SessionClock, NewYorkClock) rather than built again from the zone
# database with a fallback to the machine's own zone.
#   cmake -DROOTS=<dir>;<dir> -DALLOWED=<path relative to a root>,... -P this
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" _allowed "${ALLOWED}")
set(_found "")
foreach(_root IN LISTS ROOTS)
  file(GLOB_RECURSE _files RELATIVE "${_root}" "${_root}/*.cpp" "${_root}/*.h")
  foreach(_file IN LISTS _files)
    if(_file MATCHES "(^|/)market/" OR _file MATCHES "(^|/)tests/" OR _file IN_LIST _allowed)
      continue()
    endif()
    file(STRINGS "${_root}/${_file}" _lines REGEX "America/New_York")
    foreach(_line IN LISTS _lines)
      string(STRIP "${_line}" _line)
      string(APPEND _found "  ${_file}: ${_line}\n")
    endforeach()
  endforeach()
endforeach()
if(_found)
  message(NOTICE "These sources build New York time themselves:\n${_found}"
          "Ask market/ instead: newYorkTime, newYorkInstant (SessionClock.h) or newYorkDate, newYorkMs "
          "(NewYorkClock.h).")
  message(FATAL_ERROR "New York time outside market/")
endif()
