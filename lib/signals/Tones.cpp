#include "Tones.h"

#include <cmath>

namespace corvane::signals
{
std::vector<float> sine (int numSamples, double frequency, double sampleRate, double amplitude, double phase)
{
    std::vector<float> samples (static_cast<size_t> (numSamples));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float> (
            amplitude * std::sin (juce::MathConstants<double>::twoPi * frequency * static_cast<double> (i) / sampleRate + phase));
    return samples;
}

juce::AudioBuffer<float> decayingSine (int numSamples, double frequency, double sampleRate)
{
    juce::AudioBuffer<float> buffer (2, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / sampleRate;
        const auto x = static_cast<float> (0.9 * std::exp (-t * 18.0) * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * t));
        buffer.setSample (0, i, x);
        buffer.setSample (1, i, x * 0.8f);
    }

    return buffer;
}
} // namespace corvane::signals
