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

# emscripten's JavaScript tools, which the link runs under node, load
# Debian's node modules (acorn and the like) from /usr/share/nodejs, where
# only Debian's own node looks: every link is run with NODE_PATH naming it,
# so that a build started in any way (a preset, a build folder, another
# node on PATH) links the same.
set(KORVIDAL_EMSCRIPTEN_NODE_PATH /usr/share/nodejs CACHE PATH "Where emscripten's node modules are installed")
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${KORVIDAL_EMSCRIPTEN_NODE_PATH})
