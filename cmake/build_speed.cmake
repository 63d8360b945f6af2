# What makes a build faster without changing what it builds; included before any target.

# Compiles go through ccache where it is installed. Paths are taken relative to the checkout and
# the build folder is left out of the key, so that another clone of the same sources (CI's fresh
# one) finds what this one compiled.
option(FM_COMPILER_CACHE "Compile through ccache where it is installed" ON)
find_program(FM_CCACHE_PROGRAM ccache)
if(FM_COMPILER_CACHE AND FM_CCACHE_PROGRAM)
  foreach(lang C CXX)
    set(CMAKE_${lang}_COMPILER_LAUNCHER env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${FM_CCACHE_PROGRAM})
  endforeach()
endif()

# lld links the test programs several times faster than the default linker, MinGW's too.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld FM_LINKER_LLD)
if(FM_LINKER_LLD)
  add_link_options(-fuse-ld=lld)
endif()
