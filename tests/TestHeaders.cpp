// The tests' shared precompiled header is built with this library; the library itself holds nothing.
