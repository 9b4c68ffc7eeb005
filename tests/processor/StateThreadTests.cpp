#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>

namespace
{
std::string stateBlock (const std::string& body)
{
    const auto text = R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS>)" + body + "</PARAMETERS>";
    const auto length = static_cast<juce::uint32> (text.size());
    std::string bytes = "VC2!";

    for (int shift = 0; shift < 32; shift += 8)
        bytes += static_cast<char> ((length >> shift) & 0xffu);

    return bytes + text + '\0';
}
} // namespace

// Restores of whole, partial and damaged blocks race host automation and the
// audio thread. Under ThreadSanitizer this shows that a restore reaches the audio
// thread only through the ramps' hand-over; everywhere it shows every parameter
// stays in range and the audio finite.
TEST (StateThreads, RestoresRaceFreeWithAutomationAndProcessing)
{
    CorvaneAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    const std::string blocks[] = {
        stateBlock (R"(<PARAM id="punch" value="80"/><PARAM id="speed" value="10"/><PARAM id="release" value="40"/>)"
                    R"(<PARAM id="input" value="6"/><PARAM id="output" value="-6"/>)"),
        stateBlock (R"(<PARAM id="punch" value="20"/><NOTE kept="yes"/>)"),
        stateBlock (R"(<PARAM id="release" value="400"/><PARAM id="release" value="nan"/>)"),
        stateBlock (R"(<PARAM id="punch" value="1" value="2"/>)"),
        "VC2!",
    };

    std::atomic<bool> stop{ false };
    std::atomic<int> restores{ 0 };

    std::thread automation (
        [&]
        {
            juce::Random random (7);

            while (!stop.load())
                for (auto* parameter : processor.getParameters())
                    parameter->setValueNotifyingHost (random.nextFloat());
        });

    std::thread sessions (
        [&]
        {
            for (size_t n = 0; !stop.load(); ++n)
            {
                const auto& bytes = blocks[n % std::size (blocks)];
                processor.setStateInformation (bytes.data(), static_cast<int> (bytes.size()));
                juce::MemoryBlock saved;
                processor.getStateInformation (saved);
                ++restores;
            }
        });

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    bool finite = true;

    // At least a few hundred restores land between blocks, however the threads run.
    for (int n = 0; finite && (n < 3000 || restores.load() < 500); ++n)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (channel, i, (i % 64 == 0) ? 0.9f : 0.01f);

        processor.processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 256; ++i)
                finite = finite && std::isfinite (buffer.getSample (channel, i));
    }

    stop = true;
    automation.join();
    sessions.join();
    EXPECT_TRUE (finite);

    for (auto* parameter : processor.getParameters())
    {
        EXPECT_GE (parameter->getValue(), 0.0f);
        EXPECT_LE (parameter->getValue(), 1.0f);
    }
}
