#pragma once

#include "Presets.h"
#include "StudioParameters.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

namespace corvane::render
{
// The plug-in a render runs: Corvane, or Corvane Studio (--studio).
enum class Plugin
{
    corvane,
    studio
};

// What the command line asks for. Parameter values are kept as given; their ranges
// are checked against the processor's own parameters (see EngineSetup.h).
struct Options
{
    // One render: IN and OUT.
    juce::File input;
    juce::File output;
    // A batch (--out-dir): files and folders, each output under outDir.
    juce::File outDir;
    juce::Array<juce::File> inputs;
    int jobs = 0; // 0: one per core
    juce::File reportJson;

    Plugin plugin = Plugin::corvane;
    // Indexed like corvane::parameterTable.
    std::array<std::optional<float>, corvane::numParameters> parameters;
    // With --studio: indexed like corvane::studio::parameterTable.
    std::array<std::optional<float>, studio::numParameters> studioParameters;
    int blockSize = 512;
    // Silence processed, not written, before the file. Unset: just enough for every
    // setting to be in place at the first sample; 0 keeps a host's start-up glide.
    std::optional<double> prerollSeconds;
    juce::File stateIn;
    // --preset: its values fill the parameters no flag sets.
    const corvane::Preset* preset = nullptr;
    juce::File stateOut;
    juce::File plot;       // one render
    bool plotEach = false; // a batch: a PNG beside each output
    bool keepFormat = false;
    std::optional<double> peakDbfs; // --peak: each output scaled so that its peak lies here
    bool sameGain = false;          // --same-gain: one gain for a whole batch, the loudest file's
    bool showHelp = false;
    bool showVersion = false;
    bool listPresets = false;

    bool isBatch() const { return outDir != juce::File(); }
};

// "--punch" for punch: every parameter's flag is its identifier.
juce::String flagFor (const corvane::ParameterInfo& parameter);

constexpr int minBlockSize = 1;
constexpr int maxBlockSize = 65536;
constexpr double maxPrerollSeconds = 60.0;
constexpr int maxJobs = 256;
constexpr double minPeakDbfs = -60.0;
constexpr double maxPeakDbfs = 0.0;

struct ParseResult
{
    Options options;
    juce::String error; // empty when the command line is usable
};

// args excludes the program name; relative paths resolve against workingDirectory.
ParseResult parseArguments (const juce::StringArray& args, const juce::File& workingDirectory);

juce::String usageText();
// --list-presets: each factory preset's name and what it does, one a line.
juce::String presetListText();
} // namespace corvane::render
