# The API reference: Doxygen over the public headers, as seen through the include prefix, so the
# pages name each header as an application includes it. Every warning is an error, and nothing is
# extracted that has no comment, so a public name without a sentence stops the `docs` target (and
# the test that runs it). Without Doxygen there is no `docs` target.
include(${CMAKE_CURRENT_LIST_DIR}/PublicHeaders.cmake)

find_package(Doxygen QUIET)
if(NOT DOXYGEN_FOUND)
  message(STATUS "Doxygen not found: no API reference (the `docs` target)")
  return()
endif()

set(CLB_API_DIR ${PROJECT_BINARY_DIR}/docs/api)
set(CLB_API_HTML_DIR ${CLB_API_DIR}/html)
set(CLB_API_HEADERS ${CLB_PUBLIC_HEADERS} ${CLB_RASTER_PUBLIC_HEADERS} ${CLB_GTK_PUBLIC_HEADERS}
                    ${CLB_QT_PUBLIC_HEADERS})
list(TRANSFORM CLB_API_HEADERS PREPEND "\"${CLB_INCLUDE_DIR}/clb/")
list(TRANSFORM CLB_API_HEADERS APPEND "\"")
list(JOIN CLB_API_HEADERS " \\\n    " CLB_API_INPUT)
configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${PROJECT_BINARY_DIR}/docs/Doxyfile @ONLY)

add_custom_target(docs
  COMMAND Doxygen::doxygen ${PROJECT_BINARY_DIR}/docs/Doxyfile
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/docs
  COMMENT "Making the API reference in ${CLB_API_HTML_DIR}"
  VERBATIM)
