# Compiler launcher, warnings, sanitizers and the helpers every directory uses.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  # Base dir makes hits portable across clones and worktrees; sloppiness is needed for PCH.
  set(_launcher ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_NOHASHDIR=1
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()

# Unity builds (the ci preset): the application groups and the test executables compile a batch
# of sources per translation unit. The dev preset leaves them off, so a missing include shows.
option(QUORVANE_UNITY_BUILD "Build the application groups and the tests as unity builds" OFF)
# Batches this large compile each shared header a few dozen times less; on two cores a batch of a
# group still takes well under a minute.
set(QUORVANE_UNITY_BATCH_SIZE 24 CACHE STRING "Sources per unity translation unit")
set(QUORVANE_TEST_UNITY_BATCH_SIZE 16 CACHE STRING "Test sources per unity translation unit")
# What test sources add to the build type's options: in the ci build they are not optimised,
# which halves what they cost to compile; the groups they test stay optimised.
set(QUORVANE_TEST_COMPILE_OPTIONS $<$<CONFIG:CI>:-O0>)

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

# Linking with lld where it is installed (the bootstrap installs it): every test executable links
# the whole application, and the default linker spends seconds on each of them.
option(QUORVANE_USE_LLD "Link with lld when the compiler can" ON)
if(QUORVANE_USE_LLD AND NOT APPLE)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" QUORVANE_HAVE_LLD)
  if(QUORVANE_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-missing-field-initializers)
endif()
# A Release build keeps each function in a section of its own, so the terminal's link gathers the
# code a desk runs function by function (cmake/terminal-hot-text.ld) rather than a whole source's
# code wherever one of its functions runs. The other presets keep their objects as they were.
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT APPLE)
  add_compile_options(-ffunction-sections)
endif()

# Build-time tools (a target with QUORVANE_NO_SANITIZER set) are built plain: they run during
# the build, where a sanitizer report about an uninstrumented library would stop it.
set(_sanitized "$<NOT:$<BOOL:$<TARGET_PROPERTY:QUORVANE_NO_SANITIZER>>>")
if(QUORVANE_SANITIZER STREQUAL "address")
  add_compile_options("$<${_sanitized}:-fsanitize=address,undefined;-fno-omit-frame-pointer;-fno-sanitize-recover=undefined>")
  add_link_options("$<${_sanitized}:-fsanitize=address,undefined>")
elseif(QUORVANE_SANITIZER STREQUAL "thread")
  add_compile_options("$<${_sanitized}:-fsanitize=thread;-fno-omit-frame-pointer>")
  add_link_options("$<${_sanitized}:-fsanitize=thread>")
endif()

# Fuzz builds instrument the libraries the fuzzers reach, so coverage guides them inside and
# AddressSanitizer sees their memory; undefined behaviour stops the run like a crash, so
# libFuzzer keeps the input. The function-type check is left out: clang 14 cannot emit its
# prologue data for the Beast and Asio templates of the broker clients ("Cannot represent a
# difference across sections"), and a call through a mistyped function pointer is not a fault
# the parsers can make.
set(QUORVANE_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
    -fno-sanitize=function)
function(quorvane_fuzz_instrument target)
  if(QUORVANE_FUZZ)
    target_compile_options(${target} PRIVATE ${QUORVANE_FUZZ_FLAGS})
  endif()
endfunction()

# Under the thread sanitizer, an executable that runs Qt links the unit that shows Qt's
# cross-thread hand-offs to the sanitizer (testing/sanitizers). Elsewhere nothing changes.
function(quorvane_thread_handoffs target)
  if(QUORVANE_SANITIZER STREQUAL "thread")
    target_link_libraries(${target} PRIVATE quorvane_qt_handoffs)
  endif()
endfunction()

# Adds every source and header of the calling directory to a target. Directories own
# their file lists this way so that parallel work on different classes never collides.
# Inside an application group `ravoziv` names that group's own library: `ravoziv` itself is
# only the sum of the groups and compiles nothing.
function(quorvane_glob_sources target)
  cmake_parse_arguments(G "" "" "EXCLUDE" ${ARGN})
  if(target STREQUAL "ravoziv" AND QUORVANE_GROUP_TARGET)
    set(target ${QUORVANE_GROUP_TARGET})
  endif()
  file(GLOB _srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(_ex IN LISTS G_EXCLUDE)
    list(REMOVE_ITEM _srcs ${CMAKE_CURRENT_SOURCE_DIR}/${_ex})
  endforeach()
  if(_srcs)
    target_sources(${target} PRIVATE ${_srcs})
  endif()
endfunction()

# One test executable per directory group, made of every tests/*.cpp of the calling
# directory. GUI tests run headless; settings and app data go to QStandardPaths test mode.
#
# With QUORVANE_UNITY_BUILD (the ci preset) the tests compile as unity batches too, so test
# sources of one directory share their file-scope names within a batch. A source whose helpers
# clash with a neighbour's is listed after APART and compiles on its own; renaming the helper to
# something more specific works as well. BATCH sets a directory's own batch size, for test files
# that each name their helpers alike.
function(quorvane_add_test_dir name)
  cmake_parse_arguments(T "QT;FAST_UNWIND" "BATCH" "LIBS;LABELS;APART" ${ARGN})
  if(NOT T_BATCH)
    set(T_BATCH ${QUORVANE_TEST_UNITY_BATCH_SIZE})
  endif()
  file(GLOB _tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT _tsrcs)
    return()
  endif()
  add_executable(${name} ${_tsrcs})
  if(QUORVANE_UNITY_BUILD)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                          UNITY_BUILD_BATCH_SIZE ${T_BATCH})
    foreach(_apart IN LISTS T_APART)
      set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${_apart} TARGET_DIRECTORY ${name}
                                  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
  endif()
  target_compile_options(${name} PRIVATE ${QUORVANE_TEST_COMPILE_OPTIONS})
  if(T_QT)
    target_link_libraries(${name} PRIVATE quorvane_testkit quorvane_testmain ${T_LIBS})
    quorvane_reuse_test_pch(${name})
    quorvane_thread_handoffs(${name})
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock quorvane_gtest_main ${T_LIBS})
  endif()
  # FAST_UNWIND: tests that hold TLS handshakes to a deadline. OpenSSL allocates at every step,
  # and the exact unwind the address-sanitizer run takes on each allocation (so leaks made
  # through Qt's frames match their suppressions) makes a handshake overrun it; the
  # frame-pointer unwind is enough for leaks in our code and OpenSSL's. Later options win.
  set(_unwind "")
  if(T_FAST_UNWIND AND QUORVANE_SANITIZER STREQUAL "address")
    set(_unwind "ASAN_OPTIONS=string_append::fast_unwind_on_malloc=1")
  endif()
  quorvane_register_gtests(${name} LABELS "${T_LABELS}" ENVIRONMENT_MODIFICATION "${_unwind}")
endfunction()

# Registers a GoogleTest executable with CTest: one test per suite, or per run of at most
# QUORVANE_TEST_CHUNK cases of a larger suite (cmake/QuorvaneDiscoverTests.cmake). The list
# is written when the executable links, so ctest never writes it, however many runs overlap.
set(QUORVANE_TEST_CHUNK 25 CACHE STRING "Most cases of one suite that one CTest test runs")
set(QUORVANE_DISCOVER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/QuorvaneDiscoverTests.cmake)
function(quorvane_register_gtests name)
  cmake_parse_arguments(R "" "ENVIRONMENT_MODIFICATION" "LABELS" ${ARGN})
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.cmake)
  set(_include ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  string(REPLACE ";" "," _labels "${R_LABELS}")
  add_custom_command(TARGET ${name} POST_BUILD
    # A sanitizer's leak report at the end of a listing is not a finding; the tests report theirs.
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${name}> -DNAME=${name} -DOUT=${_out}
            -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR} -DCHUNK=${QUORVANE_TEST_CHUNK} -DTIMEOUT=300
            -DLABELS=${_labels} -DENVIRONMENT=QT_QPA_PLATFORM=offscreen
            -DENVMOD=${R_ENVIRONMENT_MODIFICATION} -P ${QUORVANE_DISCOVER_SCRIPT}
    BYPRODUCTS ${_out}
    VERBATIM)
  file(CONFIGURE OUTPUT ${_include} CONTENT
"if(EXISTS [==[${_out}]==])
  include([==[${_out}]==])
else()
  add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
endfunction()

# Globbed sources can gain Q_OBJECT headers without moc noticing: the moc step only
# reruns when a file it scanned changes. A generated header listing the target's sources is
# one of those files, so the moc step reruns whenever the list does. Call after the last
# source has been added.
function(quorvane_moc_follow_sources target)
  get_target_property(_srcs ${target} SOURCES)
  list(FILTER _srcs EXCLUDE REGEX "_sources_stamp\\.h$")
  list(JOIN _srcs "\n// " _srcs)
  set(_stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources_stamp.h)
  file(CONFIGURE OUTPUT ${_stamp} CONTENT "// Sources of ${target}, so moc rescans when they change.\n// ${_srcs}\n")
  target_sources(${target} PRIVATE ${_stamp})
endfunction()

# The application's Qt headers are precompiled once (the `ravoziv_pch` object library) and
# reused by every target that compiles against Qt, test executables included. GCC accepts a
# precompiled header only under the same code model, so an executable is compiled as PIC like
# the libraries are (the objects still link into a PIE executable).
function(quorvane_reuse_qt_pch target)
  if(NOT TARGET ravoziv_pch)
    return()
  endif()
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "EXECUTABLE")
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${target} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIC})
  endif()
  # The header is built instrumented in a fuzz build (fuzz/CMakeLists.txt), and clang refuses a
  # precompiled header whose sanitizers differ from the unit's: a reuser compiles as it does.
  quorvane_fuzz_instrument(${target})
  target_precompile_headers(${target} REUSE_FROM ravoziv_pch)
endfunction()

# The test executables' precompiled header (ravoziv/CMakeLists.txt), with the options their
# sources compile under; the Qt one where a tree has no tests.
function(quorvane_reuse_test_pch target)
  if(NOT TARGET quorvane_test_pch)
    quorvane_reuse_qt_pch(${target})
    return()
  endif()
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "EXECUTABLE")
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${target} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIC})
  endif()
  target_compile_options(${target} PRIVATE ${QUORVANE_TEST_COMPILE_OPTIONS})
  target_precompile_headers(${target} REUSE_FROM quorvane_test_pch)
endfunction()

# The ci build compiles a library of the test kit as unity batches too, in batches of a dozen:
# its sources are many small answer tables, each with its own constants.
function(quorvane_unity_batches target)
  if(QUORVANE_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                          UNITY_BUILD_BATCH_SIZE 12)
  endif()
endfunction()
