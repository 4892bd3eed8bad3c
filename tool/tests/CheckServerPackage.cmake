# Runs the main job's package commands on the sample server project: both
# reports give a whole package whose entries come in the package's order,
# the package unpacks into a folder with a well-formed ReportCommands.xml,
# the batch tool prepares the package file as it is, and a package that
# carries a server error ends with status 1.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(project ${SAMPLES}/server/Sales.ldr)

execute_process(COMMAND ${RUN} --package ${project} ${WORK}/sales.pkg OrdersByCustomer CityOrders City=Singapore
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX MATCH "OrdersByCustomer\\.lrf.*orders\\.xml.*cityorders\\.xml.*ReportCommands\\.xml" order "${out}")
if(NOT rc EQUAL 0 OR NOT order)
  message(FATAL_ERROR "--package did not list the whole package in order (${rc}):\n${out}\n${err}")
endif()

execute_process(COMMAND ${RUN} --unpack-package ${WORK}/sales.pkg ${WORK}/unpacked
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/unpacked/cityorders.xml)
  message(FATAL_ERROR "--unpack-package failed (${rc}):\n${out}\n${err}")
endif()
execute_process(COMMAND xmllint --noout ${WORK}/unpacked/ReportCommands.xml ${WORK}/unpacked/orders.xml
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the unpacked documents are not well formed:\n${err}")
endif()
file(READ ${WORK}/unpacked/cityorders.xml packet)
string(FIND "${packet}" "Singapore" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the city parameter did not reach the query:\n${packet}")
endif()

# The viewer's engine loads the package: both reports, every row of both
# data sources (the city's orders only).
execute_process(COMMAND ${RUN} --view-package ${WORK}/sales.pkg
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "report OrdersByCustomer .*designed, [1-9][0-9]* pages prepared.*report CityOrders .*automatic table"
   OR NOT out MATCHES "data source Orders: 300 rows" OR NOT out MATCHES "data source CityOrders: [1-9][0-9]* rows")
  message(FATAL_ERROR "--view-package did not load the package (${rc}):\n${out}\n${err}")
endif()

# The batch tool takes the same package file: both reports prepared beside it.
execute_process(COMMAND ${BATCH} ${WORK}/sales.pkg RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "OrdersByCustomer: prepared" OR NOT out MATCHES "CityOrders: prepared"
   OR NOT EXISTS ${WORK}/OrdersByCustomer.lhp OR NOT EXISTS ${WORK}/CityOrders.lhp)
  message(FATAL_ERROR "vessa-batch did not prepare the package file (${rc}):\n${out}\n${err}")
endif()

# The web viewer's report: its template and data packet, prepared on one page.
execute_process(COMMAND ${RUN} --package ${project} ${WORK}/amounts.pkg CustomerAmounts
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "CustomerAmounts\\.lrf.*customertotals\\.xml.*ReportCommands\\.xml")
  message(FATAL_ERROR "--package of CustomerAmounts failed (${rc}):\n${out}\n${err}")
endif()
execute_process(COMMAND ${RUN} --view-package ${WORK}/amounts.pkg
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "report CustomerAmounts .*designed, 1 page prepared"
   OR NOT out MATCHES "data source CustomerTotals: 12 rows")
  message(FATAL_ERROR "--view-package did not load CustomerAmounts (${rc}):\n${out}\n${err}")
endif()

# A connection file that names no such database: the error form, status 1.
file(COPY ${SAMPLES}/server/ DESTINATION ${WORK}/broken)
file(WRITE ${WORK}/broken/VessaDataBaseConnectioin.xml "<c><x DataBaseName=\"other\"><ConnectionString>x</ConnectionString></x></c>")
execute_process(COMMAND ${RUN} --package ${WORK}/broken/Sales.ldr ${WORK}/broken.pkg OrdersByCustomer
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(FIND "${err}" "server error" at)
if(NOT rc EQUAL 1 OR at EQUAL -1)
  message(FATAL_ERROR "a package with a server error did not end with status 1 (${rc}):\n${out}\n${err}")
endif()
# The viewer shows the server's error and ends with status 1 too.
execute_process(COMMAND ${RUN} --view-package ${WORK}/broken.pkg
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "vessa-run: ")
  message(FATAL_ERROR "--view-package of a server error did not end with status 1 (${rc}):\n${out}\n${err}")
endif()
