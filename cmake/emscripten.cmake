# Building the page: WebAssembly with Debian's emscripten (package
# emscripten), through its own CMake platform file. C++ exceptions are on
# when compiling and when linking, since a run-time error travels as one;
# without them at the link, the first error would end the page with an
# uncaught number.
set(KORVIDAL_EMSCRIPTEN_ROOT /usr/share/emscripten CACHE PATH "Where emscripten is installed")
include(${KORVIDAL_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

set(CMAKE_C_FLAGS_INIT "-fexceptions")
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
