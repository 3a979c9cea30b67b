# The fuzz build (the fuzz preset): clang, whose libFuzzer the project's GCC lacks. Every object is built with
# the fuzzer's coverage and with AddressSanitizer and UndefinedBehaviorSanitizer; only the fuzz targets and the
# libraries they link are built (the layers are added without being part of "all").
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "MORVANE_FUZZ needs clang (the fuzz preset sets CMAKE_CXX_COMPILER=clang++)")
endif()
# -fno-sanitize=function: clang 14 cannot emit that check's prologue data for the split parts of a coroutine
# ("Cannot represent a difference across sections").
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-sanitize-recover=undefined)
add_link_options(-fsanitize=address,undefined)
enable_testing()
add_subdirectory(src EXCLUDE_FROM_ALL)
add_subdirectory(tests/fuzz)
