# Shared compile settings. Product code keeps its literals as GBK bytes; sources stay UTF-8.
add_library(quillon_options INTERFACE)
target_compile_options(quillon_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Werror=return-type
    -fexec-charset=GBK)
target_include_directories(quillon_options INTERFACE ${CMAKE_SOURCE_DIR})

# quillon_test(NAME [SERIAL] SOURCES... LIBS ...): one GoogleTest binary, registered with CTest. SERIAL
# tests run alone: they drive a real display, where a loaded machine shifts timing and focus.
function(quillon_test name)
    cmake_parse_arguments(QT "SERIAL" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${QT_SOURCES})
    target_link_libraries(${name} PRIVATE quillon_options ${QT_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
    target_compile_definitions(${name} PRIVATE QUILLON_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                               QUILLON_BINARY_DIR="${CMAKE_BINARY_DIR}")
    include(GoogleTest)
    set(properties TIMEOUT 120)
    if(QT_SERIAL)
        list(APPEND properties RUN_SERIAL TRUE)
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 PROPERTIES ${properties})
endfunction()
