# The tests of the Windows build: the portable suites and the Win32 facilities' own, each test
# run in its own Wine process (a crash then fails one test, not the rest; MinGW has no SEH in
# GoogleTest). Listed at test time so that building needs no Wine prefix.
set(FM_WINDOWS_TESTS
  cloud_drive/google_tokens_test.cpp
  cloud_drive/pkce_test.cpp
  common/path_rules_test.cpp
  common/windows_command_line_test.cpp
  fs_services/file_entry_test.cpp
  host/dispatcher_test.cpp
  host/secure_address_test.cpp
  platform/http_client_test.cpp
)
# The host's commands, through the dispatcher; they share the profile's one data folder.
set(FM_WINDOWS_HOST_TESTS
  host/app_settings_test.cpp
  host/data_dir_test.cpp
  host/error_report_test.cpp
  host/host_commands_test.cpp
)
# Calls through the real dispatcher, as on Debian.
add_library(fm_test_dispatch STATIC support/command_harness.cpp)
target_include_directories(fm_test_dispatch PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(fm_test_dispatch PUBLIC fm_dispatch GTest::gtest PRIVATE fm_warnings)
foreach(source ${FM_WINDOWS_HOST_TESTS})
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE fm_host fm_test_dispatch fm_httplib GTest::gtest_main fm_warnings)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES RESOURCE_LOCK roaming_data_folder)
endforeach()
file(GLOB FM_WIN32_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/win32/*_test.cpp)

foreach(source ${FM_WINDOWS_TESTS} ${FM_WIN32_TESTS})
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE fm_host fm_fs_services fm_cloud_drive fm_shell_core fm_test_dispatch fm_httplib GTest::gtest GTest::gtest_main
                        fm_warnings)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "FM_TEST_TOOLS=${CMAKE_BINARY_DIR}/tests")
endforeach()
