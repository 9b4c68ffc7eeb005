#pragma once

#include "StudioIdentity.h"

// What Corvane Studio's Standalone app says on the terminal (the package's man page).
namespace corvane::standalone
{
inline constexpr const char* command = studio::identity::command;
inline constexpr const char* version = studio::identity::versionString;
inline constexpr const char* helpText = R"(Usage: corvane-studio [options]

Opens the Corvane Studio transient designer in a window of its own: audio from
the chosen input device runs through it to the chosen output device. The Options
button picks the devices and saves or loads the settings as a file. The input
starts muted, so that microphones and speakers do not feed back; unmute it in
the audio settings. The devices and the last settings are kept in ~/.config.

Options:
  -h, --help     show this help and exit
  --version      show the version and exit

The same effect loads into hosts as a VST3 or LV2 plug-in, and
corvane-render --studio runs audio files through it.
)";
} // namespace corvane::standalone
