#pragma once

#include "CorvaneIdentity.h"

// What Corvane's Standalone app says on the terminal (the package's man page).
namespace corvane::standalone
{
inline constexpr const char* command = "corvane";
inline constexpr const char* version = identity::versionString;
inline constexpr const char* helpText = R"(Usage: corvane [options]

Opens the Corvane transient designer in a window of its own: audio from the
chosen input device runs through it to the chosen output device. The Options
button picks the devices and saves or loads the settings as a file. The input
starts muted, so that microphones and speakers do not feed back; unmute it in
the audio settings. The devices and the last settings are kept in ~/.config.

Options:
  -h, --help     show this help and exit
  --version      show the version and exit

The same effect loads into hosts as a VST3 or LV2 plug-in, and corvane-render
runs audio files through it.
)";
} // namespace corvane::standalone
