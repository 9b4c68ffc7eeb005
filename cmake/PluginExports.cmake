# A plug-in binary exports its entry points and nothing else: two plug-ins in one
# host process that export the same names (resources, template instances) could
# otherwise bind to each other's copies.
function(corvane_export_only target)
  # A version script is for ELF binaries; a Windows DLL exports only what it marks.
  if(WIN32 OR APPLE)
    return()
  endif()
  set(script "${CMAKE_BINARY_DIR}/exports/${target}.map")
  list(JOIN ARGN ";\n    " globals)
  file(WRITE "${script}" "{\n  global:\n    ${globals};\n  local: *;\n};\n")
  set_target_properties(${target} PROPERTIES C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${target} PRIVATE "LINKER:--version-script=${script}" "LINKER:--exclude-libs,ALL")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${script}")
endfunction()

# JUCE writes empty angle brackets for a maker's website and e-mail it was not
# given, which hosts read as links to the manifest file itself; ours has neither,
# so the lines go.
function(corvane_drop_empty_lv2_links target)
  get_target_property(folder ${target} LIBRARY_OUTPUT_DIRECTORY)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -D "TTL=${folder}/dsp.ttl" -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/DropEmptyLv2Links.cmake"
    VERBATIM)
endfunction()
