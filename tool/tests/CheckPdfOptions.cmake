# Runs the main job with --pdf over the sample order lines: a bad option or a
# password on the command line is refused with a message; a 40-bit document
# that allows copying takes its passwords from the environment and opens with
# either of them; protection with no password is refused; protection without
# a level warns and writes an open file.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(template ${SAMPLES}/reports/order-lines.lrf)
set(connection "Driver=SQLite3;Database=${SAMPLES}/sales.db")
set(select "SELECT id, order_id, product, CAST(qty * price AS REAL) AS amount FROM order_lines WHERE id < 20")

foreach(bad "NoSuchOption=1" "SecurityLevel=56" "AllowPrint=maybe" "OwnerPassword=secret")
  execute_process(COMMAND ${RUN} --pdf ${bad} ${template} "${connection}" ${WORK}/bad "Lines=${select}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${err}" "--pdf" at)
  if(NOT rc EQUAL 2 OR at EQUAL -1)
    message(FATAL_ERROR "--pdf ${bad} was not refused with a message (${rc}):\n${out}\n${err}")
  endif()
endforeach()

set(ENV{VESSA_PDF_OWNER_PASSWORD} "Boss 1")
set(ENV{VESSA_PDF_USER_PASSWORD} "reader")
execute_process(COMMAND ${RUN} --pdf UseSecurity=1 --pdf SecurityLevel=40 --pdf AllowCopy=True --pdf Author=Vessa
                        ${template} "${connection}" ${WORK}/protected "Lines=${select}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the protected run failed (${rc}):\n${out}\n${err}")
endif()
foreach(text "${out}" "${err}")
  foreach(password "reader" "Boss 1")
    string(FIND "${text}" "${password}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "a password was printed:\n${text}")
    endif()
  endforeach()
endforeach()
set(pdf ${WORK}/protected/order-lines.pdf)
foreach(pw "reader" "Boss 1")
  execute_process(COMMAND qpdf --password=${pw} --check ${pdf} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "qpdf --check with ${pw} (${rc}):\n${out}\n${err}")
  endif()
endforeach()
execute_process(COMMAND qpdf --check ${pdf} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(rc EQUAL 0)
  message(FATAL_ERROR "the protected PDF opened without a password")
endif()
execute_process(COMMAND qpdf --password=reader --show-encryption ${pdf} OUTPUT_VARIABLE enc)
# 0x7FFFF0C0 + 0x210
if(NOT enc MATCHES "R = 2" OR NOT enc MATCHES "P = 2147480272" OR NOT enc MATCHES "extract for any purpose: allowed"
   OR NOT enc MATCHES "print high resolution: not allowed")
  message(FATAL_ERROR "unexpected encryption:\n${enc}")
endif()

unset(ENV{VESSA_PDF_OWNER_PASSWORD})
unset(ENV{VESSA_PDF_USER_PASSWORD})
# Protection with no password at all would encrypt with empty passwords:
# refused before anything is written, whatever the level.
foreach(level "" "--pdf;SecurityLevel=40" "--pdf;SecurityLevel=128")
  execute_process(COMMAND ${RUN} --pdf UseSecurity=1 ${level} ${template} "${connection}" ${WORK}/nopassword
                          "Lines=${select}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${err}" "no password is set" at)
  if(NOT rc EQUAL 2 OR at EQUAL -1 OR EXISTS ${WORK}/nopassword)
    message(FATAL_ERROR "protection without a password was not refused (${level}: ${rc}):\n${out}\n${err}")
  endif()
endforeach()
set(ENV{VESSA_PDF_USER_PASSWORD} "reader")
execute_process(COMMAND ${RUN} --pdf UseSecurity=1 ${template} "${connection}" ${WORK}/open "Lines=${select}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(FIND "${err}" "warning" at)
if(NOT rc EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "protection without a level did not warn (${rc}):\n${out}\n${err}")
endif()
execute_process(COMMAND qpdf --show-encryption ${WORK}/open/order-lines.pdf OUTPUT_VARIABLE enc)
if(NOT enc MATCHES "File is not encrypted")
  message(FATAL_ERROR "protection without a level encrypted the file:\n${enc}")
endif()
unset(ENV{VESSA_PDF_USER_PASSWORD})
message(STATUS "the PDF options of the main job work")
