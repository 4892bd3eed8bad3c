# Runs the main job on a template whose band names no data set and whose texts
# name bare field names, with the query made the report's own data set, and
# checks that the fields resolved: every order line is printed with its values.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${MAKE} ${WORK}/own.lrf RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the template was not written (${rc}): ${err}")
endif()
execute_process(COMMAND ${RUN} --format txt --set Dataset=Lines ${WORK}/own.lrf "Driver=SQLite3;Database=${DB}" ${WORK}/out
                        "Lines=SELECT id, product, qty FROM order_lines WHERE id <= 3 ORDER BY id"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vessa-run failed (${rc}):\n${out}\n${err}")
endif()
file(READ ${WORK}/out/own.txt text)
# The second line is plain ASCII in the sample data; the others are CP936.
string(FIND "${text}" "Whiteboard marker x 6" at)
if(at EQUAL -1)
  message(FATAL_ERROR "\"Whiteboard marker x 6\" is not in own.txt:\n${text}")
endif()
string(REGEX MATCHALL " x [0-9]+" printed "${text}")
list(LENGTH printed count)
if(NOT count EQUAL 3)
  message(FATAL_ERROR "expected 3 printed order lines, found ${count}:\n${text}")
endif()
message(STATUS "bare field names resolved through the report's own data set")
