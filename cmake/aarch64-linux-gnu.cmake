# Cross-compiling for 64-bit Arm Linux (Debian arm64) with Debian's cross
# compiler (g++-aarch64-linux-gnu); the tests run here under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(KORVIDAL_CROSS_TRIPLET aarch64-linux-gnu)
set(KORVIDAL_DEBIAN_ARCHITECTURE arm64)
set(KORVIDAL_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
