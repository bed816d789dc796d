# Desktop integration, the install layout beyond the program, and the CPack packages:
# a .deb on Linux, a zip on Windows.
include(GNUInstallDirs)

set(VL_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(VL_ICON ${VL_PACKAGING_DIR}/icons/hicolor/scalable/apps/vessik-lumbra.svg)

# The window icon, compiled into the program as ":/icons/vessik-lumbra.svg". Drawing it needs
# Qt's SVG image plugin at run time (Debian: libqt6svg6); without it the window has no icon.
qt_add_resources(vessik-lumbra vl_icons
  PREFIX /icons
  BASE ${VL_PACKAGING_DIR}/icons/hicolor/scalable/apps
  FILES ${VL_ICON})

# The operator's guide as shipped; the program opens the copy in its data folder.
install(FILES ${PROJECT_SOURCE_DIR}/data/index2.htm
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vessik-lumbra OPTIONAL)

# Who packages it, named once: the package's Maintainer, the changelog and the copyright file.
set(VL_DEFAULT_MAINTAINER "Vessik Lumbra maintainers <maintainers@vessik-lumbra.example.org>")
set(VL_PACKAGE_MAINTAINER "${VL_DEFAULT_MAINTAINER}"
    CACHE STRING "The maintainer named in the packages")
# Build folders configured earlier keep the old default, whose localhost address lintian rejects.
if(VL_PACKAGE_MAINTAINER STREQUAL "Vessik Lumbra maintainers <vessik-lumbra@localhost>")
  set_property(CACHE VL_PACKAGE_MAINTAINER PROPERTY VALUE "${VL_DEFAULT_MAINTAINER}")
endif()
# Who publishes the program, as Windows shows it, and its copyright under the MIT licence (LICENSE).
set(VL_PUBLISHER "Vessik Lumbra maintainers")
set(VL_COPYRIGHT "Copyright (c) 2026 ${VL_PUBLISHER}. MIT License.")
# The AppStream id, in reverse-DNS form as AppStream requires.
set(VL_APPSTREAM_ID "org.example.vessik_lumbra" CACHE STRING "The AppStream component id")
# The day of this release, for the changelog, the AppStream release and the man page.
set(VL_RELEASE_DAY "2026-12-22")
set(VL_RELEASE_DATE "Tue, 22 Dec 2026 00:00:00 +0000")

if(UNIX AND NOT APPLE)
  install(FILES ${VL_PACKAGING_DIR}/vessik-lumbra.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${VL_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  # PNG icons for menus and software centres that do not draw SVG; rendered once from the SVG
  # with rsvg-convert and kept in the tree.
  foreach(size 16 32 48 64 128 256)
    install(FILES ${VL_PACKAGING_DIR}/icons/hicolor/${size}x${size}/apps/vessik-lumbra.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()

  set(VL_METAINFO ${PROJECT_BINARY_DIR}/packaging/${VL_APPSTREAM_ID}.metainfo.xml)
  configure_file(${VL_PACKAGING_DIR}/vessik-lumbra.metainfo.xml ${VL_METAINFO} @ONLY)
  install(FILES ${VL_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The Debian documents: a machine-readable copyright file and the changelog, gzipped; and
  # the one lintian tag that is right for this package, with the reason beside it.
  set(VL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vessik-lumbra)
  configure_file(${VL_PACKAGING_DIR}/copyright ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright DESTINATION ${VL_DOC_DIR})
  configure_file(${VL_PACKAGING_DIR}/changelog ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
  install(FILES ${VL_PACKAGING_DIR}/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME vessik-lumbra)

  # The man pages carry the project's version; Debian keeps man pages and the changelog gzipped
  # (as they are when gzip is missing).
  find_program(VL_GZIP gzip)
  function(vl_install_gzipped file destination target)
    set(component ${ARGN})
    if(NOT component)
      set(component desktop)
    endif()
    if(VL_GZIP)
      add_custom_command(OUTPUT ${file}.gz
        COMMAND ${VL_GZIP} -9 -n -c ${file} > ${file}.gz
        DEPENDS ${file}
        COMMENT "Compressing ${file}")
      add_custom_target(${target} ALL DEPENDS ${file}.gz)
      install(FILES ${file}.gz DESTINATION ${destination} COMPONENT ${component})
    else()
      install(FILES ${file} DESTINATION ${destination} COMPONENT ${component})
    endif()
  endfunction()
  set(VL_MAN_PAGE ${PROJECT_BINARY_DIR}/packaging/vessik-lumbra.1)
  configure_file(${VL_PACKAGING_DIR}/vessik-lumbra.1 ${VL_MAN_PAGE} @ONLY)
  vl_install_gzipped(${VL_MAN_PAGE} ${CMAKE_INSTALL_MANDIR}/man1 vl_man_page)
  vl_install_gzipped(${PROJECT_BINARY_DIR}/packaging/changelog ${VL_DOC_DIR} vl_changelog)
  include(${PROJECT_SOURCE_DIR}/cmake/monitoringpackage.cmake)
endif()

if(WIN32)
  # Windows draws the program's icon from an icon resource in the .exe. The window takes a PNG
  # drawing of the same icon there, as ":/icons/vessik-lumbra.png": the Qt for Windows this is
  # built against may lack the SVG module.
  set(VL_WINDOWS_ICO ${VL_PACKAGING_DIR}/windows/vessik-lumbra.ico)
  include(${PROJECT_SOURCE_DIR}/cmake/windowsresources.cmake)
  vl_windows_resources(vessik-lumbra "Vessik Lumbra log scanner")
  # The monitoring plugin, where the build has it: beside the scanner in the zip and the MSI
  # (should its own rules install it too, the second copy changes nothing), with resources
  # unless it brings its own.
  if(TARGET vessik-lumbra-check)
    install(TARGETS vessik-lumbra-check RUNTIME DESTINATION bin)
    get_target_property(_vl_check_sources vessik-lumbra-check SOURCES)
    if(NOT _vl_check_sources MATCHES "\\.rc(;|$)")
      vl_windows_resources(vessik-lumbra-check "Vessik Lumbra monitoring check")
    endif()
  endif()
  qt_add_resources(vessik-lumbra vl_icons_png
    PREFIX /icons
    BASE ${VL_PACKAGING_DIR}/windows
    FILES ${VL_PACKAGING_DIR}/windows/vessik-lumbra.png)

  # windeployqt copies the Qt libraries and plugins the program needs next to it. Qt 6.5 and
  # later have it as a target; older Qt 6 for Windows has it among Qt's programs. A cross build
  # has none that runs here, and deploys the same files itself (cmake/windowsdeploy.cmake).
  if(TARGET Qt6::windeployqt)
    set(VL_WINDEPLOYQT "$<TARGET_FILE:Qt6::windeployqt>")
  elseif(NOT CMAKE_CROSSCOMPILING)
    find_program(VL_WINDEPLOYQT windeployqt
      HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" "${QT6_INSTALL_PREFIX}/bin")
  endif()
  if(VL_WINDEPLOYQT)
    message(STATUS "windeployqt: ${VL_WINDEPLOYQT}")
    install(CODE "
      set(_vl_exe \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/$<TARGET_FILE_NAME:vessik-lumbra>\")
      message(STATUS \"Running windeployqt on \${_vl_exe}\")
      execute_process(
        COMMAND \"${VL_WINDEPLOYQT}\" --no-translations --verbose 0 \"\${_vl_exe}\"
        RESULT_VARIABLE _vl_result)
      if(NOT _vl_result EQUAL 0)
        message(FATAL_ERROR \"windeployqt failed: \${_vl_result}\")
      endif()
    ")
  else()
    include(${PROJECT_SOURCE_DIR}/cmake/windowsdeploy.cmake)
  endif()
  if(MSVC)
    # The Visual C++ runtime, for machines without it.
    set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION bin)
    include(InstallRequiredSystemLibraries)
  endif()
  # The licence and the notices of what the zip and the MSI ship; then the MSI itself.
  include(${PROJECT_SOURCE_DIR}/cmake/windowsnotices.cmake)
  include(${PROJECT_SOURCE_DIR}/cmake/msi.cmake)
endif()

set(CPACK_PACKAGE_NAME vessik-lumbra)
set(CPACK_PACKAGE_VENDOR "Vessik Lumbra")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Each Debian package's synopsis is the first line of its own description (below).
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpackgenerator.cmake)
set(CPACK_PACKAGE_CONTACT "${VL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Vessik Lumbra")
set(CPACK_STRIP_FILES ON)
if(UNIX AND NOT APPLE)
  # Strips as Debian's dh_strip does, also dropping the .comment and .note sections.
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/packagestrip.cmake)
  set(CPACK_VL_STRIP "${CMAKE_STRIP}")
endif()
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  # Our programs in the zip are signed when a certificate is given (scripts/sign-windows).
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/packagesign.cmake)
  set(CPACK_VL_SIGN ${PROJECT_SOURCE_DIR}/scripts/sign-windows)
else()
  set(CPACK_GENERATOR DEB)
endif()

# Two packages: vessik-lumbra, the desktop program, and vessik-lumbra-monitoring, the check and
# the exporter for monitoring servers, which need nothing of a desktop.
# (The Windows zip and MSI hold everything.)
if(UNIX AND NOT APPLE)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL desktop monitoring)
endif()
set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME vessik-lumbra)
set(CPACK_DEBIAN_DESKTOP_DESCRIPTION
    "${PROJECT_DESCRIPTION}\n\
A window with a three-lamp signal for each of eight watched servers:\n\
green while the server's log shows no marker, yellow after a line\n\
beginning with #1, red after one beginning with #2, and a red number\n\
box when the failure is recent. With --metrics the window writes its\n\
state for Prometheus.\n\
.\n\
The monitoring check and the Prometheus exporter, which scan logs with\n\
the same rules on servers without a desktop, are in the package\n\
vessik-lumbra-monitoring.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps finds the libraries the programs link (the xcb platform plugin comes with
# libqt6gui6); the plugin that draws the SVG window icon is loaded, not linked, so it is named
# here. Without qt6-wayland, Qt runs on XWayland in a Wayland session.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS "libqt6svg6")
set(CPACK_DEBIAN_DESKTOP_PACKAGE_SUGGESTS "qt6-wayland, vessik-lumbra-monitoring")
# xdg-open opens the guide of Help, Help Index in the desktop's browser.
set(CPACK_DEBIAN_DESKTOP_PACKAGE_RECOMMENDS "xdg-utils")

include(CPack)
