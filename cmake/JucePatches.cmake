# Fixes for framework faults that upstream has since mended, applied only to a JUCE
# that lacks them. Each patch in cmake/juce-patches/ changes one module file; the
# build applies it to a private copy of that file and puts the copy ahead of the
# framework on the include path of the plug-in's targets. The framework's own tree
# is never touched, and a JUCE that already has a fix compiles as it is.
#
# A next patch: this reaches only files the framework includes with angle brackets
# (<juce_audio_processors/...>), which the include path decides. A file included
# with quotes from a file beside it is found beside that file first, so the private
# copy is never seen: patch the including file too, or choose another way.
find_program(CORVANE_PATCH patch REQUIRED)

if(CORVANE_JUCE_DIR)
  set(corvane_juce_modules "${CORVANE_JUCE_DIR}/modules")
else()
  set(corvane_juce_modules "${JUCE_MODULES_DIR}")
endif()

set(CORVANE_JUCE_PATCHED_DIR "${CMAKE_BINARY_DIR}/juce-patched")
set(CORVANE_JUCE_PATCHES_APPLIED "")

file(GLOB corvane_juce_patches "${CMAKE_CURRENT_LIST_DIR}/juce-patches/*.patch")
foreach(patch_file IN LISTS corvane_juce_patches)
  get_filename_component(patch_name "${patch_file}" NAME_WE)
  # The file a patch changes is named on its "+++" line, relative to the modules folder.
  file(STRINGS "${patch_file}" target_line REGEX "^\\+\\+\\+ ")
  string(REGEX REPLACE "^\\+\\+\\+ ([^\t ]+).*" "\\1" relative_path "${target_line}")
  set(original "${corvane_juce_modules}/${relative_path}")
  set(patched "${CORVANE_JUCE_PATCHED_DIR}/${relative_path}")
  if(NOT EXISTS "${original}")
    # A JUCE without the file has neither the fault nor a place for the fix.
    message(STATUS "${patch_name}: not needed, this JUCE has no ${relative_path}")
    continue()
  endif()

  execute_process(COMMAND "${CORVANE_PATCH}" --dry-run --silent --force -o /dev/null "${original}" "${patch_file}"
                  RESULT_VARIABLE applies OUTPUT_QUIET ERROR_QUIET)
  # A JUCE that no longer has the lines the patch removes needs no fix.
  execute_process(COMMAND sed -n "s/^-\\([^-]\\)/\\1/p" "${patch_file}"
                  COMMAND grep -q -F -f - "${original}"
                  RESULT_VARIABLE fault_found OUTPUT_QUIET ERROR_QUIET)

  if(applies EQUAL 0)
    get_filename_component(patched_folder "${patched}" DIRECTORY)
    file(MAKE_DIRECTORY "${patched_folder}")
    execute_process(COMMAND "${CORVANE_PATCH}" --silent --force -o "${patched}" "${original}" "${patch_file}"
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${patch_name}: applying it to a copy of ${original} failed")
    endif()
    list(APPEND CORVANE_JUCE_PATCHES_APPLIED "${patch_name}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch_file}" "${original}")
  elseif(NOT fault_found EQUAL 0)
    file(REMOVE "${patched}")
  else()
    message(FATAL_ERROR "${patch_name}: this JUCE has the fault but the fix does not apply; look at ${original}")
  endif()
endforeach()

if(CORVANE_JUCE_PATCHES_APPLIED)
  message(STATUS "JUCE fixes applied to private copies: ${CORVANE_JUCE_PATCHES_APPLIED}")
endif()

# Puts the patched copies ahead of the framework for the given targets.
function(corvane_use_juce_patches)
  if(CORVANE_JUCE_PATCHES_APPLIED)
    foreach(target IN LISTS ARGN)
      target_include_directories(${target} BEFORE PRIVATE "${CORVANE_JUCE_PATCHED_DIR}")
    endforeach()
  endif()
endfunction()
