# The page (the web preset): the program as korvidal.js, its WebAssembly
# inside (one file: a page opened from disk may not fetch a .wasm beside
# it), and the page's own files beside it, all in build/web/page/, which
# is the folder a user opens or puts on a web host. Included by
# src/CMakeLists.txt.
#
# The program waits for keys and for a folder's files without holding the
# page: Asyncify lets a wait give the page back and resume later.
set(KORVIDAL_PAGE_DIR ${PROJECT_BINARY_DIR}/page)
set(KORVIDAL_PAGE_SOURCES ${PROJECT_SOURCE_DIR}/src/entry/web)

add_executable(korvidal ${PROJECT_SOURCE_DIR}/src/entry/web_main.cc)
target_link_libraries(korvidal PRIVATE korvidal_core korvidal_web_host korvidal_warnings)
set_target_properties(korvidal PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${KORVIDAL_PAGE_DIR})
target_link_options(korvidal PRIVATE
  -sASYNCIFY=1
  -sASYNCIFY_STACK_SIZE=65536
  -sSINGLE_FILE=1
  -sMODULARIZE=1
  -sEXPORT_NAME=createKorvidal
  -sALLOW_MEMORY_GROWTH=1
  -sEXPORTED_RUNTIME_METHODS=ccall
  -sENVIRONMENT=web,node
  --no-entry)

# The page's files; index.html shows the version.
set(KORVIDAL_PAGE_FILES index.html korvidal-host.js korvidal-page.js korvidal.css)
foreach(file IN LISTS KORVIDAL_PAGE_FILES)
  configure_file(${KORVIDAL_PAGE_SOURCES}/${file} ${KORVIDAL_PAGE_DIR}/${file} @ONLY)
  install(FILES ${KORVIDAL_PAGE_DIR}/${file} DESTINATION .)
endforeach()
