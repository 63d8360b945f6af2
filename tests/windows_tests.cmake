# The tests of the Windows build: the portable suites and the Win32 facilities' own, each test
# run in its own Wine process (a crash then fails one test, not the rest; MinGW has no SEH in
# GoogleTest). Listed at test time so that building needs no Wine prefix.
set(FM_WINDOWS_TESTS
  common/path_rules_test.cpp
)
file(GLOB FM_WIN32_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/platform/win32/*_test.cpp)

foreach(source ${FM_WINDOWS_TESTS} ${FM_WIN32_TESTS})
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE fm_platform GTest::gtest GTest::gtest_main fm_warnings)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "FM_TEST_TOOLS=${CMAKE_BINARY_DIR}/tests")
endforeach()
