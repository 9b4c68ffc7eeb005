#include "DrumSignals.h"

#include <cmath>

// The arithmetic below is written out exactly as the signals were first made:
// reordering it, or the calls to the noise generators, changes the samples.
namespace corvane::signals
{
juce::AudioBuffer<float> hitsOverBed (int numChannels, int numSamples, double sampleRate, float level)
{
    juce::AudioBuffer<float> signal (numChannels, numSamples);
    juce::Random random (1234);
    const int period = std::max (1, static_cast<int> (sampleRate * 0.125));

    for (int i = 0; i < numSamples; ++i)
    {
        const int hit = i % period;
        const float decay = std::exp (-static_cast<float> (hit) / static_cast<float> (sampleRate * 0.03));
        const float tone = std::sin (static_cast<float> (2.0 * juce::MathConstants<double>::pi * 60.0 * hit / sampleRate));
        const float noise = random.nextFloat() * 2.0f - 1.0f;
        const float bed = 0.05f * std::sin (static_cast<float> (2.0 * juce::MathConstants<double>::pi * 220.0 * i / sampleRate));

        for (int c = 0; c < numChannels; ++c)
            signal.setSample (c, i, level * decay * (0.7f * tone + 0.3f * noise * (c == 0 ? 1.0f : 0.6f)) + bed);
    }
    return signal;
}

juce::AudioBuffer<float> drumPattern (int numChannels, int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();

    const auto sr = static_cast<float> (sampleRate);
    const int beat = juce::roundToInt (sampleRate * 0.25);
    juce::uint32 noiseState = 0x12345678u;
    auto noise = [&noiseState]
    {
        noiseState = noiseState * 1664525u + 1013904223u;
        return static_cast<float> (noiseState >> 8) / 8388608.0f - 1.0f;
    };

    // One channel after the other, the noise running on from one to the next.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* out = buffer.getWritePointer (channel);
        const float pan = channel == 0 ? 1.0f : 0.7f;

        for (int i = 0; i < numSamples; ++i)
        {
            const int step = i / beat;
            const float t = static_cast<float> (i % beat) / sr;
            float sample = 0.2f * std::sin (2.0f * juce::MathConstants<float>::pi * 110.0f * static_cast<float> (i) / sr);

            if (step % 4 == 0) // kick: falling sine, fast decay
                sample += 0.8f * std::exp (-t * 18.0f) *
                          std::sin (2.0f * juce::MathConstants<float>::pi * (50.0f + 90.0f * std::exp (-t * 30.0f)) * t);
            if (step % 4 == 2) // snare: noise burst
                sample += pan * 0.6f * std::exp (-t * 25.0f) * noise();
            if (channel == 1 && step % 2 == 1 && t < 0.03f) // hat
                sample += 0.3f * (1.0f - t / 0.03f) * noise();

            out[i] = sample;
        }
    }

    return buffer;
}

juce::AudioBuffer<float> drumLoop (int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    const int beat = static_cast<int> (sampleRate / 8.0);
    const auto twoPi = juce::MathConstants<float>::twoPi;
    const auto rate = static_cast<float> (sampleRate);
    juce::Random noise (1234);

    for (int i = 0; i < numSamples; ++i)
    {
        const int step = (i / beat) % 8;
        const float t = static_cast<float> (i % beat) / rate;
        const float tone = 0.15f * std::sin (twoPi * 55.0f * static_cast<float> (i) / rate);
        const float kick =
            step % 4 == 0 ? 0.8f * std::exp (-t * 20.0f) * std::sin (twoPi * (45.0f + 80.0f * std::exp (-t * 35.0f)) * t) : 0.0f;
        const float snare = step % 4 == 2 ? 0.5f * std::exp (-t * 28.0f) * (noise.nextFloat() * 2.0f - 1.0f) : 0.0f;
        const float hat = step % 2 == 1 && t < 0.02f ? 0.25f * (1.0f - t / 0.02f) * (noise.nextFloat() * 2.0f - 1.0f) : 0.0f;
        buffer.setSample (0, i, tone + kick + snare);
        buffer.setSample (1, i, tone + kick + 0.7f * snare + hat);
    }

    return buffer;
}

juce::AudioBuffer<float> alternatingHits (int numChannels, int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random (1234);
    const int beat = juce::roundToInt (sampleRate * 0.2);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto t = static_cast<float> (i % beat) / static_cast<float> (sampleRate);
        const auto hit = std::exp (-t * 20.0f) * ((i / beat) % 2 == 0 ? std::sin (6.2831853f * 60.0f * t) : random.nextFloat() - 0.5f);
        const auto bed = 0.1f * std::sin (6.2831853f * 110.0f * static_cast<float> (i) / static_cast<float> (sampleRate));

        for (int channel = 0; channel < numChannels; ++channel)
            buffer.setSample (channel, i, 0.7f * hit * (channel == 0 ? 1.0f : 0.8f) + bed);
    }
    return buffer;
}

juce::AudioBuffer<float> risingHits (int numChannels, int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random (1234);
    const int spacing = static_cast<int> (sampleRate * 0.125);

    for (int i = 0; i < numSamples; ++i)
    {
        const int hit = i / spacing;
        const double t = static_cast<double> (i % spacing) / sampleRate;
        const double level = 0.2 + 0.15 * (hit % 4);
        const double burst =
            level * std::exp (-t / 0.03) * (std::sin (6.283185 * (180.0 + 90.0 * hit) * t) + 0.4 * (random.nextFloat() - 0.5));
        const double bed = 0.05 * std::sin (6.283185 * 55.0 * static_cast<double> (i) / sampleRate);

        for (int c = 0; c < numChannels; ++c)
            buffer.setSample (c, i, static_cast<float> (c == 0 ? burst + bed : 0.8 * burst - bed));
    }

    return buffer;
}

juce::AudioBuffer<float> noiseBursts (int numChannels, int numSamples, int period, float decaySamples, float level, juce::int64 seed,
                                      NoiseChannels channels)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random (seed);
    const auto noise = [&random] { return random.nextFloat() * 2.0f - 1.0f; };

    for (int i = 0; i < numSamples; ++i)
    {
        const float envelope = std::exp (-static_cast<float> (i % period) / decaySamples);
        const float shared = channels == NoiseChannels::shared ? envelope * noise() * level : 0.0f;

        for (int c = 0; c < numChannels; ++c)
            buffer.setSample (c, i, channels == NoiseChannels::shared ? shared : envelope * noise() * level);
    }

    return buffer;
}

std::vector<std::vector<float>> planar (const juce::AudioBuffer<float>& buffer)
{
    std::vector<std::vector<float>> channels;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        channels.emplace_back (buffer.getReadPointer (c), buffer.getReadPointer (c) + buffer.getNumSamples());
    return channels;
}
} // namespace corvane::signals
