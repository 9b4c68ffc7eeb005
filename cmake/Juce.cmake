# JUCE: Debian's juce-modules-source by default, or any JUCE source tree (a JUCE 8
# checkout, say) through CORVANE_JUCE_DIR.
add_library(corvane_juce_system_libs INTERFACE)

if(CORVANE_JUCE_DIR)
  add_subdirectory("${CORVANE_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)
else()
  find_package(JUCE CONFIG REQUIRED)
  # Debian strips JUCE's bundled zlib, PNG, JPEG, FLAC and Ogg Vorbis code;
  # the system libraries stand in for them.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(CORVANE_CODECS REQUIRED IMPORTED_TARGET
    zlib libpng libjpeg flac vorbis vorbisenc vorbisfile ogg)
  target_link_libraries(corvane_juce_system_libs INTERFACE PkgConfig::CORVANE_CODECS)
endif()

if("AAX" IN_LIST CORVANE_FORMATS)
  if(NOT CORVANE_AAX_SDK_PATH)
    message(FATAL_ERROR "CORVANE_FORMATS lists AAX: set CORVANE_AAX_SDK_PATH to the AAX SDK")
  endif()
  juce_set_aax_sdk_path("${CORVANE_AAX_SDK_PATH}")
endif()

# A static library built from JUCE modules keeps the modules' sources to itself
# but hands their include paths and definitions on to whoever links it.
function(corvane_export_usage target)
  target_include_directories(${target} INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target} INTERFACE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
endfunction()
