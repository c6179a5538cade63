# Script mode: plants includes of the main window's header on a made-up tree, beside the
# look-alikes WindowIncluders.cmake must leave alone, and checks that the guard fails naming
# exactly the planted sources.
#   cmake -DGUARD=<WindowIncluders.cmake> -DWORK=<empty folder of this test> -P this
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
# The header's name is put together, so this script is no includer by a plain search.
set(_w "MainShellWindow")

file(WRITE "${WORK}/ravoziv/chart/Planted.cpp" "#include \"shell/${_w}.h\"\n")
file(WRITE "${WORK}/ravoziv/trading/tests/PlantedTest.cpp" "  #  include <shell/${_w}.h>\n")
file(WRITE "${WORK}/bench/Planted.h" "#include \"${_w}.h\"\n")
# The window's own sources, a place allowed by name and sources that only name the window.
file(WRITE "${WORK}/ravoziv/shell/MainShellWindow_Tray.cpp" "#include \"shell/${_w}.h\"\n")
file(WRITE "${WORK}/ravoziv/shell/filter/MainShellWindow_EventFilter.cpp" "#include \"shell/${_w}.h\"\n")
file(WRITE "${WORK}/ravoziv/app/Entry.cpp" "#include \"shell/${_w}.h\"\n")
file(WRITE "${WORK}/ravoziv/chart/LookAlike.cpp"
     "#include \"shell/${_w}Facets.h\"\n#include \"shell/ShellHost.h\"\n"
     "// #include \"shell/${_w}.h\" was here before the window became a host.\n"
     "const char* kName = \"${_w}.h\";\n")
file(WRITE "${WORK}/ravoziv/chart/MainShellWindow_Copy.cpp" "#include \"shell/${_w}.h\"\n")

execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} "-DDIRS=ravoziv;bench" -DALLOWED=ravoziv/app/Entry.cpp
                        -P "${GUARD}"
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(_rc EQUAL 0)
  message(FATAL_ERROR "The guard passed a tree with planted includes of the window:\n${_out}${_err}")
endif()
string(FIND "${_err}" "Take the window" _end)
string(SUBSTRING "${_err}" 0 ${_end} _report)

set(_expected [=[
These sources include the main window's header:
  bench/Planted.h
  ravoziv/chart/MainShellWindow_Copy.cpp
  ravoziv/chart/Planted.cpp
  ravoziv/trading/tests/PlantedTest.cpp
]=])
if(NOT _report STREQUAL _expected)
  message(FATAL_ERROR "The guard's report differs.\n--- expected\n${_expected}--- reported\n${_report}")
endif()
file(REMOVE_RECURSE "${WORK}")
