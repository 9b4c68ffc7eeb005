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

