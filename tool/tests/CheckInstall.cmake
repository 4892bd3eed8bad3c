# Installs the build into a scratch prefix and uses it from there, as a
# user of the installed suite would: every program prints its usage with
# --help, the installed vessa-run runs the installed samples, a package of
# the installed server project (whose connection names the installed
# database) is prepared by the installed vessa-batch, a report of that
# project runs over its installed connection list, the desktop entries
# are valid with their icons in place, the native host is registered for
# Chromium from the installed files and serves the extension, and the
# installed designer previews a report of the installed sample project.
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}\n${err}")
endif()

set(ENV{QT_QPA_PLATFORM} offscreen)
foreach(program vessa-run vessa-preview vessa-batch vessa-server vessa-viewer vessa-edit)
  if(NOT EXISTS ${prefix}/bin/${program})
    message(FATAL_ERROR "${program} was not installed")
  endif()
  execute_process(COMMAND ${prefix}/bin/${program} --help RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                  TIMEOUT 60)
  string(TOLOWER "${out}" lower)
  string(FIND "${lower}" "usage: ${program}" at)
  if(NOT rc EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "${program} --help did not print its usage on standard output (${rc}):\n${out}\n${err}")
  endif()
endforeach()
foreach(library libVessaReports.so libVessaReportViewer.so libOstraReportTool.so)
  file(GLOB found ${prefix}/lib*/${library})
  if(NOT found)
    message(FATAL_ERROR "${library} was not installed")
  endif()
endforeach()

# The installed main job on the installed samples.
set(samples ${prefix}/share/vessa-reports/samples)
file(MAKE_DIRECTORY ${WORK}/run)
execute_process(COMMAND ${prefix}/bin/vessa-run --format pdf WORKING_DIRECTORY ${WORK}/run
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
string(FIND "${out}" "${samples}/sales.db" at)
if(NOT rc EQUAL 0 OR at EQUAL -1 OR NOT EXISTS ${WORK}/run/vessa-output/orders-by-customer.pdf
   OR NOT EXISTS ${WORK}/run/vessa-output/customer-letters.pdf)
  message(FATAL_ERROR "the installed vessa-run did not run the installed samples (${rc}):\n${out}\n${err}")
endif()

# A package of the installed server project, prepared by the installed batch tool.
execute_process(COMMAND ${prefix}/bin/vessa-run --package ${samples}/server/Sales.ldr ${WORK}/run/sales.vrpkg
                        OrdersByCustomer
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vessa-run --package on the installed project failed (${rc}):\n${out}\n${err}")
endif()
execute_process(COMMAND ${prefix}/bin/vessa-batch ${WORK}/run/sales.vrpkg
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 0 OR NOT out MATCHES "OrdersByCustomer: prepared" OR NOT EXISTS ${WORK}/run/OrdersByCustomer.lhp)
  message(FATAL_ERROR "the installed vessa-batch did not prepare the package (${rc}):\n${out}\n${err}")
endif()

# A report of the installed server project run by the installed main job
# over the project's connection list, written at installation with the
# installed database's path.
execute_process(COMMAND ${prefix}/bin/vessa-run ${samples}/server/Sales.ldr CustomerAmounts ${WORK}/run/project
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/run/project/CustomerAmounts.pdf)
  message(FATAL_ERROR "the installed vessa-run did not run the installed project's report (${rc}):\n${out}\n${err}")
endif()

# The desktop entries of the programs with windows, each with its icon.
foreach(program vessa-viewer vessa-preview VessaDesigner)
  set(entry ${prefix}/share/applications/${program}.desktop)
  execute_process(COMMAND desktop-file-validate ${entry} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
    message(FATAL_ERROR "${entry} is not a valid desktop entry (${rc}):\n${out}\n${err}")
  endif()
  file(STRINGS ${entry} icon REGEX "^Icon=")
  string(REPLACE "Icon=" "" icon "${icon}")
  if(NOT icon OR NOT EXISTS ${prefix}/share/icons/hicolor/scalable/apps/${icon}.svg)
    message(FATAL_ERROR "${entry} names no installed icon (${icon})")
  endif()
  execute_process(COMMAND xmllint --noout ${prefix}/share/icons/hicolor/scalable/apps/${icon}.svg
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the icon ${icon}.svg is not well formed:\n${err}")
  endif()
endforeach()
# The browser road from the installed files: the extension's folder, and
# the native host registered for Chromium by the installed command, whose
# manifest names the installed host, which starts the installed vessa-viewer
# and answers a native message (the extension's first call).
if(NOT EXISTS ${prefix}/share/vessa-reports/browser-extension/manifest.json
   OR NOT EXISTS ${prefix}/share/vessa-reports/browser-extension/page.js)
  message(FATAL_ERROR "the browser extension was not installed")
endif()
set(hosts ${WORK}/chromium-profile/NativeMessagingHosts)
execute_process(COMMAND ${prefix}/bin/vessa-install-native-host --only ${hosts}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT rc EQUAL 0 OR NOT EXISTS ${hosts}/vessa.viewer.json)
  message(FATAL_ERROR "vessa-install-native-host did not register the native host (${rc}):\n${out}\n${err}")
endif()
execute_process(COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/check_native_host_manifest.py
                        ${hosts}/vessa.viewer.json ${prefix}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed native host does not serve the extension (${rc}):\n${out}\n${err}")
endif()
message(STATUS "${out}")

# The installed designer on the installed sample project, under an X server:
# the project opens with its connection and a report is previewed.
execute_process(COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/check_installed_designer.py ${prefix}
                        ${WORK}/designer ${BUILD}/samples/server
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 400)
if(rc EQUAL 77)
  message(STATUS "${out}")
elseif(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed designer did not preview a report of the installed project (${rc}):\n${out}\n${err}")
else()
  message(STATUS "${out}")
endif()
message(STATUS "the installed suite works from ${prefix}")
