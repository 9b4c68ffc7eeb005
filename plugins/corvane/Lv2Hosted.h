#pragma once

#include "Lv2Description.h"
#include "PluginProcessor.h"

// Corvane's processor to the LV2 wrapper.
namespace corvane::lv2::product
{
using Processor = CorvaneAudioProcessor;

// The gain the inline display draws for the last block.
inline float inlineDisplayGain (const Processor& processor) noexcept { return processor.getSignalPath().largestBoost(); }

// The editor shows nothing of the audio.
inline void showPlaying (Processor&, Processor&) noexcept {}
} // namespace corvane::lv2::product
