// The renderer, the DSP tests and the benchmarks run the engine without the
// plug-in: its signal path, and a twin of the processor's parameters and state.
// Here the two are held to each other, so that what holds for one holds for both.
#include "CorvaneEngine.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
struct Twins
{
    explicit Twins (int numChannels) : harness (numChannels) {}

    void prepare (double rate, int block)
    {
        harness.prepare (rate, block);
        engine.prepare (rate, block);
    }

    void set (corvane::ParameterIndex index, float value)
    {
        harness.set (corvane::parameterTable[index].id, value);
        engine.set (index, value);
    }

    std::string saveProcessor()
    {
        juce::MemoryBlock block;
        harness.processor.getStateInformation (block);
        return { static_cast<const char*> (block.getData()), block.getSize() };
    }

    std::string saveEngine()
    {
        juce::MemoryBlock block;
        engine.parameters.save (block);
        return { static_cast<const char*> (block.getData()), block.getSize() };
    }

    ProcessorHarness harness;
    corvane::CorvaneEngine engine;
};

void expectSameValues (Twins& twins, const std::string& when)
{
    auto& processor = twins.harness.processor;

    for (size_t i = 0; i < corvane::numParameters; ++i)
    {
        const auto* id = corvane::parameterTable[i].id;
        const auto* parameter = processor.valueTreeState.getParameter (id);
        EXPECT_EQ (processor.valueTreeState.getRawParameterValue (id)->load(), twins.engine.parameters.get (i)) << when << ": " << id;
        EXPECT_EQ (parameter->getValue(), twins.engine.parameters.normalised (i)) << when << ": " << id;
        EXPECT_EQ (parameter->getCurrentValueAsText(), twins.engine.parameters.text (i)) << when << ": " << id;
    }

    EXPECT_EQ (twins.saveProcessor(), twins.saveEngine()) << when;
}
} // namespace

// Parameters moved between blocks, a restore part-way, blocks of every size up to
// beyond the announced one: the plug-in's processBlock and the engine give the same
// bits, mono and stereo.
TEST (EngineTwin, ProcessesAsThePlugInDoes)
{
    for (const int channels : { 1, 2 })
        for (const auto& [rate, announced] : { std::pair{ 44100.0, 512 }, { 96000.0, 300 } })
        {
            Twins twins (channels);
            twins.prepare (rate, announced);
            twins.set (corvane::punchIndex, 40.0f);
            twins.set (corvane::releaseIndex, 80.0f);

            juce::MemoryBlock saved;
            twins.harness.processor.getStateInformation (saved);

            auto viaProcessor = drumSignal (channels, static_cast<int> (rate), rate);
            auto viaEngine = viaProcessor;
            juce::MidiBuffer midi;
            juce::Random random (channels);

            for (int start = 0, block = 0; start < static_cast<int> (viaProcessor[0].size()); ++block)
            {
                const int n = juce::jmin (1 + random.nextInt (2 * announced), static_cast<int> (viaProcessor[0].size()) - start);

                if (block % 7 == 3)
                {
                    const auto index = static_cast<corvane::ParameterIndex> (random.nextInt (corvane::numParameters));
                    const auto& info = corvane::parameterTable[index];
                    twins.set (index, info.minimum + random.nextFloat() * (info.maximum - info.minimum));
                }

                if (block == 40)
                {
                    twins.harness.processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
                    twins.engine.parameters.restore (saved.getData(), static_cast<int> (saved.getSize()));
                }

                twins.harness.processBlock (viaProcessor, start, n, midi);
                float* pointers[2] = {};
                for (int c = 0; c < channels; ++c)
                    pointers[c] = viaEngine[static_cast<size_t> (c)].data() + start;
                twins.engine.process (pointers, channels, n);
                start += n;
            }

            EXPECT_EQ (viaProcessor, viaEngine) << channels << " channels at " << rate << " Hz";
            expectSameValues (twins, "after the run");
        }
}

// Every block the state fuzzer starts from, taken or refused alike, then a value set
// by a host: the same values, value texts and saved bytes.
TEST (EngineTwin, RestoresAndSavesAsThePlugInDoes)
{
    const auto seeds = juce::File (CORVANE_FUZZ_CORPUS).findChildFiles (juce::File::findFiles, false);
    ASSERT_FALSE (seeds.isEmpty());

    for (const auto& seed : seeds)
    {
        juce::MemoryBlock block;
        ASSERT_TRUE (seed.loadFileAsData (block));
        const auto name = seed.getFileName().toStdString();

        Twins twins (2);
        expectSameValues (twins, name + ", fresh");
        twins.set (corvane::outputIndex, -7.25f);

        const bool processorTakes = twins.harness.processor.restoreState (block.getData(), static_cast<int> (block.getSize()));
        EXPECT_EQ (twins.engine.parameters.restore (block.getData(), static_cast<int> (block.getSize())), processorTakes) << name;
        expectSameValues (twins, name + ", restored");

        twins.set (corvane::speedIndex, 33.333f);
        expectSameValues (twins, name + ", then set");
    }
}

// Every step of every parameter's range reads back the same value and text.
TEST (EngineTwin, SnapsAndShowsValuesAsThePlugInDoes)
{
    Twins twins (2);

    for (size_t i = 0; i < corvane::numParameters; ++i)
    {
        const auto& info = corvane::parameterTable[i];
        const auto index = static_cast<corvane::ParameterIndex> (i);

        for (float value = info.minimum - 1.0f; value <= info.maximum + 1.0f; value += info.interval * 0.37f)
        {
            twins.set (index, value);
            const auto* parameter = twins.harness.processor.valueTreeState.getParameter (info.id);
            ASSERT_EQ (twins.harness.processor.valueTreeState.getRawParameterValue (info.id)->load(), twins.engine.get (index))
                << info.id << " at " << value;
            ASSERT_EQ (parameter->getCurrentValueAsText(), twins.engine.parameters.text (i)) << info.id << " at " << value;
        }
    }

    expectSameValues (twins, "after every step");
}
