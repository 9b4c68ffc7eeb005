#include "EngineSetup.h"

#include "StudioFlags.h"

namespace corvane::render
{
namespace
{
juce::String rangeText (const corvane::ParameterInfo& info) { return juce::String (info.minimum) + " to " + juce::String (info.maximum); }

juce::String unitText (const corvane::ParameterInfo& info) { return juce::String (" ") + info.unit; }
} // namespace

juce::StringArray describeParameterRanges()
{
    juce::StringArray lines;

    for (const auto& info : corvane::parameterTable)
        lines.add (flagFor (info).paddedRight (' ', 10) + (rangeText (info) + unitText (info)).paddedRight (' ', 16) + info.name +
                   ", default " + juce::String (info.defaultValue) + unitText (info));

    return lines;
}

juce::String checkParameterRanges (const Options& options)
{
    for (size_t i = 0; i < corvane::parameterTable.size(); ++i)
    {
        const auto& info = corvane::parameterTable[i];

        if (const auto value = options.parameters[i]; value && (*value < info.minimum || *value > info.maximum))
            return flagFor (info) + " must be from " + rangeText (info) + unitText (info) + ", got " + juce::String (*value);
    }

    for (size_t i = 0; i < options.studioParameters.size(); ++i)
        if (const auto value = options.studioParameters[i])
            if (auto error = studioflags::rangeError (static_cast<studio::ParameterIndex> (i), *value); error.isNotEmpty())
                return error;

    return {};
}

void applyParameters (CorvaneEngine& engine, const Options& options)
{
    for (size_t i = 0; i < corvane::parameterTable.size(); ++i)
        if (const auto value = options.parameters[i])
            engine.set (static_cast<ParameterIndex> (i), *value);
}

juce::String describeSettings (const CorvaneEngine& engine)
{
    juce::StringArray parts;

    for (size_t i = 0; i < corvane::parameterTable.size(); ++i)
        parts.add (juce::String (corvane::parameterTable[i].id) + " " + engine.parameters.text (i) + unitText (corvane::parameterTable[i]));

    return parts.joinIntoString (", ");
}

bool acceptsChannels (int numChannels) { return numChannels == 1 || numChannels == 2; }

juce::String loadState (CorvaneEngine& engine, const juce::File& file) { return loadState (engine.parameters, file, "Corvane"); }

namespace
{
std::optional<juce::MemoryBlock> readState (const juce::File& file)
{
    juce::MemoryBlock block;

    if (!file.existsAsFile() || !file.loadFileAsData (block) || block.getSize() > static_cast<size_t> (std::numeric_limits<int>::max()))
        return {};

    return block;
}
} // namespace

juce::String loadState (state::ParameterTree& parameters, const juce::File& file, const juce::String& product)
{
    if (!file.existsAsFile())
        return "state file " + file.getFullPathName().quoted ('\'') + (file.isDirectory() ? " is a folder" : " does not exist");

    const auto block = readState (file);

    if (!block)
        return "cannot read state file " + file.getFullPathName().quoted ('\'');

    if (!parameters.restore (block->getData(), static_cast<int> (block->getSize())))
        return "state file " + file.getFullPathName().quoted ('\'') + " is damaged or not a " + product + " state";

    return {};
}

bool takesState (state::ParameterTree& parameters, const juce::File& file)
{
    const auto block = readState (file);
    return block && parameters.restore (block->getData(), static_cast<int> (block->getSize()));
}

void settle (CorvaneEngine& engine, juce::AudioBuffer<float>& scratch)
{
    // The targets reach the ramps at the start of a block, so at least one block runs.
    // Silence leaves both envelopes at exactly zero, as a host's idle time does, and
    // the ramps step once per block whatever its size: blocks of one sample reach
    // the same state as a host's full blocks, for a fraction of the work.
    juce::AudioBuffer<float> oneSample (scratch.getArrayOfWritePointers(), scratch.getNumChannels(), 1);

    do
    {
        oneSample.clear();
        engine.process (oneSample.getArrayOfWritePointers(), oneSample.getNumChannels(), 1);
    } while (engine.signalPath.isGliding());
}
} // namespace corvane::render
