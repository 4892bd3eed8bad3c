# Checks, with ldd, that each program loads only the libraries its code uses:
#   - the programs without a screen (HEADLESS: the sample template writer,
#     the report server and its library, the batch tool and its library, the
#     main job) load no Qt at start;
#   - the raster canvas module (RASTER) that the main job loads on its first
#     bitmap loads Qt Core and Qt Gui only, for the raster canvas of its
#     pictures and pages (Qt Gui brings Qt DBus along as its own
#     dependency): never Qt Widgets, Qt PrintSupport or any other part, since
#     it shows no window and prints to the virtual printer;
#   - a program drawing with the full Qt backend (DRAWING) does list Qt
#     Widgets, so that the check itself is seen to work;
#   - no program loads libcurl at start (NO_HTTP): those that make no HTTP
#     request (the report server makes packages and never fetches one, the
#     batch tool reads a package file, the preview reads prepared pages)
#     never, and the HTTP client of the web viewer's host and of the main job
#     loads it on the first request;
#   - a program linking libcurl itself (HTTP: the report server host's tests,
#     whose client it is) does list it, so that this part is seen to work too.
#   - no such program (NO_HTTP) loads libzip or the workbook writer at start
#     either: the first archive read and the first workbook written open them
#     (platform/rtl/LibraryOnDemand.h); nor does the main job (RASTER_HOST)
#     load libcrypto, which both bring; the HTTP program, whose libcurl
#     brings libcrypto, lists it, so that this part is seen to work too.
#   - the raster canvas module leaves undefined no symbol of this project's
#     namespace that the program loading it (RASTER_HOST, the main job) does
#     not export: it takes the graphics layer from that program, and a
#     symbol missing there would fail the first bitmap of a run;
#   -DHEADLESS=<program;...> -DRASTER=<module> -DRASTER_HOST=<program> -DDRAWING=<program>
#   -DNO_HTTP=<program;...> -DHTTP=<program>   (a list may be joined with "|")
cmake_minimum_required(VERSION 3.25)
foreach(list HEADLESS RASTER NO_HTTP)
  string(REPLACE "|" ";" ${list} "${${list}}")
endforeach()
find_program(LDD ldd REQUIRED)
function(loaded program pattern out)
  execute_process(COMMAND ${LDD} ${program} RESULT_VARIABLE rc OUTPUT_VARIABLE listing ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ldd ${program} failed (${rc}): ${err}")
  endif()
  string(REGEX MATCHALL "${pattern}" found "${listing}")
  list(REMOVE_DUPLICATES found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()
set(qt "libQt[0-9][A-Za-z]*")
set(curl "libcurl[-a-z]*")

foreach(program ${HEADLESS})
  loaded(${program} ${qt} found)
  if(found)
    message(FATAL_ERROR "${program} loads Qt at start: ${found}")
  endif()
endforeach()
foreach(program ${RASTER})
  loaded(${program} ${qt} found)
  if(NOT "libQt6Gui" IN_LIST found)
    message(FATAL_ERROR "${program} should load Qt Gui for its raster canvas, ldd found: '${found}'")
  endif()
  list(REMOVE_ITEM found libQt6Core libQt6Gui libQt6DBus)
  if(found)
    message(FATAL_ERROR "${program} loads more of Qt than Core and Gui: ${found}")
  endif()
endforeach()
find_program(NM nm REQUIRED)
function(dynamic_symbols file which out)
  execute_process(COMMAND ${NM} -D ${which} ${file} RESULT_VARIABLE rc OUTPUT_VARIABLE listing ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm -D ${which} ${file} failed (${rc}): ${err}")
  endif()
  set(${out} "${listing}" PARENT_SCOPE)
endfunction()
dynamic_symbols(${RASTER} --undefined-only needed)
dynamic_symbols(${RASTER_HOST} --defined-only exported)
string(REGEX MATCHALL "_Z[A-Za-z0-9_]*2vr[A-Za-z0-9_]*" needed "${needed}")
if(NOT needed)
  message(FATAL_ERROR "${RASTER} should take symbols of the graphics layer from its program, nm found none")
endif()
foreach(symbol ${needed})
  string(FIND "${exported}" " ${symbol}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${RASTER} needs ${symbol}, which ${RASTER_HOST} does not export")
  endif()
endforeach()

loaded(${DRAWING} ${qt} found)
if(NOT "libQt6Widgets" IN_LIST found)
  message(FATAL_ERROR "${DRAWING} should load Qt Widgets, ldd found: '${found}'")
endif()
# Programs that must load nothing that the pattern matches at start, and one
# that must (the check's control).
function(none_load_at_start pattern programs)
  foreach(program ${programs})
    loaded(${program} ${pattern} found)
    if(found)
      message(FATAL_ERROR "${program} loads ${found} at start")
    endif()
  endforeach()
endfunction()
function(loads_at_start program pattern why)
  loaded(${program} ${pattern} found)
  if(NOT found)
    message(FATAL_ERROR "${program} should load ${pattern}, ${why}; ldd found none")
  endif()
endfunction()
none_load_at_start(${curl} "${NO_HTTP}")
loads_at_start(${HTTP} ${curl} "which it links")
none_load_at_start("lib(zip|xlsxwriter)\\.so[.0-9]*" "${NO_HTTP}")
none_load_at_start("libcrypto\\.so[.0-9]*" "${RASTER_HOST}")
loads_at_start(${HTTP} "libcrypto\\.so[.0-9]*" "which its libcurl brings")
message(STATUS "no Qt at start in: ${HEADLESS}; Qt Core and Gui only in: ${RASTER}; no libcurl, libzip or workbook writer at start in: ${NO_HTTP}")
