# The operating-system calls beyond plain POSIX that this system offers, for src/support/SystemCalls.cpp and
# src/support/FileCloseWatch.cpp, the only sources that use them. Each has a POSIX fallback beside it: the path
# macOS takes. MORVANE_PORTABLE_POSIX takes the fallbacks even where the calls exist, so that the tests run them
# on Linux too (the portable preset).
option(MORVANE_PORTABLE_POSIX "Use only the POSIX fallbacks of the Linux-only system calls" OFF)

include(CheckCXXSymbolExists)
# name, then the symbol and the headers that declare it (separated by commas).
set(_morvane_system_features
    PIPE2 "pipe2" "fcntl.h,unistd.h"
    POSIX_FADVISE "posix_fadvise" "fcntl.h"
    COPY_FILE_RANGE "copy_file_range" "unistd.h"
    FICLONE "FICLONE" "sys/ioctl.h,linux/fs.h"
    FDATASYNC "fdatasync" "unistd.h"
    MKOSTEMP "mkostemp" "stdlib.h,unistd.h"
    INOTIFY "inotify_init1" "sys/inotify.h"
    PPOLL "ppoll" "poll.h,signal.h")
while(_morvane_system_features)
    list(POP_FRONT _morvane_system_features _feature _symbol _headers)
    if(MORVANE_PORTABLE_POSIX)
        set(MORVANE_USE_${_feature} 0)
    else()
        string(REPLACE "," ";" _headers "${_headers}")
        check_cxx_symbol_exists(${_symbol} "${_headers}" MORVANE_HAVE_${_feature})
        set(MORVANE_USE_${_feature} ${MORVANE_HAVE_${_feature}})
    endif()
endwhile()
configure_file(${CMAKE_CURRENT_LIST_DIR}/SystemFeatures.h.in ${CMAKE_BINARY_DIR}/system/morvane/SystemFeatures.h)
set(MORVANE_SYSTEM_FEATURES_DIR ${CMAKE_BINARY_DIR}/system)
