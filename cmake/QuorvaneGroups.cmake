# Application groups: one static library per folder under ravoziv/, linked only downward.
#
#   quorvane_add_group(<name> [DEPENDS <lower groups>...] [QT_CORE_ONLY]
#                      [TEMPORARILY_ALLOWED <group/Header.h>...])
#
# creates `ravoziv_<name>` from ravoziv/<name>/ (its CMakeLists.txt adds the sources with
# `quorvane_glob_sources(ravoziv_<name>)`, tests and anything else it builds), links it to the
# groups named in DEPENDS and adds it to the sum `ravoziv`. A group is declared after every
# group it depends on, so the table in ravoziv/CMakeLists.txt reads bottom-up and cannot hold a
# cycle. A folder without a CMakeLists.txt is skipped, and so is a dependency on it; a folder
# with one but without a row stops the configure. Inside a group, `quorvane_glob_sources(ravoziv)`
# also means the group's own library.
#
# Direction is enforced on #include lines rather than left to the linker: a static library
# resolves whatever the final link brings, so an upward call would link silently. Before a
# group compiles, a script reads its sources and fails the build on an `#include "g/..."` of
# any group g that is neither the group itself nor reachable through DEPENDS. It reruns only
# when one of those sources changes, and costs a few milliseconds. Tests link the whole sum and
# are not checked.
#
# With QUORVANE_UNITY_BUILD (the ci preset) a group compiles two dozen sources per translation
# unit, so names at file scope (anonymous namespace, static) must be unique within the group;
# a clash is fixed by a more specific name, not by leaving the file out of the unity build.
# Every group except the Qt-Core-only one reuses the shared precompiled header.
#
# TEMPORARILY_ALLOWED lets single upward headers through (and links their group) while a move
# is still under way; it is meant to be empty.

set(QUORVANE_DIRECTION_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/QuorvaneIncludeDirection.cmake)

function(quorvane_add_group name)
  cmake_parse_arguments(G "QT_CORE_ONLY" "" "DEPENDS;TEMPORARILY_ALLOWED" ${ARGN})
  set(_dir ${CMAKE_CURRENT_SOURCE_DIR}/${name})
  set(_target ravoziv_${name})
  set_property(GLOBAL APPEND PROPERTY QUORVANE_GROUP_NAMES ${name})
  if(NOT EXISTS ${_dir}/CMakeLists.txt)
    return()
  endif()

  # What this group may include: itself and everything below it through DEPENDS.
  set(_deps "")
  set(_reach ${name})
  foreach(_dep IN LISTS G_DEPENDS)
    get_property(_known GLOBAL PROPERTY QUORVANE_GROUP_NAMES)
    if(NOT _dep IN_LIST _known)
      message(FATAL_ERROR "Group ${name} depends on ${_dep}, which is not declared below it")
    endif()
    if(TARGET ravoziv_${_dep})
      list(APPEND _deps ravoziv_${_dep})
      get_property(_dep_reach GLOBAL PROPERTY QUORVANE_GROUP_REACH_${_dep})
      list(APPEND _reach ${_dep} ${_dep_reach})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _reach)
  set_property(GLOBAL PROPERTY QUORVANE_GROUP_REACH_${name} ${_reach})

  add_library(${_target} STATIC)
  set_property(GLOBAL APPEND PROPERTY QUORVANE_GROUP_TARGETS ${_target})
  if(G_QT_CORE_ONLY)
    target_include_directories(${_target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${_target} PUBLIC Qt6::Core ${_deps})
  else()
    target_link_libraries(${_target} PUBLIC ravoziv_deps ${_deps})
    target_precompile_headers(${_target} REUSE_FROM ravoziv_pch)
  endif()
  foreach(_header IN LISTS G_TEMPORARILY_ALLOWED)
    string(REGEX REPLACE "/.*" "" _up ${_header})
    # Static libraries may depend on each other in a cycle; CMake repeats them on the line.
    target_link_libraries(${_target} PUBLIC ravoziv_${_up})
  endforeach()
  if(QUORVANE_UNITY_BUILD)
    set_target_properties(${_target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                          UNITY_BUILD_BATCH_SIZE ${QUORVANE_UNITY_BATCH_SIZE})
  endif()
  target_link_libraries(ravoziv INTERFACE ${_target})

  set(QUORVANE_GROUP_TARGET ${_target})
  add_subdirectory(${name})

  get_target_property(_srcs ${_target} SOURCES)
  if(NOT _srcs)
    set(_srcs "")
  endif()
  set(_compiled ${_srcs})
  list(FILTER _compiled INCLUDE REGEX "\\.(c|cpp)$")
  if(NOT _compiled)
    # A group waiting for its first source still builds, as an empty archive.
    set(_empty ${CMAKE_CURRENT_BINARY_DIR}/${_target}_empty.cpp)
    file(CONFIGURE OUTPUT ${_empty} CONTENT "// ${_target} has no sources yet.\n")
    target_sources(${_target} PRIVATE ${_empty})
    set_source_files_properties(${_empty} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  quorvane_moc_follow_sources(${_target})

  # The direction check over this group's own sources.
  set(_checked ${_srcs})
  list(FILTER _checked INCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${name}/.*\\.(c|cpp|h)$")
  set(_list ${CMAKE_CURRENT_BINARY_DIR}/${_target}_direction.txt)
  set(_stamp ${CMAKE_CURRENT_BINARY_DIR}/${_target}_direction.stamp)
  string(REPLACE ";" "\n" _lines "${_checked}")
  file(CONFIGURE OUTPUT ${_list} CONTENT "${_lines}\n")
  string(REPLACE ";" "," _reach_arg "${_reach}")
  string(REPLACE ";" "," _allowed_arg "${G_TEMPORARILY_ALLOWED}")
  add_custom_command(
    OUTPUT ${_stamp}
    COMMAND ${CMAKE_COMMAND} -DGROUP=${name} -DREACH=${_reach_arg} -DALLOWED=${_allowed_arg}
            -DROOT=${CMAKE_CURRENT_SOURCE_DIR} -DFILES=${_list} -DSTAMP=${_stamp} -P ${QUORVANE_DIRECTION_SCRIPT}
    DEPENDS ${_checked} ${_list} ${QUORVANE_DIRECTION_SCRIPT}
    COMMENT "Checking that ${name} includes only from groups below it"
    VERBATIM)
  add_custom_target(${_target}_direction DEPENDS ${_stamp})
  add_dependencies(${_target} ${_target}_direction)
endfunction()

# After the last group: every folder under ravoziv/ that builds must have its row in the table.
function(quorvane_check_group_table)
  get_property(_names GLOBAL PROPERTY QUORVANE_GROUP_NAMES)
  file(GLOB _lists ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(_list IN LISTS _lists)
    get_filename_component(_dir ${_list} DIRECTORY)
    get_filename_component(_name ${_dir} NAME)
    if(NOT _name IN_LIST _names)
      message(FATAL_ERROR "ravoziv/${_name} has no row in the group table of ravoziv/CMakeLists.txt")
    endif()
  endforeach()
endfunction()

# The check itself is tested on a made-up source of `data` that includes a header of its own
# floor, one from below and two from above (one with angle brackets): the build must name both
# upward ones and only those, and let them through once they are temporarily allowed. Relative
# paths are tested on a made-up tree of their own (below).
function(quorvane_add_direction_tests)
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/direction_check)
  file(CONFIGURE OUTPUT ${_dir}/Upward.cpp CONTENT
       "#include \"data/TradeBus.h\"\n#include \"core/Theme.h\"\n#include \"shell/MainShellWindow.h\"\n  #  include <voice/VoiceEngine.h>\n#include <QtCore/QObject>\n")
  file(CONFIGURE OUTPUT ${_dir}/files.txt CONTENT "${_dir}/Upward.cpp\n")
  set(_args -DGROUP=data -DREACH=data,core -DROOT=${CMAKE_CURRENT_SOURCE_DIR} -DFILES=${_dir}/files.txt
            -DSTAMP=${_dir}/stamp)
  add_test(NAME build.direction_rejects_upward_include
           COMMAND ${CMAKE_COMMAND} ${_args} -DALLOWED= -P ${QUORVANE_DIRECTION_SCRIPT})
  set_tests_properties(build.direction_rejects_upward_include PROPERTIES WILL_FAIL TRUE)
  add_test(NAME build.direction_names_only_the_upward_includes
           COMMAND ${CMAKE_COMMAND} ${_args} -DALLOWED= -P ${QUORVANE_DIRECTION_SCRIPT})
  set_tests_properties(build.direction_names_only_the_upward_includes PROPERTIES
    PASS_REGULAR_EXPRESSION
    "reach upward:\n  [^\n]*/Upward.cpp: #include \"shell/MainShellWindow.h\"\n  [^\n]*/Upward.cpp: #include \"voice/VoiceEngine.h\"\nMove")
  add_test(NAME build.direction_lets_temporary_allowances_through
           COMMAND ${CMAKE_COMMAND} ${_args} -DALLOWED=shell/MainShellWindow.h,voice/VoiceEngine.h
                   -P ${QUORVANE_DIRECTION_SCRIPT})

  # The same rule for paths written relative to the including file: a made-up tree of four
  # floors (with the headers in place, as the compiler would find them) whose `data` source
  # climbs out of its folder. The check must name the upward header
  # by the path the compiler opens, let the one below and the file's own neighbour through, and
  # refuse a climb out of the tree. A plain upward include stands beside them, so both forms are
  # named in one run.
  set(_tree ${_dir}/tree)
  foreach(_floor core data shell voice)
    file(MAKE_DIRECTORY ${_tree}/${_floor})
  endforeach()
  foreach(_header data/Neighbour.h core/Theme.h shell/MainShellWindow.h voice/VoiceEngine.h shell/docks/PanelDocks.h
                  shell/Plain.h)
    file(CONFIGURE OUTPUT ${_tree}/${_header} CONTENT "#pragma once\n")
  endforeach()
  file(CONFIGURE OUTPUT ${_dir}/engine/private.h CONTENT "#pragma once\n")
  file(CONFIGURE OUTPUT ${_tree}/data/Relative.cpp CONTENT
       "#include \"Neighbour.h\"\n#include \"../core/Theme.h\"\n#include \"../shell/MainShellWindow.h\"\n#include \"./../voice/VoiceEngine.h\"\n#include \"data/../shell/docks/PanelDocks.h\"\n#include \"shell/Plain.h\"\n")
  file(CONFIGURE OUTPUT ${_tree}/data/Outside.cpp CONTENT
       "#include \"../core/Theme.h\"\n#include \"../../engine/private.h\"\n")
  file(CONFIGURE OUTPUT ${_dir}/relative.txt CONTENT "${_tree}/data/Relative.cpp\n")
  file(CONFIGURE OUTPUT ${_dir}/outside.txt CONTENT "${_tree}/data/Outside.cpp\n")
  set(_rel_args -DGROUP=data -DREACH=data,core -DROOT=${_tree} -DSTAMP=${_dir}/stamp -DALLOWED=)
  add_test(NAME build.direction_resolves_relative_includes
           COMMAND ${CMAKE_COMMAND} ${_rel_args} -DFILES=${_dir}/relative.txt -P ${QUORVANE_DIRECTION_SCRIPT})
  set_tests_properties(build.direction_resolves_relative_includes PROPERTIES
    PASS_REGULAR_EXPRESSION
    "reach upward:\n  [^\n]*/Relative.cpp: #include \"../shell/MainShellWindow.h\" \\(that is shell/MainShellWindow.h\\)\n  [^\n]*/Relative.cpp: #include \"./../voice/VoiceEngine.h\" \\(that is voice/VoiceEngine.h\\)\n  [^\n]*/Relative.cpp: #include \"data/../shell/docks/PanelDocks.h\" \\(that is shell/docks/PanelDocks.h\\)\n  [^\n]*/Relative.cpp: #include \"shell/Plain.h\"\nMove")
  add_test(NAME build.direction_refuses_relative_upward_includes
           COMMAND ${CMAKE_COMMAND} ${_rel_args} -DFILES=${_dir}/relative.txt -P ${QUORVANE_DIRECTION_SCRIPT})
  set_tests_properties(build.direction_refuses_relative_upward_includes PROPERTIES WILL_FAIL TRUE)
  add_test(NAME build.direction_refuses_paths_leaving_the_tree
           COMMAND ${CMAKE_COMMAND} ${_rel_args} -DFILES=${_dir}/outside.txt -P ${QUORVANE_DIRECTION_SCRIPT})
  set_tests_properties(build.direction_refuses_paths_leaving_the_tree PROPERTIES
    PASS_REGULAR_EXPRESSION "leaves the application tree:\n  [^\n]*/Outside.cpp: #include \"../../engine/private.h\"\nReach")
endfunction()
