#include "PluginProcessor.h"

namespace
{
constexpr juce::uint32 xmlBlockMagic = 0x21324356;

// Reads the framework's binary-wrapped XML. The text is copied with a terminator
// first: the framework's own reader limits the text by characters, not bytes,
// and so reads past a block that lacks its final zero and holds multi-byte text.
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

    if (xml != nullptr && xml->getTagName().equalsIgnoreCase (valueTreeState.state.getType().toString()))
        valueTreeState.replaceState (juce::ValueTree::fromXml (*xml));
}
