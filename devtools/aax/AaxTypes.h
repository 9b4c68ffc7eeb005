#pragma once

#include <cstdint>
#include <string>

// The few host-interface values this layer needs, defined here because the AAX
// SDK is not available on this platform. Values the host relies on are fixed;
// the rest are this layer's own.
namespace corvane::aax
{
using FourCC = std::uint32_t;
using Result = std::int32_t;
using PropertyId = std::int32_t;
using StemFormat = std::uint32_t;

// First character in the most significant byte, as hosts read codes.
constexpr FourCC fourCC (const char (&code)[5]) noexcept
{
    return (FourCC (std::uint8_t (code[0])) << 24) | (FourCC (std::uint8_t (code[1])) << 16) | (FourCC (std::uint8_t (code[2])) << 8) |
           FourCC (std::uint8_t (code[3]));
}

FourCC fourCCFromString (const std::string& code); // 0 unless exactly four characters
std::string toString (FourCC code);

namespace errors
{
constexpr Result none = 0;
constexpr Result noDescriptor = -20004;
constexpr Result invalidChunkIndex = -20006;
constexpr Result incompatibleStemFormats = -20009;
constexpr Result chunkNotReady = 20700;
// This layer's own answers for requests the host should never make.
constexpr Result unknownParameter = -20901;
constexpr Result unknownChunk = -20902;
constexpr Result invalidArgument = -20903;
} // namespace errors

namespace properties
{
constexpr PropertyId manufacturerId = 11;
constexpr PropertyId productId = 12;
constexpr PropertyId plugInIdNative = 13;
constexpr PropertyId plugInIdAudioSuite = 14;
constexpr PropertyId inputStemFormat = 51;
constexpr PropertyId outputStemFormat = 52;
constexpr PropertyId canBypass = 60;
constexpr PropertyId sideChainStemFormat = 116;
constexpr PropertyId usesClientGui = 151;
constexpr PropertyId multiMonoSupport = 304;
constexpr PropertyId observesTransportState = 309;

// How a property's value reads: a code, a yes/no, or a plain number.
enum class ValueKind
{
    number,
    boolean,
    code
};

ValueKind kindOf (PropertyId id) noexcept;
const char* nameOf (PropertyId id) noexcept; // "" for a number this layer does not know
} // namespace properties

constexpr std::uint32_t effectCategory = 0x2000;

constexpr FourCC parameterChunkId = fourCC ("elck");
constexpr FourCC stateChunkId = fourCC ("juce");

// The host-side bypass the layer adds; the processor has no bypass of its own.
inline const std::string masterBypassId = "MasterBypassID";
inline const std::string masterBypassName = "Master Bypass";
} // namespace corvane::aax
