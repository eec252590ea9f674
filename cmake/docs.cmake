# The API reference, built by `cmake --build <dir> --target docs` into
# <dir>/docs/html with Doxygen (docs/Doxyfile.in says what it covers).  The
# docs test builds it again in a scratch folder and fails on any warning.
find_program(AVLPATH_DOXYGEN doxygen)
set(AVLPATH_DOCS_OUT ${PROJECT_BINARY_DIR}/docs)
configure_file(docs/Doxyfile.in ${AVLPATH_DOCS_OUT}/Doxyfile @ONLY)
if(AVLPATH_DOXYGEN)
  add_custom_target(docs
    COMMAND ${AVLPATH_DOXYGEN} ${AVLPATH_DOCS_OUT}/Doxyfile
    COMMAND ${CMAKE_COMMAND} -E cat ${AVLPATH_DOCS_OUT}/warnings.log
    COMMAND ${CMAKE_COMMAND} -E echo "API reference: ${AVLPATH_DOCS_OUT}/html/index.html"
    WORKING_DIRECTORY ${AVLPATH_DOCS_OUT}
    COMMENT "Doxygen: the API reference"
    VERBATIM)
else()
  add_custom_target(docs
    COMMAND ${CMAKE_COMMAND} -E echo "doxygen not found (tools/install-legs.sh tests installs it)"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()
