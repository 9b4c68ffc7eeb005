# JUCE: Debian's juce-modules-source by default, or any JUCE source tree (a JUCE 8
# checkout, say) through CORVANE_JUCE_DIR.
add_library(corvane_juce_system_libs INTERFACE)

if(CORVANE_JUCE_DIR)
  add_subdirectory("${CORVANE_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)
elseif(CMAKE_CROSSCOMPILING)
  # Cross builds: the toolchain's find-root rules hide the build machine's Debian
  # JUCE config, so its folder is looked up here (whichever JUCE the release ships);
  # its juceaide is imported by absolute path and runs on the build machine unchanged.
  file(GLOB corvane_juce_configs "/usr/lib/*/cmake/JUCE-*/JUCEConfig.cmake")
  list(SORT corvane_juce_configs)
  list(GET corvane_juce_configs -1 corvane_juce_config)
  get_filename_component(corvane_juce_config_dir "${corvane_juce_config}" DIRECTORY)
  set(CORVANE_JUCE_CONFIG_DIR "${corvane_juce_config_dir}" CACHE PATH
    "Debian's JUCE CMake config, for cross builds")
  find_package(JUCE CONFIG REQUIRED PATHS "${CORVANE_JUCE_CONFIG_DIR}" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
endif()

if(CMAKE_CROSSCOMPILING AND WIN32)
  # The codecs as static MinGW libraries (cross/windows/build-deps.sh; zlib from
  # libz-mingw-w64-dev), in link order.
  foreach(lib vorbisenc vorbisfile vorbis ogg FLAC png16 jpeg z)
    find_library(CORVANE_WINDOWS_LIB_${lib} NAMES lib${lib}.a REQUIRED)
    target_link_libraries(corvane_juce_system_libs INTERFACE "${CORVANE_WINDOWS_LIB_${lib}}")
  endforeach()
  find_path(CORVANE_WINDOWS_CODEC_INCLUDE_DIR jpegint.h REQUIRED)
  target_include_directories(corvane_juce_system_libs INTERFACE "${CORVANE_WINDOWS_CODEC_INCLUDE_DIR}")
  target_compile_definitions(corvane_juce_system_libs INTERFACE FLAC__NO_DLL)
else()
  if(NOT CMAKE_CROSSCOMPILING)
    find_package(JUCE CONFIG REQUIRED)
  endif()
  # Debian strips JUCE's bundled zlib, PNG, JPEG, FLAC and Ogg Vorbis code;
  # the system libraries stand in for them.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(CORVANE_CODECS REQUIRED IMPORTED_TARGET
    zlib libpng libjpeg flac vorbis vorbisenc vorbisfile ogg)
  target_link_libraries(corvane_juce_system_libs INTERFACE PkgConfig::CORVANE_CODECS)
endif()

# The framework's major version, for the few settings that differ between JUCE 7
# and 8 (a source tree of its own names it in its project() call).
if(CORVANE_JUCE_DIR)
  file(STRINGS "${CORVANE_JUCE_DIR}/CMakeLists.txt" corvane_juce_project REGEX "project\\(JUCE VERSION")
  string(REGEX MATCH "VERSION ([0-9]+)" corvane_juce_project "${corvane_juce_project}")
  set(CORVANE_JUCE_MAJOR "${CMAKE_MATCH_1}")
else()
  string(REGEX MATCH "^[0-9]+" CORVANE_JUCE_MAJOR "${JUCE_VERSION}")
endif()
if(NOT CORVANE_JUCE_MAJOR)
  message(FATAL_ERROR "cannot tell which JUCE this is")
endif()

if("AAX" IN_LIST CORVANE_FORMATS)
  if(NOT CORVANE_AAX_SDK_PATH)
    message(FATAL_ERROR "CORVANE_FORMATS lists AAX: set CORVANE_AAX_SDK_PATH to the AAX SDK")
  endif()
  juce_set_aax_sdk_path("${CORVANE_AAX_SDK_PATH}")
endif()

# The framework's settings for every copy of it we build: no web browser, no curl, no
# VST2 identity, and the modal loops the Standalone app's dialogs need.
add_library(corvane_juce_settings INTERFACE)
target_compile_definitions(corvane_juce_settings INTERFACE
  JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0 JUCE_VST3_CAN_REPLACE_VST2=0 JUCE_MODAL_LOOPS_PERMITTED=1)
# JUCE 7 shows its splash screen unless told not to; JUCE 8 has none and warns
# about the setting.
if(CORVANE_JUCE_MAJOR LESS 8)
  target_compile_definitions(corvane_juce_settings INTERFACE JUCE_DISPLAY_SPLASH_SCREEN=0)
endif()

# A static library built from JUCE modules keeps the modules' sources to itself
# but hands their include paths and definitions on to whoever links it.
function(corvane_export_usage target)
  target_include_directories(${target} INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target} INTERFACE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
endfunction()
