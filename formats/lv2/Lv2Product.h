#pragma once

#include "ParameterInfo.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// What the LV2 wrapper and its Turtle generator need to know of a plug-in beyond
// its parameter table. Each plug-in's folder has an Lv2Description.h that fills in
// corvane::lv2::product (its identity, table, versions, latency, presets) and an
// Lv2Hosted.h that adds its processor; the wrapper is compiled once per plug-in
// with that folder on the include path.
namespace corvane::lv2
{
// A factory preset as the bundle lists it: the ports' values and the saved-state
// block the plug-in restores from it.
struct FactoryPreset
{
    std::string name, description;
    std::vector<float> values;
    juce::MemoryBlock state;
};
} // namespace corvane::lv2
