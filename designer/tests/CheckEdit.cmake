# Runs vessa-edit on a copy of a sample template: it lists the objects; on
# the offscreen platform it draws the text and script editor (and the
# expression builder) into a picture and cancels, leaving the template as it
# was; an unknown object and a missing screen stop it with a message.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(template ${WORK}/orders-by-customer.lrf)
file(COPY_FILE ${SAMPLES}/reports/orders-by-customer.lrf ${template})
set(env ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=${WORK}/config)

execute_process(COMMAND ${env} ${EDIT} ${template} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT rc EQUAL 0 OR NOT out MATCHES "1\tMemo[0-9]+\tTvrMemoView" OR NOT out MATCHES "\tTvrBandView")
  message(FATAL_ERROR "vessa-edit did not list the objects (${rc}):\n${out}\n${err}")
endif()
string(REGEX MATCH "Memo[0-9]+\tTvrMemoView" first "${out}")
string(REGEX REPLACE "\t.*" "" memo "${first}")

file(SHA256 ${template} before)
execute_process(COMMAND ${env} VESSA_EDIT_SNAPSHOT=${WORK}/editor.png ${EDIT} ${template} ${memo}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
file(SHA256 ${template} after)
if(NOT rc EQUAL 1 OR NOT before STREQUAL after)
  message(FATAL_ERROR "vessa-edit: a cancelled editor changed the template or did not end as cancelled (${rc}):\n${out}\n${err}")
endif()
file(SIZE ${WORK}/editor.png size)
if(size LESS 2000)
  message(FATAL_ERROR "vessa-edit: the editor was not drawn (${size} bytes)")
endif()

execute_process(COMMAND ${env} VESSA_EDIT_SNAPSHOT=${WORK}/plain.png ${EDIT} --plain ${template} ${memo}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
file(SIZE ${WORK}/plain.png size)
if(NOT rc EQUAL 1 OR size LESS 2000)
  message(FATAL_ERROR "vessa-edit --plain: the plain editor was not drawn (${rc}, ${size} bytes):\n${err}")
endif()

execute_process(COMMAND ${env} VESSA_EDIT_SNAPSHOT=${WORK}/builder.png ${EDIT} --expression ${template}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
file(SIZE ${WORK}/builder.png size)
if(NOT rc EQUAL 1 OR size LESS 2000)
  message(FATAL_ERROR "vessa-edit --expression: the builder was not drawn (${rc}, ${size} bytes):\n${err}")
endif()

execute_process(COMMAND ${env} ${EDIT} ${template} NoSuchObject RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT rc EQUAL 1 OR NOT err MATCHES "has no object NoSuchObject")
  message(FATAL_ERROR "vessa-edit on an unknown object (${rc}):\n${out}\n${err}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
                        ${EDIT} ${template} ${memo}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT rc EQUAL 1 OR NOT err MATCHES "nothing is shown")
  message(FATAL_ERROR "vessa-edit without a screen did not stop with its message (${rc}):\n${out}\n${err}")
endif()
file(REMOVE_RECURSE ${WORK}/config)
