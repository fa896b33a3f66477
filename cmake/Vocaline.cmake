# Small helpers shared by every component's CMakeLists.

# vocaline_tests(NAME SOURCES... LIBS...): one GoogleTest program, every test registered with ctest.
# Tests run with the shared test main, which gives each test a fresh machine root.
function(vocaline_tests name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vl_testing GTest::gtest GTest::gmock)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

# vocaline_benchmark(NAME SOURCES... LIBS...): a Google Benchmark program under bench/.
function(vocaline_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT benchmark_FOUND)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
