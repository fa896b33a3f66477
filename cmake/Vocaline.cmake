# Small helpers shared by every component's CMakeLists.

# vocaline_glob(VAR PATTERNS...): the files matching each pattern, relative to the current source
# folder ("*.cpp", "objects/*.cpp", "tests/*_test.cpp"). This is the one way sources are listed:
# a component's code is the .cpp files of its folder, its unit tests are tests/*_test.cpp, and the
# build notices files that are added or removed.
function(vocaline_glob var)
    set(files)
    foreach(pattern ${ARGN})
        file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
        list(APPEND files ${found})
    endforeach()
    list(SORT files)
    set(${var} ${files} PARENT_SCOPE)
endfunction()

# vocaline_uses_source_data(TARGET): the target reads the shipped data files of the source tree
# (tests that check them, and the run scenario, which copies them into its machine).
function(vocaline_uses_source_data target)
    target_compile_definitions(${target} PRIVATE VOCALINE_SOURCE_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
endfunction()

# vocaline_tests(NAME SOURCES... LIBS...): one GoogleTest program, every test registered with ctest.
# Tests run with the shared test main, which gives each test a fresh machine root.
function(vocaline_tests name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vl_testing GTest::gtest GTest::gmock)
    # The test programs are three quarters of the build, and their own code does little work (the
    # code under test is in the libraries they link, at -Og): in the Test build type they are
    # compiled without optimisation, which takes a quarter less time under the sanitizers.
    target_compile_options(${name} PRIVATE $<$<CONFIG:Test>:-O0>)
    # Each test is labelled with its program, so that ctest -L can run one program's tests.
    if(NOT VOCALINE_SANITIZE)
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                             PROPERTIES LABELS ${name} ${VOCALINE_TEST_ENVIRONMENT})
        return()
    endif()
    # Under the sanitizers a process's start and end (the shadow memory, the leak check) cost
    # about 0.2 s of processor time, more than most tests take: there the program runs its tests
    # in a few processes, GoogleTest's shards, each of which takes every fourth test in order (the
    # plain build keeps a process a test, so that each runs in any order and is reported by name).
    set(shards 4)
    math(EXPR last "${shards} - 1")
    foreach(shard RANGE ${last})
        add_test(NAME ${name}.shard${shard} COMMAND ${name})
        set_tests_properties(${name}.shard${shard} PROPERTIES LABELS ${name}
            ENVIRONMENT "${VOCALINE_SANITIZER_OPTIONS};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}"
            TIMEOUT 900)
    endforeach()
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

# The build's machine root: components are registered into it as they are built.
set(VOCALINE_BUILD_ROOT ${CMAKE_BINARY_DIR}/machine CACHE PATH "Machine root the build registers components into")

# vocaline_com_component(NAME SOURCES... MODULE file LIBS...): an in-process COM component.
#   NAME_core  static library with the component's code (SOURCES); its tests link it directly;
#   NAME       the loadable module (file NAME.so) built from the MODULE file, which defines the
#              class table (vl::com::ThisModule); it exports DllGetClassObject, DllRegisterServer,
#              DllUnregisterServer and DllCanUnloadNow.
# Both are compiled with hidden visibility, so components loaded into one process never bind to
# each other's symbols. After each build the module is registered into VOCALINE_BUILD_ROOT, unless
# NOT_INSTALLED says it is not part of the system (a test component that tests register into
# their own machines).
function(vocaline_com_component name)
    cmake_parse_arguments(ARG "NOT_INSTALLED" "MODULE" "SOURCES;LIBS" ${ARGN})
    # The module file may come with a glob of the folder: it belongs to the module alone.
    list(REMOVE_ITEM ARG_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_MODULE})
    add_library(${name}_core STATIC ${ARG_SOURCES})
    target_link_libraries(${name}_core PUBLIC vl_com ${ARG_LIBS})
    add_library(${name} MODULE ${ARG_MODULE} $<TARGET_OBJECTS:vl_com_exports>)
    target_link_libraries(${name} PRIVATE ${name}_core)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
    set_target_properties(${name}_core ${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    set_target_properties(${name} PROPERTIES PREFIX "")
    if(ARG_NOT_INSTALLED)
        return()
    endif()
    add_custom_command(TARGET ${name} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E env VOCALINE_ROOT=${VOCALINE_BUILD_ROOT} $<TARGET_FILE:vlregsvr> $<TARGET_FILE:${name}>
        VERBATIM)
endfunction()

# The real program's runs in tests (VLspeak4Run.*, ExtInstallStart.*) end when their test says they
# are done or by themselves, and an elapsed time is judged against a figure the test measures
# beside it (tests/peers/program_on_root.sh): a machine kept busy by a parallel build stretches
# them all. A fixed number of seconds only ends what hangs: VOCALINE_RUN_BACKSTOP bounds one run of
# the program, or one wait of a test for it, at ten times the longest run on such a machine, and a
# test's ctest TIMEOUT is what its runs' backstops add up to, so that ctest ends no test that its
# own bounds would not have ended.
set(VOCALINE_RUN_BACKSTOP 600)
if(VOCALINE_SANITIZE)
    set(VOCALINE_RUN_BACKSTOP 1800)
endif()
