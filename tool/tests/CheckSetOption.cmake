# Runs the main job with --set over the sample order lines: --help shows the
# option, an unknown property or a bad value fails with a message, and
# PrintIfEmpty=0 gives no page over an empty source but the normal page over
# one record (PrintIfEmpty=1 still gives a page over no records).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(template ${SAMPLES}/reports/order-lines.lrf)
set(connection "Driver=SQLite3;Database=${SAMPLES}/sales.db")
set(select "SELECT id, order_id, product, CAST(qty * price AS REAL) AS amount FROM order_lines")

execute_process(COMMAND ${RUN} --help RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(FIND "${out}" "--set NAME=VALUE" at)
if(NOT rc EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "--help did not print the usage with --set (${rc}):\n${out}\n${err}")
endif()

foreach(bad "NoSuchProperty=1" "PrintIfEmpty=maybe" "ReportType=rtSometimes")
  execute_process(COMMAND ${RUN} --set ${bad} ${template} "${connection}" ${WORK}/bad "Lines=${select}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${err}" "--set" at)
  if(rc EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "--set ${bad} was not refused with a message (${rc}):\n${out}\n${err}")
  endif()
endforeach()

# NAME: the run; SETTING: the --set value; WHERE: the rows; PAGES: pages expected.
foreach(run "empty-off;PrintIfEmpty=0;WHERE 0;0" "one-off;PrintIfEmpty=0;WHERE id = 1;1"
            "empty-on;PrintIfEmpty=1;WHERE 0;1")
  list(GET run 0 name)
  list(GET run 1 setting)
  list(GET run 2 where)
  list(GET run 3 expected)
  execute_process(COMMAND ${RUN} --set ${setting} --set ShowProgress=False ${template} "${connection}" ${WORK}/${name}
                          "Lines=${select} ${where}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "vessa-run --set ${setting} (${where}) failed (${rc}):\n${out}\n${err}")
  endif()
  if(NOT EXISTS ${WORK}/${name}/order-lines.lhp)
    message(FATAL_ERROR "${name}: no prepared-pages file")
  endif()
  string(FIND "${out}" ": ${expected} page(s)" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name}: expected ${expected} page(s):\n${out}")
  endif()
endforeach()
message(STATUS "--set runs as expected")
