# Run by the msi target (cmake/msi.cmake) as cmake -P: installs the build into a staging folder,
# lists for wixl every file there but the program and LICENSE.txt (which the .wxs names itself)
# and makes the MSI from packaging/windows/vessik-lumbra.wxs; then writes the file versions and
# the upgrade rule into it (cmake/msitables.cmake). With VL_SIGN_PKCS12 in the environment
# (scripts/sign-windows) our programs are signed before they go in, and the MSI at the end.
foreach(var BUILD_DIR STAGE OUTPUT WXS WIXL WIXL_HEAT MSIBUILD WRESTOOL SIGN VERSION PUBLISHER
            SUMMARY CONTACT ICON)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "makemsi.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${STAGE} --strip
  OUTPUT_QUIET RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT EXISTS ${STAGE}/bin/vessik-lumbra.exe)
  message(FATAL_ERROR "Installing the build into ${STAGE} failed")
endif()

get_filename_component(work ${OUTPUT} DIRECTORY)
include(${CMAKE_CURRENT_LIST_DIR}/msitables.cmake)
set(signing "$ENV{VL_SIGN_PKCS12}")
# Signs files in place with scripts/sign-windows, when a certificate is given.
function(vl_sign)
  if(signing)
    execute_process(COMMAND ${SIGN} ${ARGN} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "Signing ${ARGN} failed")
    endif()
  endif()
endfunction()
# Our own programs, signed after the staging install has stripped them.
file(GLOB own_programs ${STAGE}/bin/vessik-lumbra*.exe)
vl_sign(${own_programs})

# A wixl fragment with one 64-bit component per file, the files given relative to folder.
function(vl_fragment files folder directory group output)
  list(SORT files)
  list(JOIN files "\n" list)
  file(WRITE ${output}.list "${list}\n")
  execute_process(COMMAND ${WIXL_HEAT} -p "" --var var.${group}Dir --directory-ref ${directory}
                          --component-group ${group}
    INPUT_FILE ${output}.list OUTPUT_VARIABLE xml RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "wixl-heat failed on ${output}.list")
  endif()
  string(REPLACE "Guid=\"*\">" "Guid=\"*\" Win64=\"yes\">" xml "${xml}")
  file(WRITE ${output} "${xml}")
endfunction()

file(GLOB_RECURSE bin_files RELATIVE ${STAGE}/bin ${STAGE}/bin/*)
list(REMOVE_ITEM bin_files vessik-lumbra.exe)
file(GLOB_RECURSE other_files RELATIVE ${STAGE} ${STAGE}/*)
list(FILTER other_files EXCLUDE REGEX "^bin/")
list(REMOVE_ITEM other_files LICENSE.txt)
vl_fragment("${bin_files}" ${STAGE}/bin BINDIR BinFiles ${work}/binfiles.wxs)
vl_fragment("${other_files}" ${STAGE} INSTALLDIR OtherFiles ${work}/otherfiles.wxs)

# wixl finds the files by paths relative to the folder it runs in; it refuses absolute ones.
file(RELATIVE_PATH stage ${work} ${STAGE})
file(RELATIVE_PATH icon ${work} ${ICON})
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${WIXL} --arch x64 -o ${OUTPUT}
  -D Version=${VERSION} -D BinDir=${stage}/bin -D BinFilesDir=${stage}/bin
  -D OtherFilesDir=${stage} "-D" "Publisher=${PUBLISHER}" "-D" "Summary=${SUMMARY}"
  "-D" "Contact=${CONTACT}" -D Icon=${icon}
  ${WXS} binfiles.wxs otherfiles.wxs
  WORKING_DIRECTORY ${work} RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT EXISTS ${OUTPUT})
  message(FATAL_ERROR "wixl failed to make ${OUTPUT}")
endif()

# Each file the MSI holds, as Id=path, for its version.
set(files "ProgramExe=${STAGE}/bin/vessik-lumbra.exe")
foreach(fragment binfiles otherfiles)
  file(READ ${work}/${fragment}.wxs xml)
  string(REGEX MATCHALL "<File Id=\"[^\"]+\"[^>]* Source=\"[^\"]+\"" entries "${xml}")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^<File Id=\"([^\"]+)\".* Source=\"\\$\\(var\\.([A-Za-z]+)Dir\\)/([^\"]+)\"$"
           "\\1;\\2;\\3" parts "${entry}")
    list(GET parts 0 id)
    list(GET parts 1 group)
    list(GET parts 2 path)
    if(group STREQUAL "BinFiles")
      list(APPEND files "${id}=${STAGE}/bin/${path}")
    else()
      list(APPEND files "${id}=${STAGE}/${path}")
    endif()
  endforeach()
endforeach()
vl_msi_file_versions(${OUTPUT} "${files}")
file(READ ${WXS} wxs)
if(NOT wxs MATCHES "UpgradeCode=\"([0-9A-F-]+)\"")
  message(FATAL_ERROR "${WXS} has no UpgradeCode in upper case")
endif()
vl_msi_same_version_upgrades(${OUTPUT} ${CMAKE_MATCH_1} ${VERSION})
vl_sign(${OUTPUT})
file(SIZE ${OUTPUT} size)
message(STATUS "Made ${OUTPUT} (${size} bytes)")
