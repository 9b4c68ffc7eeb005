#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

namespace corvane::render
{
// What the command line asks for. Parameter values are kept as given; their ranges
// are checked against the processor's own parameters (see RenderSettings.h).
struct Options
{
    juce::File input;
    juce::File output;
    // Indexed like parameterFlags(): punch, speed, release, input, output.
    std::array<std::optional<float>, 5> parameters;
    int blockSize = 512;
    double prerollSeconds = 0.0; // silence processed, not written, before the file
    juce::File stateIn;
    juce::File stateOut;
    juce::File plot;
    bool keepFormat = false;
    bool showHelp = false;
    bool showVersion = false;
};

// The command-line flag of each parameter, in the processor's parameter order.
struct ParameterFlag
{
    const char* flag;
    const juce::String& parameterID;
    const char* unit; // as printed after a value, e.g. " dB"
};
const std::array<ParameterFlag, 5>& parameterFlags();

constexpr int minBlockSize = 1;
constexpr int maxBlockSize = 65536;
constexpr double maxPrerollSeconds = 60.0;

struct ParseResult
{
    Options options;
    juce::String error; // empty when the command line is usable
};

// args excludes the program name; relative paths resolve against workingDirectory.
ParseResult parseArguments (const juce::StringArray& args, const juce::File& workingDirectory);

juce::String usageText();
} // namespace corvane::render
