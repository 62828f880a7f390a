# Cross-compiling for macOS on Intel (x86-64) with Zig (cmake/macos.cmake);
# built and linked here, never run.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KORVIDAL_MACOS_TARGET x86_64-macos)
include(${CMAKE_CURRENT_LIST_DIR}/macos.cmake)
