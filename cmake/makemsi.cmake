# Run by the msi target (cmake/msi.cmake) as cmake -P: installs the build into a staging folder,
# lists for wixl every file there but the program and LICENSE.txt (which the .wxs names itself)
# and makes the MSI from packaging/windows/vessik-lumbra.wxs.
foreach(var BUILD_DIR STAGE OUTPUT WXS WIXL WIXL_HEAT VERSION PUBLISHER SUMMARY CONTACT ICON)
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

get_filename_component(work ${OUTPUT} DIRECTORY)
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
file(SIZE ${OUTPUT} size)
message(STATUS "Made ${OUTPUT} (${size} bytes)")
