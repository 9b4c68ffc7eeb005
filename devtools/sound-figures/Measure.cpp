/*
 * Drives mono signals through a freshly made CorvaneEngine and turns what comes out into figures.
 * Both process overloads build an engine, set its parameters and hand it to processWith.
 * processWith prepares the engine, runs a second of silent blocks, then processes a copy of the
 * input in place, block by block. compareSine fits the output's fundamental by correlating it with
 * a sine and a cosine at the known frequency, and reports the RMS gain, THD+N and bit-identity;
 * measureSine makes the sine, processes it and measures after a settling stretch. defaults() reads
 * the engine's starting values once and keeps them.
 */
#include "Measure.h"

#include "CorvaneEngine.h"
#include "HitMeasures.h"
#include "Tones.h"

#include <algorithm>
#include <cmath>

namespace corvane::figures
{
namespace
{
// Sums squares in double, so long windows of float samples keep their precision, and returns the
// square root of the mean over count samples.
double rms (const float* signal, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += static_cast<double> (signal[i]) * signal[i];
    return std::sqrt (sum / count);
}
} // namespace

juce::String releaseText (float milliseconds) { return "release " + juce::String (milliseconds) + " ms"; }

juce::String Setting::describe() const
{
    return "punch " + juce::String (punch) + ", speed " + juce::String (speed) + ", " + releaseText (release);
}

Setting defaults()
{
    // A throwaway engine is built on the first call only, and its three values are kept for every
    // later call; initialising a function-local static is thread-safe in C++11.
    static const Setting read = []
    {
        const CorvaneEngine engine;
        return Setting{ engine.get (punchIndex), engine.get (speedIndex), engine.get (releaseIndex) };
    }();
    return read;
}

namespace
{
std::vector<float> processWith (CorvaneEngine& engine, const std::vector<float>& input)
{
    // prepare must come before any process call, since the block loops below depend on the rate
    // and block size set here.
    engine.prepare (sampleRate, blockSize);

    juce::AudioBuffer<float> block (1, blockSize);
    // ceil(44100 / 512) = ceil(86.13) = 87 blocks, or 44544 samples, a little over a second of
    // silence, so the start-up glide is over before the input arrives.
    const auto prerollBlocks = static_cast<int> (std::ceil (sampleRate / blockSize));
    for (int i = 0; i < prerollBlocks; ++i)
    {
        // Cleared on every pass because process writes its result back into the same block.
        block.clear();
        engine.process (block.getArrayOfWritePointers(), 1, blockSize);
    }

    std::vector<float> output (input);
    const auto total = static_cast<int> (output.size());
    // The last block is shorter when the length is not a multiple of 512: the 33075 samples of
    // measureSine give 64 full blocks and one of 307.
    for (int position = 0; position < total; position += blockSize)
    {
        float* channels[] = { output.data() + position };
        engine.process (channels, 1, std::min (blockSize, total - position));
    }

    return output;
}
} // namespace

std::vector<float> process (const Setting& setting, const std::vector<float>& input)
{
    CorvaneEngine engine;
    engine.set (punchIndex, setting.punch);
    engine.set (speedIndex, setting.speed);
    engine.set (releaseIndex, setting.release);
    return processWith (engine, input);
}

std::vector<float> process (const std::array<float, numParameters>& values, const std::vector<float>& input)
{
    CorvaneEngine engine;
    // Values are set by position, with index i cast to ParameterIndex, so the array must follow
    // the parameter table's order.
    for (size_t i = 0; i < values.size(); ++i)
        engine.set (static_cast<ParameterIndex> (i), values[i]);
    return processWith (engine, input);
}

std::vector<float> boostDb (const std::vector<float>& input, const std::vector<float>& output)
{
    const auto gains = signals::gainDb (input, output);
    return { gains.begin(), gains.end() };
}

float peakDb (const std::vector<float>& signal)
{
    // Starting from 0 means an empty or silent signal gives gainToDecibels(0, -200), which is -200
    // dB.
    float peak = 0.0f;
    for (float s : signal)
        peak = std::max (peak, std::abs (s));
    return juce::Decibels::gainToDecibels (peak, -200.0f);
}

// Any drum other than the kick is named snare.
const char* drumName (Drum drum) { return drum == Drum::kick ? "kick" : "snare"; }

std::vector<float> drumHit (Drum drum, float peakDbfs) { return signals::drumHit (drum, peakDbfs, sampleRate); }

SineResult compareSine (const std::vector<float>& input, const std::vector<float>& output, double frequency, int first)
{
    jassert (input.size() == output.size() && first >= 0 && static_cast<size_t> (first) < input.size());
    const float* in = input.data() + first;
    const float* out = output.data() + first;
    const int window = static_cast<int> (input.size()) - first;
    // The phase is counted from sample 0 of the whole signal, not from first, so it lines up with
    // the input sine across the skipped settling part.
    const auto phaseAt = [&] (int i)
    { return juce::MathConstants<double>::twoPi * frequency * static_cast<double> (first + i) / sampleRate; };

    // Over whole periods the sine and cosine are orthogonal to each other and to
    // every harmonic, so correlating with them picks out the fundamental.
    double a = 0.0, b = 0.0;
    for (int i = 0; i < window; ++i)
    {
        a += out[i] * std::sin (phaseAt (i));
        b += out[i] * std::cos (phaseAt (i));
    }
    // Scaling by 2/N turns the correlations into amplitudes: a sine of amplitude A correlated with
    // itself sums to about A·N/2 over whole periods.
    a *= 2.0 / window;
    b *= 2.0 / window;

    // What remains after taking out the fitted fundamental is harmonics plus noise, so its energy
    // is the THD+N numerator.
    double residual = 0.0;
    for (int i = 0; i < window; ++i)
    {
        const double rest = out[i] - a * std::sin (phaseAt (i)) - b * std::cos (phaseAt (i));
        residual += rest * rest;
    }
    // The fitted amplitude is sqrt(a² + b²), and a sinusoid's RMS is that amplitude over sqrt 2.
    const double fundamentalRms = std::sqrt ((a * a + b * b) / 2.0);
    const double residualRms = std::sqrt (residual / window);

    // The floor at 1e-12 keeps log10 finite when the fit is exact; for a fundamental RMS of 0.707
    // it gives about -237 dB. unchanged compares the samples exactly.
    return { 20.0 * std::log10 (rms (out, window) / rms (in, window)), 20.0 * std::log10 (std::max (residualRms, 1.0e-12) / fundamentalRms),
             std::equal (in, in + window, out) };
}

SineResult measureSine (const Setting& setting, double frequency, float levelDbfs)
{
    // A quarter of a second holds whole periods of 60 Hz, 200 Hz and 1 kHz.
    const int settle = static_cast<int> (sampleRate / 2), window = static_cast<int> (sampleRate / 4);
    const auto input =
        signals::sine (settle + window, frequency, sampleRate, juce::Decibels::decibelsToGain (static_cast<double> (levelDbfs)));

    return compareSine (input, process (setting, input), frequency, settle);
}
} // namespace corvane::figures
