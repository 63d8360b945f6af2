# The tests of the Windows build: the portable suites and the Win32 facilities' own, each test
# run in its own Wine process (a crash then fails one test, not the rest; MinGW has no SEH in
# GoogleTest). Listed at test time so that building needs no Wine prefix.
set(FM_WINDOWS_TESTS
  common/path_rules_test.cpp
  common/windows_command_line_test.cpp
  host/dispatcher_test.cpp
  host/secure_address_test.cpp
  platform/http_client_test.cpp
)
# The host's commands, through the dispatcher; they share the profile's one data folder.
set(FM_WINDOWS_HOST_TESTS
  host/app_settings_test.cpp
  host/data_dir_test.cpp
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
  target_link_libraries(${name} PRIVATE fm_host fm_test_dispatch GTest::gtest_main fm_warnings)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES RESOURCE_LOCK roaming_data_folder)
endforeach()
file(GLOB FM_WIN32_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/win32/*_test.cpp)
list(FILTER FM_WIN32_TESTS EXCLUDE REGEX "/install/win32/")
# The file-system services' portable bodies that the Windows tests call.
set(FM_WIN32_TEST_BODIES
  shell_link_win_test ${CMAKE_SOURCE_DIR}/src/fs_services/shell_link_reader.cpp
  places_win_test ${CMAKE_SOURCE_DIR}/src/fs_services/places.cpp)

foreach(source ${FM_WINDOWS_TESTS} ${FM_WIN32_TESTS})
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE fm_host fm_test_dispatch fm_httplib GTest::gtest GTest::gtest_main fm_warnings)
  list(FIND FM_WIN32_TEST_BODIES ${name} at)
  if(at GREATER -1)
    math(EXPR at "${at} + 1")
    list(GET FM_WIN32_TEST_BODIES ${at} body)
    target_sources(${name} PRIVATE ${body})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "FM_TEST_TOOLS=${CMAKE_BINARY_DIR}/tests")
endforeach()

# The installation subsystem: its portable suites and its Windows half, on the prefix's real
# registry and system folder. They write the same keys, replace the same system programs and read
# the settings, so they take turns with each other and with the host's tests.
add_executable(argument_recorder tools/argument_recorder_win.cpp)
# Its entry point takes the wide command line.
target_link_options(argument_recorder PRIVATE -municode)
target_link_libraries(argument_recorder PRIVATE shell32 fm_warnings)
set_target_properties(argument_recorder PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
# The icon files beside the test programs, where the installation puts them beside the program.
foreach(variant mascot folder folder-mascot)
  configure_file(${CMAKE_SOURCE_DIR}/icons/app-icon-${variant}.ico ${CMAKE_BINARY_DIR}/tests/icons/app-icon-${variant}.ico
                 COPYONLY)
endforeach()
# Installers signed with a throw-away certificate, made on this side before the tests that verify them.
set(FM_SIGNED_INSTALLERS ${CMAKE_BINARY_DIR}/tests/signed)
add_test(NAME sign_test_installers
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install/win32/sign_installers.sh ${FM_SIGNED_INSTALLERS}
                 $<TARGET_FILE:argument_recorder>)
set_tests_properties(sign_test_installers PROPERTIES FIXTURES_SETUP signed_installers)
file(GLOB FM_INSTALL_WIN_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/install/win32/*_test.cpp)
foreach(source install/install_commands_test.cpp install/installer_name_test.cpp install/registry_integration_test.cpp
               install/uninstall_test.cpp
               ${FM_INSTALL_WIN_TESTS})
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/platform/win32)
  target_link_libraries(${name} PRIVATE fm_install fm_test_dispatch fm_httplib GTest::gtest_main fm_warnings)
  add_dependencies(${name} argument_recorder)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES RESOURCE_LOCK roaming_data_folder FIXTURES_REQUIRED signed_installers
                                  ENVIRONMENT "FM_SIGNED_INSTALLERS=${FM_SIGNED_INSTALLERS}")
endforeach()
