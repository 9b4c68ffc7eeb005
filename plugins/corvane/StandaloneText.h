#pragma once

#include "CorvaneIdentity.h"

// What Corvane's Standalone app says on the terminal (the package's man page),
// around the part both apps share (formats/standalone).
namespace corvane::standalone
{
inline constexpr const char* command = "corvane";
inline constexpr const char* version = identity::versionString;
inline constexpr const char* summary = R"(Opens the Corvane transient designer in a window of its own: audio from the
chosen input device runs through it to the chosen output device.
)";
inline constexpr const char* closing = R"(The same effect loads into hosts as a VST3 or LV2 plug-in, and corvane-render
runs audio files through it.
)";
} // namespace corvane::standalone
