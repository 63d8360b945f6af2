# The Windows back end, included by the top-level list when cross-building.
# Wide-character calls only; std::min and std::max stay usable beside <windows.h>.
# The C runtime's localtime_r and gmtime_r, which the portable code uses.
add_compile_definitions(UNICODE _UNICODE NOMINMAX _WIN32_WINNT=0x0A00 _POSIX_THREAD_SAFE_FUNCTIONS=200112L)
# One self-contained executable each: no MinGW runtime DLLs to find under Wine or on a PC.
add_link_options(-static)
set(ZLIB_USE_STATIC_LIBS ON)
# cpp-httplib, the tests' local servers: split by scripts/test-windows.sh into its declarations
# and one implementation file, as Debian's package is, so that it is compiled once and not in
# every test that serves.
find_path(FM_HTTPLIB_PARTS httplib.cc PATH_SUFFIXES httplib REQUIRED)
add_library(fm_httplib STATIC ${FM_HTTPLIB_PARTS}/httplib.cc)
target_include_directories(fm_httplib SYSTEM PUBLIC ${FM_HTTPLIB_PARTS})
target_link_libraries(fm_httplib PUBLIC ws2_32)

add_subdirectory(src/common)
add_subdirectory(src/platform)
add_subdirectory(src/dispatch)
add_subdirectory(src/host)
add_subdirectory(src/fs_services)
add_subdirectory(src/shell)
add_subdirectory(src/cloud_drive)
add_subdirectory(src/install)

if(FM_BUILD_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  add_subdirectory(tests)
endif()
