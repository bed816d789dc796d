# The MSI package, made on any platform by wixl (Debian's msitools) from
# packaging/windows/vessik-lumbra.wxs: `cmake --build . --target msi` after the build. It holds
# what the install step installs (the zip's files), so whatever the build installs beside the
# program, such as a second program in bin, is in the MSI too.
find_program(VL_WIXL wixl)
find_program(VL_WIXL_HEAT wixl-heat)
if(VL_WIXL AND VL_WIXL_HEAT)
  # The installed programs list shows an address, not a name with one.
  string(REGEX MATCH "<([^>]+)>" _vl_address "${VL_PACKAGE_MAINTAINER}")
  set(_vl_contact "${CMAKE_MATCH_1}")
  if(NOT _vl_contact)
    set(_vl_contact "${VL_PACKAGE_MAINTAINER}")
  endif()
  set(VL_MSI ${PROJECT_BINARY_DIR}/msi/vessik-lumbra-${PROJECT_VERSION}-win64.msi)
  add_custom_target(msi
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
            -DSTAGE=${PROJECT_BINARY_DIR}/msi/stage -DOUTPUT=${VL_MSI}
            -DWXS=${VL_PACKAGING_DIR}/windows/vessik-lumbra.wxs
            -DWIXL=${VL_WIXL} -DWIXL_HEAT=${VL_WIXL_HEAT} -DVERSION=${PROJECT_VERSION}
            "-DPUBLISHER=${VL_PUBLISHER}" "-DSUMMARY=${PROJECT_DESCRIPTION}"
            "-DCONTACT=${_vl_contact}" -DICON=${VL_WINDOWS_ICO}
            -P ${PROJECT_SOURCE_DIR}/cmake/makemsi.cmake
    COMMENT "Making ${VL_MSI}"
    VERBATIM)
  add_dependencies(msi vessik-lumbra vl_deploy_program)
  if(TARGET vessik-lumbra-check)
    add_dependencies(msi vessik-lumbra-check)
  endif()
  message(STATUS "MSI: cmake --build ${PROJECT_BINARY_DIR} --target msi makes ${VL_MSI}")
else()
  message(STATUS "No wixl (Debian: wixl, msitools): no msi target")
endif()
