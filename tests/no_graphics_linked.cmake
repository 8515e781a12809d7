# Fails when a library that must do without a graphics or picture library names one among what it
# links: run with -DLIBRARIES=<the libraries of one target, separated by |> -DTARGET=<its name>.
string(REPLACE "|" ";" linked "${LIBRARIES}")
foreach(library IN LISTS linked)
  string(TOLOWER "${library}" lower)
  if(lower MATCHES "cairo|pango|fontconfig|png|jpeg|gtk|qt6")
    message(FATAL_ERROR "${TARGET} links ${library}")
  endif()
endforeach()
message(STATUS "${TARGET} links no graphics or picture library")
