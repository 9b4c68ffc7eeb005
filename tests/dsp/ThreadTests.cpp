/*
 * Drives a ProcessorHarness from three threads at once, first in mono and then in stereo. One
 * thread automates every parameter with random values, one keeps saving and restoring a single
 * state, and the audio thread runs 2000 blocks of varying length. The other two threads loop until
 * the audio thread has finished. Every output sample must be finite.
 */
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// One thread automates every parameter, another saves and restores the state,
// while the audio thread processes. Run under ThreadSanitizer this proves the
// hand-over to the audio thread is free of data races.
TEST (Threads, ParameterChangesAndRestoresRaceFreeWithProcessing)
{
    for (int channels : { 1, 2 })
    {
        ProcessorHarness harness (channels);
        harness.prepare (48000.0, 256);

        juce::MemoryBlock savedState;
        harness.set ({ 75.0f, 20.0f, 150.0f, 3.0f, -3.0f });
        // The state is captured before any thread starts, so every restore brings back these
        // settings.
        harness.processor.getStateInformation (savedState);

        std::atomic<bool> stop { false };
        std::atomic<long> blocks { 0 };

        std::thread automation ([&] {
            // The fixed seed makes the sequence of values repeatable, though the thread
            // interleaving is not.
            juce::Random random (42);
            const auto& parameters = harness.processor.getParameters();
            while (! stop.load())
                for (auto* parameter : parameters)
                    parameter->setValueNotifyingHost (random.nextFloat());
        });

        std::thread sessions ([&] {
            while (! stop.load())
            {
                juce::MemoryBlock block;
                harness.processor.getStateInformation (block);
                harness.processor.setStateInformation (savedState.getData(), static_cast<int> (savedState.getSize()));
            }
        });

        std::thread audio ([&] {
            auto source = drumSignal (channels, 256, 48000.0);
            juce::MidiBuffer midi;
            for (int n = 0; n < 2000; ++n)
            {
                auto block = source;
                // Block lengths cycle from 1 to 256 samples.
                harness.processBlock (block, 0, 1 + n % 256, midi);
                // A failed ASSERT here leaves only this lambda, so it shows up below as fewer than
                // 2000 blocks.
                for (const auto& channel : block)
                    for (float x : channel)
                        ASSERT_TRUE (std::isfinite (x));
                ++blocks;
            }
        });

        audio.join();
        // Stop is raised only after the audio thread ends, so automation and restores overlap
        // every block.
        stop = true;
        automation.join();
        sessions.join();
        EXPECT_EQ (blocks.load(), 2000);
    }
}
