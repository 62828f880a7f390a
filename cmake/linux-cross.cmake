# What the Linux cross toolchains (cmake/<triplet>.cmake) share: the
# distribution's cross compilers for KORVIDAL_CROSS_TRIPLET, the libraries
# and headers of that target under /usr/<triplet> (Debian's -cross packages),
# and qemu-user to run the target's programs here. CMake runs the unit tests
# and the end-to-end runs through CMAKE_CROSSCOMPILING_EMULATOR; it is left
# unset when qemu-user is not installed, and the tests then say so.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${KORVIDAL_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${KORVIDAL_CROSS_TRIPLET}-g++)

set(KORVIDAL_CROSS_SYSROOT /usr/${KORVIDAL_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH ${KORVIDAL_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# qemu-user finds the target's loader and libraries under the sysroot (-L).
find_program(KORVIDAL_QEMU_PROGRAM ${KORVIDAL_CROSS_QEMU})
if(KORVIDAL_QEMU_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVIDAL_QEMU_PROGRAM} -L ${KORVIDAL_CROSS_SYSROOT})
endif()
