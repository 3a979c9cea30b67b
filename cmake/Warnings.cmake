# The warnings the project's own code is compiled with: every target of ours links morvane_warnings (PRIVATE, so
# that they reach no one else's code through our libraries). CI makes them errors (CMAKE_COMPILE_WARNING_AS_ERROR,
# see scripts/test.sh).
add_library(morvane_warnings INTERFACE)
target_compile_options(morvane_warnings INTERFACE
    -Wall -Wextra -Wpedantic
    # In a unity build GCC takes each source for a header of the batch's file and warns that a coroutine frame of
    # one has members of types from that source's anonymous namespace. Each source is in one batch only, so no type
    # can differ between files as the warning fears.
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<BOOL:$<TARGET_PROPERTY:UNITY_BUILD>>>:-Wno-subobject-linkage>)
