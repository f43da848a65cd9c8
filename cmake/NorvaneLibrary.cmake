# norvane_library(<folder> [DEPENDS lib...] [PACKAGES imported-target...])
# One static library per folder of the layout, built from every source in
# that folder (subfolders included). Headers are included by path from the
# project root, e.g. #include "platform/file.h".
function(norvane_library folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS;PACKAGES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  set(target norvane_${folder})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS} ${ARG_PACKAGES} Threads::Threads)
    # The standard headers every unit uses, parsed once per library.
    target_precompile_headers(${target} PRIVATE <algorithm> <cstdint> <cstring> <functional> <map>
                              <memory> <optional> <string> <string_view> <vector>)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPENDS} ${ARG_PACKAGES} Threads::Threads)
  endif()
endfunction()

# norvane_test(<name> LIBS lib...) : one GoogleTest executable from every
# source in tests/<name>/, registered with CTest test by test.
function(norvane_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp")
  if(NOT sources)
    return()
  endif()
  set(target test_${name})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  # GoogleTest's header dominates the compile time of a test source.
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <string> <vector> <memory>)
  target_compile_definitions(${target} PRIVATE
      NORVANE_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}"
      NORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # Qt keeps its runtime files in XDG_RUNTIME_DIR, and without one in a
  # directory it makes under the temporary directory; the tests give it one
  # in the build tree, which Qt wants private to the user.
  set(runtime_dir "${CMAKE_BINARY_DIR}/test-runtime")
  file(MAKE_DIRECTORY "${runtime_dir}")
  file(CHMOD "${runtime_dir}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300 ENVIRONMENT "XDG_RUNTIME_DIR=${runtime_dir}")
endfunction()
