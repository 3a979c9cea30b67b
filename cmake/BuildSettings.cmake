# Build settings of the launcher. They are baked into a generated header and into Info.plist;
# nothing reads them from the environment at run time.
set(MORVANE_ORIGIN "" CACHE STRING "Absolute HTTPS origin of the web platform (scheme and host, no trailing /)")
set(MORVANE_CONTENT_HOST "" CACHE STRING "Host name of the content server")
option(MORVANE_DEVELOPMENT "Development build (badge in the header, development tools in the bundle)" OFF)
set(MORVANE_EXTRA_CA_FILE "" CACHE STRING "PEM file of extra trusted root certificates, added to the system store")
set(MORVANE_TWITTER_URL "https://x.com/daduzedadu" CACHE STRING "X profile address")
set(MORVANE_INSTAGRAM_URL "https://www.instagram.com/daduzedadu" CACHE STRING "Instagram profile address")
set(MORVANE_DISCORD_URL "https://discord.gg/morvane" CACHE STRING "Discord invite address")
set(MORVANE_SHORT_VERSION "${PROJECT_VERSION}" CACHE STRING "Short version text (CFBundleShortVersionString)")
set(MORVANE_BUILD_NUMBER "1" CACHE STRING "Build number text (CFBundleVersion)")

# The application's reverse-DNS identity: bundle identifier, desktop entry and icon name.
set(MORVANE_APPLICATION_ID com.morvane.desktop)

if(NOT MORVANE_ORIGIN MATCHES "^https://[A-Za-z0-9.-]+(:[0-9]+)?$")
    message(FATAL_ERROR "MORVANE_ORIGIN must be an https origin without path or trailing '/', "
                        "for example -DMORVANE_ORIGIN=https://platform.example.com (got '${MORVANE_ORIGIN}')")
endif()
if(NOT MORVANE_CONTENT_HOST MATCHES "^[A-Za-z0-9.-]+$")
    message(FATAL_ERROR "MORVANE_CONTENT_HOST must be a host name, for example -DMORVANE_CONTENT_HOST=cdn.example.com "
                        "(got '${MORVANE_CONTENT_HOST}')")
endif()

if(MORVANE_DEVELOPMENT)
    set(MORVANE_DEVELOPMENT_BOOL true)
else()
    set(MORVANE_DEVELOPMENT_BOOL false)
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in ${CMAKE_BINARY_DIR}/generated/morvane/BuildSettings.h @ONLY)
add_library(morvane_build_settings INTERFACE)
target_include_directories(morvane_build_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)
