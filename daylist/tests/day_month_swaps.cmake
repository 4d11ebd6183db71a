# Compiles day_month_swaps.cpp once per case: SWAP=0 must compile, so that
# the headers and the right order are sound, and every other case must be
# refused by the compiler. Run with -DCOMPILER=... -DSOURCE=... -DINCLUDE=...
file(STRINGS ${SOURCE} cases REGEX "^#elif SWAP == [0-9]+$")
list(TRANSFORM cases REPLACE "^#elif SWAP == " "")
if(NOT cases)
  message(FATAL_ERROR "no swap cases in ${SOURCE}")
endif()

function(compile swap result_var output_var)
  execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only -I${INCLUDE} -DSWAP=${swap}
                          ${SOURCE}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output
                  TIMEOUT 60)
  set(${result_var} ${result} PARENT_SCOPE)
  set(${output_var} ${output} PARENT_SCOPE)
endfunction()

compile(0 result output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the right order does not compile:\n${output}")
endif()
set(compiled "")
foreach(swap IN LISTS cases)
  compile(${swap} result output)
  if(result EQUAL 0)
    list(APPEND compiled ${swap})
  endif()
endforeach()
if(compiled)
  message(FATAL_ERROR "these swaps compile, see ${SOURCE}: ${compiled}")
endif()
list(LENGTH cases count)
message(STATUS "all ${count} swaps refused")
