# Included by the source guards beside it: the code of one source line, without what follows
# "//"; a line inside a block comment has none.
function(code_of_line line out)
  string(REGEX REPLACE "//.*$" "" _code "${line}")
  if(_code MATCHES "^[ \t]*(\\*|/\\*)")
    set(_code "")
  endif()
  set(${out} "${_code}" PARENT_SCOPE)
endfunction()
