# How the build keeps compiling fast on few processors.

# A library's precompiled header, except in unity builds (the player, CI and fuzz builds): there each batch of
# sources parses the headers once anyway, and compiling the header first cost more than it saved.
function(morvane_precompile_headers target)
    if(NOT CMAKE_UNITY_BUILD)
        target_precompile_headers(${target} PRIVATE ${ARGN})
    endif()
endfunction()

# moc runs on a target's own sources, which need nothing its dependencies generate: letting it start before they
# are built keeps both processors busy.
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)
