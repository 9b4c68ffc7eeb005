// The same stereo drum signal, 48 kHz, blocks of 512, through Corvane in-process,
// Corvane hosted by the framework's LV2 and VST3 hosts and by lilv (as Ardour,
// Carla and jalv host LV2), Corvane Studio in-process (every feature on, with the
// soft clip and with the limiter), and (when Debian's calf-plugins is installed)
// Calf's Transient Designer hosted as LV2. Prints the median cost per stereo frame
// of each and their ratios.

#include "CorvaneIdentity.h"
#include "DrumSignals.h"
#include "Parameters.h"
#include "StudioProcessor.h"
#include "StudioSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>
#if CORVANE_LILV_HOST
#include "LilvHost.h"
#endif
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#ifndef CORVANE_LV2_ARTEFACT
#define CORVANE_LV2_ARTEFACT ""
#endif
#ifndef CORVANE_VST3_ARTEFACT
#define CORVANE_VST3_ARTEFACT ""
#endif

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int seconds = 10;
constexpr int passes = 31;
const char* const calfUri = "http://calf.sourceforge.net/plugins/TransientDesigner";

struct Contender
{
    juce::String label;
    std::unique_ptr<juce::AudioProcessor> processor; // in-process, or hosted by the framework
#if CORVANE_LILV_HOST
    std::unique_ptr<lilvhost::Plugin> lilvPlugin{}; // hosted by lilv, as Ardour, Carla and jalv do
#endif
    std::vector<double> costs{};
    double nanosecondsPerFrame = 0.0;

    void process (juce::AudioBuffer<float>& block, juce::MidiBuffer& midi)
    {
#if CORVANE_LILV_HOST
        if (lilvPlugin != nullptr)
        {
            lilvPlugin->run (block.getArrayOfReadPointers(), block.getArrayOfWritePointers(), block.getNumSamples());
            return;
        }
#endif
        processor->processBlock (block, midi);
    }
};

bool prepareStereo (juce::AudioProcessor& processor)
{
    const auto stereo = juce::AudioChannelSet::stereo();

    if (!processor.setBusesLayout ({ { stereo }, { stereo } }))
        return false;

    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    return true;
}

// Corvane's benchmark setting, by parameter name so that it reaches hosted copies too.
void setPunchy (juce::AudioProcessor& processor)
{
    const std::pair<const char*, float> settings[] = { { punchName, 0.6f }, { speedName, 0.3f }, { releaseName, 75.0f / 295.0f } };

    for (auto* parameter : processor.getParameters())
        for (const auto& [name, normalised] : settings)
            if (parameter->getName (100) == name)
                parameter->setValueNotifyingHost (normalised);
}

std::unique_ptr<juce::AudioProcessor> studioWithEveryFeature (bool limiter)
{
    auto studio = std::make_unique<StudioAudioProcessor>();
    for (const auto& [index, value] : studiobench::everyFeature (limiter, corvane::studio::StereoMode::midSide))
        studio->parameter (index).setValueNotifyingHost (studio->parameter (index).convertTo0to1 (value));
    return studio;
}

// Calf boosts nothing at its defaults; an attack boost of 0.5 (range -1 to 1) makes it shape.
void setCalfBoost (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (100) == "Attack Boost")
            parameter->setValueNotifyingHost (0.75f);
}

// One pass over the whole signal; the block copy-in is part of every contender's time.
double timePass (Contender& contender, const juce::AudioBuffer<float>& signal)
{
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    const auto start = std::chrono::steady_clock::now();

    for (int offset = 0; offset + blockSize <= signal.getNumSamples(); offset += blockSize)
    {
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, signal, channel, offset, blockSize);

        contender.process (block, midi);
    }

    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / static_cast<double> ((signal.getNumSamples() / blockSize) * blockSize);
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const juce::String& identifier)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, identifier);

    if (found.isEmpty())
        return {};

    juce::String error;
    return format.createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, error);
}

// The LV2 host also scans ~/.lv2, where an installed Corvane would shadow the one
// just built (same URI); it is created with HOME pointing at an empty folder.
std::unique_ptr<juce::LV2PluginFormat> makeLv2Format()
{
    const juce::TemporaryFile emptyHome;
    emptyHome.getFile().createDirectory();
    const auto* home = std::getenv ("HOME");
    const juce::String savedHome = home != nullptr ? juce::String (home) : juce::String();

    ::setenv ("HOME", emptyHome.getFile().getFullPathName().toRawUTF8(), 1);
    auto format = std::make_unique<juce::LV2PluginFormat>();

    if (home != nullptr)
        ::setenv ("HOME", savedHome.toRawUTF8(), 1);
    else
        ::unsetenv ("HOME");

    emptyHome.getFile().deleteRecursively();

    if (juce::String (CORVANE_LV2_ARTEFACT).isNotEmpty())
        format->searchPathsForPlugins (juce::FileSearchPath (juce::File (CORVANE_LV2_ARTEFACT).getParentDirectory().getFullPathName()),
                                       false, false);

    return format;
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const auto signal = corvane::signals::drumLoop (static_cast<int> (sampleRate) * seconds, sampleRate);
    auto lv2 = makeLv2Format();
    juce::VST3PluginFormat vst3;
    std::vector<Contender> contenders;

    contenders.push_back ({ "corvane (in-process)", std::unique_ptr<juce::AudioProcessor> (createPluginFilter()) });

    if (auto hosted = load (*lv2, corvane::identity::lv2Uri))
        contenders.push_back ({ "corvane (LV2)", std::move (hosted) });
    else
        std::printf ("corvane (LV2): not built\n");

#if CORVANE_LILV_HOST
    if (juce::String (CORVANE_LV2_ARTEFACT).isNotEmpty())
    {
        auto plugin = std::make_unique<lilvhost::Plugin> (juce::File (CORVANE_LV2_ARTEFACT), corvane::identity::lv2Uri, sampleRate,
                                                          lilvhost::HostOffer{ true, blockSize, blockSize });
        if (plugin->error().empty())
        {
            plugin->control (punchID) = 60.0f;
            plugin->control (speedID) = 30.0f;
            plugin->control (releaseID) = 80.0f;
            plugin->activate();
            Contender hosted{ "corvane (LV2 in lilv)", {} };
            hosted.lilvPlugin = std::move (plugin);
            contenders.push_back (std::move (hosted));
        }
        else
        {
            std::printf ("corvane (LV2 in lilv): %s\n", plugin->error().c_str());
        }
    }
#endif

    if (juce::String (CORVANE_VST3_ARTEFACT).isNotEmpty())
        if (auto hosted = load (vst3, CORVANE_VST3_ARTEFACT))
            contenders.push_back ({ "corvane (VST3)", std::move (hosted) });

    contenders.push_back ({ "corvane studio, soft clip (in-process)", studioWithEveryFeature (false) });
    contenders.push_back ({ "corvane studio, limiter (in-process)", studioWithEveryFeature (true) });

    if (auto calf = load (*lv2, calfUri))
        contenders.push_back ({ "calf-transient-designer (LV2)", std::move (calf) });
    else
        std::printf ("calf-transient-designer (LV2): not installed (Debian package calf-plugins)\n");

    std::printf ("Processor: %s\n", juce::SystemStats::getCpuModel().toRawUTF8());
    std::printf ("Stereo, %.0f Hz, blocks of %d, %d s drum loop, median of %d passes taken in turns\n", sampleRate, blockSize, seconds,
                 passes);
    std::printf ("Corvane: punch 60, speed 30, release 80 ms; Corvane Studio: every feature on, mid/side; Calf: attack boost 0.5, "
                 "otherwise its defaults\n");

    std::vector<Contender*> ready;

    for (auto& contender : contenders)
    {
        if (contender.processor == nullptr) // hosted by lilv: set up as it was made
        {
            timePass (contender, signal);
            ready.push_back (&contender);
            continue;
        }

        if (!prepareStereo (*contender.processor))
        {
            std::printf ("%s: refused the stereo layout\n", contender.label.toRawUTF8());
            continue;
        }

        // Corvane Studio was set as it was made.
        if (contender.label.startsWith ("calf"))
            setCalfBoost (*contender.processor);
        else if (!contender.label.startsWith ("corvane studio"))
            setPunchy (*contender.processor);

        timePass (contender, signal); // warm-up: caches, page faults, parameter hand-over
        ready.push_back (&contender);
    }

    // The contenders take turns, pass by pass, so that a busy spell on a shared
    // machine falls on all of them rather than on one.
    for (int pass = 0; pass < passes; ++pass)
        for (auto* contender : ready)
            contender->costs.push_back (timePass (*contender, signal));

    for (auto* contender : ready)
    {
        contender->nanosecondsPerFrame = median (contender->costs);
        std::printf ("%s: %.1f ns/frame\n", contender->label.toRawUTF8(), contender->nanosecondsPerFrame);
    }

    // Ratios pass by pass, then their median: a busy spell on a shared machine
    // slows both sides of a pair alike.
    const auto pairedRatio = [] (const Contender& a, const Contender& b)
    {
        std::vector<double> ratios;
        for (size_t pass = 0; pass < std::min (a.costs.size(), b.costs.size()); ++pass)
            ratios.push_back (a.costs[pass] / b.costs[pass]);
        return ratios.empty() ? 0.0 : median (ratios);
    };
    const auto* reference = ready.empty() ? nullptr : ready.front();
    const auto* corvaneLv2 = [&]() -> const Contender*
    {
        for (const auto* c : ready)
            if (c->label == "corvane (LV2)")
                return c;
        return nullptr;
    }();

    for (const auto* contender : ready)
        if (contender != reference)
            std::printf ("ratio %s / %s: %.2f\n", contender->label.toRawUTF8(), reference->label.toRawUTF8(),
                         pairedRatio (*contender, *reference));

    for (const auto* contender : ready)
        if (corvaneLv2 != nullptr && contender->label.startsWith ("calf"))
            std::printf ("ratio %s / corvane (LV2): %.2f\n", contender->label.toRawUTF8(), pairedRatio (*contender, *corvaneLv2));

    const auto* studioSoftClip = [&]() -> const Contender*
    {
        for (const auto* c : ready)
            if (c->label.startsWith ("corvane studio, soft clip"))
                return c;
        return nullptr;
    }();
    for (const auto* contender : ready)
        if (studioSoftClip != nullptr && contender->label.startsWith ("calf"))
            std::printf ("ratio %s / %s: %.2f\n", contender->label.toRawUTF8(), studioSoftClip->label.toRawUTF8(),
                         pairedRatio (*contender, *studioSoftClip));

    // The goals for these ratios, beside the DSP benchmark's.
    std::printf ("\nGoals (ratios pass by pass, median):\n");
    for (const auto* contender : ready)
    {
        if (contender == reference)
            continue;
        if (contender->label.startsWith ("corvane studio, soft clip"))
            std::printf ("%s / corvane (in-process): %.2f (goal <= 2)\n", contender->label.toRawUTF8(),
                         pairedRatio (*contender, *reference));
        else if (contender->label.startsWith ("corvane studio"))
            std::printf ("%s / corvane (in-process): %.2f (no goal)\n", contender->label.toRawUTF8(), pairedRatio (*contender, *reference));
        else if (contender->label.startsWith ("corvane"))
            std::printf ("%s / in-process: %.2f (goal <= 1.03)\n", contender->label.toRawUTF8(), pairedRatio (*contender, *reference));
        else if (corvaneLv2 != nullptr)
            std::printf ("%s / corvane (LV2): %.2f (goal >= 8)\n", contender->label.toRawUTF8(), pairedRatio (*contender, *corvaneLv2));
    }

    contenders.clear(); // plug-ins go before the formats that loaded them
    return 0;
}
