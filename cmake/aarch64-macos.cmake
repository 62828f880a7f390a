# Cross-compiling for macOS on Apple Silicon (arm64) with Zig
# (cmake/macos.cmake); built and linked here, never run.
set(CMAKE_SYSTEM_PROCESSOR arm64)
set(KORVIDAL_MACOS_TARGET aarch64-macos)
include(${CMAKE_CURRENT_LIST_DIR}/macos.cmake)
