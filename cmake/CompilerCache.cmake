# The compiler cache: every C++ compile goes through ccache when it is
# installed (tools/debian-packages.txt lists it). The settings the build relies
# on travel in the launcher's environment, so they hold whatever the user's
# ccache.conf says (which keeps its cache folder and size):
#   CCACHE_BASEDIR     paths below the source folder are hashed relative to
#                      it, so a clone in another folder reuses the entries of
#                      the first one;
#   CCACHE_NOHASHDIR   the working directory (the build folder) is not hashed;
#   CCACHE_SLOPPINESS  pch_defines,time_macros: the compiles that use the
#                      precompiled header are cacheable at all;
#                      include_file_mtime,include_file_ctime: headers written
#                      just before the compile (moc output, the precompiled
#                      header) do not turn off the direct mode.
# GCC's -fpch-preprocess (added by cmake/PrecompiledHeaders.cmake) lets the
# preprocessor mode hash the precompiled header instead of the headers in it.
# -DPH_CCACHE=OFF compiles without the cache; CCACHE_DISABLE=1 in the
# environment does so for one build.
option(PH_CCACHE "Compile through ccache when it is installed" ON)

set(PH_CCACHE_USED OFF)
if(PH_CCACHE)
    find_program(PH_CCACHE_PROGRAM ccache)
    if(PH_CCACHE_PROGRAM)
        set(PH_CCACHE_USED ON)
        set(CMAKE_CXX_COMPILER_LAUNCHER
            ${CMAKE_COMMAND} -E env
                CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
                CCACHE_NOHASHDIR=true
                CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
            ${PH_CCACHE_PROGRAM})
    endif()
endif()
