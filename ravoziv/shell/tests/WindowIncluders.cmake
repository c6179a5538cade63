# Script mode: fails when a source includes the main window's header outside the window's own
# sources and the few places that build or inspect the window itself. Everything else is handed
# the window as a ShellHost (shell/ShellHost.h) and includes that, so a change to the window's
# members recompiles the window and not the terminal.
#   cmake -DROOT=<project root> -DDIRS=<dir>;<dir> -DALLOWED=<path from the root>,... -P this
# The window's own sources (shell/.../MainShellWindow*.cpp) are allowed by their name.
cmake_minimum_required(VERSION 3.25)

string(REPLACE "," ";" _allowed "${ALLOWED}")
set(_files "")
foreach(_dir IN LISTS DIRS)
  file(GLOB_RECURSE _in RELATIVE "${ROOT}" "${ROOT}/${_dir}/*.cpp" "${ROOT}/${_dir}/*.h")
  list(APPEND _files ${_in})
endforeach()
list(SORT _files)
set(_found "")
foreach(_file IN LISTS _files)
  if(_file IN_LIST _allowed OR _file MATCHES "^ravoziv/shell/(.*/)?MainShellWindow[^/]*\\.(cpp|h)$")
    continue()
  endif()
  file(STRINGS "${ROOT}/${_file}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](.*/)?MainShellWindow\\.h[\">]")
  if(_lines)
    string(APPEND _found "  ${_file}\n")
  endif()
endforeach()

if(_found)
  message(NOTICE "These sources include the main window's header:\n${_found}"
                 "Take the window as a ShellHost (shell/ShellHost.h), or one of its facets; a test builds it with "
                 "testkit::makeShellWindow (testing/ShellWindows.h).")
  message(FATAL_ERROR "The main window's header included outside the window")
endif()
