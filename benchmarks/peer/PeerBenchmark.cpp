// The same stereo drum signal, 48 kHz, blocks of 512, through Corvane in-process,
// Corvane hosted by the framework's LV2 and VST3 hosts, and (when Debian's
// calf-plugins is installed) Calf's Transient Designer hosted as LV2. Prints the
// median cost per stereo frame of each and their ratios.

#include "CorvaneIdentity.h"
#include "DrumSignals.h"
#include "Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>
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
constexpr int passes = 15;
const char* const calfUri = "http://calf.sourceforge.net/plugins/TransientDesigner";

struct Contender
{
    juce::String label;
    std::unique_ptr<juce::AudioProcessor> processor;
    std::vector<double> costs{};
    double nanosecondsPerFrame = 0.0;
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
    const std::pair<const char*, float> settings[] = { { punchName, 0.6f },
                                                               { speedName, 0.3f },
                                                               { releaseName, 75.0f / 295.0f } };

    for (auto* parameter : processor.getParameters())
        for (const auto& [name, normalised] : settings)
            if (parameter->getName (100) == name)
                parameter->setValueNotifyingHost (normalised);
}

// Calf boosts nothing at its defaults; an attack boost of 0.5 (range -1 to 1) makes it shape.
void setCalfBoost (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (100) == "Attack Boost")
            parameter->setValueNotifyingHost (0.75f);
}

// One pass over the whole signal; the block copy-in is part of every contender's time.
double timePass (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& signal)
{
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    const auto start = std::chrono::steady_clock::now();

    for (int offset = 0; offset + blockSize <= signal.getNumSamples(); offset += blockSize)
    {
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, signal, channel, offset, blockSize);

        processor.processBlock (block, midi);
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

    if (juce::String (CORVANE_VST3_ARTEFACT).isNotEmpty())
        if (auto hosted = load (vst3, CORVANE_VST3_ARTEFACT))
            contenders.push_back ({ "corvane (VST3)", std::move (hosted) });

    if (auto calf = load (*lv2, calfUri))
        contenders.push_back ({ "calf-transient-designer (LV2)", std::move (calf) });
    else
        std::printf ("calf-transient-designer (LV2): not installed (Debian package calf-plugins)\n");

    std::printf ("Processor: %s\n", juce::SystemStats::getCpuModel().toRawUTF8());
    std::printf ("Stereo, %.0f Hz, blocks of %d, %d s drum loop, median of %d passes taken in turns\n", sampleRate, blockSize, seconds,
                 passes);
    std::printf ("Corvane: punch 60, speed 30, release 80 ms; Calf: attack boost 0.5, otherwise its defaults\n");

    std::vector<Contender*> ready;

    for (auto& contender : contenders)
    {
        if (!prepareStereo (*contender.processor))
        {
            std::printf ("%s: refused the stereo layout\n", contender.label.toRawUTF8());
            continue;
        }

        if (contender.label.startsWith ("corvane"))
            setPunchy (*contender.processor);
        else
            setCalfBoost (*contender.processor);

        timePass (*contender.processor, signal); // warm-up: caches, page faults, parameter hand-over
        ready.push_back (&contender);
    }

    // The contenders take turns, pass by pass, so that a busy spell on a shared
    // machine falls on all of them rather than on one.
    for (int pass = 0; pass < passes; ++pass)
        for (auto* contender : ready)
            contender->costs.push_back (timePass (*contender->processor, signal));

    for (auto* contender : ready)
    {
        contender->nanosecondsPerFrame = median (contender->costs);
        std::printf ("%s: %.1f ns/frame\n", contender->label.toRawUTF8(), contender->nanosecondsPerFrame);
    }

    const auto& reference = contenders.front();

    for (const auto& contender : contenders)
        if (&contender != &reference && contender.nanosecondsPerFrame > 0.0)
            std::printf ("ratio %s / %s: %.2f\n", contender.label.toRawUTF8(), reference.label.toRawUTF8(),
                         contender.nanosecondsPerFrame / reference.nanosecondsPerFrame);

    const auto find = [&] (const char* label)
    {
        const auto it = std::find_if (contenders.begin(), contenders.end(), [label] (const Contender& c) { return c.label == label; });
        return it != contenders.end() && it->nanosecondsPerFrame > 0.0 ? it->nanosecondsPerFrame : 0.0;
    };

    if (const auto calf = find ("calf-transient-designer (LV2)"), corvane = find ("corvane (LV2)"); calf > 0.0 && corvane > 0.0)
        std::printf ("ratio calf-transient-designer (LV2) / corvane (LV2): %.2f\n", calf / corvane);

    // The goals for these ratios, beside the DSP benchmark's.
    const auto inProcess = find ("corvane (in-process)");
    std::printf ("\nGoals:\n");
    for (const char* hosted : { "corvane (LV2)", "corvane (VST3)" })
        if (const auto cost = find (hosted); cost > 0.0 && inProcess > 0.0)
            std::printf ("%s / in-process: %.2f (goal <= 1.03)\n", hosted, cost / inProcess);
    if (const auto calf = find ("calf-transient-designer (LV2)"), corvane = find ("corvane (LV2)"); calf > 0.0 && corvane > 0.0)
        std::printf ("calf-transient-designer (LV2) / corvane (LV2): %.2f (goal >= 8)\n", calf / corvane);

    contenders.clear(); // plug-ins go before the formats that loaded them
    return 0;
}
