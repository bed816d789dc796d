# Run by CPack on the zip's staging folder before it packs it: with a certificate named by
# VL_SIGN_PKCS12 in the environment, signs our own programs there with scripts/sign-windows
# (after the staging install has stripped them, which a signature would not survive).
if(NOT DEFINED ENV{VL_SIGN_PKCS12} OR "$ENV{VL_SIGN_PKCS12}" STREQUAL "")
  return()
endif()
file(GLOB_RECURSE _vl_programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/vessik-lumbra*.exe")
if(NOT _vl_programs)
  message(FATAL_ERROR "no program of ours to sign in ${CPACK_TEMPORARY_DIRECTORY}")
endif()
execute_process(COMMAND "${CPACK_VL_SIGN}" ${_vl_programs} RESULT_VARIABLE _vl_result)
if(NOT _vl_result EQUAL 0)
  message(FATAL_ERROR "signing ${_vl_programs} failed")
endif()
