# Assembles Morvane.app/Contents: Info.plist, the executable (see src/app) and Resources. On macOS the executable's
# bundle target writes Info.plist from the same template.
if(NOT APPLE)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/Info.plist.in ${MORVANE_BUNDLE_DIR}/Contents/Info.plist @ONLY)
endif()

set(_resources_source ${PROJECT_SOURCE_DIR}/resources)
set(_resources_target ${MORVANE_BUNDLE_DIR}/Contents/Resources)
file(GLOB_RECURSE _resource_files CONFIGURE_DEPENDS
    ${_resources_source}/Locales/*.json
    ${_resources_source}/LauncherLocales/*.json
)
list(APPEND _resource_files ${_resources_source}/morvane-logo.png ${_resources_source}/Morvane.icns)

# Copies source into Resources as relative when it changes; collected in _copied_resources.
set(_copied_resources)
function(morvane_bundle_resource source relative)
    set(_target_file ${_resources_target}/${relative})
    add_custom_command(OUTPUT ${_target_file}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${_target_file}
        DEPENDS ${source}
        COMMENT "Bundling ${relative}")
    set(_copied_resources ${_copied_resources} ${_target_file} PARENT_SCOPE)
endfunction()

foreach(_file IN LISTS _resource_files)
    file(RELATIVE_PATH _relative ${_resources_source} ${_file})
    morvane_bundle_resource(${_file} ${_relative})
endforeach()

# The Inter typeface makes the window look the same on every Linux desktop; macOS uses its system font.
# Without Debian's fonts-inter (scripts/install-deps.sh installs it) the window falls back to the system font.
if(NOT APPLE)
    set(_inter_dir /usr/share/fonts/opentype/inter)
    set(_inter_found FALSE)
    foreach(_weight Regular Medium SemiBold Bold)
        if(EXISTS ${_inter_dir}/Inter-${_weight}.otf)
            morvane_bundle_resource(${_inter_dir}/Inter-${_weight}.otf Fonts/Inter-${_weight}.otf)
            set(_inter_found TRUE)
        endif()
    endforeach()
    if(_inter_found)
        # The font's licence travels with it.
        morvane_bundle_resource(/usr/share/doc/fonts-inter/copyright Fonts/Inter-LICENSE.txt)
    else()
        message(STATUS "Inter typeface not found in ${_inter_dir}: the window uses the system font")
    endif()
endif()

add_custom_target(morvane_bundle_resources ALL DEPENDS ${_copied_resources})
add_dependencies(Morvane morvane_bundle_resources)

if(APPLE)
    include(${CMAKE_CURRENT_LIST_DIR}/MacBundle.cmake)
endif()
