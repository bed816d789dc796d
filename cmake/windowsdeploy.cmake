# What a Windows program of ours needs beside its .exe when no windeployqt does it (a cross
# build): the Qt libraries, the plugins Qt loads at run time and, with mingw-w64, the compiler's
# runtime libraries. The install step puts them into the zip; the build tree gets the same files
# beside the program and the tests, so that they run in place (under Wine, too).

set(VL_DEPLOY_LIBRARIES)
set(_vl_installed)
foreach(module Core Gui Widgets)
  list(APPEND VL_DEPLOY_LIBRARIES "$<TARGET_FILE:Qt6::${module}>")
  list(APPEND _vl_installed "bin/$<TARGET_FILE_NAME:Qt6::${module}>")
endforeach()

# Plugin targets by the folder Qt looks for them in, beside the program. The image formats are
# all this Qt has, as windeployqt would deploy.
set(VL_DEPLOY_PLUGIN_FOLDERS platforms imageformats styles)
set(VL_DEPLOY_PLUGINS_platforms Qt6::QWindowsIntegrationPlugin)
set(VL_DEPLOY_PLUGINS_imageformats
    Qt6::QICOPlugin Qt6::QGifPlugin Qt6::QJpegPlugin)
set(VL_DEPLOY_PLUGINS_styles Qt6::QWindowsVistaStylePlugin Qt6::QModernWindowsStylePlugin)
if(NOT TARGET Qt6::QWindowsIntegrationPlugin)
  message(FATAL_ERROR "Qt for Windows without its windows platform plugin")
endif()

# The compiler runtime: the one the compiler itself names, so that a posix or win32 thread
# model and any compiler version find theirs.
set(VL_DEPLOY_RUNTIME)
if(MINGW)
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
      OUTPUT_VARIABLE _vl_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${_vl_dll}" OR NOT EXISTS "${_vl_dll}")
      message(FATAL_ERROR "The mingw-w64 runtime library ${dll} was not found")
    endif()
    get_filename_component(_vl_dll "${_vl_dll}" REALPATH)
    list(APPEND VL_DEPLOY_RUNTIME "${_vl_dll}")
  endforeach()
endif()

install(FILES ${VL_DEPLOY_LIBRARIES} ${VL_DEPLOY_RUNTIME} DESTINATION bin)
foreach(file ${VL_DEPLOY_RUNTIME})
  get_filename_component(_vl_name "${file}" NAME)
  list(APPEND _vl_installed "bin/${_vl_name}")
endforeach()
foreach(folder ${VL_DEPLOY_PLUGIN_FOLDERS})
  foreach(plugin ${VL_DEPLOY_PLUGINS_${folder}})
    if(TARGET ${plugin})
      install(FILES "$<TARGET_FILE:${plugin}>" DESTINATION bin/${folder})
      list(APPEND _vl_installed "bin/${folder}/$<TARGET_FILE_NAME:${plugin}>")
    endif()
  endforeach()
endforeach()
# The installed copies lose their symbols, as the program does (CPACK_STRIP_FILES strips only
# targets): the compiler's runtime alone carries some 20 MB of them.
if(MINGW AND CMAKE_STRIP)
  list(TRANSFORM _vl_installed PREPEND "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/")
  list(JOIN _vl_installed "\" \"" _vl_quoted)
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"${_vl_quoted}\"
    RESULT_VARIABLE _vl_result)
    if(NOT _vl_result EQUAL 0)
      message(FATAL_ERROR \"stripping the deployed libraries failed\")
    endif()")
endif()
message(STATUS "The install step deploys Qt and its plugins itself")

# Copies the deployment into a folder of the build tree after the build.
function(vl_deploy_into target folder)
  set(commands COMMAND ${CMAKE_COMMAND} -E make_directory ${folder})
  list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_if_different
       ${VL_DEPLOY_LIBRARIES} ${VL_DEPLOY_RUNTIME} ${ARGN} ${folder})
  foreach(sub ${VL_DEPLOY_PLUGIN_FOLDERS})
    set(files)
    foreach(plugin ${VL_DEPLOY_PLUGINS_${sub}})
      if(TARGET ${plugin})
        list(APPEND files "$<TARGET_FILE:${plugin}>")
      endif()
    endforeach()
    if(files)
      list(APPEND commands COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/${sub}
           COMMAND ${CMAKE_COMMAND} -E copy_if_different ${files} ${folder}/${sub})
    endif()
  endforeach()
  add_custom_target(${target} ALL ${commands} COMMENT "Deploying Qt into ${folder}" VERBATIM)
endfunction()

vl_deploy_into(vl_deploy_program "$<TARGET_FILE_DIR:vessik-lumbra>")
if(VL_BUILD_TESTS)
  # The tests sit in their own folder unless CMAKE_RUNTIME_OUTPUT_DIRECTORY gathers them.
  if(CMAKE_RUNTIME_OUTPUT_DIRECTORY)
    set(_vl_tests_dir ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  else()
    set(_vl_tests_dir ${PROJECT_BINARY_DIR}/tests)
  endif()
  # The tests run on the offscreen platform, with no desktop.
  list(APPEND VL_DEPLOY_PLUGINS_platforms Qt6::QOffscreenIntegrationPlugin)
  vl_deploy_into(vl_deploy_tests ${_vl_tests_dir} "$<TARGET_FILE:Qt6::Test>")
  # One after the other: both may copy into the same folder.
  add_dependencies(vl_deploy_tests vl_deploy_program)
endif()
