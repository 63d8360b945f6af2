# The Windows back end, included by the top-level list when cross-building.
# Wide-character calls only; std::min and std::max stay usable beside <windows.h>.
# The C runtime's localtime_r and gmtime_r, which the portable code uses.
add_compile_definitions(UNICODE _UNICODE NOMINMAX _WIN32_WINNT=0x0A00 _POSIX_THREAD_SAFE_FUNCTIONS=200112L)
# -O2 as on Debian: at -O3 GCC 12 takes inlined std::string copies for overlapping ones
# (-Wrestrict false positives).
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
# One self-contained executable each: no MinGW runtime DLLs to find under Wine or on a PC.
add_link_options(-static)
set(ZLIB_USE_STATIC_LIBS ON)
# cpp-httplib whole (Debian's package holds only its declarations), staged by
# scripts/test-windows.sh: the tests' local servers.
find_path(FM_HTTPLIB_INCLUDE httplib.h REQUIRED)
add_library(fm_httplib INTERFACE)
target_include_directories(fm_httplib SYSTEM INTERFACE ${FM_HTTPLIB_INCLUDE})
target_link_libraries(fm_httplib INTERFACE ws2_32)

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
