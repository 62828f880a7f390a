# CPack's script for an archive package (cmake/packaging.cmake): CPack has
# installed everything into CPACK_TEMPORARY_DIRECTORY, the folder named as
# the archive; cmake/write_archive.py writes that folder into the archive
# beside it, which CPack then copies to the build folder.
if(NOT CPACK_KORVIDAL_PYTHON)
  message(FATAL_ERROR "korvidal: python3 is needed to write ${CPACK_KORVIDAL_ARCHIVE}; "
                      "install it (Debian package python3) and configure again")
endif()
get_filename_component(korvidal_staging_parent ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY)
set(korvidal_archive_path ${korvidal_staging_parent}/${CPACK_KORVIDAL_ARCHIVE})
execute_process(
  COMMAND ${CPACK_KORVIDAL_PYTHON} ${CPACK_KORVIDAL_WRITE_ARCHIVE} ${CPACK_TEMPORARY_DIRECTORY} ${korvidal_archive_path}
  RESULT_VARIABLE korvidal_archive_status)
if(NOT korvidal_archive_status EQUAL 0)
  message(FATAL_ERROR "korvidal: writing ${CPACK_KORVIDAL_ARCHIVE} failed (${korvidal_archive_status})")
endif()
set(CPACK_EXTERNAL_BUILT_PACKAGES ${korvidal_archive_path})
