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
# Direction is enforced on what the compiler opens rather than left to the linker: a static
# library resolves whatever the final link brings, so an upward call would link silently.
# Every unit of a group compiles through tools/floorcheck, which runs the compile and then
# reads the dependency list the compiler wrote (-MD): a header that resolves, after symlinks,
# into a floor the group may not reach fails the compile, however the #include was spelt or
# whichever header brought it in; what a precompiled header holds counts as opened by every unit
# that takes it (the check records it when the header is precompiled, since GCC leaves it out of
# the list). Beside it, before a group compiles, a script reads its sources' #include lines and
# names the line of a plain upward include (`#include "g/..."` of a group g that is neither the
# group itself nor reachable through DEPENDS); it reruns only when one of those sources changes.
# At the end of the configure the target graph is walked: a group that links, directly or through
# other targets, a group outside its DEPENDS stops the configure; a generator expression is read
# for every target it names, and an archive's path for the group it belongs to. Tests link the
# whole sum and are not checked.
#
# What the compile check allows besides the floors below: the root headers named in
# QUORVANE_FLOOR_ROOT_HEADERS (the shared precompiled header) and, elsewhere in the project,
# the path prefixes in QUORVANE_FLOOR_OUTSIDE (the engine's public header, the study SDK, the
# third parties); the system's headers and the build folder outside the groups' own.
#
# With QUORVANE_UNITY_BUILD (the ci preset) a group compiles two dozen sources per translation
# unit, so names at file scope (anonymous namespace, static) must be unique within the group;
# a clash is fixed by a more specific name, not by leaving the file out of the unity build.
# Every group except the Qt-Core-only one reuses the shared precompiled header.
#
# TEMPORARILY_ALLOWED lets single upward headers through (and links their group) while a move
# is still under way; it is meant to be empty.

set(QUORVANE_DIRECTION_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/QuorvaneIncludeDirection.cmake)
# The #include line reader names the line; the made-up tree of the floor check's test turns it
# off to show that the compile check alone holds.
if(NOT DEFINED QUORVANE_INCLUDE_LINE_CHECK)
  set(QUORVANE_INCLUDE_LINE_CHECK ON)
endif()

# The compiler launcher of the groups, built first and never instrumented (it runs in the build).
if(NOT TARGET quorvane_floorcheck)
  add_executable(quorvane_floorcheck ${CMAKE_CURRENT_LIST_DIR}/../tools/floorcheck/floorcheck.cpp)
  set_target_properties(quorvane_floorcheck PROPERTIES OUTPUT_NAME quorvane-floorcheck
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools AUTOMOC OFF UNITY_BUILD OFF
                        QUORVANE_NO_SANITIZER ON)
endif()
set(QUORVANE_FLOORCHECK ${CMAKE_BINARY_DIR}/tools/quorvane-floorcheck)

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
  set_property(GLOBAL PROPERTY QUORVANE_GROUP_ALLOWED_${name} ${G_TEMPORARILY_ALLOWED})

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
    set_property(GLOBAL APPEND PROPERTY QUORVANE_GROUP_UPLINKS_${name} ravoziv_${_up})
  endforeach()
  add_dependencies(${_target} quorvane_floorcheck)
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

  # The #include lines of this group's own sources.
  if(NOT QUORVANE_INCLUDE_LINE_CHECK)
    return()
  endif()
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
# Then each group compiles through the floor check, which needs every group's name, and the
# target graph is checked once every directory has linked what it links.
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

  string(REPLACE ";" "," _all "${_names}")
  string(REPLACE ";" "|" _all_re "${_names}")
  set(_common --groups ${_all} --src ${CMAKE_CURRENT_SOURCE_DIR} --bin ${CMAKE_CURRENT_BINARY_DIR}
              --project ${PROJECT_SOURCE_DIR} --project-bin ${CMAKE_BINARY_DIR})
  if(QUORVANE_FLOOR_ROOT_HEADERS)
    string(REPLACE ";" "," _roots "${QUORVANE_FLOOR_ROOT_HEADERS}")
    list(APPEND _common --root-allowed ${_roots})
  endif()
  if(QUORVANE_FLOOR_OUTSIDE)
    string(REPLACE ";" "," _outside "${QUORVANE_FLOOR_OUTSIDE}")
    list(APPEND _common --outside-allowed ${_outside})
  endif()
  foreach(_name IN LISTS _names)
    if(NOT TARGET ravoziv_${_name})
      continue()
    endif()
    get_property(_reach GLOBAL PROPERTY QUORVANE_GROUP_REACH_${_name})
    get_property(_allowed GLOBAL PROPERTY QUORVANE_GROUP_ALLOWED_${_name})
    string(REPLACE ";" "," _reach "${_reach}")
    set(_check ${QUORVANE_FLOORCHECK} --group ${_name} --reach ${_reach} ${_common})
    if(_allowed)
      string(REPLACE ";" "," _allowed "${_allowed}")
      list(APPEND _check --allowed ${_allowed})
    endif()
    foreach(_lang C CXX)
      set_target_properties(ravoziv_${_name} PROPERTIES ${_lang}_COMPILER_LAUNCHER
                            "${_check};--;${CMAKE_${_lang}_COMPILER_LAUNCHER}")
    endforeach()
    # A precompiled header a group takes from a target of no floor (the shared Qt header) is
    # written through the check too, which records the headers it holds for the units that read
    # it; a group's own precompiled header is recorded by the group's launcher.
    get_target_property(_from ravoziv_${_name} PRECOMPILE_HEADERS_REUSE_FROM)
    if(_from AND NOT _from MATCHES "^ravoziv_(${_all_re})$")
      set_target_properties(${_from} PROPERTIES CXX_COMPILER_LAUNCHER
                            "${QUORVANE_FLOORCHECK};--precompiled;--;${CMAKE_CXX_COMPILER_LAUNCHER}")
      add_dependencies(${_from} quorvane_floorcheck)
    endif()
  endforeach()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL quorvane_check_group_links)
endfunction()

# The targets a target links, directly and through every target in between (aliases resolved,
# generator expressions read for the names they hold; imported targets end a path).
function(_quorvane_linked_closure target out)
  set(_todo ${target})
  set(_seen "")
  while(_todo)
    list(POP_FRONT _todo _t)
    if(_t IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_t})
    get_target_property(_aliased ${_t} ALIASED_TARGET)
    if(_aliased)
      list(APPEND _todo ${_aliased})
      continue()
    endif()
    get_target_property(_imported ${_t} IMPORTED)
    if(_imported)
      continue()
    endif()
    set(_links "")
    foreach(_prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(_v ${_t} ${_prop})
      if(_v)
        list(APPEND _links ${_v})
      endif()
    endforeach()
    foreach(_l IN LISTS _links)
      # A generator expression is read for every name it holds, whatever it evaluates to
      # ($<LINK_ONLY:x>, $<TARGET_FILE:x>, $<$<CONFIG:y>:x>): it is split at its delimiters, with
      # the "::" of a namespaced target kept whole. A path names the target whose archive it is.
      string(REPLACE "::" "\n" _text "${_l}")
      string(REGEX REPLACE "\\$<|[>,:]" " " _text "${_text}")
      string(REGEX MATCHALL "[^ ]+" _pieces "${_text}")
      foreach(_piece IN LISTS _pieces)
        string(REPLACE "\n" "::" _n "${_piece}")
        if(_n MATCHES "/")
          get_filename_component(_n "${_n}" NAME)
          string(REGEX REPLACE "^lib(.+)\\.(a|so)$" "\\1" _n "${_n}")
        endif()
        if(TARGET ${_n} AND NOT _n IN_LIST _seen)
          list(APPEND _todo ${_n})
        endif()
      endforeach()
    endforeach()
  endwhile()
  list(REMOVE_ITEM _seen ${target})
  set(${out} ${_seen} PARENT_SCOPE)
endfunction()

# At the end of the configure: no group links a group above it, whichever directory wrote the
# target_link_libraries and through whichever targets it passes.
function(quorvane_check_group_links)
  get_property(_names GLOBAL PROPERTY QUORVANE_GROUP_NAMES)
  set(_errors "")
  foreach(_name IN LISTS _names)
    if(NOT TARGET ravoziv_${_name})
      continue()
    endif()
    get_property(_reach GLOBAL PROPERTY QUORVANE_GROUP_REACH_${_name})
    get_property(_uplinks GLOBAL PROPERTY QUORVANE_GROUP_UPLINKS_${_name})
    # A temporary allowance links the higher group, and with it what that group reaches.
    foreach(_up IN LISTS _uplinks)
      string(REGEX REPLACE "^ravoziv_" "" _up ${_up})
      get_property(_up_reach GLOBAL PROPERTY QUORVANE_GROUP_REACH_${_up})
      list(APPEND _reach ${_up_reach})
    endforeach()
    _quorvane_linked_closure(ravoziv_${_name} _linked)
    foreach(_other IN LISTS _names)
      if(_other IN_LIST _reach OR NOT ravoziv_${_other} IN_LIST _linked)
        continue()
      endif()
      string(APPEND _errors "  ravoziv_${_name} links ravoziv_${_other}\n")
    endforeach()
  endforeach()
  if(_errors)
    message(FATAL_ERROR "A group links a group above it:\n${_errors}"
            "A group links only what its DEPENDS in the group table reach.")
  endif()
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

  # What the compiler opens: a made-up project of three floors built with these functions, each
  # spelling of an upward include planted in a source of its own, and upward links planted at
  # configure time (cmake/QuorvaneFloorsTest.cmake).
  add_test(NAME build.floors_refuse_what_the_compiler_opens
           COMMAND ${CMAKE_COMMAND} -DREPO=${PROJECT_SOURCE_DIR} -DWORK=${_dir}/floors
                   -DGENERATOR=${CMAKE_GENERATOR} -DCXX=${CMAKE_CXX_COMPILER}
                   -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/QuorvaneFloorsTest.cmake)
  # Its few units build faster than a cache lookup pays for, and a test writes nothing into the
  # developer's own compiler cache.
  set_tests_properties(build.floors_refuse_what_the_compiler_opens PROPERTIES TIMEOUT 240
                       ENVIRONMENT "CCACHE_DISABLE=1")
endfunction()
