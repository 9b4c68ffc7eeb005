// Cost of processBlock per frame (one sample of every channel) beside the limit:
// the two envelope followers alone. Corvane Studio's signal path is measured in the
// same run, beside Corvane's stereo cost. Each follower is a serial chain per sample
// (compare and select, subtract, multiply, add) that no exact implementation can
// shorten; everything else can at best hide under it.

#include "CorvaneEngine.h"
#include "DrumSignals.h"
#include "ShapingKernels.h"
#include "StudioCases.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
// All cases run at 48 kHz, so each 48000-sample source below holds one second of signal.
constexpr double rate = 48000.0;

// Decaying noise bursts every 1/8 s, the same on every channel.
juce::AudioBuffer<float> drums (int channels, int samples)
{
    return corvane::signals::noiseBursts (channels, samples, 6000, 1500.0f, 0.8f, 7, corvane::signals::NoiseChannels::shared);
}

// drums copies a new stretch of the burst signal into each block. silenceAfterLoud feeds the
// engine one second of drums before timing and then times all-zero blocks, so the cost measured is
// that of an engine whose state was left by loud input.
enum class Material
{
    drums,
    silenceAfterLoud
};

void processorCase (benchmark::State& state, int channels, int block, Material material, const shaping::Kernels* path = nullptr)
{
    // The path is chosen by free calls and read back through activeKernels(), so it is shared
    // state. Each case therefore sets it before building the engine, either to the forced path or
    // to the widest one.
    if (path != nullptr)
        shaping::forcePath (path->path);
    else
        shaping::useWidestPath();

    corvane::CorvaneEngine engine;
    engine.prepare (rate, block);
    for (auto [index, value] :
         { std::pair{ corvane::punchIndex, 80.0f }, { corvane::speedIndex, 20.0f }, { corvane::releaseIndex, 100.0f } })
        engine.set (index, value);

    const int length = 48000;
    const auto source = drums (channels, length);
    juce::AudioBuffer<float> buffer (channels, block);

    // Only whole blocks are fed. With a block of 512 that is 93 blocks, or 47616 samples, and the
    // last 384 samples are skipped.
    if (material == Material::silenceAfterLoud)
        for (int start = 0; start + block <= length; start += block)
        {
            for (int c = 0; c < channels; ++c)
                buffer.copyFrom (c, 0, source, c, start, block);
            engine.process (buffer.getArrayOfWritePointers(), channels, block);
        }

    int position = 0;
    for (auto _ : state)
    {
        // The copy-in or clear runs inside the timed loop, so its cost is part of every figure.
        for (int c = 0; c < channels; ++c)
        {
            if (material == Material::drums)
                buffer.copyFrom (c, 0, source, c, position, block);
            else
                buffer.clear (c, 0, block);
        }
        engine.process (buffer.getArrayOfWritePointers(), channels, block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        // The position moves on by one block only if another whole block fits after it; otherwise
        // it returns to 0, so reads never pass the end. With a block of 4096 the positions run 0,
        // 4096, ..., 40960 and then back to 0, since 40960 + 8192 exceeds 48000.
        position = position + 2 * block <= length ? position + block : 0;
    }
    // One item is counted per frame, so the reporter can turn items_per_second into ns per frame.
    state.SetItemsProcessed (state.iterations() * block);
}

// The two followers alone over the stereo detector, state in registers, with the
// processor's coefficients (release 100 ms) and its flush-to-zero mode.
void limitCase (benchmark::State& state, int block)
{
    const int length = 48000;
    const auto source = drums (2, length);
    std::vector<float> detector (static_cast<size_t> (length));
    // The stereo detector, the absolute value of the two channels' mean, is built once outside the
    // timed loop, so only the followers are timed.
    for (int i = 0; i < length; ++i)
        detector[static_cast<size_t> (i)] = std::abs ((source.getSample (1, i) + source.getSample (0, i)) * 0.5f);

    const auto rateHz = static_cast<float> (rate);
    const float slowAttack = follower::coefficientFor (20.0f, rateHz);
    const float fastAttack = follower::coefficientFor (0.0f, rateHz);
    const float release = follower::coefficientFor (100.0f, rateHz);
    const juce::ScopedNoDenormals noDenormals;
    // The envelopes carry over from one iteration to the next and are never reset.
    float fast = 0.0f, slow = 0.0f;

    int position = 0;
    for (auto _ : state)
    {
        const float* x = detector.data() + position;
        for (int i = 0; i < block; ++i)
        {
            // The two followers share the input but not their state, so neither waits on the
            // other.
            follower::step (slow, x[i], slowAttack, release);
            follower::step (fast, x[i], fastAttack, release);
        }
        benchmark::DoNotOptimize (fast);
        benchmark::DoNotOptimize (slow);
        position = position + 2 * block <= length ? position + block : 0;
    }
    state.SetItemsProcessed (state.iterations() * block);
}

// The shaping alone (2^d and both channels), as the widest path does it, on the
// envelopes the followers make of the drums: what the processor must hide under
// the followers' chains.
void shapingCase (benchmark::State& state, int block)
{
    const int length = 48000;
    const auto source = drums (2, length);
    std::vector<float> fast (static_cast<size_t> (length)), slow (fast), factors (fast);
    const auto rateHz = static_cast<float> (rate);
    const float release = follower::coefficientFor (100.0f, rateHz);
    const juce::ScopedNoDenormals noDenormals;
    float fastEnvelope = 0.0f, slowEnvelope = 0.0f;
    // Both envelopes are computed once for the whole second, outside the timed loop. The fast one
    // uses an attack coefficient of 1, so it jumps straight to any rise.
    for (size_t i = 0; i < fast.size(); ++i)
    {
        const float x = std::abs ((source.getSample (1, static_cast<int> (i)) + source.getSample (0, static_cast<int> (i))) * 0.5f);
        slow[i] = follower::step (slowEnvelope, x, follower::coefficientFor (20.0f, rateHz), release);
        fast[i] = follower::step (fastEnvelope, x, 1.0f, release);
    }

    // The path is set again here because it is shared state that a case run earlier may have
    // forced.
    shaping::useWidestPath();
    const auto& kernels = shaping::activeKernels();
    juce::AudioBuffer<float> buffer (2, block);
    int position = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, source, c, position, block);
        // The stretch points at the same offset in all three envelope arrays and at the block just
        // copied in.
        const shaping::Stretch stretch{ fast.data() + position,
                                        slow.data() + position,
                                        factors.data() + position,
                                        buffer.getArrayOfWritePointers(),
                                        2,
                                        0,
                                        1.148f,
                                        6.3f,
                                        1.0f };
        kernels.shape (stretch, 0, block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        position = position + 2 * block <= length ? position + block : 0;
    }
    state.SetItemsProcessed (state.iterations() * block);
}

// Keeps every run's ns/frame for the summary.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
        {
            const auto items = run.counters.find ("items_per_second");
            // Runs without the counter, or with a value of zero, are left out. Otherwise 1e9 /
            // items_per_second gives ns per frame, so 2e8 frames/s gives 5 ns.
            if (items != run.counters.end() && items->second.value > 0.0)
                nsPerFrame[run.benchmark_name()] = 1.0e9 / items->second.value;
        }
    }

    std::map<std::string, double> nsPerFrame;
};

std::string caseName (const char* kind, int channels, int block)
{
    // For example, ("corvane", 2, 512) gives "corvane/stereo/512". Any channel count other than 1
    // reads as stereo.
    return std::string (kind) + "/" + (channels == 1 ? "mono" : "stereo") + "/" + std::to_string (block);
}

std::string studioName (const char* stereoMode, studiobench::Ceiling ceiling)
{
    // For example, ("mid-side", limiter) gives "studio/stereo/512/mid-side/limiter". main rebuilds
    // the same names to look up the results.
    return std::string ("studio/stereo/512/") + stereoMode + (ceiling == studiobench::Ceiling::limiter ? "/limiter" : "/soft-clip");
}
} // namespace

int main (int argc, char** argv)
{
    const int blocks[] = { 32, 512, 4096 };

    for (int channels : { 1, 2 })
        for (int block : blocks)
            benchmark::RegisterBenchmark (caseName ("corvane", channels, block).c_str(),
                                          [=] (benchmark::State& s) { processorCase (s, channels, block, Material::drums); });
    benchmark::RegisterBenchmark (caseName ("silence-after-loud", 2, 512).c_str(),
                                  [] (benchmark::State& s) { processorCase (s, 2, 512, Material::silenceAfterLoud); });
    benchmark::RegisterBenchmark ("limit/512", [] (benchmark::State& s) { limitCase (s, 512); });
    // The source is made once and captured by reference, so every Studio case shares it. It lives
    // in main's scope until the runs are over.
    const auto studioDrums = drums (2, 48000);
    const std::pair<const char*, studiobench::StereoMode> studioModes[] = { { "linked", studiobench::StereoMode::linked },
                                                                            { "mid-side", studiobench::StereoMode::midSide } };
    for (const auto& [modeName, mode] : studioModes)
        for (auto ceiling : { studiobench::Ceiling::softClip, studiobench::Ceiling::limiter })
            benchmark::RegisterBenchmark (studioName (modeName, ceiling).c_str(), [&studioDrums, mode = mode, ceiling] (benchmark::State& s)
                                          { studiobench::studioCase (s, studioDrums, rate, 512, ceiling, mode); });
    benchmark::RegisterBenchmark ("shaping/stereo/512", [] (benchmark::State& s) { shapingCase (s, 512); });

    // Every vector path the processor has, each forced in turn.
    std::vector<const shaping::Kernels*> paths;
    // Paths for which kernelsFor returns null are skipped, so only the kernels it returns get
    // cases.
    for (const auto path : shaping::allVectorPaths)
        if (const auto* kernels = shaping::kernelsFor (path))
            paths.push_back (kernels);
    for (const auto* path : paths)
        for (int channels : { 1, 2 })
            benchmark::RegisterBenchmark ((caseName ("path", channels, 512) + "/" + path->name).c_str(),
                                          [=] (benchmark::State& s) { processorCase (s, channels, 512, Material::drums, path); });

    // Command-line filters may leave some cases unrun. The map's operator[] then gives 0 for their
    // names, and ratio returns 0 rather than dividing by zero.
    benchmark::Initialize (&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    const auto limit = reporter.nsPerFrame["limit/512"];
    const auto ratio = [] (double a, double b) { return b > 0.0 ? a / b : 0.0; };

    // Figures from different machines differ: say which one this was.
    std::printf ("\nProcessor: %s\n", juce::SystemStats::getCpuModel().toRawUTF8());
    std::printf ("Vector path in use: %s\n", shaping::activeKernels().name);
    std::printf ("Summary (48 kHz, ns per frame = one sample of every channel):\n");
    std::printf ("limit: %.1f ns/frame (the two followers alone)\n", limit);
    for (int channels : { 1, 2 })
        for (int block : blocks)
        {
            const auto ours = reporter.nsPerFrame[caseName ("corvane", channels, block)];
            // Each line divides the case's ns per frame by the limit; for example, 6.0 against a
            // limit of 5.0 prints 1.20 x limit.
            std::printf ("%s %d: %.1f ns/frame (%.2f x limit)\n", channels == 1 ? "mono" : "stereo", block, ours, ratio (ours, limit));
        }
    const auto silence = reporter.nsPerFrame[caseName ("silence-after-loud", 2, 512)];
    const auto stereo = reporter.nsPerFrame[caseName ("corvane", 2, 512)];
    const auto mono = reporter.nsPerFrame[caseName ("corvane", 1, 512)];
    std::printf ("stereo 512 silence after loud: %.1f ns/frame\n", silence);
    std::printf ("the shaping alone, stereo 512: %.1f ns/frame (copy-in included)\n", reporter.nsPerFrame["shaping/stereo/512"]);
    for (const auto* path : paths)
    {
        const auto pathMono = reporter.nsPerFrame[caseName ("path", 1, 512) + "/" + path->name];
        const auto pathStereo = reporter.nsPerFrame[caseName ("path", 2, 512) + "/" + path->name];
        std::printf ("%s path, 512: mono %.1f ns/frame (%.2f x limit), stereo %.1f (%.2f x)\n", path->name, pathMono,
                     ratio (pathMono, limit), pathStereo, ratio (pathStereo, limit));
    }
    // Both Studio cases for each stereo mode are set against Corvane's stereo 512 figure, not
    // against the limit.
    for (const auto* modeName : { "linked", "mid-side" })
    {
        const auto allButLimiter = reporter.nsPerFrame[studioName (modeName, studiobench::Ceiling::softClip)];
        const auto withLimiter = reporter.nsPerFrame[studioName (modeName, studiobench::Ceiling::limiter)];
        std::printf ("Corvane Studio stereo 512 (%s): every feature but the limiter %.1f ns/frame (%.2f x Corvane's stereo), "
                     "with the limiter %.1f ns/frame (%.2f x)\n",
                     modeName, allButLimiter, ratio (allButLimiter, stereo), withLimiter, ratio (withLimiter, stereo));
    }
    std::printf ("\nGoals:\n");
    // The goal lines reuse the figures above: the processor against the limit, silence against the
    // drum figure, and Studio's linked soft-clip case against Corvane's stereo figure.
    std::printf ("stereo 512 / limit: %.2f (goal <= 1.2)\n", ratio (stereo, limit));
    std::printf ("mono 512 / limit: %.2f (goal <= 1.1)\n", ratio (mono, limit));
    std::printf ("silence after loud / signal, stereo 512: %.2f (goal <= 1.0)\n", ratio (silence, stereo));
    std::printf ("Corvane Studio, every feature but the limiter / Corvane, stereo 512: %.2f (goal <= 2.0)\n",
                 ratio (reporter.nsPerFrame[studioName ("linked", studiobench::Ceiling::softClip)], stereo));
    benchmark::Shutdown();
    return 0;
}
