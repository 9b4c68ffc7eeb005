#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace corvane::lv2
{
// A processor that knows it runs as an LV2 plug-in (its program name depends on it).
inline std::unique_ptr<juce::AudioProcessor> createProcessor()
{
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_LV2;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}
} // namespace corvane::lv2
