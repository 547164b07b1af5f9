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
