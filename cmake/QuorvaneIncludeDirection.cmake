# Script mode: fails when a source of GROUP includes a header of a group it may not reach.
#   cmake -DGROUP=core -DREACH=core,market -DALLOWED=journal/X.h -DROOT=<ravoziv dir>
#         -DFILES=<file listing the sources, one a line> -DSTAMP=<touched on success> -P this
# A folder under ROOT counts as a group. An include is resolved the way the compiler finds its
# header: a quoted one first beside the including file (so "../shell/X.h" and "Sibling.h" are
# read against the file's folder), then from ROOT, as <...> always is. The resolved path decides
# the group, so no spelling of the path gets round the check. A path with "." or ".." that ends
# outside ROOT is refused outright: the application reaches outside its tree only through the
# include directories of its targets.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" _reach "${REACH}")
string(REPLACE "," ";" _allowed "${ALLOWED}")
cmake_path(SET _root NORMALIZE "${ROOT}/")
file(STRINGS "${FILES}" _files)
set(_errors "")
set(_outside "")
foreach(_file IN LISTS _files)
  if(_file STREQUAL "")
    continue()
  endif()
  get_filename_component(_dir "${_file}" DIRECTORY)
  file(STRINGS "${_file}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(_line IN LISTS _includes)
    if(NOT _line MATCHES "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">]")
      continue()
    endif()
    set(_quoted OFF)
    if(CMAKE_MATCH_1 STREQUAL "\"")
      set(_quoted ON)
    endif()
    set(_header "${CMAKE_MATCH_2}")
    set(_dotted OFF)
    if(_header MATCHES "(^|/)\\.\\.?(/|$)")
      set(_dotted ON)
    endif()

    set(_resolved "")
    # Asked of the file system as written, so ".." climbs only out of folders that exist, as
    # it does for the compiler.
    if(_quoted AND EXISTS "${_dir}/${_header}")
      cmake_path(ABSOLUTE_PATH _header BASE_DIRECTORY "${_dir}" NORMALIZE OUTPUT_VARIABLE _resolved)
    endif()
    if(_resolved STREQUAL "")
      cmake_path(ABSOLUTE_PATH _header BASE_DIRECTORY "${_root}" NORMALIZE OUTPUT_VARIABLE _resolved)
    endif()

    cmake_path(IS_PREFIX _root "${_resolved}" NORMALIZE _inside)
    if(NOT _inside)
      if(_dotted)
        string(APPEND _outside "  ${_file}: #include \"${_header}\"\n")
      endif()
      continue()
    endif()
    cmake_path(RELATIVE_PATH _resolved BASE_DIRECTORY "${_root}" OUTPUT_VARIABLE _relative)
    if(NOT _relative MATCHES "/")
      continue()
    endif()
    string(REGEX REPLACE "/.*$" "" _group "${_relative}")
    if(NOT IS_DIRECTORY "${_root}${_group}" OR _group IN_LIST _reach OR _relative IN_LIST _allowed)
      continue()
    endif()
    if(_relative STREQUAL _header)
      string(APPEND _errors "  ${_file}: #include \"${_header}\"\n")
    else()
      string(APPEND _errors "  ${_file}: #include \"${_header}\" (that is ${_relative})\n")
    endif()
  endforeach()
endforeach()
if(_errors OR _outside)
  # Printed as it stands (an error message would be re-wrapped), then the failure itself.
  if(_errors)
    string(REPLACE ";" ", " _reach_text "${_reach}")
    message(NOTICE "${GROUP} may include only from ${_reach_text}; these includes reach upward:\n${_errors}"
            "Move what is needed down, or let the higher group register it with the lower one.")
  endif()
  if(_outside)
    message(NOTICE "${GROUP} includes by a relative path that leaves the application tree:\n${_outside}"
            "Reach outside ravoziv/ through an include directory of the target instead.")
  endif()
  message(FATAL_ERROR "Upward include in ${GROUP}")
endif()
file(TOUCH "${STAMP}")
