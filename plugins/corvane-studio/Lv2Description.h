#pragma once

#include "Lv2Product.h"
#include "StudioIdentity.h"
#include "StudioParameters.h"
#include "TruePeakLimiter.h"

// Corvane Studio to the LV2 wrapper and its Turtle generator (formats/lv2).
namespace corvane::lv2::product
{
namespace identity = corvane::studio::identity;
using corvane::studio::ParameterIndex;
inline constexpr std::size_t numParameters = corvane::studio::numParameters;
inline constexpr const auto& parameterTable = corvane::studio::parameterTable;
inline constexpr ValueLabels valueLabels (std::size_t index) { return corvane::studio::valueLabels (static_cast<ParameterIndex> (index)); }
inline constexpr const char* programName = "Default";

// lv2core's version of the first release: an even minor version, a released one.
inline constexpr int minorVersion = 2;
inline constexpr int microVersion = 0;

// The limiter's look-ahead at the highest rate hosts use.
inline constexpr int maximumLatency = corvane::studio::TruePeakLimiter::maximumLatencySamples;

inline constexpr bool hasInlineDisplay = false;

// The editor takes the size the host gives it, within its limits.
inline constexpr bool resizableEditor = true;

inline std::vector<FactoryPreset> factoryPresets() { return {}; }
} // namespace corvane::lv2::product
