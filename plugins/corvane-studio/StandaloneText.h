#pragma once

#include "StudioIdentity.h"

// What Corvane Studio's Standalone app says on the terminal (the package's man
// page), around the part both apps share (formats/standalone).
namespace corvane::standalone
{
inline constexpr const char* command = studio::identity::command;
inline constexpr const char* version = studio::identity::versionString;
inline constexpr const char* summary = R"(Opens the Corvane Studio transient designer in a window of its own: audio from
the chosen input device runs through it to the chosen output device.
)";
inline constexpr const char* closing = R"(The same effect loads into hosts as a VST3 or LV2 plug-in, and
corvane-render --studio runs audio files through it.
)";
} // namespace corvane::standalone
