# The rings' producer number and the coalescer's lane cache are read on every push. Compiled the
# default way into position-independent code, each read is a call into the C library for the
# thread's storage, and the compiler takes that call to clobber every floating-point register of
# the push's caller; a compare-and-swap claim then waits for the spilled values' stores. This
# check reads the relocations of the data library's objects and fails when any of them reaches
# either variable through the calling kind of thread-storage access.
#
#   cmake -DLIBRARY=<libravoziv_data.a> -DREADELF=<readelf> -DLISTING=<scratch file> -P RingThreadStorageCheck.cmake
#
# The listing goes through a file, read line by line for the two names: a build with debug
# information lists a few hundred megabytes of relocations, which a pattern over one string would
# take minutes to search.
execute_process(COMMAND ${READELF} -rW ${LIBRARY} OUTPUT_FILE ${LISTING} RESULT_VARIABLE _status)
if(NOT _status EQUAL 0)
  message(FATAL_ERROR "readelf could not read ${LIBRARY}")
endif()
file(STRINGS ${LISTING} _uses REGEX "t_ringProducer|t_tickLane")
file(REMOVE ${LISTING})
list(LENGTH _uses _count)
if(_count EQUAL 0)
  message(FATAL_ERROR "no object of ${LIBRARY} reads the rings' thread storage: the check sees nothing")
endif()
set(_calls "")
foreach(_use IN LISTS _uses)
  if(_use MATCHES "TLSGD|TLSLD|TLSDESC|TLS_GD|TLS_LD")
    string(APPEND _calls "  ${_use}\n")
  endif()
endforeach()
if(NOT _calls STREQUAL "")
  message(FATAL_ERROR "the rings' thread storage is read through a call:\n${_calls}")
endif()
message(STATUS "${_count} reads of the rings' thread storage, each one load")
