# The MSI package, made on any platform by wixl (Debian's msitools) from
# packaging/windows/vessik-lumbra.wxs: `cmake --build . --target msi` after the build. It holds
# what the install step installs (the zip's files), so whatever the build installs beside the
# program, such as a second program in bin, is in the MSI too.
find_program(VL_WIXL wixl)
find_program(VL_WIXL_HEAT wixl-heat)
find_program(VL_MSIBUILD msibuild)
find_program(VL_WRESTOOL wrestool)
# Whom the installed programs list names as the contact. The packages' maintainer address is a
# reserved example one until a distributor sets theirs, so the publisher is named.
set(VL_PACKAGE_CONTACT "${VL_PUBLISHER}" CACHE STRING
    "The contact of the MSI's entry among the installed programs")
if(VL_WIXL AND VL_WIXL_HEAT AND VL_MSIBUILD AND VL_WRESTOOL)
  set(VL_MSI ${PROJECT_BINARY_DIR}/msi/vessik-lumbra-${PROJECT_VERSION}-win64.msi)
  add_custom_target(msi
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
            -DSTAGE=${PROJECT_BINARY_DIR}/msi/stage -DOUTPUT=${VL_MSI}
            -DWXS=${VL_PACKAGING_DIR}/windows/vessik-lumbra.wxs
            -DWIXL=${VL_WIXL} -DWIXL_HEAT=${VL_WIXL_HEAT} -DMSIBUILD=${VL_MSIBUILD}
            -DWRESTOOL=${VL_WRESTOOL} -DSIGN=${PROJECT_SOURCE_DIR}/scripts/sign-windows
            -DVERSION=${PROJECT_VERSION}
            "-DPUBLISHER=${VL_PUBLISHER}" "-DSUMMARY=${PROJECT_DESCRIPTION}"
            "-DCONTACT=${VL_PACKAGE_CONTACT}" -DICON=${VL_WINDOWS_ICO}
            -P ${PROJECT_SOURCE_DIR}/cmake/makemsi.cmake
    COMMENT "Making ${VL_MSI}"
    VERBATIM)
  add_dependencies(msi vessik-lumbra vl_deploy_program)
  if(TARGET vessik-lumbra-check)
    add_dependencies(msi vessik-lumbra-check)
  endif()
  message(STATUS "MSI: cmake --build ${PROJECT_BINARY_DIR} --target msi makes ${VL_MSI}")
else()
  message(STATUS "No wixl, msibuild or wrestool (Debian: wixl, msitools, icoutils): no msi target")
endif()
