/*
 * Checks what the processor made by createPluginFilter reports before any use: its name, its
 * single program, its buses and its editor size. It also checks that two instances keep separate
 * parameter values, and that setting each parameter through the host path reaches the processor's
 * smoothed value on the next block.
 */
#include "Parameters.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Takes ownership of the factory's raw pointer, so each test deletes its instance when it ends.
std::unique_ptr<juce::AudioProcessor> makeProcessor() { return std::unique_ptr<juce::AudioProcessor> (createPluginFilter()); }
} // namespace

TEST (Lifecycle, FreshProcessorGivesTheFixedAnswers)
{
    auto processor = makeProcessor();
    // ASSERT stops the test here, so no call below runs on an object of another type.
    ASSERT_NE (dynamic_cast<CorvaneAudioProcessor*> (processor.get()), nullptr);

    EXPECT_EQ (processor->getName(), "Corvane");
    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (processor->getProgramName (0), "");
    EXPECT_DOUBLE_EQ (processor->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->isMidiEffect());
    EXPECT_TRUE (processor->hasEditor());
    EXPECT_EQ (processor->getLatencySamples(), 0);
    // nullptr: none of the processor's parameters is offered to the host as a bypass.
    EXPECT_EQ (processor->getBypassParameter(), nullptr);
}

TEST (Lifecycle, BusesAreOneStereoInputAndOneStereoOutput)
{
    auto processor = makeProcessor();
    ASSERT_EQ (processor->getBusCount (true), 1);
    ASSERT_EQ (processor->getBusCount (false), 1);

    auto* input = processor->getBus (true, 0);
    auto* output = processor->getBus (false, 0);
    EXPECT_EQ (input->getName(), "Input");
    EXPECT_EQ (output->getName(), "Output");
    EXPECT_EQ (input->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (output->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (input->isEnabledByDefault());
    EXPECT_TRUE (output->isEnabledByDefault());
    // No bus can be added or removed, so the stereo pair checked above is the only bus
    // arrangement.
    EXPECT_FALSE (processor->canAddBus (true));
    EXPECT_FALSE (processor->canRemoveBus (false));
}

TEST (Lifecycle, ProgramCallsAcceptAnyArgumentAndChangeNothing)
{
    auto processor = makeProcessor();

    // Negative, out-of-range and largest-int indices are all accepted, and none of them creates or
    // renames a program.
    for (int index : { -1, 0, 1, 7, std::numeric_limits<int>::max() })
    {
        processor->setCurrentProgram (index);
        processor->changeProgramName (index, "Renamed");
        EXPECT_EQ (processor->getCurrentProgram(), 0);
        EXPECT_EQ (processor->getProgramName (index), "");
    }
}

TEST (Lifecycle, InstancesShareNoParameterValues)
{
    auto first = makeProcessor();
    auto second = makeProcessor();

    // Index 0 defaults to the normalised value 0, so if the second instance still reads 0, the
    // change did not reach it.
    first->getParameters()[0]->setValueNotifyingHost (0.75f);

    EXPECT_FLOAT_EQ (first->getParameters()[0]->getValue(), 0.75f);
    EXPECT_FLOAT_EQ (second->getParameters()[0]->getValue(), 0.0f);
}

TEST (Lifecycle, EditorIsAFixedSizeWindowOwnedByTheCaller)
{
    auto processor = makeProcessor();
    // The caller owns the editor. It is declared after the processor, so it is destroyed first.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 800);
    EXPECT_EQ (editor->getHeight(), 400);
}

TEST (Lifecycle, EveryParameterNotifiesTheProcessor)
{
    struct Case
    {
        const char* id;
        float value;
        // A pointer to the accessor that returns this parameter's ramp, so one loop can check all
        // five parameters.
        const juce::SmoothedValue<float>& (CorvaneAudioProcessor::*ramp)() const noexcept;
    };
    const Case cases[] = {
        { punchID, 42.0f, &CorvaneAudioProcessor::getSmoothedPunch },      { speedID, 17.0f, &CorvaneAudioProcessor::getSmoothedSpeed },
        { releaseID, 120.0f, &CorvaneAudioProcessor::getSmoothedRelease }, { inputID, -6.0f, &CorvaneAudioProcessor::getSmoothedInput },
        { outputID, 9.0f, &CorvaneAudioProcessor::getSmoothedOutput },
    };

    CorvaneAudioProcessor processor;
    juce::AudioBuffer<float> block (2, 16);
    juce::MidiBuffer midi;

    for (const auto& c : cases)
    {
        auto* parameter = processor.valueTreeState.getParameter (c.id);
        // convertTo0to1 turns the plain value into the normalised form a host sends.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (c.value));
        block.clear();
        processor.processBlock (block, midi); // unprepared: no ramp, the value arrives at once
        // The target, not the current ramp value, is what a parameter change sets.
        EXPECT_EQ ((processor.*c.ramp)().getTargetValue(), c.value) << c.id;
    }
}
