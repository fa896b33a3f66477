# The target check_headers: every header of the project compiled on its own, in a translation unit
# that includes only it, so that a header that does not include what it uses fails here and not
# only in a build whose batches happen to differ. It is never part of "all": build it by name
# (scripts/check-headers). Syntax only, no objects: it costs the parsing of each header once.
#
# A header is compiled with the include folders, definitions and options of the target that
# compiles the sources of its folder (the nearest folder above when its own has none), as its
# includers see them; headers of a folder that no target compiles get the project's include root
# alone. A header that needs what only its includers define (a test fixture shared by other
# folders' programs, which define the paths of the modules it registers) names a program that
# includes it with vocaline_check_header_with().

# vocaline_check_header_with(HEADER TARGET): HEADER (from the project's root) is checked with the
# include folders, definitions and options of TARGET, which includes it.
function(vocaline_check_header_with header target)
    string(MAKE_C_IDENTIFIER "${PROJECT_SOURCE_DIR}/${header}" key)
    set_property(GLOBAL PROPERTY VOCALINE_HEADER_CHECK_WITH_${key} ${target})
endfunction()

# Every target defined in `dir` and the folders below it.
function(_vocaline_targets_below dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub ${subdirs})
        _vocaline_targets_below(${sub} more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(vocaline_header_check)
    # Which target compiles each folder's sources: the first one defined (a library before the
    # tests of its folder's tests/ folder, which have their own).
    _vocaline_targets_below(${PROJECT_SOURCE_DIR} targets)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        get_target_property(source_dir ${target} SOURCE_DIR)
        get_target_property(sources ${target} SOURCES)
        foreach(source ${sources})
            if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.(cpp|cc|cxx)$")
                continue()
            endif()
            get_filename_component(folder ${source} DIRECTORY BASE_DIR ${source_dir})
            string(MAKE_C_IDENTIFIER "${folder}" key)
            if(NOT DEFINED _hc_${key})
                set(_hc_${key} ${target})
            endif()
        endforeach()
    endforeach()

    # One syntax-only object library per target whose flags its headers borrow.
    set(generated ${CMAKE_BINARY_DIR}/header_check)
    set(groups)
    foreach(component ${VOCALINE_COMPONENTS})
        if(component STREQUAL "bench" AND NOT benchmark_FOUND)
            continue()  # built without Google Benchmark: its programs' headers cannot compile
        endif()
        file(GLOB_RECURSE headers ${PROJECT_SOURCE_DIR}/${component}/*.h)
        foreach(header ${headers})
            get_filename_component(folder ${header} DIRECTORY)
            string(MAKE_C_IDENTIFIER "${header}" key)
            get_property(owner GLOBAL PROPERTY VOCALINE_HEADER_CHECK_WITH_${key})
            if(owner)
                set(folder ${PROJECT_SOURCE_DIR})  # chosen: no folder's target is looked for
            else()
                set(owner plain)
            endif()
            while(NOT folder STREQUAL PROJECT_SOURCE_DIR)
                string(MAKE_C_IDENTIFIER "${folder}" key)
                if(DEFINED _hc_${key})
                    set(owner ${_hc_${key}})
                    break()
                endif()
                get_filename_component(folder ${folder} DIRECTORY)
            endwhile()
            file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${header})
            set(unit ${generated}/${path}.cpp)
            # Written only when new, so that configuring again does not make it out of date.
            if(NOT EXISTS ${unit})
                file(WRITE ${unit} "#include \"${path}\"\n")
            endif()
            list(APPEND groups ${owner})
            list(APPEND _hc_units_${owner} ${unit})
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES groups)

    add_custom_target(check_headers)
    foreach(owner ${groups})
        set(name check_headers_${owner})
        add_library(${name} OBJECT EXCLUDE_FROM_ALL ${_hc_units_${owner}})
        set_target_properties(${name} PROPERTIES UNITY_BUILD OFF CXX_COMPILER_LAUNCHER "")
        # The compiler writes no object, only the dependency file: the check runs in full each
        # time it is asked for.
        target_compile_options(${name} PRIVATE -fsyntax-only)
        if(NOT owner STREQUAL "plain")
            target_include_directories(${name} PRIVATE
                $<TARGET_PROPERTY:${owner},INCLUDE_DIRECTORIES>)
            target_compile_definitions(${name} PRIVATE
                $<TARGET_PROPERTY:${owner},COMPILE_DEFINITIONS>)
            target_compile_options(${name} PRIVATE $<TARGET_PROPERTY:${owner},COMPILE_OPTIONS>)
        endif()
        add_dependencies(check_headers ${name})
    endforeach()
endfunction()
