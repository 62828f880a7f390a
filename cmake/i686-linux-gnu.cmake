# Cross-compiling for 32-bit x86 Linux (Debian i386) with Debian's cross
# compiler (g++-i686-linux-gnu); the tests run here under qemu-i386.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KORVIDAL_CROSS_TRIPLET i686-linux-gnu)
set(KORVIDAL_CROSS_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
