# The warnings the project's own code is compiled with. Every compiled target defined in the project's
# directories links morvane_warnings (PRIVATE, so that they reach no one else's code through our libraries); the
# link is made once every directory has been read, so that no target can be left out. CI makes them errors
# (CMAKE_COMPILE_WARNING_AS_ERROR, see scripts/test.sh).
add_library(morvane_warnings INTERFACE)
target_compile_options(morvane_warnings INTERFACE
    -Wall -Wextra -Wpedantic
    # In a unity build GCC takes each source for a header of the batch's file and warns that a coroutine frame of
    # one has members of types from that source's anonymous namespace. Each source is in one batch only, so no type
    # can differ between files as the warning fears.
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<BOOL:$<TARGET_PROPERTY:UNITY_BUILD>>>:-Wno-subobject-linkage>)

function(morvane_link_warnings directory)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            target_link_libraries(${target} PRIVATE morvane_warnings)
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        morvane_link_warnings(${subdirectory})
    endforeach()
endfunction()
# At the end of the top directory, whichever way it ends (the fuzz build returns early).
cmake_language(DEFER CALL morvane_link_warnings ${PROJECT_SOURCE_DIR})
