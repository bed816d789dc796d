# The program's licence and the notices of the libraries that the zip and the MSI ship beside
# it: LICENSE.txt and NOTICES.txt at the top of the install, the licence texts in licenses/.
# The texts come from the Debian packages the libraries and the compilers come from, so that
# they are the ones that go with what is shipped. Every text gets CR LF line ends, which
# Notepad before Windows 10 needs to show lines at all.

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
configure_file(${VL_PACKAGING_DIR}/windows/notices.txt.in ${_vl_notices}/NOTICES.txt @ONLY
               NEWLINE_STYLE CRLF)

# A copy of a text file with CR LF line ends, named name in the notices folder; its path in var.
function(vl_crlf_copy var source name)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
  file(READ "${source}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${_vl_notices}/${name}" "${text}")
  set(${var} "${_vl_notices}/${name}" PARENT_SCOPE)
endfunction()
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
string(REPLACE "\n" "\r\n" _vl_exception "${_vl_exception}")
file(WRITE ${_vl_notices}/GCC-exception-3.1.txt "${_vl_exception}\r\n")
vl_crlf_copy(_vl_licence ${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)
vl_crlf_copy(_vl_lgpl ${_vl_lgpl} LGPL-3.0.txt)
vl_crlf_copy(_vl_gpl ${_vl_gpl} GPL-3.0.txt)
vl_crlf_copy(_vl_qt_copyright ${_vl_qt_copyright} qt6-base.copyright.txt)
vl_crlf_copy(_vl_gcc_copyright ${_vl_gcc_copyright} gcc-mingw-w64.copyright.txt)
vl_crlf_copy(_vl_mingw_copyright ${_vl_mingw_copyright} mingw-w64.copyright.txt)

install(FILES ${_vl_licence} ${_vl_notices}/NOTICES.txt DESTINATION .)
install(FILES ${_vl_lgpl} ${_vl_gpl} ${_vl_notices}/GCC-exception-3.1.txt ${_vl_qt_copyright}
              ${_vl_gcc_copyright} ${_vl_mingw_copyright}
        DESTINATION licenses)
install(PROGRAMS ${VL_PACKAGING_DIR}/windows/build-qt DESTINATION licenses)
