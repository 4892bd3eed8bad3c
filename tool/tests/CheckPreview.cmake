# Runs the main job with --preview over the sample order lines: without a
# screen it refuses before building anything; on the offscreen platform it
# builds, saves and opens the preview program on the saved pages, which
# draws its window into a picture and closes, with the --set values the
# main job hands on.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(template ${SAMPLES}/reports/order-lines.lrf)
set(connection "Driver=SQLite3;Database=${SAMPLES}/sales.db")
set(select "SELECT id, order_id, product, CAST(qty * price AS REAL) AS amount FROM order_lines")

execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
                        ${RUN} --preview ${template} "${connection}" ${WORK}/headless "Lines=${select}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(FIND "${err}" "no screen is present" at)
if(rc EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "--preview without a screen did not stop with its message (${rc}):\n${out}\n${err}")
endif()
if(EXISTS ${WORK}/headless)
  message(FATAL_ERROR "--preview without a screen still ran the report")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen
                        VESSA_PREVIEW_SNAPSHOT=${WORK}/preview.png
                        ${RUN} --preview --set ShowProgress=False ${template} "${connection}" ${WORK}/shown "Lines=${select}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "--preview on the offscreen platform failed (${rc}):\n${out}\n${err}")
endif()
if(NOT EXISTS ${WORK}/shown/order-lines.lhp)
  message(FATAL_ERROR "--preview: the prepared pages were not saved")
endif()
file(SIZE ${WORK}/preview.png size)
if(size LESS 2000)
  message(FATAL_ERROR "--preview: the preview window was not drawn (${size} bytes)")
endif()

# The --set values reach the preview program: two pages side by side and no
# buttons but Exit draw another window than the default one.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen
                        VESSA_PREVIEW_SNAPSHOT=${WORK}/preview-set.png
                        ${RUN} --preview --set ShowProgress=False --set InitialZoom=pzTwoPages
                        --set PreviewButtons=pbExit ${template} "${connection}" ${WORK}/shown-set "Lines=${select}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/preview-set.png)
  message(FATAL_ERROR "--preview with --set values failed (${rc}):\n${out}\n${err}")
endif()
file(SHA256 ${WORK}/preview.png plain)
file(SHA256 ${WORK}/preview-set.png set)
if(plain STREQUAL set)
  message(FATAL_ERROR "--preview: the --set values did not reach the preview window")
endif()
# The preview program itself without a display (none named, the X platform
# without DISPLAY, a DISPLAY where no server listens): it says so and ends
# with 1 rather than abort.
get_filename_component(bin ${RUN} DIRECTORY)
foreach(case "--unset=QT_QPA_PLATFORM" "QT_QPA_PLATFORM=xcb" "QT_QPA_PLATFORM=wayland" "DISPLAY=:97")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
                          ${case} ${bin}/vessa-preview ${WORK}/shown/order-lines.lhp
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  string(FIND "${err}" "vessa-preview: " named)
  string(FIND "${err}" "no display" said)
  if(NOT rc EQUAL 1 OR named EQUAL -1 OR said EQUAL -1)
    message(FATAL_ERROR "vessa-preview with ${case} and no display did not end with its message (${rc}):\n${out}\n${err}")
  endif()
endforeach()
message(STATUS "--preview runs as expected")
