#pragma once

#include "Lv2Description.h"
#include "StudioProcessor.h"

// Corvane Studio's processor to the LV2 wrapper.
namespace corvane::lv2::product
{
using Processor = StudioAudioProcessor;

// No inline display.
inline float inlineDisplayGain (const Processor&) noexcept { return 1.0f; }
} // namespace corvane::lv2::product
