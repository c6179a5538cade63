# Script mode: fails when a source outside the reply reader reads a network reply's body itself.
# Such a read holds whatever the other side sends, however large, and is usually parsed where
# it is read, on the window's thread: every reply goes through services/ReplyReader instead,
# which caps, streams and parses off that thread.
# A reply is a name the file declares as one: `QNetworkReply* r`, `QPointer<QNetworkReply> r`,
# `r = qobject_cast<QNetworkReply*>(...)`, `QNetworkReply& r`, `auto* r = m->get(...)` (or post,
# put, sendCustomRequest, deleteResource, head, sharedGet); reading it is calling readAll,
# read, readLine, peek, skip or bytesAvailable on it, or on a qobject_cast to a reply written in
# place. Other devices (files, sockets, processes) are not replies. Comments are not read; test
# folders are skipped.
#   cmake -DROOTS=<dir>;<dir> [-DHOME=<path relative to a root>] -P this
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED HOME)
  set(HOME "services/ReplyReader.cpp")
endif()

set(_id "[A-Za-z_][A-Za-z0-9_]*")
set(_reads "(readAll|read|readLine|peek|skip|bytesAvailable)[ \t]*\\(")
set(_requests "(->|\\.)[ \t]*(get|post|put|sendCustomRequest|deleteResource|head)[ \t]*\\(|sharedGet[ \t]*\\(")
# Each captures the name in its first group.
set(_declarations
    "QNetworkReply[ \t]*\\*[ \t]*(${_id})"
    "QNetworkReply[ \t]*\\*[ \t]*const[ \t]+(${_id})"
    "QPointer[ \t]*<[ \t]*QNetworkReply[ \t]*>[ \t]+(${_id})"
    "QNetworkReply[ \t]*&[ \t]*(${_id})"
    "(${_id})[ \t]*=[ \t]*qobject_cast[ \t]*<[ \t]*QNetworkReply[ \t]*\\*[ \t]*>"
    "auto[ \t]*\\*?[ \t]*(${_id})[ \t]*=[^;=]*(${_requests})")
set(_inPlace "qobject_cast[ \t]*<[ \t]*(const[ \t]+)?QNetworkReply[ \t]*\\*[ \t]*>[ \t]*\\([^;]*\\)[ \t]*->[ \t]*${_reads}")

# Code only: what follows "//" and a line inside a block comment are not read.
include("${CMAKE_CURRENT_LIST_DIR}/CodeOfLine.cmake")

set(_found "")
foreach(_root IN LISTS ROOTS)
  file(GLOB_RECURSE _files RELATIVE "${_root}" "${_root}/*.cpp" "${_root}/*.h")
  list(SORT _files)
  foreach(_file IN LISTS _files)
    if(_file MATCHES "(^|/)tests/" OR _file STREQUAL HOME)
      continue()
    endif()
    file(STRINGS "${_root}/${_file}" _lines REGEX "QNetworkReply|${_reads}|${_requests}")
    if(NOT _lines MATCHES "QNetworkReply")
      continue()
    endif()
    # The names this file gives its replies.
    set(_names "")
    foreach(_line IN LISTS _lines)
      code_of_line("${_line}" _code)
      foreach(_re IN LISTS _declarations)
        set(_rest "${_code}")
        while(_rest MATCHES "${_re}")
          if(NOT CMAKE_MATCH_1 STREQUAL "const")
            list(APPEND _names "${CMAKE_MATCH_1}")
          endif()
          string(FIND "${_rest}" "${CMAKE_MATCH_0}" _at)
          string(LENGTH "${CMAKE_MATCH_0}" _length)
          math(EXPR _after "${_at} + ${_length}")
          string(SUBSTRING "${_rest}" ${_after} -1 _rest)
        endwhile()
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES _names)
    list(JOIN _names "|" _alternatives)
    foreach(_line IN LISTS _lines)
      code_of_line("${_line}" _code)
      if(_code MATCHES "${_inPlace}" OR (NOT _alternatives STREQUAL "" AND _code MATCHES
                                          "(^|[^A-Za-z0-9_])(${_alternatives})[ \t]*(->|\\.)[ \t]*${_reads}"))
        string(STRIP "${_line}" _shown)
        string(APPEND _found "  ${_file}: ${_shown}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(_found)
  message(NOTICE "These sources read a network reply themselves:\n${_found}"
                 "Read it through services/ReplyReader.h instead (replyreader::read, readParsed or stream): "
                 "it caps the body by its kind, streams it and parses it off the window's thread.")
  message(FATAL_ERROR "Network replies read outside the reply reader")
endif()
