# Script mode: the direction check on a made-up project of three floors (core, data, shell) built
# with the real group functions. `data` plants every spelling of an upward include that the
# compiler really opens, each in a source of its own, beside sources that are allowed; the
# #include line reader is off, so the compile check alone must fail each planted unit and let
# the others build. `core` takes a shared precompiled header, as the application's groups do:
# one that includes a header of shell must fail core's unit, and so must one written past the
# check, whose headers nobody recorded. Then configures plant an upward target_link_libraries,
# directly, through a target in between, through generator expressions and as an archive's path,
# and must stop.
#   cmake -DREPO=<project source> -DWORK=<empty folder of this test> -DGENERATOR=<generator>
#         -DCXX=<compiler> -P this
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
set(_src ${WORK}/src)
set(_app ${_src}/app)

file(WRITE ${_src}/CMakeLists.txt [=[
cmake_minimum_required(VERSION 3.25)
project(FloorFixture CXX)
set(CMAKE_CXX_STANDARD 20)
list(APPEND CMAKE_MODULE_PATH ${REPO}/cmake)
include(QuorvaneBuild)
find_package(Qt6 REQUIRED COMPONENTS Core)
set(QUORVANE_INCLUDE_LINE_CHECK OFF)
set(FIXTURE_PCH Pch.h)
if(PLANT STREQUAL "pch")
  set(FIXTURE_PCH PchUpward.h)
endif()
add_subdirectory(app)
if(PLANT STREQUAL "direct")
  target_link_libraries(ravoziv_core PUBLIC ravoziv_shell)
elseif(PLANT STREQUAL "between")
  add_library(between INTERFACE)
  target_link_libraries(between INTERFACE ravoziv_shell)
  target_link_libraries(ravoziv_core PRIVATE between)
elseif(PLANT STREQUAL "link_only")
  target_link_libraries(ravoziv_core PRIVATE "$<LINK_ONLY:ravoziv_shell>")
elseif(PLANT STREQUAL "target_file")
  target_link_libraries(ravoziv_core INTERFACE $<TARGET_FILE:ravoziv_shell>)
elseif(PLANT STREQUAL "condition")
  target_link_libraries(ravoziv_core PRIVATE "$<$<CONFIG:>:ravoziv_shell>")
elseif(PLANT STREQUAL "archive")
  target_link_libraries(ravoziv_core PRIVATE ${CMAKE_BINARY_DIR}/app/libravoziv_shell.a)
elseif(PLANT STREQUAL "unrecorded")
  set_property(TARGET ravoziv_pch PROPERTY CXX_COMPILER_LAUNCHER "")
endif()
]=])
file(WRITE ${_app}/CMakeLists.txt [=[
add_library(ravoziv INTERFACE)
include(QuorvaneGroups)
# What the groups that are not Qt-Core-only build against, and the precompiled header they share.
add_library(ravoziv_deps INTERFACE)
target_include_directories(ravoziv_deps INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(ravoziv_deps INTERFACE Qt6::Core)
add_library(ravoziv_pch OBJECT pch.cpp)
target_link_libraries(ravoziv_pch PRIVATE ravoziv_deps)
target_precompile_headers(ravoziv_pch PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${FIXTURE_PCH})
quorvane_add_group(core)
quorvane_add_group(data QT_CORE_ONLY DEPENDS core TEMPORARILY_ALLOWED shell/Allowed.h)
quorvane_add_group(shell QT_CORE_ONLY DEPENDS data)
set(QUORVANE_FLOOR_ROOT_HEADERS Shared.h Pch.h PchUpward.h)
set(QUORVANE_FLOOR_OUTSIDE engine/public/)
quorvane_check_group_table()
]=])
foreach(_group core data shell)
  file(WRITE ${_app}/${_group}/CMakeLists.txt "quorvane_glob_sources(ravoziv)\n")
endforeach()
# data makes a header of its own in its build folder, and shell one that data may not open.
file(APPEND ${_app}/data/CMakeLists.txt [=[
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/gen/data/Generated.h "#pragma once\n#include \"shell/Shell.h\"\n")
target_include_directories(ravoziv_data PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/gen)
]=])
file(APPEND ${_app}/shell/CMakeLists.txt [=[
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/gen/shell/ShellGenerated.h "#pragma once\nint shellGenerated();\n")
target_include_directories(ravoziv_shell PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/gen)
]=])

foreach(_header core/Core.h data/Own.h shell/Shell.h shell/Shell.hpp shell/Allowed.h Shared.h Top.h)
  file(WRITE ${_app}/${_header} "#pragma once\n")
endforeach()
file(WRITE ${_app}/pch.cpp "// Compiles the shared precompiled header.\n")
file(WRITE ${_app}/Pch.h "#pragma once\n#include <vector>\n")
file(WRITE ${_app}/PchUpward.h "#pragma once\n#include <vector>\n#include \"shell/Shell.h\"\n")
file(WRITE ${_app}/core/Core.cpp "#include \"core/Core.h\"\nint core() { return 1; }\n")
file(WRITE ${_app}/shell/Shell.cpp "#include \"shell/Shell.h\"\n#include \"data/Own.h\"\nint shell() { return 3; }\n")
file(WRITE ${_src}/engine/private.h "#pragma once\n")
file(WRITE ${_src}/engine/public/api.h "#pragma once\n")
# Headers of data that reach upward themselves, where no reader of the group's file list looks.
file(WRITE ${_app}/data/Helper.inl "#include \"shell/Shell.h\"\n")
file(WRITE ${_app}/data/Helper.hpp "#pragma once\n#include \"shell/Shell.hpp\"\n")
file(WRITE ${_app}/data/extra/Bridge.h "#pragma once\n#include \"shell/Shell.h\"\n")
file(CREATE_LINK ../shell ${_app}/data/view SYMBOLIC)
file(CREATE_LINK ../shell/Shell.h ${_app}/data/Link.h SYMBOLIC)
file(CREATE_LINK ${_app}/shell ${WORK}/outside SYMBOLIC)

# Allowed: its own floor, the one below, the listed root header, the engine's public header,
# the system, the temporary allowance.
set(_allowed_sources Fine Public Temporary)
file(WRITE ${_app}/data/Fine.cpp
     "#include \"data/Own.h\"\n#include \"core/Core.h\"\n#include \"Shared.h\"\n#include <vector>\nint fine() { return 2; }\n")
file(WRITE ${_app}/data/Public.cpp "#include \"../../engine/public/api.h\"\n")
file(WRITE ${_app}/data/Temporary.cpp "#include \"shell/Allowed.h\"\n")

# Planted, with the header the report must name.
set(_planted
    "Comment|#include /* the shell's */ \"shell/Shell.h\"|shell/Shell.h"
    "LineJoin|#include \\\n  \"shell/Shell.h\"|shell/Shell.h"
    "Macro|#define UPWARD \"shell/Shell.h\"\n#include UPWARD|shell/Shell.h"
    "IncludeNext|#include_next \"shell/Shell.h\"|shell/Shell.h"
    "Import|#import \"shell/Shell.h\"|shell/Shell.h"
    "SymlinkFolder|#include \"data/view/Shell.h\"|shell/Shell.h"
    "SymlinkFile|#include \"data/Link.h\"|shell/Shell.h"
    "AbsoluteThroughSymlink|#include \"${WORK}/outside/Shell.h\"|shell/Shell.h"
    "RootHeader|#include \"Top.h\"|Top.h"
    "Inline|#include \"data/Helper.inl\"|shell/Shell.h"
    "Hpp|#include \"data/Helper.hpp\"|shell/Shell.hpp"
    "Subfolder|#include \"data/extra/Bridge.h\"|shell/Shell.h"
    "Generated|#include \"data/Generated.h\"|shell/Shell.h"
    "GeneratedAbove|#include \"shell/ShellGenerated.h\"|(build) shell/gen/shell/ShellGenerated.h"
    "Relative|#include \"../shell/Shell.h\"|shell/Shell.h"
    "DotRelative|#include \"./../shell/Shell.h\"|shell/Shell.h"
    "Climb|#include \"data/../shell/Shell.h\"|shell/Shell.h"
    "Angle|#include <shell/Shell.h>|shell/Shell.h"
    "Plain|#include \"shell/Shell.h\"|shell/Shell.h"
    "LeavesTheTree|#include \"../../engine/private.h\"|(project) engine/private.h")
foreach(_case IN LISTS _planted)
  string(REPLACE "|" ";" _parts "${_case}")
  list(GET _parts 0 _name)
  list(GET _parts 1 _text)
  file(WRITE ${_app}/data/${_name}.cpp "${_text}\n")
endforeach()

set(_configure ${CMAKE_COMMAND} -S ${_src} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX} -DREPO=${REPO})
execute_process(COMMAND ${_configure} -B ${WORK}/build RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "The clean fixture does not configure:\n${_out}")
endif()
# Keep going past the first refusal, so every planted unit is tried; two jobs, as a test may.
if(GENERATOR MATCHES "Ninja")
  set(_keep_going -k 0)
else()
  set(_keep_going -k)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build --parallel 2 -- ${_keep_going}
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
if(_rc EQUAL 0)
  message(FATAL_ERROR "The build passed with upward includes planted:\n${_out}")
endif()

set(_problems "")
foreach(_case IN LISTS _planted)
  string(REPLACE "|" ";" _parts "${_case}")
  list(GET _parts 0 _name)
  list(GET _parts 2 _header)
  string(REGEX REPLACE "([][+.*()^$?\\\\])" "\\\\\\1" _header_re "${_header}")
  if(NOT _out MATCHES "opened these headers for [^\n]*/data/${_name}\\.cpp:\n(  [^\n]*\n)*  ${_header_re} \\(")
    string(APPEND _problems "  ${_name}.cpp: not refused naming ${_header}\n")
  endif()
endforeach()
foreach(_name IN LISTS _allowed_sources)
  if(_out MATCHES "opened these headers for [^\n]*/data/${_name}\\.cpp:")
    string(APPEND _problems "  ${_name}.cpp: refused, though allowed\n")
  endif()
endforeach()
foreach(_object app/CMakeFiles/ravoziv_data.dir/data/Fine.cpp.o app/CMakeFiles/ravoziv_data.dir/data/Public.cpp.o
                app/CMakeFiles/ravoziv_data.dir/data/Temporary.cpp.o app/CMakeFiles/ravoziv_shell.dir/shell/Shell.cpp.o
                app/CMakeFiles/ravoziv_core.dir/core/Core.cpp.o)
  if(NOT EXISTS ${WORK}/build/${_object})
    string(APPEND _problems "  ${_object}: not built\n")
  endif()
endforeach()
if(EXISTS ${WORK}/build/app/CMakeFiles/ravoziv_data.dir/data/Plain.cpp.o)
  string(APPEND _problems "  Plain.cpp.o: kept after its check failed\n")
endif()
if(_problems)
  message(FATAL_ERROR "The compile check let these through:\n${_problems}--- build output\n${_out}")
endif()

# core's unit takes the precompiled header; the compiler's list then names neither it nor what it
# holds. A header of shell inside it, and a precompiled header whose headers were not recorded,
# each fail that unit.
set(_pch_plants
    "pch|  shell/Shell.h \\("
    "unrecorded|  \\(precompiled\\) [^\n]*/cmake_pch.hxx \\(taken precompiled")
foreach(_case IN LISTS _pch_plants)
  string(REPLACE "|" ";" _parts "${_case}")
  list(GET _parts 0 _plant)
  list(GET _parts 1 _named)
  execute_process(COMMAND ${_configure} -B ${WORK}/${_plant} -DPLANT=${_plant}
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "The fixture with the ${_plant} plant does not configure:\n${_out}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/${_plant} --target ravoziv_core
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  if(_rc EQUAL 0 OR NOT _out MATCHES "opened these headers for [^\n]*/core/Core\\.cpp:\n(  [^\n]*\n)*${_named}")
    message(FATAL_ERROR "core built through a precompiled header (${_plant}) that reaches upward:\n${_out}")
  endif()
endforeach()

foreach(_plant direct between link_only target_file condition archive)
  execute_process(COMMAND ${_configure} -B ${WORK}/link-${_plant} -DPLANT=${_plant}
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  if(_rc EQUAL 0 OR NOT _out MATCHES "A group links a group above it:" OR
     NOT _out MATCHES "ravoziv_core links ravoziv_shell\n")
    message(FATAL_ERROR "An upward link (${_plant}) was not refused at configure time:\n${_out}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
