/*
 * Connects the command-line options to the processor's parameter tree. parameterFlags() supplies
 * the flag list, and Options::parameters is read at the same index as that list. Values are
 * range-checked before they are applied, and saved state files are checked for completeness before
 * setStateInformation sees them.
 */
#include "ProcessorSetup.h"

namespace corvane::render
{
namespace
{
juce::RangedAudioParameter& parameterFor (CorvaneAudioProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.valueTreeState.getParameter (id);
    jassert (parameter != nullptr);
    return *parameter;
}

juce::String rangeText (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    return juce::String (range.start) + " to " + juce::String (range.end);
}
} // namespace

juce::StringArray describeParameterRanges()
{
    // A throwaway processor is built only to read the parameter ranges and defaults.
    CorvaneAudioProcessor processor;
    juce::StringArray lines;

    for (const auto& flag : parameterFlags())
    {
        auto& parameter = parameterFor (processor, flag.parameterID);
        const auto defaultText = parameter.getText (parameter.getDefaultValue(), 0);
        // The two columns are padded to 10 and 16 characters so the lines line up in the help
        // text.
        lines.add (juce::String (flag.flag).paddedRight (' ', 10) + (rangeText (parameter) + flag.unit).paddedRight (' ', 16) +
                   parameter.getName (64) + ", default " + defaultText + flag.unit);
    }

    return lines;
}

juce::String checkParameterRanges (CorvaneAudioProcessor& processor, const Options& options)
{
    const auto& flags = parameterFlags();

    for (size_t i = 0; i < flags.size(); ++i)
    {
        // Parameters not given on the command line are skipped.
        if (!options.parameters[i])
            continue;

        auto& parameter = parameterFor (processor, flags[i].parameterID);
        const auto& range = parameter.getNormalisableRange();
        const float value = *options.parameters[i];

        // Only the first value found out of range is reported.
        if (value < range.start || value > range.end)
            return juce::String (flags[i].flag) + " must be from " + rangeText (parameter) + flags[i].unit + ", got " +
                   juce::String (value);
    }

    return {};
}

void applyParameters (CorvaneAudioProcessor& processor, const Options& options)
{
    const auto& flags = parameterFlags();

    for (size_t i = 0; i < flags.size(); ++i)
    {
        if (options.parameters[i])
        {
            auto& parameter = parameterFor (processor, flags[i].parameterID);
            // convertTo0to1 maps the plain value through the parameter's range onto the normalised
            // value the parameter stores.
            parameter.setValueNotifyingHost (parameter.convertTo0to1 (*options.parameters[i]));
        }
    }
}

juce::String describeSettings (CorvaneAudioProcessor& processor)
{
    juce::StringArray parts;

    for (const auto& flag : parameterFlags())
    {
        auto& parameter = parameterFor (processor, flag.parameterID);
        // Each value is shown as the parameter's own text, followed by the flag's unit.
        parts.add (flag.parameterID + " " + parameter.getCurrentValueAsText() + flag.unit);
    }

    return parts.joinIntoString (", ");
}

bool setChannelLayout (CorvaneAudioProcessor& processor, int numChannels)
{
    if (numChannels != 1 && numChannels != 2)
        return false;

    // Input and output get the same set, so the processor can only report success for a matching
    // mono-to-mono or stereo-to-stereo layout.
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return processor.setBusesLayout (layout);
}

bool isCompleteState (const juce::MemoryBlock& block, const juce::String& stateType)
{
    // The framework's binary-wrapped XML: magic, text length, text, a zero byte.
    constexpr juce::uint32 magic = 0x21324356;
    const auto size = block.getSize();

    // Nine bytes is the smallest possible block: four of magic, four of length and at least one of
    // text.
    if (size < 9)
        return false;

    const auto* bytes = static_cast<const char*> (block.getData());

    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return false;

    const auto length = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + 4));

    // A length beyond the end means the file was cut short: refuse it rather than
    // guess at what is missing.
    if (length <= 0 || static_cast<size_t> (length) > size - 8)
        return false;

    const auto xml = juce::parseXML (juce::String::fromUTF8 (bytes + 8, length));
    // The root tag must match the processor's state type, compared without regard to case, so XML
    // saved by something else is refused.
    return xml != nullptr && xml->getTagName().equalsIgnoreCase (stateType);
}

juce::String loadState (CorvaneAudioProcessor& processor, const juce::File& file)
{
    // A folder at the path gets its own message, distinct from a missing file.
    if (!file.existsAsFile())
        return "state file " + file.getFullPathName().quoted ('\'') + (file.isDirectory() ? " is a folder" : " does not exist");

    juce::MemoryBlock block;

    if (!file.loadFileAsData (block))
        return "cannot read state file " + file.getFullPathName().quoted ('\'');

    if (!isCompleteState (block, processor.valueTreeState.state.getType().toString()))
        return "state file " + file.getFullPathName().quoted ('\'') + " is damaged or not a Corvane state";

    // The state is applied only after the checks above have passed.
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    return {};
}
} // namespace corvane::render
