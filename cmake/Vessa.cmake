# Helpers shared by every folder's CMakeLists.txt.
#
# vessa_library(<target> [DEPS <targets...>] [PCH <headers...>] [EXCLUDE <files...>])
#   A static library of every *.cpp in the calling folder (not its sub-folders)
#   but the EXCLUDE files (which a library of their own holds),
#   and, when <folder>/tests holds *.cpp files, one test executable <target>_tests
#   linked with GoogleTest and registered with CTest.
function(vessa_library target)
  cmake_parse_arguments(V "" "" "DEPS;PCH;TEST_DEPS;EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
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
