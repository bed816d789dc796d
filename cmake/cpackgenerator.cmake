# Read by CPack for each generator. The Debian packages take their synopsis from the first line
# of their own description, which CPack does only while the summary is its default.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CPACK_DEFAULT_PACKAGE_DESCRIPTION_SUMMARY}")
endif()
