# clb_embed_files(OUTPUT file.cpp FILES a.png ... NAMES AData ... COMMENT "...")
# Writes a C++ file with one function per input file that returns its bytes (resources/embed.cmake
# does the writing), remade whenever an input changes.
include_guard(GLOBAL)

function(clb_embed_files)
  cmake_parse_arguments(PARSE_ARGV 0 EMBED "" "OUTPUT;COMMENT" "FILES;NAMES")
  list(JOIN EMBED_FILES "|" inputs)
  list(JOIN EMBED_NAMES "|" names)
  add_custom_command(
    OUTPUT ${EMBED_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${EMBED_OUTPUT} "-DINPUTS=${inputs}" "-DNAMES=${names}"
            -P ${PROJECT_SOURCE_DIR}/resources/embed.cmake
    VERBATIM
    DEPENDS ${EMBED_FILES} ${PROJECT_SOURCE_DIR}/resources/embed.cmake
    COMMENT "${EMBED_COMMENT}")
endfunction()
