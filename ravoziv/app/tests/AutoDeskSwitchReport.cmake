# Runs the automated desk's self-test with a report path and holds the report to the run: the
# file must exist, carry every check line the run printed, in order and nothing else, include
# both halves of the checks and no failure.
#   cmake -DEXE=<program> -DREPORT=<file> -P AutoDeskSwitchReport.cmake
file(REMOVE ${REPORT})
set(ENV{QUORVANE_AUTODESKTEST} ${REPORT})
execute_process(COMMAND ${EXE} RESULT_VARIABLE _rc ERROR_VARIABLE _err OUTPUT_QUIET)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "the self-test exited with ${_rc}:\n${_err}")
endif()
if(NOT EXISTS ${REPORT})
  message(FATAL_ERROR "no report at ${REPORT}")
endif()
file(READ ${REPORT} _report)
# Labels may hold ";", which a CMake list would eat: hidden while the lines are collected.
string(REPLACE ";" "@SEMICOLON@" _escaped "${_err}")
string(REGEX MATCHALL "autodesk: (PASS|FAIL) [^\n]*\n" _printed "${_escaped}")
string(REPLACE ";" "" _printed "${_printed}")
string(REPLACE "@SEMICOLON@" ";" _printed "${_printed}")
if(NOT _report STREQUAL _printed)
  message(FATAL_ERROR "the report differs from the printed checks:\n--- report\n${_report}\n--- printed\n${_printed}")
endif()
foreach(_label "autodesk: PASS defaults carry a london and a cash session"
               "autodesk: PASS asia: 02:59 closes it, before London"
               "autodesk: PASS day: 2 trades, -9.00 pts"
               "autodesk: PASS rules out of range fall back to the defaults and say so")
  string(FIND "${_report}" "${_label}" _at)
  if(_at LESS 0)
    message(FATAL_ERROR "the report lacks \"${_label}\"")
  endif()
endforeach()
string(FIND "${_report}" "autodesk: FAIL" _fail)
if(NOT _fail LESS 0)
  message(FATAL_ERROR "the report records a failure:\n${_report}")
endif()
string(FIND "${_err}" "autodesk: ALL PASS (0 failure(s))" _summary)
if(_summary LESS 0)
  message(FATAL_ERROR "no passing summary:\n${_err}")
endif()
