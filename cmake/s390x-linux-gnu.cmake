# Cross-compiling for IBM Z Linux (Debian s390x), a big-endian target, with
# Debian's cross compiler (g++-s390x-linux-gnu); the tests run here under
# qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(KORVIDAL_CROSS_TRIPLET s390x-linux-gnu)
set(KORVIDAL_DEBIAN_ARCHITECTURE s390x)
set(KORVIDAL_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
