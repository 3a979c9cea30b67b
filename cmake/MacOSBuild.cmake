# Compiler settings of a macOS build (the macos preset), before any target exists. Not run on Linux.

# libc++ before LLVM 20 (Apple clang before Xcode 26) offers std::jthread and std::stop_token, which the
# synchronisation and its cancellation are built on, only behind -fexperimental-library.
include(CheckCXXSourceCompiles)
set(_stop_token_test [[
#include <stop_token>
#include <thread>
int main() { std::jthread worker([](std::stop_token token) { (void)token.stop_requested(); }); return 0; }
]])
check_cxx_source_compiles("${_stop_token_test}" MORVANE_STOP_TOKEN_BUILT_IN)
if(NOT MORVANE_STOP_TOKEN_BUILT_IN)
    set(CMAKE_REQUIRED_FLAGS -fexperimental-library)
    check_cxx_source_compiles("${_stop_token_test}" MORVANE_STOP_TOKEN_EXPERIMENTAL)
    unset(CMAKE_REQUIRED_FLAGS)
    if(NOT MORVANE_STOP_TOKEN_EXPERIMENTAL)
        message(FATAL_ERROR "This compiler's C++ library has no std::jthread and std::stop_token; use Xcode 16 or later")
    endif()
    add_compile_options(-fexperimental-library)
endif()
