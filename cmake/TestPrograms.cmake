# GoogleTest programs, each test of which ctest finds by running the program.
#
#   add_unit_test(NAME SOURCES...)
#
# In-process tests, labelled "unit"; the caller links what they test.
#
#   add_device_test(NAME [LABEL label] SOURCES...)
#
# Tests on a fresh device per test through the device fixture (tests/support/device_fixture.h),
# labelled "device" unless LABEL says otherwise; they need devsim, the launcher and the probe
# built, and the caller adds what else they install.
include(GoogleTest)

function(add_unit_test NAME)
  add_executable(${NAME} ${ARGN})
  target_link_libraries(${NAME} PRIVATE GTest::gtest_main)
  gtest_discover_tests(${NAME} PROPERTIES LABELS unit)
endfunction()

function(add_device_test NAME)
  cmake_parse_arguments(TEST "" "LABEL" "" ${ARGN})
  if(NOT TEST_LABEL)
    set(TEST_LABEL device)
  endif()
  add_executable(${NAME} ${TEST_UNPARSED_ARGUMENTS})
  target_link_libraries(${NAME} PRIVATE device_fixture GTest::gtest_main)
  add_dependencies(${NAME} devsim tapdock test_probe)
  gtest_discover_tests(${NAME} DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120 LABELS ${TEST_LABEL})
endfunction()
