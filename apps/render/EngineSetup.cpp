#include "ProcessorSetup.h"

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

    return {};
}

void applyParameters (CorvaneAudioProcessor& processor, const Options& options)
{
    for (size_t i = 0; i < corvane::parameterTable.size(); ++i)
    {
        if (const auto value = options.parameters[i])
        {
            auto* parameter = processor.valueTreeState.getParameter (corvane::parameterTable[i].id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (*value));
        }
    }
}

juce::String describeSettings (CorvaneAudioProcessor& processor)
{
    juce::StringArray parts;

    for (const auto& info : corvane::parameterTable)
        parts.add (juce::String (info.id) + " " + processor.valueTreeState.getParameter (info.id)->getCurrentValueAsText() +
                   unitText (info));

    return parts.joinIntoString (", ");
}

bool setChannelLayout (CorvaneAudioProcessor& processor, int numChannels)
{
    if (numChannels != 1 && numChannels != 2)
        return false;

    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return processor.setBusesLayout (layout);
}

juce::String loadState (CorvaneAudioProcessor& processor, const juce::File& file)
{
    if (!file.existsAsFile())
        return "state file " + file.getFullPathName().quoted ('\'') + (file.isDirectory() ? " is a folder" : " does not exist");

    juce::MemoryBlock block;

    if (!file.loadFileAsData (block) || block.getSize() > static_cast<size_t> (std::numeric_limits<int>::max()))
        return "cannot read state file " + file.getFullPathName().quoted ('\'');

    if (!processor.restoreState (block.getData(), static_cast<int> (block.getSize())))
        return "state file " + file.getFullPathName().quoted ('\'') + " is damaged or not a Corvane state";

    return {};
}

void settle (CorvaneAudioProcessor& processor, juce::AudioBuffer<float>& scratch)
{
    juce::MidiBuffer midi;
    const auto gliding = [&processor]
    {
        return processor.getSmoothedPunch().isSmoothing() || processor.getSmoothedSpeed().isSmoothing() ||
               processor.getSmoothedRelease().isSmoothing() || processor.getSmoothedInput().isSmoothing() ||
               processor.getSmoothedOutput().isSmoothing();
    };

    // The targets reach the ramps at the start of a block, so at least one block runs.
    // Silence leaves both envelopes at exactly zero, as a host's idle time does, and
    // the ramps step once per block whatever its size: blocks of one sample reach
    // the same state as a host's full blocks, for a fraction of the work.
    juce::AudioBuffer<float> oneSample (scratch.getArrayOfWritePointers(), scratch.getNumChannels(), 1);

    do
    {
        oneSample.clear();
        processor.processBlock (oneSample, midi);
    } while (gliding());
}
} // namespace corvane::render
