# Cross-compiling for 32-bit x86 Linux (Debian i386) with Debian's cross
# compiler (g++-i686-linux-gnu). An x86-64 machine runs i386 programs itself,
# so the tests run natively, with the loader, the libraries and the limits of
# an i386 system; that needs the 32-bit run-time (Debian packages libc6-i386
# and lib32stdc++6). qemu-i386 is no stand-in: forked children spin there.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KORVIDAL_CROSS_TRIPLET i686-linux-gnu)
set(KORVIDAL_DEBIAN_ARCHITECTURE i386)
set(KORVIDAL_CROSS_RUN_PACKAGES libc6-i386 lib32stdc++6)
if(CMAKE_HOST_SYSTEM_PROCESSOR STREQUAL "x86_64" AND EXISTS /lib/ld-linux.so.2
   AND EXISTS /usr/lib32/libstdc++.so.6)
  set(KORVIDAL_CROSS_RUNS_HERE TRUE)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
