#pragma once

#include "CorvaneIdentity.h"
#include "Lv2Product.h"
#include "Parameters.h"
#include "PresetState.h"

// Corvane to the LV2 wrapper and its Turtle generator (formats/lv2).
namespace corvane::lv2::product
{
namespace identity = corvane::identity;
using corvane::ParameterIndex;
inline constexpr std::size_t numParameters = corvane::numParameters;
inline constexpr const auto& parameterTable = corvane::parameterTable;
inline constexpr ValueLabels valueLabels (std::size_t) { return {}; }
inline constexpr const char* programName = corvane::programName;

// The bundle's version, by lv2core's rules: the framework's client published
// minor version 3 (the product's minor version, odd: a development version to
// hosts); adding the control ports took the minor version up, to an even one.
inline constexpr int minorVersion = 4;
inline constexpr int microVersion = 0;

// Corvane adds no latency; the port reports 0 within this range.
inline constexpr int maximumLatency = 0;

// Ardour's inline display: the gain over the last seconds.
inline constexpr bool hasInlineDisplay = true;

// The editor keeps the size of its skin.
inline constexpr bool resizableEditor = false;

inline std::vector<FactoryPreset> factoryPresets()
{
    std::vector<FactoryPreset> presets;

    for (const auto& preset : presetTable)
        presets.push_back ({ preset.name, preset.description, { preset.values.begin(), preset.values.end() }, presetState (preset) });

    return presets;
}
} // namespace corvane::lv2::product
