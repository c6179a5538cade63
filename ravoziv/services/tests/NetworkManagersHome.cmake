# Script mode: fails when a source makes a network access manager of its own. A plain
# QNetworkAccessManager lets HTTP/2 through, and over HTTP/2 Qt reads a stream in as fast as the
# peer sends it, whatever bound its reply sets on reading ahead: every outside request goes
# through services/SharedNetworkAccess (sharedNetworkAccess(), sharedGet or an
# OutsideNetworkAccess), which asks for HTTP/1.1, where the bound holds.
# Making one is `new QNetworkAccessManager`, make_unique/make_shared of one, a variable or member
# of the type itself (`QNetworkAccessManager nam;`, `... nam{this}`, `... nam(this)`), a
# temporary, or a class of one's own derived from it. Pointers and references to a manager,
# its enums and signals are not. Comments are not read; test folders are skipped.
#   cmake -DROOTS=<dir>;<dir> [-DHOME=<paths relative to a root>] -P this
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED HOME)
  set(HOME "services/SharedNetworkAccess.cpp;services/SharedNetworkAccess.h")
endif()

set(_type "QNetworkAccessManager")
set(_makes
    "new[ \t]+${_type}([^A-Za-z0-9_:]|$)"
    "make_(unique|shared)[ \t]*<[ \t]*${_type}[ \t]*>"
    "(^|[^A-Za-z0-9_:<*&])${_type}[ \t]+[A-Za-z_]"
    "(^|[^A-Za-z0-9_:])${_type}[ \t]*(\\{|\\()"
    "(^|[^:])(:|,)[ \t]*((public|protected|private|virtual)[ \t]+)*${_type}([^A-Za-z0-9_:*&]|$)")

# Code only: what follows "//" and a line inside a block comment are not read.
include("${CMAKE_CURRENT_LIST_DIR}/CodeOfLine.cmake")

set(_found "")
foreach(_root IN LISTS ROOTS)
  file(GLOB_RECURSE _files RELATIVE "${_root}" "${_root}/*.cpp" "${_root}/*.h")
  list(SORT _files)
  foreach(_file IN LISTS _files)
    if(_file MATCHES "(^|/)tests/" OR _file IN_LIST HOME)
      continue()
    endif()
    file(STRINGS "${_root}/${_file}" _lines REGEX "${_type}")
    foreach(_line IN LISTS _lines)
      code_of_line("${_line}" _code)
      foreach(_re IN LISTS _makes)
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
  message(NOTICE "These sources make a network access manager of their own:\n${_found}"
                 "Send through services/SharedNetworkAccess.h instead (sharedNetworkAccess(), sharedGet, or an "
                 "OutsideNetworkAccess where a manager of its own is needed): it asks for HTTP/1.1, where a "
                 "reply's bound on reading ahead holds.")
  message(FATAL_ERROR "Network access managers made outside SharedNetworkAccess")
endif()
