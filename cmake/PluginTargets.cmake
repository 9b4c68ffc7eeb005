# corvane_add_plugin(TARGET FILE_NAME NAME DESCRIPTION BUNDLE_ID PLUGIN_CODE SOURCES):
# one of our plug-ins as the framework's plug-in target: its shared code TARGET and
# a target per format the framework's clients make (the VST3 and the Standalone
# app, and AU, AAX on macOS; the LV2 is our own wrapper, formats/lv2), named
# FILE_NAME on disk and NAME to hosts, built from the interface library SOURCES.
function(corvane_add_plugin target file_name plugin_name description bundle_id plugin_code sources)
  set(formats ${CORVANE_FORMATS})
  list(REMOVE_ITEM formats LV2)
  juce_add_plugin(${target}
    PRODUCT_NAME "${file_name}"
    PLUGIN_NAME "${plugin_name}"
    DESCRIPTION "${description}"
    COMPANY_NAME "${CORVANE_COMPANY_NAME}"
    BUNDLE_ID "${bundle_id}"
    PLUGIN_MANUFACTURER_CODE "${CORVANE_MANUFACTURER_CODE}"
    PLUGIN_CODE "${plugin_code}"
    VERSION "${CORVANE_VERSION}"
    FORMATS ${formats}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE
    VST3_CATEGORIES Fx Dynamics
    AAX_CATEGORY ${CORVANE_AAX_CATEGORY})
  target_link_libraries(${target}
    PRIVATE ${sources} juce::juce_audio_utils
    PUBLIC juce::juce_recommended_config_flags)
  corvane_strict_warnings_in(${target})
  set_target_properties(${target} PROPERTIES
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  foreach(format IN LISTS formats)
    corvane_use_juce_patches(${target}_${format})
  endforeach()
  if(TARGET ${target}_VST3)
    corvane_export_only(${target}_VST3 GetPluginFactory ModuleEntry ModuleExit)
  endif()
endfunction()
