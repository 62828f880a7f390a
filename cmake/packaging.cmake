# The packages a user installs, made from the install rules by
# `cmake --build --target package`: korvidal_<version>_<architecture>.deb
# on Linux (by CPack's Debian maker: installed under /usr, the program
# stripped, its library dependencies worked out by dpkg-shlibdeps; amd64
# natively, arm64, s390x or i386 from a cross preset), and an archive holding
# everything in one folder of its own name: korvidal-<version>-win64.zip for
# the Windows build, korvidal-<version>-web.zip for the page (the web
# preset), and with KORVIDAL_ARCHIVE_PLATFORM set (a static Linux
# build, macOS) korvidal-<version>-<platform>.tar.gz. Each is the same bytes
# on every build of the same source when SOURCE_DATE_EPOCH is set (the
# Debian maker takes its times from it too): tools/make_downloads.sh.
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
  set(korvidal_archive korvidal-${PROJECT_VERSION}-win64.zip)
elseif(EMSCRIPTEN)
  # The page's folder: index.html and what it needs, nothing to strip.
  set(korvidal_archive korvidal-${PROJECT_VERSION}-web.zip)
  set(CPACK_STRIP_FILES OFF)
elseif(KORVIDAL_ARCHIVE_PLATFORM)
  set(korvidal_archive korvidal-${PROJECT_VERSION}-${KORVIDAL_ARCHIVE_PLATFORM}.tar.gz)
  # A macOS program is installed as the linker made and signed it: it holds
  # no debug map (cmake/macos.cmake), and a strip would have to sign it anew.
  if(APPLE)
    set(CPACK_STRIP_FILES OFF)
  endif()
endif()
if(korvidal_archive)
  # An archive (.zip, .tar.gz) that is the same bytes on every build:
  # CPack installs everything into its one folder, then
  # cmake/archive_package.cmake writes it with cmake/write_archive.py
  # (members in the order of their names, owned by 0, every time from
  # SOURCE_DATE_EPOCH, no time in the gzip header), which CPack's own
  # archive makers do not do.
  find_package(Python3 QUIET COMPONENTS Interpreter)
  if(NOT Python3_FOUND)
    message(STATUS "korvidal: python3 is missing; the package target cannot write ${korvidal_archive}")
  endif()
  set(CPACK_GENERATOR External)
  set(CPACK_EXTERNAL_ENABLE_STAGING ON)
  set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/archive_package.cmake)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  string(REGEX REPLACE "\\.(zip|tar\\.gz)$" "" CPACK_PACKAGE_FILE_NAME ${korvidal_archive})
  set(CPACK_KORVIDAL_ARCHIVE ${korvidal_archive})
  set(CPACK_KORVIDAL_PYTHON ${Python3_EXECUTABLE})
  set(CPACK_KORVIDAL_WRITE_ARCHIVE ${CMAKE_CURRENT_LIST_DIR}/write_archive.py)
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
