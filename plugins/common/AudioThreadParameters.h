#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstddef>

// A processor's parameters, by their place in its table, as both plug-ins' formats
// set them: a host value taken on the audio thread without the framework's locks
// (the parameter keeps it; its listeners hear nothing), and the listeners told of
// every value later, off that thread, before state is saved or restored.
template <std::size_t numParameters>
class AudioThreadParameters
{
public:
    // After the processor has made its parameters.
    explicit AudioThreadParameters (juce::AudioProcessor& processor)
    {
        for (std::size_t i = 0; i < numParameters; ++i)
            parameters[i] = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[static_cast<int> (i)]);
    }

    juce::RangedAudioParameter& operator[] (std::size_t index) const noexcept { return *parameters[index]; }

    // The audio thread: keeps the value and returns the plain value the parameter
    // now holds, in the container's own conversion, for the signal path.
    float setFromAudioThread (std::size_t index, float normalisedValue) noexcept
    {
        auto& target = *parameters[index];
        target.setValue (normalisedValue);
        return target.convertFrom0to1 (target.getValue());
    }

    // Off the audio thread: every listener hears the values, while isCatchingUp()
    // says so (the signal path already has them, or newer ones).
    void catchUp()
    {
        catchingUp.store (true, std::memory_order_relaxed);

        for (auto* parameter : parameters)
            parameter->sendValueChangedMessageToListeners (parameter->getValue());

        catchingUp.store (false, std::memory_order_relaxed);
    }

    bool isCatchingUp() const noexcept { return catchingUp.load (std::memory_order_relaxed); }

private:
    std::array<juce::RangedAudioParameter*, numParameters> parameters{};
    std::atomic<bool> catchingUp{ false };
};
