# Our own files compile with the framework's recommended warnings, as errors unless
# CORVANE_WERROR is off (another JUCE tree may bring warnings of its own into our
# files through its headers). The framework's module sources keep their own flags.
option(CORVANE_WERROR "Treat warnings in our own code as errors" ON)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(CORVANE_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wshadow -Wsign-conversion -Wsign-compare
    -Wunreachable-code -Wcast-align -Wswitch-enum -Wredundant-decls -Woverloaded-virtual
    -Wreorder -Wzero-as-null-pointer-constant -Wno-ignored-qualifiers -Wno-maybe-uninitialized)
else()
  set(CORVANE_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wshadow-all -Wshorten-64-to-32 -Wconversion
    -Wsign-conversion -Wunreachable-code -Wextra-semi -Woverloaded-virtual -Wreorder
    -Wzero-as-null-pointer-constant -Winconsistent-missing-destructor-override -Wno-ignored-qualifiers)
endif()
if(CORVANE_WERROR)
  list(APPEND CORVANE_WARNING_FLAGS -Werror)
endif()
string(REPLACE ";" " " CORVANE_WARNING_FLAGS_STRING "${CORVANE_WARNING_FLAGS}")

function(corvane_strict_warnings)
  set_property(SOURCE ${ARGN} DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" APPEND PROPERTY COMPILE_OPTIONS ${CORVANE_WARNING_FLAGS})
endfunction()

# Our files compiled into targets of other folders (the engine's and the plug-in's
# sources go into every program that uses them) are recorded here, and each such
# target applies the warnings to them where it is defined.
function(corvane_our_sources)
  set_property(GLOBAL APPEND PROPERTY CORVANE_OUR_SOURCES ${ARGN})
endfunction()

function(corvane_strict_warnings_in target)
  get_property(files GLOBAL PROPERTY CORVANE_OUR_SOURCES)
  set_property(SOURCE ${files} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS ${CORVANE_WARNING_FLAGS})
endfunction()
