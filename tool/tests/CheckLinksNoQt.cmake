# Checks, with ldd, that the headless programs load no Qt library at all
# (they neither show windows nor draw pixels), and that a program drawing
# with Qt does list one, so that the check itself is seen to work.
#   -DHEADLESS=<program;...> -DDRAWING=<program>
cmake_minimum_required(VERSION 3.25)
find_program(LDD ldd REQUIRED)
function(qt_libraries program out)
  execute_process(COMMAND ${LDD} ${program} RESULT_VARIABLE rc OUTPUT_VARIABLE listing ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ldd ${program} failed (${rc}): ${err}")
  endif()
  string(REGEX MATCHALL "libQt[0-9][A-Za-z]*" found "${listing}")
  list(REMOVE_DUPLICATES found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

foreach(program ${HEADLESS})
  qt_libraries(${program} found)
  if(found)
    message(FATAL_ERROR "${program} loads Qt: ${found}")
  endif()
endforeach()
qt_libraries(${DRAWING} found)
if(NOT "libQt6Widgets" IN_LIST found)
  message(FATAL_ERROR "${DRAWING} should load Qt Widgets, ldd found: '${found}'")
endif()
message(STATUS "no Qt in: ${HEADLESS}")
