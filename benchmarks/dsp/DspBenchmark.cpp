// Cost of processBlock per frame (one sample of every channel) beside a bare
// loop that computes the same numbers without the framework.

#include "BareLoop.h"
#include "Parameters.h"
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

std::vector<std::vector<float>> drums (int channels, int samples)
{
    std::vector<std::vector<float>> signal (static_cast<size_t> (channels), std::vector<float> (static_cast<size_t> (samples)));
    juce::Random random (7);
    for (int i = 0; i < samples; ++i)
    {
        const int hit = i % 6000;
        const float value = std::exp (-static_cast<float> (hit) / 1500.0f) * (random.nextFloat() * 2.0f - 1.0f) * 0.8f;
        for (auto& channel : signal)
            channel[static_cast<size_t> (i)] = value;
    }
    return signal;
}

enum class Material
{
    drums,
    silenceAfterLoud
};

void processorCase (benchmark::State& state, int channels, int block, Material material)
{
    CorvaneAudioProcessor processor;
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    processor.setBusesLayout ({ { set }, { set } });
    processor.prepareToPlay (rate, block);
    for (auto [id, value] : { std::pair{ punchID, 80.0f }, { speedID, 20.0f }, { releaseID, 100.0f } })
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    const int length = 48000;
    const auto source = drums (channels, length);
    juce::AudioBuffer<float> buffer (channels, block);
    juce::MidiBuffer midi;

    if (material == Material::silenceAfterLoud)
        for (int start = 0; start + block <= length; start += block)
        {
            for (int c = 0; c < channels; ++c)
                buffer.copyFrom (c, 0, source[static_cast<size_t> (c)].data() + start, block);
            processor.processBlock (buffer, midi);
        }

    int position = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < channels; ++c)
        {
            if (material == Material::drums)
                buffer.copyFrom (c, 0, source[static_cast<size_t> (c)].data() + position, block);
            else
                buffer.clear (c, 0, block);
        }
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        position = position + 2 * block <= length ? position + block : 0;
    }
    state.SetItemsProcessed (state.iterations() * block);
}

void floorCase (benchmark::State& state, int channels, int block)
{
    BareLoop loop (channels, block, static_cast<float> (rate));
    const int length = 48000;
    const auto source = drums (channels, length);
    std::vector<std::vector<float>> work (static_cast<size_t> (channels), std::vector<float> (static_cast<size_t> (block)));
    float* pointers[2] = { work[0].data(), channels > 1 ? work[1].data() : nullptr };

    int position = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < channels; ++c)
            std::copy_n (source[static_cast<size_t> (c)].begin() + position, block, work[static_cast<size_t> (c)].begin());
        loop.process (pointers, block);
        benchmark::DoNotOptimize (work[0].data());
        position = position + 2 * block <= length ? position + block : 0;
    }
    state.SetItemsProcessed (state.iterations() * block);
}

// Keeps every run's ns/frame so the summary can pair each case with its floor.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
        {
            const auto items = run.counters.find ("items_per_second");
            if (items != run.counters.end() && items->second.value > 0.0)
                nsPerFrame[run.benchmark_name()] = 1.0e9 / items->second.value;
        }
    }

    std::map<std::string, double> nsPerFrame;
};

std::string caseName (const char* kind, int channels, int block)
{
    return std::string (kind) + "/" + (channels == 1 ? "mono" : "stereo") + "/" + std::to_string (block);
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const int blocks[] = { 32, 512, 4096 };

    for (int channels : { 1, 2 })
        for (int block : blocks)
        {
            benchmark::RegisterBenchmark (caseName ("corvane", channels, block).c_str(),
                                          [=] (benchmark::State& s) { processorCase (s, channels, block, Material::drums); });
            benchmark::RegisterBenchmark (caseName ("floor", channels, block).c_str(),
                                          [=] (benchmark::State& s) { floorCase (s, channels, block); });
        }
    benchmark::RegisterBenchmark (caseName ("silence-after-loud", 2, 512).c_str(),
                                  [] (benchmark::State& s) { processorCase (s, 2, 512, Material::silenceAfterLoud); });

    benchmark::Initialize (&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    std::printf ("\nSummary (48 kHz, ns per frame = one sample of every channel):\n");
    for (int channels : { 1, 2 })
        for (int block : blocks)
        {
            const auto ours = reporter.nsPerFrame[caseName ("corvane", channels, block)];
            const auto floor = reporter.nsPerFrame[caseName ("floor", channels, block)];
            std::printf ("%s %d: %.1f ns/frame (floor %.1f ns/frame, ratio %.2f)\n", channels == 1 ? "mono" : "stereo", block, ours, floor,
                         floor > 0.0 ? ours / floor : 0.0);
        }
    const auto silence = reporter.nsPerFrame[caseName ("silence-after-loud", 2, 512)];
    const auto signal = reporter.nsPerFrame[caseName ("corvane", 2, 512)];
    std::printf ("stereo 512 silence after loud: %.1f ns/frame (signal %.1f ns/frame, ratio %.2f)\n", silence, signal,
                 signal > 0.0 ? silence / signal : 0.0);
    benchmark::Shutdown();
    return 0;
}
