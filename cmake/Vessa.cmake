# Helpers shared by every folder's CMakeLists.txt.
#
# vessa_library(<target> [DEPS <targets...>] [PCH <headers...>] [EXCLUDE <files...>] [PARTS <folders...>])
#   A static library of every *.cpp in the calling folder and in its PARTS
#   sub-folders (a folder grouped by role), not its other sub-folders, but
#   the EXCLUDE files (which a library of their own holds),
#   and, when <folder>/tests holds *.cpp files, one test executable <target>_tests
#   linked with GoogleTest and registered with CTest.
function(vessa_library target)
  cmake_parse_arguments(V "" "" "DEPS;PCH;TEST_DEPS;EXCLUDE;PARTS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(part ${V_PARTS})
    file(GLOB part_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${part}/*.cpp)
    list(APPEND srcs ${part_srcs})
  endforeach()
  foreach(excluded ${V_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(NOT srcs)
    return()  # a folder whose first sources are still to come
  endif()
  add_library(${target} STATIC ${srcs})
  set_property(GLOBAL APPEND PROPERTY VESSA_LIBRARIES ${target})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  if(V_DEPS)
    target_link_libraries(${target} PUBLIC ${V_DEPS})
  endif()
  if(V_PCH)
    target_precompile_headers(${target} PRIVATE ${V_PCH})
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests)
    add_executable(${target}_tests ${tests})
    target_link_libraries(${target}_tests PRIVATE ${target} ${V_TEST_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
    # From the engine up, each test runs in a fresh engine context.
    if(TARGET vessa_fresh_context_per_test)
      target_link_libraries(${target}_tests PRIVATE vessa_fresh_context_per_test)
    endif()
    target_compile_definitions(${target}_tests PRIVATE
      VESSA_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
      VESSA_BINARY_DIR="${PROJECT_BINARY_DIR}")
    gtest_discover_tests(${target}_tests DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()

# The standard headers almost every translation unit pulls in.
set(VESSA_STD_PCH <string> <vector> <memory> <functional> <map> <stdexcept> <cstdint> <algorithm>)

# vessa_install_folders(NAME=FOLDER ...)
#   Sets, in the install script, each NAME to the absolute path of its
#   installed FOLDER (a relative folder lies below the prefix the install is
#   given), for the install steps that write or link files themselves.
function(vessa_install_folders)
  set(code "")
  foreach(pair ${ARGN})
    string(REPLACE "=" ";" parts "${pair}")
    list(GET parts 0 name)
    list(GET parts 1 folder)
    string(APPEND code "set(${name} \"${folder}\")\n"
                       "if(NOT IS_ABSOLUTE \"\${${name}}\")\n"
                       "  set(${name} \"\${CMAKE_INSTALL_PREFIX}/\${${name}}\")\n"
                       "endif()\n")
  endforeach()
  install(CODE "${code}")
endfunction()

# ---- build time ----
# The test programs are most of the build's time: each is compiled in unity
# batches (VESSA_TEST_UNITY_BATCH sources of one program to a translation
# unit, in the order of their names, so that a change recompiles only its
# batch) over a precompiled header that every program of the same kind
# reuses instead of making its own (below).
#
# A source of a test program in a batch shares its translation unit with its
# neighbours: the names it keeps to itself (in an unnamed namespace or
# static: helpers, fixtures, constants, `using` declarations) must not be
# the names of another file of the same program, it includes no header
# inside a namespace, and a macro it defines is #undef'd at its end. So only
# the sources listed in cmake/test-unity-sources.txt go into batches; any
# other (a new file) is compiled on its own until it is listed.
# -DVESSA_TEST_UNITY_SOURCES=all -DVESSA_TEST_UNITY_BATCH=1000 puts every
# source of a program in one batch, which shows every clash at once.
set(VESSA_TEST_UNITY_BATCH 8 CACHE STRING "Sources of a test program compiled as one unity batch (0: one each)")
set(VESSA_TEST_UNITY_SOURCES listed CACHE STRING
    "Test sources in unity batches: listed (cmake/test-unity-sources.txt) or all")
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/test-unity-sources.txt VESSA_TEST_UNITY_LISTED REGEX "^[^#]")

# The headers of the test programs' precompiled headers: GoogleTest and the
# standard library for all; the Qt classes most tests use for programs that
# link Qt; the engine's most included headers for programs that link the
# engine.
set(VESSA_TEST_PCH_CORE <gtest/gtest.h> ${VESSA_STD_PCH} <set> <filesystem> <fstream> <sstream> <thread>
    <chrono> <atomic> <mutex> <optional> <cstdio> <cstdlib> <cstring> <unistd.h>)
set(VESSA_TEST_PCH_QT <QtCore/QObject> <QtCore/QString> <QtCore/QTimer> <QtGui/QImage> <QtGui/QMouseEvent>
    <QtWidgets/QApplication> <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QPushButton>
    <QtWidgets/QLineEdit> <QtWidgets/QComboBox> <QtWidgets/QCheckBox> <QtWidgets/QLabel> <QtWidgets/QListWidget>
    <QtWidgets/QTreeWidget>)
set(VESSA_TEST_PCH_ENGINE "${PROJECT_SOURCE_DIR}/platform/rtl/Cp936.h" "${PROJECT_SOURCE_DIR}/platform/rtl/Streams.h"
    "${PROJECT_SOURCE_DIR}/platform/rtl/Exceptions.h" "${PROJECT_SOURCE_DIR}/platform/rtl/Files.h"
    "${PROJECT_SOURCE_DIR}/engine/EngineState.h" "${PROJECT_SOURCE_DIR}/engine/EngineStart.h"
    "${PROJECT_SOURCE_DIR}/engine/TvrReport.h" "${PROJECT_SOURCE_DIR}/engine/TvrMemoView.h"
    "${PROJECT_SOURCE_DIR}/engine/TvrEMFPages.h" "${PROJECT_SOURCE_DIR}/engine/TvrPage.h"
    "${PROJECT_SOURCE_DIR}/engine/TvrBandView.h" "${PROJECT_SOURCE_DIR}/engine/TOstraLocalize.h")

# Every target of the build: in `out`.
function(vessa_all_targets dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    vessa_all_targets(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# What a target links, directly or through the project's libraries: whether
# Qt is among them in `qt`, and the engine in `engine`.
function(vessa_linked target qt engine)
  set(todo ${target})
  set(seen "")
  set(modules FALSE)
  set(found FALSE)
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    # $<LINK_ONLY:x> names a library too.
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" t "${t}")
    if(t MATCHES "^Qt6::")
      set(modules TRUE)
    endif()
    if(t STREQUAL "vessa_engine")
      set(found TRUE)
    endif()
    if(NOT TARGET ${t})
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    set(props INTERFACE_LINK_LIBRARIES)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      list(APPEND props LINK_LIBRARIES)
    endif()
    foreach(p ${props})
      get_target_property(libs ${t} ${p})
      if(libs)
        list(APPEND todo ${libs})
      endif()
    endforeach()
  endwhile()
  set(${qt} ${modules} PARENT_SCOPE)
  set(${engine} ${found} PARENT_SCOPE)
endfunction()

# Unity batches and the shared precompiled headers for every test program
# (an executable whose name ends in _tests); called once every folder has
# added its targets, so a new test program is covered without a word.
#
# A precompiled header serves a compilation that defines every macro its
# making defined (more do no harm) with the same code-generation options
# (-fPIC where Qt is linked, -fPIE else): each kind of program, by whether
# it links Qt and the engine, has a header of its own, made by a small
# program that defines no more than all programs of its kind: one that
# links Qt Core alone and sees the headers of Qt Gui and Widgets.
function(vessa_speed_up_test_programs)
  # The headers' programs link Qt here.
  find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)
  vessa_all_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type STREQUAL "EXECUTABLE" OR NOT t MATCHES "_tests$")
      continue()
    endif()
    if(VESSA_TEST_UNITY_BATCH GREATER 0)
      set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VESSA_TEST_UNITY_BATCH})
      if(NOT VESSA_TEST_UNITY_SOURCES STREQUAL "all")
        get_target_property(dir ${t} SOURCE_DIR)
        get_target_property(sources ${t} SOURCES)
        foreach(s ${sources})
          if(s MATCHES "^\\$<")
            continue()
          endif()
          get_filename_component(full ${s} ABSOLUTE BASE_DIR ${dir})
          file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${full})
          if(NOT name IN_LIST VESSA_TEST_UNITY_LISTED)
            set_source_files_properties(${full} TARGET_DIRECTORY ${t} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
          endif()
        endforeach()
      endif()
      # A fixture of an unnamed namespace in a file of a batch is no fault.
      target_compile_options(${t} PRIVATE -Wno-subobject-linkage)
    endif()
    get_target_property(own ${t} PRECOMPILE_HEADERS)
    if(own)
      continue()  # a program with a header of its own keeps it
    endif()
    vessa_linked(${t} qt engine)
    set(headers ${VESSA_TEST_PCH_CORE})
    set(libs GTest::gtest)
    set(kind core)
    if(qt)
      string(APPEND kind _qt)
      list(APPEND headers ${VESSA_TEST_PCH_QT})
      list(APPEND libs Qt6::Core)
    endif()
    if(engine)
      string(APPEND kind _engine)
      list(APPEND headers ${VESSA_TEST_PCH_ENGINE})
      list(APPEND libs vessa_engine)
    endif()
    set(carrier vessa_test_pch_${kind})
    if(NOT TARGET ${carrier})
      add_executable(${carrier} ${PROJECT_SOURCE_DIR}/cmake/TestPchCarrier.cpp)
      target_link_libraries(${carrier} PRIVATE ${libs})
      target_include_directories(${carrier} PRIVATE ${PROJECT_SOURCE_DIR})
      if(qt)
        target_include_directories(${carrier} SYSTEM PRIVATE $<TARGET_PROPERTY:Qt6::Gui,INTERFACE_INCLUDE_DIRECTORIES>
                                   $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)
      endif()
      target_precompile_headers(${carrier} PRIVATE ${headers})
    endif()
    target_precompile_headers(${t} REUSE_FROM ${carrier})
  endforeach()
endfunction()
