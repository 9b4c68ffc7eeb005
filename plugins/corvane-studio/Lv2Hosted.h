#pragma once

#include "Lv2Description.h"
#include "StudioProcessor.h"

// Corvane Studio's processor to the LV2 wrapper.
namespace corvane::lv2::product
{
using Processor = StudioAudioProcessor;

// No inline display.
inline float inlineDisplayGain (const Processor&) noexcept { return 1.0f; }

// The UI's editor reads the meters of the instance the host plays.
inline void showPlaying (Processor& shown, Processor& playing) noexcept { shown.readMetersOf (playing); }
} // namespace corvane::lv2::product
