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
