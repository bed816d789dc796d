# The program's licence and the notices of the libraries that the zip and the MSI ship beside
# it: LICENSE.txt and NOTICES.txt at the top of the install, the licence texts in licenses/.
# The texts come from the Debian packages the libraries and the compilers come from, so that
# they are the ones that go with what is shipped.

set(VL_COPYRIGHT_HOLDER "Copyright (c) 2026 ${VL_PUBLISHER}")
set(VL_LICENSE_TEXTS /usr/share/common-licenses CACHE PATH "Where GPL-3 and LGPL-3 are")
set(VL_PACKAGE_DOCS /usr/share/doc CACHE PATH "Where the Debian packages' copyright files are")

# A file the notices need, or a stop that names the Debian package that brings it.
function(vl_notice_source var path package)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "${path} is missing (Debian package ${package}): the Windows packages "
                        "must carry it")
  endif()
  set(${var} "${path}" PARENT_SCOPE)
endfunction()

# The Debian version of a package on this machine, for naming the source shipped from.
function(vl_debian_version var package)
  execute_process(COMMAND dpkg-query -W -f=\${Version} ${package}
    OUTPUT_VARIABLE version ERROR_QUIET RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR version STREQUAL "")
    set(version "(unknown)")
  endif()
  set(${var} "${version}" PARENT_SCOPE)
endfunction()

vl_notice_source(_vl_lgpl ${VL_LICENSE_TEXTS}/LGPL-3 base-files)
vl_notice_source(_vl_gpl ${VL_LICENSE_TEXTS}/GPL-3 base-files)
vl_notice_source(_vl_qt_copyright ${VL_PACKAGE_DOCS}/libqt6core6/copyright libqt6core6)
vl_notice_source(_vl_gcc_copyright ${VL_PACKAGE_DOCS}/gcc-mingw-w64-base/copyright
                 gcc-mingw-w64-base)
vl_notice_source(_vl_mingw_copyright ${VL_PACKAGE_DOCS}/mingw-w64-common/copyright
                 mingw-w64-common)

set(VL_QT_VERSION ${Qt6_VERSION})
vl_debian_version(VL_QT_SOURCE libqt6core6)
vl_debian_version(VL_GCC_SOURCE gcc-mingw-w64-base)
vl_debian_version(VL_MINGW_SOURCE mingw-w64-common)

set(_vl_notices ${PROJECT_BINARY_DIR}/packaging/notices)
file(MAKE_DIRECTORY ${_vl_notices})
configure_file(${VL_PACKAGING_DIR}/windows/notices.txt.in ${_vl_notices}/NOTICES.txt @ONLY)
# The GCC Runtime Library Exception as GCC's copyright file quotes it, from its title to its
# last paragraph.
file(READ ${_vl_gcc_copyright} _vl_text)
string(FIND "${_vl_text}" "GCC RUNTIME LIBRARY EXCEPTION" _vl_from)
string(FIND "${_vl_text}" "requirements of the license of GCC." _vl_to)
if(_vl_from LESS 0 OR _vl_to LESS _vl_from)
  message(FATAL_ERROR "${_vl_gcc_copyright} does not quote the GCC Runtime Library Exception")
endif()
math(EXPR _vl_length "${_vl_to} - ${_vl_from} + 35")
string(SUBSTRING "${_vl_text}" ${_vl_from} ${_vl_length} _vl_exception)
file(WRITE ${_vl_notices}/GCC-exception-3.1.txt "${_vl_exception}\n")

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${_vl_notices}/NOTICES.txt DESTINATION .)
install(FILES ${_vl_lgpl} DESTINATION licenses RENAME LGPL-3.0.txt)
install(FILES ${_vl_gpl} DESTINATION licenses RENAME GPL-3.0.txt)
install(FILES ${_vl_notices}/GCC-exception-3.1.txt DESTINATION licenses)
install(FILES ${_vl_qt_copyright} DESTINATION licenses RENAME qt6-base.copyright.txt)
install(FILES ${_vl_gcc_copyright} DESTINATION licenses RENAME gcc-mingw-w64.copyright.txt)
install(FILES ${_vl_mingw_copyright} DESTINATION licenses RENAME mingw-w64.copyright.txt)
install(PROGRAMS ${VL_PACKAGING_DIR}/windows/build-qt DESTINATION licenses)
