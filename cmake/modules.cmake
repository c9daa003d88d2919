# Every module is one folder of sources built into one static library.
set(ORV_WARNINGS -Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 reports false overlaps inside std::string's own copies.
  list(APPEND ORV_WARNINGS -Wno-restrict)
endif()

function(orv_module name)
  cmake_parse_arguments(M "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  foreach(ex ${M_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${name}/${ex})
  endforeach()
  add_library(orv_${name} STATIC ${sources})
  target_compile_options(orv_${name} PRIVATE ${ORV_WARNINGS})
  target_include_directories(orv_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(orv_${name} PUBLIC ${M_DEPS})
endfunction()

# Where the tests find the sources, their fixtures and the built executables.
set(ORV_TEST_PATHS
  ORV_TEST_DIR="${PROJECT_SOURCE_DIR}/tests"
  ORV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  ORV_BIN_DIR="${CMAKE_BINARY_DIR}/bin")

# One test executable per folder of tests/, registered with CTest.
function(orv_tests name)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  add_executable(test_${name} ${sources})
  target_compile_options(test_${name} PRIVATE ${ORV_WARNINGS})
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(test_${name} PRIVATE ${ORV_TEST_PATHS})
  target_link_libraries(test_${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main)
  include(GoogleTest)
  gtest_discover_tests(test_${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60)
endfunction()
