# Runs after a test executable links (cmake -P): lists its GoogleTest cases and writes the CTest
# file that registers them, one CTest test per suite, or per run of at most CHUNK cases of a
# large suite. A process per case spent more time starting than testing; a process per suite
# keeps the cases that share a fixture together and still spreads the suite over the cores.
#
# The file is written beside and renamed into place, and only by the build: two ctest runs of
# the same tree read it and never race to write it.
#
#   -DEXE=<executable> -DNAME=<target> -DOUT=<file> -DWORKDIR=<dir> -DCHUNK=<n>
#   -DTIMEOUT=<seconds per case> -DLABELS=<a,b> -DENVIRONMENT=<A=1,B=2> [-DENVMOD=<A=op:value>]

cmake_policy(SET CMP0007 NEW)

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${EXE} --gtest_list_tests
  WORKING_DIRECTORY ${WORKDIR}
  TIMEOUT 120
  RESULT_VARIABLE _rc
  OUTPUT_VARIABLE _out
  ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${NAME} failed (${_rc}):\n${_out}\n${_err}")
endif()

# Suites in the order the executable lists them, each with its cases.
string(REPLACE ";" "\\;" _out "${_out}")
string(REPLACE "\n" ";" _lines "${_out}")
set(_suites "")
set(_suite "")
foreach(_line IN LISTS _lines)
  # A parameterised suite or case names its parameter after "#"; the name is what comes before.
  string(REGEX REPLACE "[ ]*#.*$" "" _line "${_line}")
  if(_line MATCHES "^([^ ].*)\\.$")
    set(_suite "${CMAKE_MATCH_1}")
    list(APPEND _suites "${_suite}")
    set(_cases_${_suite} "")
  elseif(_line MATCHES "^  ([^ ].*)$" AND NOT _suite STREQUAL "")
    set(_case "${CMAKE_MATCH_1}")
    # Disabled cases never run unless asked for; they get no entry, as GoogleTest skips them.
    if(NOT _case MATCHES "^DISABLED_" AND NOT _suite MATCHES "(^|/)DISABLED_")
      list(APPEND _cases_${_suite} "${_case}")
    endif()
  endif()
endforeach()

string(REPLACE "," ";" _labels "${LABELS}")
string(REPLACE "," ";" _environment "${ENVIRONMENT}")
set(_script "# Written by the build from `${NAME} --gtest_list_tests`.\n")
set(_count 0)
foreach(_suite IN LISTS _suites)
  set(_cases ${_cases_${_suite}})
  list(LENGTH _cases _n)
  if(_n EQUAL 0)
    continue()
  endif()
  # Runs of CHUNK cases; a suite that fits in one run is asked for whole.
  set(_runs "")
  if(_n LESS_EQUAL CHUNK)
    list(APPEND _runs "${_suite}.*")
    set(_names "${_suite}")
  else()
    set(_names "")
    set(_i 0)
    set(_part 1)
    while(_i LESS _n)
      math(EXPR _end "${_i} + ${CHUNK}")
      if(_end GREATER _n)
        set(_end ${_n})
      endif()
      set(_filter "")
      while(_i LESS _end)
        list(GET _cases ${_i} _case)
        list(APPEND _filter "${_suite}.${_case}")
        math(EXPR _i "${_i} + 1")
      endwhile()
      list(JOIN _filter ":" _filter)
      list(APPEND _runs "${_filter}")
      list(APPEND _names "${_suite}#${_part}")
      math(EXPR _part "${_part} + 1")
    endwhile()
  endif()
  foreach(_run _name IN ZIP_LISTS _runs _names)
    string(REGEX REPLACE "[^:]+" "x" _one "${_run}")
    string(LENGTH "${_one}" _len)
    math(EXPR _inrun "(${_len} + 1) / 2")
    if(_run MATCHES "\\*$")
      set(_inrun ${_n})
    endif()
    # A bound for a run that must end, never its measure: a suite of one or two heavy cases (a
    # window opening every panel, a terminal started eight times) takes minutes on a machine
    # loaded four times over, so no run is given less than a quarter of an hour.
    math(EXPR _timeout "${TIMEOUT} * ${_inrun}")
    if(_timeout LESS 900)
      set(_timeout 900)
    endif()
    if(_timeout GREATER 1800)
      set(_timeout 1800)
    endif()
    string(APPEND _script
      "add_test([==[${_name}]==] [==[${EXE}]==] [==[--gtest_filter=${_run}]==])\n"
      "set_tests_properties([==[${_name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==] TIMEOUT ${_timeout}"
      " SKIP_REGULAR_EXPRESSION [==[quorvane-tests: every selected test was skipped]==]")
    if(_labels)
      list(JOIN _labels ";" _l)
      string(APPEND _script " LABELS [==[${_l}]==]")
    endif()
    if(_environment)
      list(JOIN _environment ";" _e)
      string(APPEND _script " ENVIRONMENT [==[${_e}]==]")
    endif()
    if(ENVMOD)
      string(APPEND _script " ENVIRONMENT_MODIFICATION [==[${ENVMOD}]==]")
    endif()
    string(APPEND _script ")\n")
    math(EXPR _count "${_count} + 1")
  endforeach()
endforeach()

string(RANDOM LENGTH 8 _tag)
file(WRITE "${OUT}.${_tag}" "${_script}")
file(RENAME "${OUT}.${_tag}" "${OUT}")
