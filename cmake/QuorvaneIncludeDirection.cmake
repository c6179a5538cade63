# Script mode: fails when a source of GROUP includes a header of a group it may not reach.
#   cmake -DGROUP=core -DREACH=core,market -DALLOWED=journal/X.h -DROOT=<ravoziv dir>
#         -DFILES=<file listing the sources, one a line> -DSTAMP=<touched on success> -P this
# A folder under ROOT counts as a group; headers are included as "group/File.h" (or <...>).
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" _reach "${REACH}")
string(REPLACE "," ";" _allowed "${ALLOWED}")
file(STRINGS "${FILES}" _files)
set(_errors "")
foreach(_file IN LISTS _files)
  if(_file STREQUAL "")
    continue()
  endif()
  file(STRINGS "${_file}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][A-Za-z0-9_]+/")
  foreach(_line IN LISTS _includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" _header "${_line}")
    string(REGEX REPLACE "/.*$" "" _group "${_header}")
    if(NOT IS_DIRECTORY "${ROOT}/${_group}" OR _group IN_LIST _reach OR _header IN_LIST _allowed)
      continue()
    endif()
    string(APPEND _errors "  ${_file}: #include \"${_header}\"\n")
  endforeach()
endforeach()
if(_errors)
  # Printed as it stands (an error message would be re-wrapped), then the failure itself.
  string(REPLACE ";" ", " _reach_text "${_reach}")
  message(NOTICE "${GROUP} may include only from ${_reach_text}; these includes reach upward:\n${_errors}"
          "Move what is needed down, or let the higher group register it with the lower one.")
  message(FATAL_ERROR "Upward include in ${GROUP}")
endif()
file(TOUCH "${STAMP}")
