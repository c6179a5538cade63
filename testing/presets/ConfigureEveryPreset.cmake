# Configures every configure preset that a source tree's CMakePresets.json offers, each into a
# scratch binary folder of its own, and fails naming each preset whose configure failed. A preset
# that only builds on some other machine is a README command that fails for a new developer, and
# a build nobody configures rots unseen; reading the list from the file covers a new preset too.
#   cmake -DSOURCE_DIR=<tree> -DSCRATCH=<folder> -P ConfigureEveryPreset.cmake
# The scratch folder of a run is new and removed afterwards, so two runs never share one, no run
# leaves anything behind and the source tree is left as it was; a failed configure's output is
# printed instead.
if(NOT SOURCE_DIR OR NOT SCRATCH)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<tree> -DSCRATCH=<folder> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
set(_presets_file ${SOURCE_DIR}/CMakePresets.json)
if(NOT EXISTS ${_presets_file})
  message(FATAL_ERROR "${_presets_file} does not exist")
endif()
file(READ ${_presets_file} _json)
string(JSON _count ERROR_VARIABLE _json_error LENGTH "${_json}" configurePresets)
if(_json_error)
  message(FATAL_ERROR "${_presets_file} has no readable configurePresets: ${_json_error}")
endif()

string(RANDOM LENGTH 12 ALPHABET abcdefghijklmnopqrstuvwxyz0123456789 _tag)
set(_run ${SCRATCH}/run-${_tag})
if(EXISTS ${_run})
  message(FATAL_ERROR "${_run} exists already")
endif()
file(MAKE_DIRECTORY ${_run})

set(_configured "")
set(_failed "")
math(EXPR _last "${_count} - 1")
foreach(_i RANGE ${_last})
  string(JSON _name GET "${_json}" configurePresets ${_i} name)
  # A hidden preset is only a base for others: CMake refuses to configure it by name.
  string(JSON _hidden ERROR_VARIABLE _no_hidden GET "${_json}" configurePresets ${_i} hidden)
  if(NOT _no_hidden AND _hidden)
    continue()
  endif()
  set(_binary ${_run}/${_name})
  # -B wins over the preset's binaryDir, so the checkout's own build folders stay untouched.
  execute_process(COMMAND ${CMAKE_COMMAND} --preset ${_name} -B ${_binary}
                  WORKING_DIRECTORY ${SOURCE_DIR}
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  if(_rc EQUAL 0 AND NOT EXISTS ${_binary}/CMakeCache.txt)
    set(_rc "configured somewhere other than ${_binary}")
  endif()
  if(_rc EQUAL 0)
    list(APPEND _configured ${_name})
  else()
    list(APPEND _failed ${_name})
    message("Preset ${_name} did not configure (${_rc}):\n${_out}")
  endif()
  file(REMOVE_RECURSE ${_binary})
endforeach()
file(REMOVE_RECURSE ${_run})

list(JOIN _configured " " _configured_text)
message("Presets that configured: ${_configured_text}")
if(_failed)
  list(JOIN _failed " " _failed_text)
  message(FATAL_ERROR "Presets that did not configure: ${_failed_text}")
endif()
