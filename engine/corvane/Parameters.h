#pragma once

#include "ParameterInfo.h"

#include <array>
#include <cstddef>

// Identifiers address the parameters everywhere (host, saved state, editor);
// names are what the host displays. Plain constant text, so that any static
// initialiser may read them whatever the order of initialisation.
inline constexpr char punchID[] = "punch";
inline constexpr char punchName[] = "Punch";
inline constexpr char speedID[] = "speed";
inline constexpr char speedName[] = "Speed";
inline constexpr char releaseID[] = "release";
inline constexpr char releaseName[] = "Release";
inline constexpr char inputID[] = "input";
inline constexpr char inputName[] = "Input";
inline constexpr char outputID[] = "output";
inline constexpr char outputName[] = "Output";

namespace corvane
{
// The name of the one program, where a host lists programs by name (VST3, LV2).
inline constexpr char programName[] = "Default";

// The host's parameter order.
enum ParameterIndex : std::size_t
{
    punchIndex,
    speedIndex,
    releaseIndex,
    inputIndex,
    outputIndex,
    numParameters
};

inline constexpr std::array<ParameterInfo, numParameters> parameterTable{ {
    { punchID, punchName, 0.0f, 100.0f, 0.01f, 1.0f, 0.0f, "%", "How much the onsets are boosted; 0 still boosts." },
    { speedID, speedName, 0.0f, 100.0f, 0.01f, 1.0f, 0.0f, "%",
      "Lifts the slow envelope, which shortens the boosted stretch after each onset." },
    { releaseID, releaseName, 5.0f, 300.0f, 1.0f, 1.0f, 5.0f, "ms", "Release time of both envelope followers." },
    { inputID, inputName, -24.0f, 24.0f, 0.01f, 1.0f, 0.0f, "dB",
      "Level trim before the shaping. Type a value in decibels and press Return." },
    { outputID, outputName, -24.0f, 24.0f, 0.01f, 1.0f, 0.0f, "dB",
      "Level trim after the shaping. Type a value in decibels and press Return." },
} };

constexpr const ParameterInfo& parameterInfo (ParameterIndex index) { return parameterTable[index]; }
} // namespace corvane
