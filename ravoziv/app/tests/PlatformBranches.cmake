# Script mode: fails when a product source asks which Qt platform runs (the helper of
# core/NoScreen.h, QT_QPA_PLATFORM, the platform's name or its native interface, an "offscreen"
# platform text) outside the places that need a screen. Without a screen the terminal changes where its pixels go and nothing else: every
# other behaviour is the same, so the tests, which run offscreen, check what a trader runs. A
# harness or self-test mode is told by its own switch, never guessed from the platform.
# Comments are not read; test folders are skipped.
#   cmake -DROOTS=<dir>;<dir> -DALLOWED=<path relative to a root>,... -P this
cmake_minimum_required(VERSION 3.25)

set(_queries
    "(runsWithoutScreen|namesNoScreenPlatform)[ \t]*\\("
    "QT_QPA_PLATFORM"
    "platformName[ \t]*\\("
    "platformNativeInterface"
    "\"offscreen(\"|:)")
# One pass over each file picks the lines worth a closer look (the last query in any case).
set(_any "runsWithoutScreen|namesNoScreenPlatform|QT_QPA_PLATFORM|platformName|platformNativeInterface|[Oo][Ff][Ff][Ss][Cc][Rr][Ee][Ee][Nn]")

string(REPLACE "," ";" _allowed "${ALLOWED}")
set(_found "")
foreach(_root IN LISTS ROOTS)
  file(GLOB_RECURSE _files RELATIVE "${_root}" "${_root}/*.cpp" "${_root}/*.h")
  list(SORT _files)
  foreach(_file IN LISTS _files)
    if(_file MATCHES "(^|/)tests/" OR _file IN_LIST _allowed)
      continue()
    endif()
    file(STRINGS "${_root}/${_file}" _lines REGEX "${_any}")
    foreach(_line IN LISTS _lines)
      # Code only: what follows "//" and a line inside a block comment are not read.
      string(REGEX REPLACE "//.*$" "" _code "${_line}")
      if(_code MATCHES "^[ \t]*(\\*|/\\*)")
        continue()
      endif()
      string(TOLOWER "${_code}" _lower)
      foreach(_re IN LISTS _queries)
        if(_code MATCHES "${_re}" OR _lower MATCHES "${_re}")
          string(STRIP "${_line}" _shown)
          string(APPEND _found "  ${_file}: ${_shown}\n")
          break()
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(_found)
  message(NOTICE "These sources ask which Qt platform runs outside the places that need a screen:\n${_found}"
                 "Without a screen only where pixels go changes; a harness is told by its own switch. A place that "
                 "does need a screen asks runsWithoutScreen() (core/NoScreen.h) and goes on the allowed list with "
                 "the reason.")
  message(FATAL_ERROR "Platform branches outside the screen-only places")
endif()
