# The web build, configured through emcmake by `tools/run web`: the control, the record host and
# the shell's words and commands compiled to WebAssembly, and tests run under Node. The record
# host and the shell's commands are static libraries here; a program links them with the web
# platform. Nothing here may reach the machine's own
# libraries: cairo, Pango and pkg-config are left out, and the one header-only library the shell's
# words use is reached through a folder that holds only it, so no native header shadows the
# WebAssembly C library's. C++ exceptions are on everywhere: the control reports its errors by
# throwing, and emscripten's default aborts at the first throw.
string(APPEND CMAKE_CXX_FLAGS " -fexceptions")
string(APPEND CMAKE_EXE_LINKER_FLAGS " -fexceptions")
# Link-time optimization: a list's row goes through the control, the record host and the web
# platform, small calls across files that only the link can inline. Full LTO, since emscripten's
# libraries come prebuilt for it but not for ThinLTO. Inlining moves calls on the way to a yield
# into functions of other names, which is why a build with tests checks the Asyncify lists of
# every module that can yield (hosts/web/CMakeLists.txt).
option(CLB_WEB_LTO "Compile and link the web build with link-time optimization" ON)
if(CLB_WEB_LTO)
  string(APPEND CMAKE_CXX_FLAGS " -flto")
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -flto")
endif()

# nlohmann's JSON, from the Debian package's header folder.
find_path(CLB_NLOHMANN_JSON_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
          REQUIRED)
set(CLB_WEB_INCLUDE_DIR ${PROJECT_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${CLB_WEB_INCLUDE_DIR})
file(CREATE_LINK ${CLB_NLOHMANN_JSON_DIR}/nlohmann ${CLB_WEB_INCLUDE_DIR}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${CLB_WEB_INCLUDE_DIR})

add_subdirectory(hosts/raster)
add_subdirectory(hosts/web)
add_subdirectory(apps/shell)

if(CLB_BUILD_TESTS)
  enable_testing()
  add_subdirectory(tests/web)
  add_subdirectory(apps/web)
endif()

# The page's benchmark (tools/run bench builds it in a Release folder of its own).
if(CLB_BUILD_BENCH)
  add_subdirectory(bench/page)
endif()
