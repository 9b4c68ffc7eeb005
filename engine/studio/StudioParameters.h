#pragma once

#include "ParameterInfo.h"
#include "StateFormat.h"

#include <array>
#include <cstddef>

// Corvane Studio's parameters: the one table the plug-in, the LV2 description, the
// renderer's flags, the editor and the tests read. Identifiers are saved-state keys
// and LV2 port symbols: once released they never change. Everything lives in
// corvane::studio, so that one program can hold both plug-ins' tables.
namespace corvane::studio
{
inline constexpr char attackID[] = "attack";
inline constexpr char attackName[] = "Attack";
inline constexpr char sustainID[] = "sustain";
inline constexpr char sustainName[] = "Sustain";
inline constexpr char attackTimeID[] = "attackTime";
inline constexpr char attackTimeName[] = "Attack Time";
inline constexpr char releaseTimeID[] = "releaseTime";
inline constexpr char releaseTimeName[] = "Release Time";
inline constexpr char highPassID[] = "highPass";
inline constexpr char highPassName[] = "High-Pass";
inline constexpr char lowPassID[] = "lowPass";
inline constexpr char lowPassName[] = "Low-Pass";
inline constexpr char listenID[] = "listen";
inline constexpr char listenName[] = "Listen";
inline constexpr char stereoModeID[] = "stereoMode";
inline constexpr char stereoModeName[] = "Stereo";
inline constexpr char mixID[] = "mix";
inline constexpr char mixName[] = "Mix";
inline constexpr char trimID[] = "trim";
inline constexpr char trimName[] = "Trim";
inline constexpr char ceilingModeID[] = "ceilingMode";
inline constexpr char ceilingModeName[] = "Ceiling Mode";
inline constexpr char ceilingID[] = "ceiling";
inline constexpr char ceilingName[] = "Ceiling";

// The saved tree: its own root, so that neither plug-in takes the other's state,
// and a version, so that a later one can tell what it restores.
inline constexpr state::StateFormat stateFormat{ "CORVANE_STUDIO", 1 };

// The host's parameter order.
enum ParameterIndex : std::size_t
{
    attackIndex,
    sustainIndex,
    attackTimeIndex,
    releaseTimeIndex,
    highPassIndex,
    lowPassIndex,
    listenIndex,
    stereoModeIndex,
    mixIndex,
    trimIndex,
    ceilingModeIndex,
    ceilingIndex,
    numParameters
};

// The detector's filters are off one step beyond their ranges: below 20 Hz for the
// high-pass, above 20 kHz for the low-pass, so one control (and one automation
// lane) holds both the switch and the frequency.
inline constexpr float highPassOff = 19.0f;
inline constexpr float lowPassOff = 20001.0f;

// The positions of the switches, as their parameters' values.
enum class StereoMode
{
    linked,    // one gain for both channels, from the louder
    leftRight, // each channel shaped on its own
    midSide    // the mid and the side shaped on their own
};

enum class CeilingMode
{
    off,
    softClip,
    limiter // true peak, with look-ahead (the plug-in's latency)
};

inline constexpr std::array<ParameterInfo, numParameters> parameterTable{ {
    { attackID, attackName, -100.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%",
      "Boosts the onsets (above 0) or cuts them (below 0); 0 leaves them alone." },
    { sustainID, sustainName, -100.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%",
      "Boosts what follows the onsets (above 0) or cuts it (below 0); 0 leaves it alone." },
    { attackTimeID, attackTimeName, 1.0f, 100.0f, 0.1f, 0.3f, 10.0f, "ms",
      "How long the detector takes to follow a rise: about as long as the onset it lifts or cuts." },
    { releaseTimeID, releaseTimeName, 10.0f, 2000.0f, 1.0f, 0.3f, 400.0f, "ms",
      "How long the detector holds a level: what falls away faster is the tail. Longer for longer tails." },
    { highPassID, highPassName, highPassOff, 500.0f, 1.0f, 0.4f, highPassOff, "Hz",
      "High-pass filter on the detector only, to ignore low notes; lowest is off." },
    { lowPassID, lowPassName, 1000.0f, lowPassOff, 1.0f, 0.45f, lowPassOff, "Hz",
      "Low-pass filter on the detector only, to ignore cymbals and hiss; highest is off." },
    { listenID, listenName, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", "Plays what the detector hears: the input through its filters." },
    { stereoModeID, stereoModeName, 0.0f, 2.0f, 1.0f, 1.0f, 0.0f, "",
      "Linked: one gain for both channels. Left/Right or Mid/Side: each shaped on its own." },
    { mixID, mixName, 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, "%", "How much of the shaped signal is heard; 0 is the input unchanged." },
    { trimID, trimName, -24.0f, 24.0f, 0.01f, 1.0f, 0.0f, "dB", "Level trim after the shaping and the mix, before the ceiling." },
    { ceilingModeID, ceilingModeName, 0.0f, 2.0f, 1.0f, 1.0f, 0.0f, "",
      "Off, a soft clip, or a true-peak limiter, whose look-ahead delays the output." },
    { ceilingID, ceilingName, -24.0f, 0.0f, 0.1f, 1.0f, -1.0f, "dBFS", "The most the output may reach with the ceiling on." },
} };

constexpr const ParameterInfo& parameterInfo (ParameterIndex index) { return parameterTable[index]; }

namespace detail
{
inline constexpr ValueLabel highPassLabels[] = { { highPassOff, "Off" } };
inline constexpr ValueLabel lowPassLabels[] = { { lowPassOff, "Off" } };
inline constexpr ValueLabel listenLabels[] = { { 0.0f, "Off" }, { 1.0f, "On" } };
inline constexpr ValueLabel stereoModeLabels[] = { { 0.0f, "Linked" }, { 1.0f, "Left/Right" }, { 2.0f, "Mid/Side" } };
inline constexpr ValueLabel ceilingModeLabels[] = { { 0.0f, "Off" }, { 1.0f, "Soft Clip" }, { 2.0f, "Limiter" } };

template <std::size_t count>
constexpr ValueLabels labelsOf (const ValueLabel (&labels)[count])
{
    return { labels, count };
}
} // namespace detail

constexpr ValueLabels valueLabels (ParameterIndex index)
{
    switch (index)
    {
    case highPassIndex:
        return detail::labelsOf (detail::highPassLabels);
    case lowPassIndex:
        return detail::labelsOf (detail::lowPassLabels);
    case listenIndex:
        return detail::labelsOf (detail::listenLabels);
    case stereoModeIndex:
        return detail::labelsOf (detail::stereoModeLabels);
    case ceilingModeIndex:
        return detail::labelsOf (detail::ceilingModeLabels);
    case attackIndex:
    case sustainIndex:
    case attackTimeIndex:
    case releaseTimeIndex:
    case mixIndex:
    case trimIndex:
    case ceilingIndex:
    case numParameters:
        break;
    }
    return {};
}

// A switch's position from its parameter's value: the nearest, within range (the
// lowest for NaN).
constexpr int positionOf (ParameterIndex index, float value)
{
    const auto& info = parameterTable[index];
    const float clamped = !(value >= info.minimum) ? info.minimum : (value > info.maximum ? info.maximum : value);
    return static_cast<int> (clamped - info.minimum + 0.5f);
}
} // namespace corvane::studio
