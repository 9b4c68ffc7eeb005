#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// The parameter changes made before block n: a few parameters at a time, some
// blocks without any, values anywhere in the ranges.
std::vector<std::pair<int, float>> changesBefore (int block)
{
    juce::Random random (block);
    std::vector<std::pair<int, float>> changes;

    if (block % 3 != 2)
        for (int i = 0; i < 1 + block % 4; ++i)
            changes.emplace_back (random.nextInt (5), random.nextFloat());

    return changes;
}

void applyChanges (CorvaneAudioProcessor& processor, const std::vector<std::pair<int, float>>& changes)
{
    for (const auto& [index, value] : changes)
        processor.getParameters()[index]->setValueNotifyingHost (value);
}

constexpr int blockSize = 128, numBlocks = 300;

ProcessorHarness::Signal renderWith (int channels, bool automateFromAnotherThread)
{
    ProcessorHarness harness (channels);
    harness.prepare (48000.0, blockSize);
    auto signal = drumSignal (channels, blockSize * numBlocks, 48000.0);
    juce::MidiBuffer midi;

    if (!automateFromAnotherThread)
    {
        for (int n = 0; n < numBlocks; ++n)
        {
            applyChanges (harness.processor, changesBefore (n));
            harness.processBlock (signal, n * blockSize, blockSize, midi);
        }

        return signal;
    }

    // Lock-step: the automation thread makes block n's changes while the audio
    // thread waits, then the audio thread processes block n.
    std::atomic<int> wanted{ -1 }, done{ -1 };
    std::thread automation (
        [&]
        {
            for (int n = 0; n < numBlocks; ++n)
            {
                while (wanted.load() < n)
                    std::this_thread::yield();

                applyChanges (harness.processor, changesBefore (n));
                done = n;
            }
        });

    std::thread audio (
        [&]
        {
            for (int n = 0; n < numBlocks; ++n)
            {
                wanted = n;

                while (done.load() < n)
                    std::this_thread::yield();

                harness.processBlock (signal, n * blockSize, blockSize, midi);
            }
        });

    audio.join();
    automation.join();
    return signal;
}
} // namespace

// Changes made on another thread reach the audio thread at the next block exactly
// as changes made between blocks on the audio thread itself do.
TEST (Threads, AutomationFromAnotherThreadMatchesTheSameScheduleOnOneThread)
{
    for (int channels : { 1, 2 })
        EXPECT_EQ (renderWith (channels, true), renderWith (channels, false)) << channels << " channels";
}

// One thread automates every parameter, another saves and restores the state,
// while the audio thread processes. Under ThreadSanitizer this shows the hand-over
// to the audio thread is free of data races; everywhere it shows the output stays
// finite whatever the interleaving.
TEST (Threads, ParameterChangesAndRestoresRaceFreeWithProcessing)
{
    for (int channels : { 1, 2 })
    {
        ProcessorHarness harness (channels);
        harness.prepare (48000.0, 256);

        juce::MemoryBlock savedState;
        harness.set ({ 75.0f, 20.0f, 150.0f, 3.0f, -3.0f });
        harness.processor.getStateInformation (savedState);

        std::atomic<bool> stop{ false };
        std::atomic<long> blocks{ 0 };

        std::thread automation (
            [&]
            {
                juce::Random random (42);
                const auto& parameters = harness.processor.getParameters();
                while (!stop.load())
                    for (auto* parameter : parameters)
                        parameter->setValueNotifyingHost (random.nextFloat());
            });

        std::thread sessions (
            [&]
            {
                while (!stop.load())
                {
                    juce::MemoryBlock block;
                    harness.processor.getStateInformation (block);
                    harness.processor.setStateInformation (savedState.getData(), static_cast<int> (savedState.getSize()));
                }
            });

        std::thread audio (
            [&]
            {
                auto source = drumSignal (channels, 256, 48000.0);
                juce::MidiBuffer midi;
                for (int n = 0; n < 2000; ++n)
                {
                    auto block = source;
                    harness.processBlock (block, 0, 1 + n % 256, midi);
                    for (const auto& channel : block)
                        for (float x : channel)
                            ASSERT_TRUE (std::isfinite (x));
                    ++blocks;
                }
            });

        audio.join();
        stop = true;
        automation.join();
        sessions.join();
        EXPECT_EQ (blocks.load(), 2000);
    }
}
