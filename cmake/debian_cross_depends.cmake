# Read by CPack (CPACK_PROJECT_CONFIG_FILE) in a cross build: the Depends of
# the Debian package. dpkg-shlibdeps finds the libraries the program needs
# among the target's libraries of Debian's cross packages (libc6-arm64-cross
# and the like), whose shlibs files name those packages: "libc6:arm64" for
# the C library, "libgcc-s1-arm64-cross" for others. The rule: a package
# named NAME-ARCH-cross or NAME:ARCH is the target's own NAME, with the same
# version bound, so the arm64 package depends on what an arm64 machine
# installs: "libc6 (>= 2.36)", and "libgcc-s1 (>= 3.0), libstdc++6" beside
# it for a program that takes those from the system.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
find_program(KORVIDAL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT KORVIDAL_DPKG_SHLIBDEPS)
  message(FATAL_ERROR "dpkg-shlibdeps is needed for the package's dependencies (Debian package dpkg-dev)")
endif()
set(work ${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/cross-depends)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/debian)
file(WRITE ${work}/debian/control "")
execute_process(
  COMMAND ${KORVIDAL_DPKG_SHLIBDEPS} -O -l${CPACK_KORVIDAL_SYSROOT}/lib -e${CPACK_KORVIDAL_PROGRAM}
  WORKING_DIRECTORY ${work}
  OUTPUT_VARIABLE shlibdeps
  ERROR_VARIABLE shlibdeps_errors
  RESULT_VARIABLE status
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0 OR NOT shlibdeps MATCHES "^shlibs:Depends=")
  message(FATAL_ERROR "dpkg-shlibdeps on ${CPACK_KORVIDAL_PROGRAM} failed:\n${shlibdeps_errors}")
endif()
string(REGEX REPLACE "^shlibs:Depends=" "" depends "${shlibdeps}")
string(REPLACE "-${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}-cross" "" depends "${depends}")
string(REPLACE ":${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}" "" depends "${depends}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
file(REMOVE_RECURSE ${work})
