# What `cmake --install` puts under the prefix: the three static libraries with their public
# headers under include/clb/, a CMake package (find_package(CustomListBox) gives clb::customlistbox,
# clb::raster, clb::gtk and clb::qt), pkg-config files for the same libraries, the three programs and
# the documents.
#
# The libraries are static, so whatever they link privately (cairo, Pango, libpng, libjpeg, GTK)
# is linked by each consumer: the package finds those again on the consumer's machine, and the
# pkg-config files name them where plain `pkg-config --libs` sees them. The desktop hosts have an
# export set each, loaded only where GTK 3 or Qt 6 is found, so a consumer without them still gets
# the other two.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
include(${CMAKE_CURRENT_LIST_DIR}/PublicHeaders.cmake)

set(CLB_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/CustomListBox)
set(CLB_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(CLB_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/customlistbox)

# Installs each header into the folder it has below the source root, under include/clb/.
function(clb_install_headers)
  foreach(header IN LISTS ARGN)
    get_filename_component(folder ${header} DIRECTORY)
    install(FILES ${PROJECT_SOURCE_DIR}/${header}
            DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/clb/${folder} COMPONENT Development)
  endforeach()
endfunction()

# Installs a library into an export set, under its name in the clb:: namespace.
function(clb_install_library target export_name export_set)
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${export_name})
  install(TARGETS ${target} EXPORT ${export_set}
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
          INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endfunction()

# The libraries, their headers and their exported targets.
clb_install_library(customlistbox customlistbox CustomListBoxTargets)
clb_install_library(clb_raster raster CustomListBoxTargets)
clb_install_headers(${CLB_PUBLIC_HEADERS} ${CLB_RASTER_PUBLIC_HEADERS})
install(EXPORT CustomListBoxTargets NAMESPACE clb:: DESTINATION ${CLB_CMAKE_DIR}
        COMPONENT Development)
set(CLB_WITH_GTK FALSE)
if(TARGET clb_gtk)
  set(CLB_WITH_GTK TRUE)
  clb_install_library(clb_gtk gtk CustomListBoxGtkTargets)
  clb_install_headers(${CLB_GTK_PUBLIC_HEADERS})
  install(EXPORT CustomListBoxGtkTargets NAMESPACE clb:: DESTINATION ${CLB_CMAKE_DIR}
          COMPONENT Development)
endif()
set(CLB_WITH_QT FALSE)
if(TARGET clb_qt)
  set(CLB_WITH_QT TRUE)
  clb_install_library(clb_qt qt CustomListBoxQtTargets)
  clb_install_headers(${CLB_QT_PUBLIC_HEADERS})
  install(EXPORT CustomListBoxQtTargets NAMESPACE clb:: DESTINATION ${CLB_CMAKE_DIR}
          COMPONENT Development)
endif()

# The package's config and version files. Before 1.0 a new minor version may break the interface,
# so only the same minor version matches.
configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/CustomListBoxConfig.cmake.in
  ${PROJECT_BINARY_DIR}/packaging/CustomListBoxConfig.cmake
  INSTALL_DESTINATION ${CLB_CMAKE_DIR})
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/packaging/CustomListBoxConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/packaging/CustomListBoxConfig.cmake
              ${PROJECT_BINARY_DIR}/packaging/CustomListBoxConfigVersion.cmake
        DESTINATION ${CLB_CMAKE_DIR} COMPONENT Development)

# pkg-config files. A static library's own dependencies go into Requires, since every consumer
# links them; a shared one keeps them in Requires.private. The prefix is found from the file's own
# place, so that `cmake --install --prefix` anywhere gives working files.
if(BUILD_SHARED_LIBS)
  set(CLB_PC_PRIVATE_FIELD "Requires.private")
else()
  set(CLB_PC_PRIVATE_FIELD "Requires")
endif()
if(IS_ABSOLUTE ${CLB_PKGCONFIG_DIR})
  set(CLB_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
else()
  file(RELATIVE_PATH CLB_PC_UP /prefix/${CLB_PKGCONFIG_DIR} /prefix)
  string(REGEX REPLACE "/$" "" CLB_PC_UP "${CLB_PC_UP}")
  set(CLB_PC_PREFIX "\${pcfiledir}/${CLB_PC_UP}")
endif()

# Writes NAME.pc for LIBRARY: PUBLIC packages go into Requires, PRIVATE ones as said above.
function(clb_pkg_config name library description)
  cmake_parse_arguments(PC "" "" "PUBLIC;PRIVATE" ${ARGN})
  list(JOIN PC_PUBLIC " " public)
  list(JOIN PC_PRIVATE " " private)
  if(CLB_PC_PRIVATE_FIELD STREQUAL "Requires")
    string(STRIP "${public} ${private}" public)
    set(private "")
  endif()
  set(CLB_PC_REQUIRES "")
  if(public)
    set(CLB_PC_REQUIRES "Requires: ${public}")
  endif()
  if(private)
    string(APPEND CLB_PC_REQUIRES "\nRequires.private: ${private}")
  endif()
  set(CLB_PC_NAME ${name})
  set(CLB_PC_LIBRARY ${library})
  set(CLB_PC_DESCRIPTION ${description})
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/clb.pc.in
                 ${PROJECT_BINARY_DIR}/packaging/${name}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/${name}.pc DESTINATION ${CLB_PKGCONFIG_DIR}
          COMPONENT Development)
endfunction()

clb_pkg_config(customlistbox customlistbox "The CustomListBox control")
clb_pkg_config(clb-raster clb_raster "The CustomListBox control's built-in host"
               PUBLIC customlistbox
               PRIVATE cairo pangocairo pangoft2 fontconfig libpng libjpeg)
if(CLB_WITH_GTK)
  clb_pkg_config(clb-gtk clb_gtk "The CustomListBox control's GTK 3 host"
                 PUBLIC clb-raster gtk+-3.0)
endif()
if(CLB_WITH_QT)
  clb_pkg_config(clb-qt clb_qt "The CustomListBox control's Qt 6 host"
                 PUBLIC clb-raster Qt6Widgets)
endif()

# The programs, where they are built; with shared libraries they find them beside their folder.
foreach(program clb-shell clb-demo clb-qt-demo)
  if(TARGET ${program})
    if(BUILD_SHARED_LIBS)
      set_target_properties(${program} PROPERTIES
                            INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
    endif()
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
  endif()
endforeach()

# The documents, and the API reference where it has been made (the `docs` target).
file(GLOB CLB_DOC_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md
     ${PROJECT_SOURCE_DIR}/docs/*.png)
install(FILES README.md LICENSE CHANGELOG.md DESTINATION ${CLB_DOC_DIR} COMPONENT Documentation)
install(FILES ${CLB_DOC_FILES} DESTINATION ${CLB_DOC_DIR}/docs COMPONENT Documentation)
if(CLB_API_HTML_DIR)
  install(DIRECTORY ${CLB_API_HTML_DIR}/ DESTINATION ${CLB_DOC_DIR}/api OPTIONAL
          COMPONENT Documentation)
endif()
