# Helpers shared by every subsystem folder.

set(PH_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wno-gnu-zero-variadic-macro-arguments)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(PH_WARNING_FLAGS -Wall -Wextra)
endif()

# ph_add_library(<target> [SOURCES ...] [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library of one subsystem. Its folder's parent (src/) is the include
# root, so headers are included as "core/Log.h".
function(ph_add_library target)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${target} PRIVATE ${PH_WARNING_FLAGS})
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# ph_add_test(<name> LABEL <subsystem> SOURCES ... [LIBS ...] [ENV ...])
# One QtTest executable, registered with CTest under the subsystem's label and
# run offscreen. Tests that need a real service (PulseAudio, the Secret Service,
# X11) get it from tools/test-services, which `make test` wraps around ctest.
function(ph_add_test name)
    cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${PH_WARNING_FLAGS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    set_tests_properties(${name} PROPERTIES
        LABELS "${ARG_LABEL}"
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;PH_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR};${ARG_ENV}")
endfunction()

# ph_add_qml_test(<name> LABEL <subsystem> DIR <folder of tst_*.qml> [LIBS ...] [SOURCES ...])
# A Qt Quick Test runner over the tst_*.qml files of a folder. SOURCES may hold a
# main.cpp that registers the QML modules the tests import; without one a
# default runner is generated.
function(ph_add_qml_test name)
    cmake_parse_arguments(ARG "" "LABEL;DIR" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_SOURCES)
        set(main ${CMAKE_CURRENT_BINARY_DIR}/${name}_main.cpp)
        file(WRITE ${main} "#include <QtQuickTest/quicktest.h>\nQUICK_TEST_MAIN(${name})\n")
        set(ARG_SOURCES ${main})
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${PH_WARNING_FLAGS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE QUICK_TEST_SOURCE_DIR="${ARG_DIR}")
    target_link_libraries(${name} PRIVATE Qt6::QuickTest Qt6::Quick ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name} -input ${ARG_DIR})
    set_tests_properties(${name} PROPERTIES
        LABELS "${ARG_LABEL}"
        TIMEOUT 120
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software")
endfunction()

# ph_add_feature(NAME <Name> [SOURCES ...] [QML_FILES ...] [SINGLETONS ...]
#                [RESOURCES ...] [DEPENDS ...] [PRIVATE_DEPENDS ...] [REGISTER])
# One feature module: the static library ph_<name> (lower case) and, with QML
# files or QML_ELEMENT types, its QML module Parleyhound.<Name>, loaded from
# qrc:/Parleyhound/<Name>/<File>.qml (every QML file sits at the module's
# root, so the module's files see each other and its C++ types unqualified).
# DEPENDS are linked publicly (the feature's headers use them).
# REGISTER: the feature defines `void ph::<name>::registerFeature(
# ph::shell::FeatureContext &)`, which the application calls at start to add
# its screens and its launch and terminate steps; no central file lists it.
function(ph_add_feature)
    cmake_parse_arguments(ARG "REGISTER" "NAME" "SOURCES;QML_FILES;SINGLETONS;RESOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
    string(TOLOWER ${ARG_NAME} lower)
    set(target ph_${lower})
    ph_add_library(${target}
        SOURCES ${ARG_SOURCES}
        PUBLIC_LIBS ${ARG_DEPENDS} Qt6::Core Qt6::Qml
        PRIVATE_LIBS ${ARG_PRIVATE_DEPENDS})
    if(ARG_SINGLETONS)
        set_source_files_properties(${ARG_SINGLETONS} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
    endif()
    foreach(f ${ARG_QML_FILES} ${ARG_SINGLETONS})
        get_filename_component(name ${f} NAME)
        set_source_files_properties(${f} PROPERTIES QT_RESOURCE_ALIAS ${name})
    endforeach()
    set(resources_arg)
    if(ARG_RESOURCES)
        set(resources_arg RESOURCES ${ARG_RESOURCES})
    endif()
    qt_add_qml_module(${target}
        URI Parleyhound.${ARG_NAME}
        VERSION 1.0
        DEPENDENCIES QtQuick
        # Beside the other modules in their URI layout, where qmllint finds them.
        OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/qml/Parleyhound/${ARG_NAME}
        IMPORT_PATH ${PROJECT_BINARY_DIR}/qml
        QML_FILES ${ARG_SINGLETONS} ${ARG_QML_FILES}
        ${resources_arg}
        RESOURCE_PREFIX /
    )
    target_link_libraries(${target} PUBLIC ${target}plugin)
    set_property(GLOBAL APPEND PROPERTY PH_FEATURE_MODULES ${ARG_NAME})
    if(ARG_REGISTER)
        set_property(GLOBAL APPEND PROPERTY PH_REGISTERED_FEATURES ${lower})
    endif()
endfunction()
