# Checks, with ldd, which Qt libraries the headless programs load:
#   - the programs of the engine alone (HEADLESS) load no Qt at all;
#   - the programs that draw bitmaps without a screen (RASTER, the main job)
#     load Qt Core and Qt Gui only, for the raster canvas of their pictures
#     and pages (Qt Gui brings Qt DBus along as its own dependency): never
#     Qt Widgets, Qt PrintSupport or any other part, since they show no
#     window and print to the virtual printer;
#   - a program drawing with the full Qt backend (DRAWING) does list Qt
#     Widgets, so that the check itself is seen to work.
#   -DHEADLESS=<program;...> -DRASTER=<program;...> -DDRAWING=<program>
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
foreach(program ${RASTER})
  qt_libraries(${program} found)
  if(NOT "libQt6Gui" IN_LIST found)
    message(FATAL_ERROR "${program} should load Qt Gui for its raster canvas, ldd found: '${found}'")
  endif()
  list(REMOVE_ITEM found libQt6Core libQt6Gui libQt6DBus)
  if(found)
    message(FATAL_ERROR "${program} loads more of Qt than Core and Gui: ${found}")
  endif()
endforeach()
qt_libraries(${DRAWING} found)
if(NOT "libQt6Widgets" IN_LIST found)
  message(FATAL_ERROR "${DRAWING} should load Qt Widgets, ldd found: '${found}'")
endif()
message(STATUS "no Qt in: ${HEADLESS}; Qt Core and Gui only in: ${RASTER}")
