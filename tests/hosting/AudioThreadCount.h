#pragma once

#include "RealtimeCounters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <thread>
#include <vector>

namespace hosting
{
// Runs runBlock (index) for warmUpBlocks blocks, then for countedBlocks more while
// counting what they do, on a thread of its own as a host's audio thread; what
// the blocks need is made before. The call sites of what was counted go to sites.
template <typename RunBlock>
realtime::Counts countOnAudioThread (int warmUpBlocks, int countedBlocks, RunBlock&& runBlock,
                                     std::vector<realtime::CallSite>* sites = nullptr)
{
    realtime::Counts counts;
    std::thread audioThread (
        [&]
        {
            for (int i = 0; i < warmUpBlocks; ++i)
                runBlock (i);

            realtime::ScopedRealtimeCheck check;
            for (int i = warmUpBlocks; i < warmUpBlocks + countedBlocks; ++i)
                runBlock (i);
            check.stop();
            counts = check.counts();
            if (sites != nullptr)
                *sites = check.callSites();
        });
    audioThread.join();
    return counts;
}

// Blocks of input through processor as a host plays them while it automates: before
// each block one of `automated` moves (in turn; the last is the bypass, toggled
// every six blocks). What the counted blocks did.
inline realtime::Counts countAutomatedBlocks (juce::AudioProcessor& processor, const std::vector<juce::AudioProcessorParameter*>& automated,
                                              const juce::AudioBuffer<float>& input, int blockSize, int warmUpBlocks, int countedBlocks,
                                              std::vector<realtime::CallSite>* sites = nullptr)
{
    juce::AudioBuffer<float> block (input.getNumChannels(), blockSize);
    juce::MidiBuffer midi;

    return countOnAudioThread (
        warmUpBlocks, countedBlocks,
        [&] (int index)
        {
            for (int channel = 0; channel < block.getNumChannels(); ++channel)
                block.copyFrom (channel, 0, input, channel, index * blockSize, blockSize);

            auto* parameter = automated[static_cast<size_t> (index) % automated.size()];
            const bool isBypass = parameter == automated.back();
            parameter->setValueNotifyingHost (isBypass ? static_cast<float> ((index / 6) % 2) : static_cast<float> (index % 17) / 16.0f);
            processor.processBlock (block, midi);
        },
        sites);
}
} // namespace hosting
