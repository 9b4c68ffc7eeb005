#pragma once

#include "CorvaneIdentity.h"
#include "Parameters.h"

#include <array>
#include <cstdint>
#include <string>

// The LV2 plug-in's ports, in index order: the stereo audio inputs and outputs,
// one control input per parameter (in the parameter table's order, its
// identifier as the symbol), the host's bypass and the latency report. The
// wrapper, the generated Turtle description and the tests all read them here.
namespace corvane::lv2
{
struct AudioPort
{
    const char* symbol;
    const char* name;
    bool isInput;
    const char* channel; // its port-groups designation
};

inline constexpr std::uint32_t numChannels = 2;

inline constexpr std::array<AudioPort, 2 * numChannels> audioPorts{ {
    { "audio_in_1", "Audio In 1", true, "left" },
    { "audio_in_2", "Audio In 2", true, "right" },
    { "audio_out_1", "Audio Out 1", false, "left" },
    { "audio_out_2", "Audio Out 2", false, "right" },
} };

inline constexpr std::uint32_t firstAudioInput = 0;
inline constexpr std::uint32_t firstAudioOutput = numChannels;
inline constexpr std::uint32_t firstControlPort = 2 * numChannels;
inline constexpr std::uint32_t enabledPort = firstControlPort + numParameters;
inline constexpr std::uint32_t latencyPort = enabledPort + 1;
inline constexpr std::uint32_t numPorts = latencyPort + 1;

inline constexpr const char* enabledSymbol = "enabled";
inline constexpr const char* latencySymbol = "latency";

constexpr std::uint32_t controlPortFor (ParameterIndex index) { return firstControlPort + static_cast<std::uint32_t> (index); }

// The key under which the state block is stored, as base64 text (the framework's
// encoding): the one the framework's LV2 client used, so that sessions saved by
// earlier builds restore, and sessions saved now load in them.
inline std::string stateKey() { return std::string (identity::lv2Uri) + ":StateString"; }

// The editor's LV2 UI, at the address the framework's client gave it.
inline std::string uiUri() { return std::string (identity::lv2Uri) + ":UI"; }

// Block size prepared for when the host names none (LV2 options), and the
// largest one prepared for whatever it names; longer blocks go through in pieces.
inline constexpr int defaultMaximumBlock = 4096;
inline constexpr int largestPreparedBlock = 65536;
} // namespace corvane::lv2
