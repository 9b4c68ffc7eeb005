#include "PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Arbitrary bytes as a saved-state block: whatever is accepted must leave every
// parameter inside its range, and what is then saved must restore into a fresh
// instance to the same values and save to the same bytes again.
namespace
{
[[noreturn]] void fail (const char* what, const std::string& detail = {})
{
    std::fprintf (stderr, "state fuzzer: %s %s\n", what, detail.c_str());
    std::abort();
}

std::string save (CorvaneAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

void restore (CorvaneAudioProcessor& processor, const std::string& block)
{
    processor.setStateInformation (block.data(), static_cast<int> (block.size()));
}

void checkRanges (CorvaneAudioProcessor& processor)
{
    for (auto* base : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base);

        if (parameter == nullptr)
            fail ("a parameter is not ranged");

        const auto value = processor.valueTreeState.getRawParameterValue (parameter->paramID)->load();
        const auto range = parameter->getNormalisableRange().getRange();
        const auto normalised = parameter->getValue();

        if (!(value >= range.getStart() && value <= range.getEnd()) || !(normalised >= 0.0f && normalised <= 1.0f))
            fail ("parameter out of range:", (parameter->paramID + " = " + juce::String (value)).toStdString());
    }
}

void checkFrame (const std::string& block)
{
    if (block.size() < 9 || block.compare (0, 4, "VC2!") != 0)
        fail ("saved block lacks its header");

    if (juce::ByteOrder::littleEndianInt (block.data() + 4) != block.size() - 9 || block.back() != '\0')
        fail ("saved block has a wrong length field or terminator");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Parameters and their container need the framework's message machinery. It
    // stays up until the process ends: libFuzzer leaves through exit(), after
    // which a static initialiser would shut down a half-destroyed framework.
    static const auto* framework = new juce::ScopedJuceInitialiser_GUI;
    juce::ignoreUnused (framework);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > 1u << 20)
        return 0;

    CorvaneAudioProcessor first;
    first.setStateInformation (data, static_cast<int> (size));
    checkRanges (first);

    const auto saved = save (first);
    checkFrame (saved);

    CorvaneAudioProcessor second;
    restore (second, saved);
    checkRanges (second);

    for (auto* parameter : first.getParameters())
        if (parameter->getValue() != second.getParameters()[parameter->getParameterIndex()]->getValue())
            fail ("a restored value differs:", parameter->getName (32).toStdString());

    if (save (second) != saved)
        fail ("save -> restore -> save is not stable:", saved.substr (8));

    restore (first, saved);

    if (save (first) != saved)
        fail ("restoring its own block changed the state:", saved.substr (8));

    return 0;
}
