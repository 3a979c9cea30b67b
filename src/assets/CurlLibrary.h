#pragma once

#include <curl/curl.h>

// The libcurl functions downloads use, from the library loaded when the first download session starts. Linked in,
// libcurl and the thirty-odd libraries it needs (LDAP, Kerberos, SSH, RTMP, GnuTLS, ...) were loaded at every
// start of the launcher, before its window could appear, although most starts download nothing.
struct CurlLibrary
{
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_perform) easyPerform = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_easy_header) easyHeader = nullptr;

    // Loaded and initialised once for the process; throws LibraryError naming the library when it or one of its
    // functions is missing or it cannot be initialised (the loader's own reason goes to the debug log).
    static const CurlLibrary &instance();
};
