# Script mode: fails when a source writes a floating figure in fixed point itself instead of
# through the figure guard (market/FigureText.h, reached through core/numtext.h), which shows a
# value that is no number as the missing mark and one too large for its digits compact; printf
# and Qt write "nan", "inf" or 309 digits into the cell. Found by their tell-tale calls:
#   QString::number or QByteArray::number(x, 'f', n), QString::asprintf / snprintf with a "%f"
#   conversion,
#   QString::arg(x, width, 'f', n) and QLocale::toString(x, 'f', n).
# Writers of exact figures that another program reads back (exports, archives, orders to a
# broker, the local feed, stored settings) keep their own and are named in ALLOWED; comments
# and test folders are not read.
#   cmake -DROOTS=<dir>;<dir> -DALLOWED=<path relative to a root>,... -P this
cmake_minimum_required(VERSION 3.25)

set(_home "market/FigureText.")
set(_f "%[-+ #0']*[0-9*]*(\\.[0-9*]*)?[lLhqjzt]*[fF]")
set(_res
    "(^|[^:A-Za-z_])(QString|QByteArray)::number[ \t]*\\([^;]*'[fF]'"
    "(^|[^:A-Za-z_])QString::asprintf[ \t]*\\([^;]*\"[^\"]*${_f}"
    "(^|[^:A-Za-z_]|std::)snprintf[ \t]*\\([^;]*\"[^\"]*${_f}"
    "\\.arg[ \t]*\\([^;]*,[^;]*,[ \t]*'[fF]'"
    "\\.toString[ \t]*\\([^;]*,[ \t]*'[fF]'")
set(_any "::number|asprintf|snprintf|\\.arg|\\.toString")

string(REPLACE "," ";" _allowed "${ALLOWED}")
set(_found "")
foreach(_root IN LISTS ROOTS)
  file(GLOB_RECURSE _files RELATIVE "${_root}" "${_root}/*.cpp" "${_root}/*.h")
  foreach(_file IN LISTS _files)
    string(LENGTH "${_home}" _home_length)
    string(SUBSTRING "${_file}" 0 ${_home_length} _prefix)
    if(_file MATCHES "(^|/)tests/" OR _prefix STREQUAL _home OR _file IN_LIST _allowed)
      continue()
    endif()
    set(_folder_allowed OFF)
    foreach(_a IN LISTS _allowed)
      if(_a MATCHES "/$")
        string(LENGTH "${_a}" _a_length)
        string(SUBSTRING "${_file}" 0 ${_a_length} _a_prefix)
        if(_a_prefix STREQUAL _a)
          set(_folder_allowed ON)
        endif()
      endif()
    endforeach()
    if(_folder_allowed)
      continue()
    endif()
    file(STRINGS "${_root}/${_file}" _lines REGEX "${_any}")
    foreach(_line IN LISTS _lines)
      string(REGEX REPLACE "//.*$" "" _code "${_line}")
      if(_code MATCHES "^[ \t]*(\\*|/\\*)")
        continue()
      endif()
      # The guard's own calls carry the same 'f' (numtext::number(x, 'f', 2)): not read.
      string(REGEX REPLACE "numtext::(number|fixed)[ \t]*\\([^']*'[fF]'" "numtext_figure" _code "${_code}")
      foreach(_re IN LISTS _res)
        if(_code MATCHES "${_re}")
          string(STRIP "${_line}" _shown)
          string(APPEND _found "  ${_file}: ${_shown}\n")
          break()
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(_found)
  message(NOTICE "These sources write a floating figure in fixed point themselves:\n${_found}"
                 "Write it through numtext::number, numtext::asprintf, numtext::format or numtext::fixed "
                 "(core/numtext.h), so that no number shows the missing mark and a huge one its compact form.")
  message(FATAL_ERROR "Figures written past the figure guard")
endif()
