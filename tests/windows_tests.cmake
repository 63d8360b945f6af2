# The tests of the Windows build: the portable suites and the Win32 facilities' own, each program
# run in one Wine process. Starting Wine costs about a second and there are hundreds of cases; the
# price is that a crash fails the rest of its program (MinGW has no SEH in GoogleTest), which
# --output-on-failure shows with the case it stopped in.
function(fm_add_wine_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FILTER" "PROPERTIES")
  if(NOT arg_FILTER)
    set(arg_FILTER "*")
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_filter=${arg_FILTER})
  if(arg_PROPERTIES)
    set_tests_properties(${name} PROPERTIES ${arg_PROPERTIES})
  endif()
endfunction()
# Of the file-system services' suites these are not here: places_test, trash_test and
# system_open_test test the POSIX places (mount table, XDG folders), trash and desktop opener,
# whose Win32 halves have their own tests under win32/; external_archiver_test runs a stand-in
# archiver found through PATH by a symbolic link.
set(FM_WINDOWS_TESTS
  cloud_drive/google_tokens_test.cpp
  cloud_drive/pkce_test.cpp
  common/ascii_case_test.cpp
  common/json_test.cpp
  common/panic_test.cpp
  common/path_rules_test.cpp
  common/paths_in_flight_test.cpp
  common/percent_coding_test.cpp
  common/task_runtime_test.cpp
  common/windows_command_line_test.cpp
  fs_services/directory_listing_test.cpp
  fs_services/entry_list_json_test.cpp
  fs_services/file_entry_test.cpp
  fs_services/file_preview_test.cpp
  fs_services/file_search_test.cpp
  fs_services/file_system_commands_test.cpp
  fs_services/folder_modes_test.cpp
  fs_services/item_commands_test.cpp
  fs_services/new_file_templates_test.cpp
  fs_services/pdf_preview_test.cpp
  fs_services/plain_transfer_test.cpp
  fs_services/reveal_target_test.cpp
  fs_services/shell_link_reader_test.cpp
  fs_services/thumbnails_test.cpp
  fs_services/transfer_commands_test.cpp
  fs_services/transfer_engine_test.cpp
  fs_services/zip_archive_test.cpp
  dispatch/dispatcher_test.cpp
  dispatch/item_change_lane_test.cpp
  platform/http_client_test.cpp
  platform/network_address_test.cpp
)
# The host's commands and the cloud drive's, through the dispatcher; they share the profile's one
# data folder (and the cloud drive's, its folder in Downloads).
set(FM_WINDOWS_HOST_TESTS
  cloud_drive/drive_files_test.cpp
  cloud_drive/sign_in_test.cpp
  cloud_drive/token_store_test.cpp
  dispatch/command_lanes_test.cpp
  host/app_settings_test.cpp
  host/data_dir_test.cpp
  host/error_report_test.cpp
  host/host_commands_test.cpp
)
# Calls through the real dispatcher, as on Debian.
add_library(fm_test_dispatch STATIC support/command_harness.cpp)
target_include_directories(fm_test_dispatch PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(fm_test_dispatch PUBLIC fm_dispatch fm_shell_interface GTest::gtest PRIVATE fm_warnings)
foreach(source ${FM_WINDOWS_HOST_TESTS})
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE fm_common fm_platform fm_fs_services fm_cloud_drive fm_host fm_test_dispatch fm_httplib
                        GTest::gtest_main fm_warnings)
  fm_add_wine_test(${name} PROPERTIES RESOURCE_LOCK roaming_data_folder)
endforeach()
# The lanes' test sends an update check among the downloads.
target_link_libraries(command_lanes_test PRIVATE fm_install)
file(GLOB FM_WIN32_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/win32/*_test.cpp)
list(FILTER FM_WIN32_TESTS EXCLUDE REGEX "/install/win32/")

# Cases left out here. Most make symbolic links, which Wine cannot (its CreateSymbolicLinkW
# makes nothing; the Win32 listing's own tests show the host's links). Others test POSIX
# facilities: the drive list's "/" and the archivers' install paths under /usr/bin (their Win32
# halves have their own tests), and permission bits. One counts what the POSIX copy loop does:
# a cancel at the clock reading of its second chunk (CopyFileExW calls back at steps of its
# own).
set(FM_WINDOWS_LEFT_OUT_CASES
  directory_listing_test "ReadDirectory.FailuresNameTheGivenPath:ReadDirectory.LinksAreWhatTheyLeadToAndHideThroughTheirTarget:ReadDirectoryJson.AnswerGivesTheRecordsOfEveryKindOfEntry"
  file_search_test "SearchTree.*:FolderSize.*"
  file_system_commands_test "FileSystemCommands.PlacesAnswerLists"
  item_commands_test "RenameItem.NeverReplacesAnotherItemOfTheNewName:DeleteItems.FolderLinkGoesTheTargetStays:CheckConflicts.NamesThatExistInTheDestination"
  new_file_templates_test "CreateFile.NeverReplacesAnything"
  plain_transfer_test "CopyItems.FolderIntoItselfIsRefused:CopyItems.FolderOntoALinkIntoItselfIsRefused:CopyDirRecursive.FolderLinksStayLinksFileLinksGiveContents:MoveItems.AcrossDevicesMovesLinksAsLinks"
  transfer_commands_test "TransferCommands.ArchivesRoundTripAndDetectionAnswersBothKeys"
  transfer_engine_test "TransferPlanning.RefusesBeforeTouchingAnything:FilesAndFolders/LinkAtTarget.*:TransferWalk.*:TransferCopy.KeepsThePermissionBitsOfTheSource:TransferCancel.MidFileLeavesNoPartialTargetAndKeepsTheOldOne"
  zip_archive_test "ZipUnpacking.NeverWritesThroughLinksAlreadyInTheDestination"
)

foreach(source ${FM_WINDOWS_TESTS} ${FM_WIN32_TESTS})
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE fm_common fm_platform fm_fs_services fm_cloud_drive fm_host fm_shell_core fm_test_dispatch
                        fm_httplib GTest::gtest GTest::gtest_main fm_warnings)
  set(filter "*")
  list(FIND FM_WINDOWS_LEFT_OUT_CASES ${name} at)
  if(at GREATER -1)
    math(EXPR at "${at} + 1")
    list(GET FM_WINDOWS_LEFT_OUT_CASES ${at} cases)
    set(filter "-${cases}")
  endif()
  fm_add_wine_test(${name} FILTER "${filter}" PROPERTIES ENVIRONMENT "FM_TEST_TOOLS=${CMAKE_BINARY_DIR}/tests")
endforeach()
# The entry list's writer is checked against the bridge's wire format, which the GTK shell has.
target_sources(entry_list_json_test PRIVATE ${CMAKE_SOURCE_DIR}/src/shell/ipc_message.cpp)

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
  target_link_libraries(${name} PRIVATE fm_platform fm_install fm_test_dispatch fm_httplib GTest::gtest_main fm_warnings)
  add_dependencies(${name} argument_recorder)
  fm_add_wine_test(${name} PROPERTIES RESOURCE_LOCK roaming_data_folder FIXTURES_REQUIRED signed_installers
                                      ENVIRONMENT "FM_SIGNED_INSTALLERS=${FM_SIGNED_INSTALLERS}")
endforeach()
