# cmake -P script of the macos-bundle target (cmake/MacBundle.cmake): completes Morvane.app in place and signs it.
# Inputs: BUNDLE, MACDEPLOYQT, CODESIGN, OTOOL, CURL_LIBRARY, CRYPTO_LIBRARY, SSL_LIBRARY, CLIENT (may be empty),
# IDENTITY (empty: ad hoc). Not run on Linux, where only its flow was tried with stand-ins for the tools.
cmake_minimum_required(VERSION 3.25)

set(frameworks ${BUNDLE}/Contents/Frameworks)
file(MAKE_DIRECTORY ${frameworks})

# 1. libcurl and OpenSSL under the names the launcher loads. Homebrew's files are read-only; macdeployqt rewrites
#    their references, so the copies are made writable.
foreach(entry "${CURL_LIBRARY}|libcurl.4.dylib" "${CRYPTO_LIBRARY}|libcrypto.3.dylib" "${SSL_LIBRARY}|libssl.3.dylib")
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 source)
    list(GET entry 1 name)
    if(NOT EXISTS "${source}")
        message(FATAL_ERROR "${name}: the library the build found (${source}) does not exist")
    endif()
    file(REAL_PATH "${source}" source)
    # The SDK's libcurl is a text stub (.tbd) of macOS's own, which the launcher cannot use (see LibraryFunction.h).
    if(NOT source MATCHES "\\.dylib$")
        message(FATAL_ERROR "${name}: ${source} is not a library of its own; give Homebrew's curl and openssl@3 "
                            "prefixes in CMAKE_PREFIX_PATH")
    endif()
    file(COPY_FILE "${source}" ${frameworks}/${name})
    file(CHMOD ${frameworks}/${name} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    list(APPEND carried -executable=${frameworks}/${name})
endforeach()

# 2. The native client, where the launcher starts it.
if(CLIENT)
    file(MAKE_DIRECTORY ${BUNDLE}/Contents/Resources/Client)
    file(COPY_FILE "${CLIENT}" ${BUNDLE}/Contents/Resources/Client/cuo)
    file(CHMOD ${BUNDLE}/Contents/Resources/Client/cuo
         PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
elseif(NOT EXISTS ${BUNDLE}/Contents/Resources/Client/cuo)
    message(WARNING "No native client in the bundle: give MORVANE_NATIVE_CLIENT")
endif()

# 3. Qt's frameworks and plug-ins, and everything the executable and the three libraries link outside the
#    system, with their references rewritten to the bundle's copies (-executable: deploy for these too).
execute_process(COMMAND ${MACDEPLOYQT} ${BUNDLE} -always-overwrite -verbose=1 ${carried} COMMAND_ERROR_IS_FATAL ANY)

# 4. Nothing may still point at the build machine's libraries (Homebrew's prefixes).
file(GLOB_RECURSE candidates LIST_DIRECTORIES false ${BUNDLE}/Contents/MacOS/* ${frameworks}/*
     ${BUNDLE}/Contents/PlugIns/* ${BUNDLE}/Contents/Resources/Client/*)
foreach(binary IN LISTS candidates)
    execute_process(COMMAND ${OTOOL} -L ${binary} OUTPUT_VARIABLE references RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND references MATCHES "(/usr/local/|/opt/homebrew/|/Cellar/)[^\n]*")
        message(FATAL_ERROR "${binary} still links ${CMAKE_MATCH_0}")
    endif()
    if(status EQUAL 0 AND NOT references MATCHES "is not an object file")
        list(APPEND machO ${binary})
    endif()
endforeach()

# 5. The oldest macOS the bundle runs on: the template's, unless a library was built for a later one (Homebrew's
#    are built for the macOS of the machine that built them). Finder then refuses an older system plainly instead
#    of the launcher failing to start.
set(plist ${BUNDLE}/Contents/Info.plist)
execute_process(COMMAND plutil -extract LSMinimumSystemVersion raw ${plist} OUTPUT_VARIABLE minimum
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(needed ${minimum})
foreach(binary IN LISTS machO)
    execute_process(COMMAND ${OTOOL} -l ${binary} OUTPUT_VARIABLE commands ERROR_QUIET)
    string(REGEX MATCHALL "minos [0-9.]+|LC_VERSION_MIN_MACOSX[^\n]*\n[^\n]*\n *version [0-9.]+" found "${commands}")
    foreach(entry IN LISTS found)
        string(REGEX REPLACE ".*(minos|version) " "" version "${entry}")
        if(version VERSION_GREATER needed)
            set(needed ${version})
            set(newest ${binary})
        endif()
    endforeach()
endforeach()
if(needed VERSION_GREATER minimum)
    message(WARNING "The bundle needs macOS ${needed}, not ${minimum}: ${newest} was built for it")
    execute_process(COMMAND plutil -replace LSMinimumSystemVersion -string ${needed} ${plist} COMMAND_ERROR_IS_FATAL ANY)
endif()

# 6. Signatures from the inside out: every library, plug-in and framework, the client, then the bundle, which
#    seals them. A Developer ID signature has the hardened runtime and a secure time stamp, as notarisation
#    requires; an ad-hoc one runs on the machine that made it.
if(IDENTITY)
    set(sign ${CODESIGN} --force --timestamp --options runtime --sign ${IDENTITY})
else()
    set(sign ${CODESIGN} --force --sign -)
endif()
file(GLOB qtFrameworks LIST_DIRECTORIES true ${frameworks}/*.framework)
foreach(code IN LISTS machO qtFrameworks)
    if(code MATCHES "\\.framework/" OR code MATCHES "/Contents/MacOS/")
        continue() # inside a framework: signed with it; the executable: with the bundle
    endif()
    execute_process(COMMAND ${sign} ${code} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
execute_process(COMMAND ${sign} ${BUNDLE} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CODESIGN} --verify --strict --deep --verbose=2 ${BUNDLE} COMMAND_ERROR_IS_FATAL ANY)
