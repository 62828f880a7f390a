# The packages a user installs, made by CPack from the install rules:
# korvidal_<version>_amd64.deb on Linux (installed under /usr, the program
# stripped, its library dependencies worked out by dpkg-shlibdeps) and
# korvidal-<version>-win64.zip for the Windows build (everything at the top
# of one folder of that name).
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
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KORVIDAL_PACKAGE_MAINTAINER})
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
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
