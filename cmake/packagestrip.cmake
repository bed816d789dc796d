# Run by CPack on its staging folder before it makes the package: strips the programs as
# Debian's dh_strip does, so the package carries no symbols, .comment or .note section.
if(NOT CPACK_VL_STRIP)
  message(FATAL_ERROR "no strip program was found when the build was configured")
endif()
# A package of one component lies in a folder named after it.
file(GLOB _vl_programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/usr/bin/*"
  "${CPACK_TEMPORARY_DIRECTORY}/*/usr/bin/*")
foreach(_vl_program IN LISTS _vl_programs)
  execute_process(
    COMMAND "${CPACK_VL_STRIP}" --remove-section=.comment --remove-section=.note
            --strip-unneeded "${_vl_program}"
    RESULT_VARIABLE _vl_result)
  if(NOT _vl_result EQUAL 0)
    message(FATAL_ERROR "strip failed on ${_vl_program}: ${_vl_result}")
  endif()
endforeach()
