# What the Linux cross toolchains (cmake/<triplet>.cmake) share: the
# distribution's cross compilers for KORVIDAL_CROSS_TRIPLET, the libraries
# and headers of that target under /usr/<triplet> (Debian's -cross packages),
# and qemu-user (KORVIDAL_CROSS_QEMU) to run the target's programs here.
# CMake runs the unit tests and the end-to-end runs through
# CMAKE_CROSSCOMPILING_EMULATOR. A toolchain whose programs this machine runs
# itself sets KORVIDAL_CROSS_RUNS_HERE instead and needs no emulator. Without
# either the tests are not built and say which packages
# (KORVIDAL_CROSS_RUN_PACKAGES) to install.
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
# A static build (KORVIDAL_STATIC) needs neither, and runs without -L, so
# that every test shows the programs run with no library of the target.
if(KORVIDAL_CROSS_QEMU AND NOT KORVIDAL_CROSS_RUNS_HERE)
  set(KORVIDAL_CROSS_RUN_PACKAGES qemu-user)
  find_program(KORVIDAL_QEMU_PROGRAM ${KORVIDAL_CROSS_QEMU})
  if(KORVIDAL_QEMU_PROGRAM AND KORVIDAL_STATIC)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVIDAL_QEMU_PROGRAM})
  elseif(KORVIDAL_QEMU_PROGRAM)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVIDAL_QEMU_PROGRAM} -L ${KORVIDAL_CROSS_SYSROOT})
  endif()
endif()
