#include "PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr juce::uint32 xmlBlockMagic = 0x21324356;

// The type valueTreeState was built with. Compared against a constant rather than
// the live tree, which another thread may be replacing.
constexpr const char* stateType = "PARAMETERS";

const juce::Identifier idProperty{ "id" };
const juce::Identifier valueProperty{ "value" };

// Reads the framework's binary-wrapped XML. The text is copied with a terminator
// first: the block need not end in its zero byte, and decoding malformed UTF-8
// up to an end pointer can step past that end, while a zero stops it.
std::unique_ptr<juce::XmlElement> xmlFromBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 9)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != xmlBlockMagic)
        return {};

    const auto length = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (length <= 0)
        return {};

    const auto count = static_cast<size_t> (juce::jmin (length, sizeInBytes - 8));
    juce::HeapBlock<char> text (count + 1);
    std::memcpy (text.get(), bytes + 8, count);
    text[count] = 0;

    return juce::parseXML (juce::String (juce::CharPointer_UTF8 (text.get())));
}

// Fixes the two places where the container would not do what a restore must:
// - it reads "nan" as a number and would hand NaN to the parameter, which then
//   leaves its range; such a text reads as 0 here, like any text without a number;
// - it resets a parameter that no node names to its default, because the node it
//   appends carries no value. Appending those nodes here, in the container's
//   identifier order and with the current values, keeps the values, and saves
//   then record them.
void prepareRestoredTree (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters,
                          const juce::Array<juce::AudioProcessorParameter*>& all)
{
    juce::StringArray named;

    for (auto child : tree)
    {
        const auto id = child[idProperty].toString();

        if (parameters.getParameter (id) == nullptr)
            continue;

        named.addIfNotAlreadyThere (id);

        if (child.hasProperty (valueProperty) && std::isnan (static_cast<double> (child[valueProperty])))
            child.setProperty (valueProperty, "0", nullptr);
    }

    juce::StringArray unnamed;

    for (auto* parameter : all)
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (!named.contains (withId->paramID))
                unnamed.add (withId->paramID);

    std::sort (unnamed.begin(), unnamed.end(), [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; });

    for (const auto& id : unnamed)
    {
        juce::ValueTree node{ "PARAM" };
        node.setProperty (idProperty, id, nullptr);
        node.setProperty (valueProperty, static_cast<double> (parameters.getRawParameterValue (id)->load()), nullptr);
        tree.appendChild (node, nullptr);
    }
}
} // namespace

void CorvaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = valueTreeState.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void CorvaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = xmlFromBlock (data, sizeInBytes);

    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase (stateType))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    prepareRestoredTree (tree, valueTreeState, getParameters());
    valueTreeState.replaceState (tree);
}
