# The self-contained bundle of a macOS player build, made from the built Morvane.app in place:
#   cmake --build --preset macos --target macos-bundle
# See the README's "macOS" section; cmake/MacDeploy.cmake does the work. Not run on Linux.
#
# Qt's frameworks and plug-ins come in through macdeployqt. libcurl and OpenSSL 3, which the launcher loads by
# path from Contents/Frameworks at its first download (src/assets/LibraryFunction.h), are the very files the build
# compiled against (find_package(CURL), find_package(OpenSSL)); macdeployqt brings what they link in beside them.

get_target_property(_qmake Qt6::qmake IMPORTED_LOCATION)
get_filename_component(_qt_bin_dir "${_qmake}" DIRECTORY)
find_program(MORVANE_MACDEPLOYQT macdeployqt HINTS "${_qt_bin_dir}" REQUIRED)
find_program(MORVANE_CODESIGN codesign REQUIRED)
find_program(MORVANE_OTOOL otool REQUIRED)

set(MORVANE_CODESIGN_IDENTITY "" CACHE STRING
    "Identity that signs the macOS bundle (\"Developer ID Application: ...\"); empty: an ad-hoc signature")
set(MORVANE_NATIVE_CLIENT "" CACHE FILEPATH
    "The native client's executable, copied into the macOS bundle as Contents/Resources/Client/cuo")

# The files behind the imported targets (links such as libcurl.dylib; the script carries what they point to).
add_custom_target(macos-bundle
    COMMAND ${CMAKE_COMMAND}
            -DBUNDLE=${MORVANE_BUNDLE_DIR}
            -DMACDEPLOYQT=${MORVANE_MACDEPLOYQT}
            -DCODESIGN=${MORVANE_CODESIGN}
            -DOTOOL=${MORVANE_OTOOL}
            -DCURL_LIBRARY=$<TARGET_FILE:CURL::libcurl>
            -DCRYPTO_LIBRARY=$<TARGET_FILE:OpenSSL::Crypto>
            -DSSL_LIBRARY=$<TARGET_FILE:OpenSSL::SSL>
            -DCLIENT=${MORVANE_NATIVE_CLIENT}
            -DIDENTITY=${MORVANE_CODESIGN_IDENTITY}
            -P ${CMAKE_CURRENT_LIST_DIR}/MacDeploy.cmake
    DEPENDS Morvane morvane_bundle_resources
    COMMENT "Completing and signing the macOS bundle"
    VERBATIM)
