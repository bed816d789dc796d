# Included by makemsi.cmake: what wixl cannot say in the .wxs, written into its MSI afterwards
# with msibuild (msitools): the file versions of the File table, and the upgrade rule that lets
# a rebuild of one version replace it.

# The file version ("6.4.2.0") and language ("1033") of a Windows program or library, from its
# version resource; both empty when it has none.
function(vl_pe_version file version_var language_var)
  set(${version_var} "" PARENT_SCOPE)
  set(${language_var} "" PARENT_SCOPE)
  set(raw ${work}/version.res)
  execute_process(COMMAND ${WRESTOOL} -x --raw -t 16 ${file} OUTPUT_FILE ${raw}
    RESULT_VARIABLE result ERROR_QUIET)
  file(SIZE ${raw} size)
  if(NOT result EQUAL 0 OR size EQUAL 0)
    return()
  endif()
  file(READ ${raw} hex HEX)
  # VS_FIXEDFILEINFO: the signature 0xFEEF04BD, the structure's version, then the file version
  # as two little-endian double words (major.minor, patch.build).
  string(FIND "${hex}" "bd04effe" at)
  math(EXPR odd "${at} % 2")
  if(at LESS 0 OR odd)
    return()
  endif()
  set(parts)
  foreach(offset 16 20 24 28)
    math(EXPR from "${at} + ${offset}")
    string(SUBSTRING "${hex}" ${from} 4 word)
    string(REGEX REPLACE "^(..)(..)$" "\\2\\1" word "${word}")
    math(EXPR number "0x${word}")
    list(APPEND parts ${number})
  endforeach()
  list(GET parts 1 major)
  list(GET parts 0 minor)
  list(GET parts 3 patch)
  list(GET parts 2 build)
  set(${version_var} "${major}.${minor}.${patch}.${build}" PARENT_SCOPE)
  # The first language of VarFileInfo's "Translation", aligned to four bytes after its name.
  set(language 0)
  string(FIND "${hex}" "5400720061006e0073006c006100740069006f006e000000" at)
  if(at GREATER_EQUAL 0)
    math(EXPR from "((${at} / 2 + 24 + 3) / 4 * 4) * 2")
    string(SUBSTRING "${hex}" ${from} 4 word)
    string(REGEX REPLACE "^(..)(..)$" "\\2\\1" word "${word}")
    math(EXPR language "0x${word}")
  endif()
  set(${language_var} ${language} PARENT_SCOPE)
endfunction()

# Gives each versioned file of the MSI its version and language in the File table (so that a
# repair or an upgrade compares versions, not dates) and takes it out of MsiFileHash, which is
# for unversioned files only. files: a list of "Id=path" pairs.
function(vl_msi_file_versions msi files)
  set(queries)
  set(versioned 0)
  foreach(pair IN LISTS files)
    string(REGEX REPLACE "=.*" "" id "${pair}")
    string(REGEX REPLACE "^[^=]*=" "" path "${pair}")
    if(NOT path MATCHES "\\.(exe|dll)$")
      continue()
    endif()
    vl_pe_version(${path} version language)
    if(version STREQUAL "")
      continue()
    endif()
    list(APPEND queries -q "UPDATE `File` SET `Version` = '${version}', `Language` = '${language}' WHERE `File` = '${id}'"
                        -q "DELETE FROM `MsiFileHash` WHERE `File_` = '${id}'")
    math(EXPR versioned "${versioned} + 1")
  endforeach()
  if(queries)
    execute_process(COMMAND ${MSIBUILD} ${msi} ${queries} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "msibuild could not write the file versions into ${msi}")
    endif()
  endif()
  message(STATUS "File versions for ${versioned} of the MSI's files")
endfunction()

# wixl's MajorUpgrade removes only older versions, so two builds of one version would stand
# side by side: the removal's upper bound includes the version itself (what WiX calls
# AllowSameVersionUpgrades). A newer version is still refused by the downgrade rule.
function(vl_msi_same_version_upgrades msi upgrade_code version)
  execute_process(COMMAND ${MSIBUILD} ${msi}
    -q "DELETE FROM `Upgrade` WHERE `ActionProperty` = 'WIX_UPGRADE_DETECTED'"
    -q "INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMax`, `Attributes`, `ActionProperty`) VALUES ('{${upgrade_code}}', '${version}', 513, 'WIX_UPGRADE_DETECTED')"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "msibuild could not write the upgrade rule into ${msi}")
  endif()
endfunction()
