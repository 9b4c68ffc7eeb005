#include "CorvaneEngine.h"
#include "PluginProcessor.h"
#include "StudioEngine.h"
#include "StudioProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Arbitrary bytes as a saved-state block, for each plug-in (Corvane, Corvane Studio):
// whatever is accepted must leave every parameter inside its range, and what is then
// saved must restore into a fresh instance to the same values and save to the same
// bytes again. The engine's twin of the plug-in's parameters (what the renderer
// restores and saves through) must take or refuse the same blocks and come out with
// the same values and bytes. No block is taken by both plug-ins.
namespace
{
[[noreturn]] void fail (const char* what, const std::string& detail = {})
{
    std::fprintf (stderr, "state fuzzer: %s %s\n", what, detail.c_str());
    std::abort();
}

template <typename Processor>
std::string save (Processor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

template <typename Processor>
void restore (Processor& processor, const std::string& block)
{
    processor.setStateInformation (block.data(), static_cast<int> (block.size()));
}

template <typename Processor>
void checkRanges (Processor& processor)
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

std::string saveTwin (corvane::state::ParameterTree& twin)
{
    juce::MemoryBlock block;
    twin.save (block);
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

template <typename Processor>
void checkTwin (Processor& processor, corvane::state::ParameterTree& twin, const char* when)
{
    for (size_t i = 0; i < twin.size(); ++i)
    {
        const auto& info = twin.info (i);
        const auto* parameter = processor.valueTreeState.getParameter (info.id);

        if (processor.valueTreeState.getRawParameterValue (info.id)->load() != twin.get (i) ||
            parameter->getValue() != twin.normalised (i) || parameter->getCurrentValueAsText() != twin.text (i))
            fail ("the engine's twin holds another value", std::string (when) + ": " + info.id);
    }

    if (save (processor) != saveTwin (twin))
        fail ("the engine's twin saves other bytes", when);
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

namespace
{
// One plug-in's processor and its engine's twin on one input; whether it was taken.
template <typename Processor, typename Engine>
bool fuzzOne (const std::uint8_t* data, std::size_t size)
{
    Processor first;
    Engine twin;
    const bool taken = first.restoreState (data, static_cast<int> (size));

    if (twin.parameters.restore (data, static_cast<int> (size)) != taken)
        fail ("the engine's twin takes or refuses another block");

    checkRanges (first);
    checkTwin (first, twin.parameters, "after a restore");

    const auto saved = save (first);
    checkFrame (saved);

    Processor second;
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

    // A host then moves a parameter, to a value the input chooses.
    if (size > 0)
    {
        const auto index = data[0] % twin.parameters.size();
        const auto& info = twin.parameters.info (index);
        const auto value = info.minimum + (info.maximum - info.minimum) * static_cast<float> (data[size - 1]) / 255.0f;
        auto* parameter = first.valueTreeState.getParameter (info.id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        // The twin goes through the same calls: the restore of the saved block and
        // the save after it, then the change.
        twin.parameters.restore (saved.data(), static_cast<int> (saved.size()));
        saveTwin (twin.parameters);
        twin.parameters.setFromHost (index, value);
        checkTwin (first, twin.parameters, "after a restore of the saved block and a host's change");
    }

    return taken;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > 1u << 20)
        return 0;

    const bool corvaneTook = fuzzOne<CorvaneAudioProcessor, corvane::CorvaneEngine> (data, size);
    const bool studioTook = fuzzOne<StudioAudioProcessor, corvane::studio::StudioEngine> (data, size);

    if (corvaneTook && studioTook)
        fail ("both plug-ins took one block");

    return 0;
}
