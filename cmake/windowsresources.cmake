# The Windows resources of a program of ours: its icon, the application manifest and the version
# information, all from packaging/windows and the project's version.

# Gives target the resources, naming it by its file name and description.
function(vl_windows_resources target description)
  set(VL_RC_NAME ${target})
  set(VL_RC_DESCRIPTION "${description}")
  set(VL_VERSION_COMMAS
      "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(VL_VERSION4 "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  set(VL_RC_MANIFEST ${PROJECT_BINARY_DIR}/packaging/${target}.manifest)
  configure_file(${VL_PACKAGING_DIR}/windows/vessik-lumbra.manifest.in ${VL_RC_MANIFEST} @ONLY)
  set(rc ${PROJECT_BINARY_DIR}/packaging/${target}.rc)
  configure_file(${VL_PACKAGING_DIR}/windows/vessik-lumbra.rc.in ${rc} @ONLY)
  # The resource compiler does not see that the .rc takes in the manifest and the icon.
  set_source_files_properties(${rc} TARGET_DIRECTORY ${target} PROPERTIES
    OBJECT_DEPENDS "${VL_RC_MANIFEST};${VL_WINDOWS_ICO}")
  target_sources(${target} PRIVATE ${rc})
endfunction()
