# Windows-only additions to the cross build, read through CMAKE_PROJECT_INCLUDE so
# that the Linux build files stay as they are. They run once every target exists.

# A version resource (file and product version, maker, name) for target's file.
function(corvane_windows_version_resource target file_name file_type description product)
  set(CORVANE_RC_PRODUCT "${product}")
  set(CORVANE_RC_FILENAME "${file_name}")
  set(CORVANE_RC_FILETYPE "${file_type}")
  set(CORVANE_RC_DESCRIPTION "${description}")
  string(REPLACE "." "," CORVANE_RC_VERSION_COMMAS "${CORVANE_VERSION}")
  set(rc "${CMAKE_BINARY_DIR}/generated/${target}-version.rc")
  configure_file("${CMAKE_SOURCE_DIR}/cross/windows/version.rc.in" "${rc}" @ONLY)
  target_sources(${target} PRIVATE "${rc}")
endfunction()

function(corvane_windows_finish)
  # The Standalone app gets its resource from the framework; the plug-in and the
  # renderer get theirs here.
  if(TARGET Corvane_VST3)
    corvane_windows_version_resource(Corvane_VST3 "${CORVANE_PRODUCT_NAME}.vst3" VFT_DLL
      "${CORVANE_PRODUCT_NAME} VST3 plug-in" "${CORVANE_PRODUCT_NAME}")
  endif()
  if(TARGET CorvaneStudio_VST3)
    corvane_windows_version_resource(CorvaneStudio_VST3 "${STUDIO_FILE_NAME}.vst3" VFT_DLL
      "${STUDIO_PRODUCT_NAME} VST3 plug-in" "${STUDIO_PRODUCT_NAME}")
  endif()
  if(TARGET corvane-render)
    corvane_windows_version_resource(corvane-render corvane-render.exe VFT_APP
      "${CORVANE_PRODUCT_NAME} file renderer" "${CORVANE_PRODUCT_NAME}")
  endif()

  # The identity for the installer and the zip (cross/windows/package.sh).
  file(WRITE "${CMAKE_BINARY_DIR}/generated/identity.nsh"
    "!define PRODUCT \"${CORVANE_PRODUCT_NAME}\"\n"
    "!define COMPANY \"${CORVANE_COMPANY_NAME}\"\n"
    "!define VERSION \"${CORVANE_VERSION}\"\n"
    "!define STUDIO_PRODUCT \"${STUDIO_PRODUCT_NAME}\"\n"
    "!define STUDIO_FILE \"${STUDIO_FILE_NAME}\"\n")
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL corvane_windows_finish)
