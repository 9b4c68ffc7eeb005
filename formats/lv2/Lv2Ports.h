#pragma once

#include "Lv2Description.h"

#include <array>
#include <cstdint>
#include <string>

// The LV2 plug-in's ports, in index order, the same for every plug-in the wrapper
// serves. The first nine are those of the bundle the framework's client wrote for
// Corvane (stereo audio in and out, an event input and output,
// the latency report, free-wheeling and the host's bypass): a plug-in keeps its
// ports where they were under the same URI, so those stay at their indices with
// their meaning, the event ports connected but unused. One optional control input
// per parameter follows (in the parameter table's order, its identifier as the
// symbol). The wrapper, the generated Turtle description and the tests all read
// them here.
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
inline constexpr std::uint32_t eventInputPort = 2 * numChannels;
inline constexpr std::uint32_t eventOutputPort = eventInputPort + 1;
inline constexpr std::uint32_t latencyPort = eventOutputPort + 1;
inline constexpr std::uint32_t freeWheelingPort = latencyPort + 1;
inline constexpr std::uint32_t enabledPort = freeWheelingPort + 1;
inline constexpr std::uint32_t firstControlPort = enabledPort + 1;
inline constexpr std::uint32_t numPorts = firstControlPort + product::numParameters;

inline constexpr const char* eventInputSymbol = "in";
inline constexpr const char* eventOutputSymbol = "out";
inline constexpr const char* freeWheelingSymbol = "freeWheeling";
inline constexpr const char* enabledSymbol = "enabled";
inline constexpr const char* latencySymbol = "latency";

constexpr std::uint32_t controlPortFor (product::ParameterIndex index) { return firstControlPort + static_cast<std::uint32_t> (index); }
constexpr bool isControlPort (std::uint32_t port) { return port >= firstControlPort && port < numPorts; }

// The key under which the state block is stored, as base64 text (the framework's
// encoding): the one the framework's LV2 client used, so that sessions saved by
// earlier builds restore, and sessions saved now load in them.
inline std::string stateKey() { return std::string (product::identity::lv2Uri) + ":StateString"; }

// The editor's LV2 UI, at the address the framework's client gave it.
inline std::string uiUri() { return std::string (product::identity::lv2Uri) + ":UI"; }

// Block size prepared for when the host names none (LV2 options), and the
// largest one prepared for whatever it names; longer blocks go through in pieces.
inline constexpr int defaultMaximumBlock = 4096;
inline constexpr int largestPreparedBlock = 65536;
} // namespace corvane::lv2
