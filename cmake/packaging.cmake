# The packages a user installs, made by CPack from the install rules:
# korvidal_<version>_<architecture>.deb on Linux (installed under /usr, the
# program stripped, its library dependencies worked out by dpkg-shlibdeps;
# amd64 natively, arm64, s390x or i386 from a cross preset) and
# korvidal-<version>-win64.zip for the Windows build,
# korvidal-<version>-web.zip for the page (the web preset), and with
# KORVIDAL_ARCHIVE_PLATFORM set (a static Linux build, macOS)
# korvidal-<version>-<platform>.tar.gz (each everything at the top of one
# folder of that name).
set(KORVIDAL_PACKAGE_MAINTAINER "The KORVIDAL developers <korvidal@example.org>" CACHE STRING
  "Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME korvidal)
set(CPACK_PACKAGE_VENDOR "The KORVIDAL developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# Values go into the CPack configuration as written (quotes included).
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME korvidal-${PROJECT_VERSION}-win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
elseif(EMSCRIPTEN)
  # The page's folder: index.html and what it needs, nothing to strip.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME korvidal-${PROJECT_VERSION}-web)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_STRIP_FILES OFF)
elseif(KORVIDAL_ARCHIVE_PLATFORM)
  set(CPACK_GENERATOR TGZ)
  set(CPACK_PACKAGE_FILE_NAME korvidal-${PROJECT_VERSION}-${KORVIDAL_ARCHIVE_PLATFORM})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  # A macOS program stays as the linker made it: Zig's linker writes no
  # debug information into it, and the arm64 one carries a signature over
  # its bytes, which a strip would have to make anew.
  if(APPLE)
    set(CPACK_STRIP_FILES OFF)
  endif()
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KORVIDAL_PACKAGE_MAINTAINER})
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # One package of everything installed, with Debian's copyright file in
  # place of LICENSE (doc/CMakeLists.txt).
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL Unspecified debian_copyright)
  # A cross build names the target's architecture (from its toolchain file)
  # and works out the dependencies with the target's libraries.
  if(CMAKE_CROSSCOMPILING)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${KORVIDAL_DEBIAN_ARCHITECTURE})
    set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/debian_cross_depends.cmake)
    set(CPACK_KORVIDAL_SYSROOT ${KORVIDAL_CROSS_SYSROOT})
    get_target_property(korvidal_program_folder korvidal BINARY_DIR)
    set(CPACK_KORVIDAL_PROGRAM ${korvidal_program_folder}/korvidal)
  endif()
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"KORVIDAL reads the definitions script DEFS.CON in the current folder and
writes the names header NAMES.H that the Editart and Build tools parse:
two fixed comment lines, then every item of DEFS.CON that begins with
\"define\", with a \"#\" in front. It is for people who edit a game's data
with those tools.
Run with no arguments, it shows a prompt and reads one key; any key but X
converts. With standard input redirected, its first byte is the key.")
endif()

include(CPack)
