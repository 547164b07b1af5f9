# Precompiled headers (-DPH_PRECOMPILE_HEADERS=ON): the Qt Core and standard
# library headers most sources include, and nlohmann/json, compiled once by the
# object library ph_pch and reused (REUSE_FROM) by every library, executable
# and test that ph_setup_target sets up.
#
# GCC takes a precompiled header only when the macros defined while it was
# built are defined the same way in the compile that uses it, no macro it looked
# at is defined differently, and the options that define macros match
# (-Wpedantic, -O, -f...). So the header holds system headers only, ph_pch has
# the project's warning flags and defines only what Qt6::Core defines (every
# target links it), and a target whose libraries define a macro that the system
# headers look at (libpulse's -D_REENTRANT) turns it off with the target
# property DISABLE_PRECOMPILE_HEADERS. -Winvalid-pch, an error under -Werror,
# reports a mismatch. Left out: the QML cache's sources (generated code whose
# compile time is code generation, not headers) and the moc sources of
# executables (empty: the classes of tests are in their .cpp files).
#
# Off by default: on the development machine (a virtual machine where page
# faults are expensive) loading the header (about 170 MB) costs more than
# parsing what it holds; README.md's Performance section has the figures.
option(PH_PRECOMPILE_HEADERS "Compile with one shared precompiled header" OFF)

set(PH_PRECOMPILED_HEADERS
    <algorithm> <array> <chrono> <cmath> <functional> <memory> <optional>
    <string> <utility> <variant> <vector>
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QHash> <QList>
    <QLoggingCategory> <QObject> <QPointer> <QRegularExpression> <QSet>
    <QString> <QStringList> <QThread> <QUrl> <QVariant>
    <nlohmann/json.hpp>)

if(PH_PRECOMPILE_HEADERS)
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/ph_pch.cpp
        CONTENT "// The object of the shared precompiled header's target (empty).\n")
    add_library(ph_pch OBJECT ${PROJECT_BINARY_DIR}/ph_pch.cpp)
    target_compile_options(ph_pch PRIVATE ${PH_WARNING_FLAGS})
    target_link_libraries(ph_pch PRIVATE Qt6::Core nlohmann_json::nlohmann_json)
    target_precompile_headers(ph_pch PRIVATE ${PH_PRECOMPILED_HEADERS})
endif()

# ph_use_precompiled_header(<target>): called by ph_setup_target.
function(ph_use_precompiled_header target)
    if(NOT PH_PRECOMPILE_HEADERS)
        return()
    endif()
    target_precompile_headers(${target} REUSE_FROM ph_pch)
    if(PH_CCACHE_USED AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -fpch-preprocess)
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        _ph_skip_precompiled_header(${target}
            ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp)
    endif()
endfunction()

# _ph_skip_precompiled_header(<target> <source>...)
function(_ph_skip_precompiled_header target)
    if(PH_PRECOMPILE_HEADERS AND ARGN)
        set_source_files_properties(${ARGN} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
endfunction()
