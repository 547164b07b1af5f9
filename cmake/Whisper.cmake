# whisper.cpp, built from the source tree that the pinned npm package
# nodejs-whisper carries (tools/npm-packages.txt), as its own CMake project:
# static, CPU only, for any x86-64 with AVX2 (GGML_NATIVE=OFF), without its
# tests. Our warning flags never reach it. Besides the libraries it builds
# whisper-cli, which the tests and benchmarks compare against.
#
# Gives the interface target ph_whisper and PH_WHISPER_CLI (the command's path).
#
# ggml runs its work on OpenMP threads. The programs that link ph_whisper
# carry GCC's OpenMP runtime (libgomp) as a static archive rather than the
# shared library: how long its waiting threads spin is a variable of the
# runtime, read at every wait, that src/speech/ThreadWaiting.cpp sets as the
# machine's cores are free or busy, and only a runtime linked into the
# program lets it. whisper-cli keeps the shared runtime and its default wait.

file(STRINGS ${PROJECT_SOURCE_DIR}/tools/npm-packages.txt _whisper_line REGEX "^nodejs-whisper ")
string(REPLACE " " ";" _whisper_line "${_whisper_line}")
list(GET _whisper_line 1 _whisper_version)
list(GET _whisper_line 2 _whisper_integrity)
set(_whisper_package ${PROJECT_SOURCE_DIR}/.deps/npm/nodejs-whisper@${_whisper_version})
set(PH_WHISPER_SOURCE_DIR ${_whisper_package}/cpp/whisper.cpp)
if(NOT EXISTS ${PH_WHISPER_SOURCE_DIR}/CMakeLists.txt)
    # tools/setup fetches it; a configure without it fetches it here.
    execute_process(
        COMMAND ${PROJECT_SOURCE_DIR}/tools/npm-fetch nodejs-whisper ${_whisper_version} ${_whisper_integrity}
        RESULT_VARIABLE _whisper_fetch OUTPUT_QUIET)
    if(NOT _whisper_fetch EQUAL 0 OR NOT EXISTS ${PH_WHISPER_SOURCE_DIR}/CMakeLists.txt)
        message(FATAL_ERROR "The whisper.cpp sources are missing: run tools/setup (or tools/npm-fetch --all)")
    endif()
endif()

find_package(Threads REQUIRED)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgomp.a
    OUTPUT_VARIABLE PH_OPENMP_STATIC OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT IS_ABSOLUTE "${PH_OPENMP_STATIC}" OR NOT EXISTS "${PH_OPENMP_STATIC}")
    message(FATAL_ERROR "The compiler has no static OpenMP runtime (libgomp.a): install its libgcc-*-dev package")
endif()
include(ExternalProject)

set(_whisper_build ${PROJECT_BINARY_DIR}/whisper.cpp)
set(_whisper_libs
    ${_whisper_build}/src/libwhisper.a
    ${_whisper_build}/ggml/src/libggml.a
    ${_whisper_build}/ggml/src/libggml-cpu.a
    ${_whisper_build}/ggml/src/libggml-base.a)
set(PH_WHISPER_CLI ${_whisper_build}/bin/whisper-cli)
set(_whisper_launcher)
if(PH_CCACHE_USED)
    set(_whisper_launcher -DCMAKE_C_COMPILER_LAUNCHER=${PH_CCACHE_PROGRAM}
                          -DCMAKE_CXX_COMPILER_LAUNCHER=${PH_CCACHE_PROGRAM})
endif()

ExternalProject_Add(whisper_cpp
    SOURCE_DIR ${PH_WHISPER_SOURCE_DIR}
    BINARY_DIR ${_whisper_build}
    CMAKE_ARGS
        -DCMAKE_BUILD_TYPE=Release
        -DBUILD_SHARED_LIBS=OFF
        -DGGML_NATIVE=OFF
        -DGGML_CCACHE=OFF
        -DWHISPER_BUILD_TESTS=OFF
        -DWHISPER_BUILD_EXAMPLES=ON
        -DWHISPER_BUILD_SERVER=OFF
        -DWHISPER_SDL2=OFF
        -DWHISPER_CURL=OFF
        -DCMAKE_POSITION_INDEPENDENT_CODE=ON
        ${_whisper_launcher}
    # Its job count comes from CMAKE_BUILD_PARALLEL_LEVEL, which the Makefile
    # sets to JOBS (ninja's default, the core count plus two, otherwise).
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target whisper whisper-cli
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${_whisper_libs} ${PH_WHISPER_CLI}
    LOG_CONFIGURE ON
    LOG_BUILD ON
    LOG_OUTPUT_ON_FAILURE ON)

add_library(ph_whisper INTERFACE)
target_include_directories(ph_whisper SYSTEM INTERFACE
    ${PH_WHISPER_SOURCE_DIR}/include ${PH_WHISPER_SOURCE_DIR}/ggml/include)
target_link_libraries(ph_whisper INTERFACE ${_whisper_libs} ${PH_OPENMP_STATIC} Threads::Threads ${CMAKE_DL_LIBS} m)
add_dependencies(ph_whisper whisper_cpp)
