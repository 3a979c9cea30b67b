# Assembles Morvane.app/Contents: Info.plist, the executable (see src/app) and Resources.
configure_file(${CMAKE_CURRENT_LIST_DIR}/Info.plist.in ${MORVANE_BUNDLE_DIR}/Contents/Info.plist @ONLY)

set(_resources_source ${PROJECT_SOURCE_DIR}/resources)
set(_resources_target ${MORVANE_BUNDLE_DIR}/Contents/Resources)
file(GLOB_RECURSE _resource_files CONFIGURE_DEPENDS
    ${_resources_source}/Locales/*.json
    ${_resources_source}/LauncherLocales/*.json
)
list(APPEND _resource_files ${_resources_source}/morvane-logo.png ${_resources_source}/Morvane.icns)

set(_copied_resources)
foreach(_file IN LISTS _resource_files)
    file(RELATIVE_PATH _relative ${_resources_source} ${_file})
    set(_target_file ${_resources_target}/${_relative})
    add_custom_command(OUTPUT ${_target_file}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_file} ${_target_file}
        DEPENDS ${_file}
        COMMENT "Bundling ${_relative}")
    list(APPEND _copied_resources ${_target_file})
endforeach()

add_custom_target(morvane_bundle_resources ALL DEPENDS ${_copied_resources})
add_dependencies(Morvane morvane_bundle_resources)

# The Inter typeface makes the window look the same on every Linux desktop; macOS uses its system font.
# Without Debian's fonts-inter (scripts/install-deps.sh installs it) the window falls back to the system font.
if(NOT APPLE)
    set(_inter_dir /usr/share/fonts/opentype/inter)
    set(_inter_files)
    foreach(_weight Regular Medium SemiBold Bold)
        if(EXISTS ${_inter_dir}/Inter-${_weight}.otf)
            list(APPEND _inter_files ${_inter_dir}/Inter-${_weight}.otf)
        endif()
    endforeach()
    if(_inter_files)
        set(_copied_fonts)
        foreach(_file IN LISTS _inter_files)
            get_filename_component(_name ${_file} NAME)
            add_custom_command(OUTPUT ${_resources_target}/Fonts/${_name}
                COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_file} ${_resources_target}/Fonts/${_name}
                DEPENDS ${_file}
                COMMENT "Bundling Fonts/${_name}")
            list(APPEND _copied_fonts ${_resources_target}/Fonts/${_name})
        endforeach()
        # The font's licence travels with it.
        add_custom_command(OUTPUT ${_resources_target}/Fonts/Inter-LICENSE.txt
            COMMAND ${CMAKE_COMMAND} -E copy_if_different /usr/share/doc/fonts-inter/copyright
                    ${_resources_target}/Fonts/Inter-LICENSE.txt
            DEPENDS /usr/share/doc/fonts-inter/copyright)
        list(APPEND _copied_fonts ${_resources_target}/Fonts/Inter-LICENSE.txt)
        add_custom_target(morvane_bundle_fonts ALL DEPENDS ${_copied_fonts})
        add_dependencies(Morvane morvane_bundle_fonts)
    else()
        message(STATUS "Inter typeface not found in ${_inter_dir}: the window uses the system font")
    endif()
endif()
