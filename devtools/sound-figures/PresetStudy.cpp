/*
 * Builds synthetic source material for presets and measures what each preset's full set of values
 * does to it. presetSource picks a source by name and lays hits, notes or strums into a 2.2 s mono
 * buffer, recording each onset time. measurePreset scales that buffer to the preset's source peak,
 * runs it through process with all of the preset's values, and reports the change in onset, tail,
 * peak and crest factor. presetFigureTable walks presetTable and writes one Markdown row per
 * preset.
 */
#include "Figures.h"
#include "Measure.h"

#include "CorvaneEngine.h"
#include "DrumVoices.h"
#include "HitMeasures.h"

#include <cmath>

namespace corvane::figures
{
namespace
{
using namespace corvane::signals;

// A bar of a loop at 120 bpm: kicks, snares, hats in eighths and a bass line.
Material loop (bool withBass, bool inRoom)
{
    Material m;
    // 2.2 s is 97020 samples, which holds the last eighth at 1.75 s and its decay.
    m.audio.setSize (1, static_cast<int> (2.2 * sampleRate));
    m.audio.clear();
    Noise noise;
    const double eighth = 0.25;

    // Kicks fall on eighths 0, 3 and 4, snares on 2 and 6, and a hat on every eighth, with the
    // flag set on eighth 7; every eighth is recorded as an onset, whichever drums fall on it.
    for (int i = 0; i < 8; ++i)
    {
        const double t = i * eighth;
        if (i == 0 || i == 3 || i == 4)
            addKick (m.audio, sampleRate, t, noise);
        if (i == 2 || i == 6)
            addSnare (m.audio, sampleRate, t, noise);
        addHat (m.audio, sampleRate, t, i == 7, 0.0f, noise);
        m.onsets.push_back (t);
    }

    if (withBass)
        for (int i = 0; i < 4; ++i)
            addBass (m.audio, sampleRate, i * 2 * eighth, 1.6 * eighth, i < 2 ? 41.2 : 49.0);

    if (inRoom)
        addRoom (m.audio, sampleRate, 0.8f);

    return m;
}

// Four of a voice, half a second apart.
template <typename AddOne>
Material fourHits (AddOne&& addOne)
{
    Material m;
    m.audio.setSize (1, static_cast<int> (2.2 * sampleRate));
    m.audio.clear();

    // Hits land at 0, 0.5, 1.0 and 1.5 s, and the same times become the onsets; the callback
    // receives the index so a voice can vary per hit.
    for (int i = 0; i < 4; ++i)
    {
        addOne (m.audio, i, 0.5 * i);
        m.onsets.push_back (0.5 * i);
    }

    return m;
}

double crestDb (const float* signal, size_t count)
{
    double sum = 0.0, peak = 0.0;
    for (size_t i = 0; i < count; ++i)
    {
        sum += static_cast<double> (signal[i]) * signal[i];
        peak = std::max (peak, static_cast<double> (std::abs (signal[i])));
    }
    // Peak over RMS in dB; a steady sine gives about 3 dB.
    return 20.0 * std::log10 (peak / std::sqrt (sum / static_cast<double> (count)));
}
} // namespace

Material presetSource (const juce::String& source)
{
    // A name that matches no branch falls through and returns this default Material with no
    // onsets, which the assertion in measurePreset catches.
    Material m;
    Noise noise;

    if (source == "kick")
        m = fourHits ([&] (auto& audio, int, double t) { addKick (audio, sampleRate, t, noise); });
    else if (source == "snare")
        m = fourHits ([&] (auto& audio, int, double t) { addSnare (audio, sampleRate, t, noise); });
    else if (source == "toms")
        m = fourHits ([&] (auto& audio, int i, double t) { addTom (audio, sampleRate, t, 180.0 * std::pow (0.8, i), noise); });
    else if (source == "hats")
    {
        m.audio.setSize (1, static_cast<int> (2.2 * sampleRate));
        m.audio.clear();
        // Sixteen hats, 0.125 s apart; the flag is set on hits 7 and 15.
        for (int i = 0; i < 16; ++i)
        {
            addHat (m.audio, sampleRate, i * 0.125, i % 8 == 7, 0.0f, noise);
            m.onsets.push_back (i * 0.125);
        }
    }
    else if (source == "bass")
    {
        m.audio.setSize (1, static_cast<int> (2.2 * sampleRate));
        m.audio.clear();
        const double notes[] = { 41.2, 41.2, 55.0, 49.0, 41.2, 61.7, 55.0, 49.0 };
        for (int i = 0; i < 8; ++i)
        {
            addBass (m.audio, sampleRate, i * 0.25, 0.2, notes[i]);
            m.onsets.push_back (i * 0.25);
        }
    }
    else if (source == "guitar")
    {
        // E major, strummed down, a chord every half second.
        const double strings[] = { 82.41, 123.47, 164.81, 207.65, 246.94, 329.63 };
        m = fourHits (
            [&] (auto& audio, int, double t)
            {
                for (size_t s = 0; s < std::size (strings); ++s)
                    addString (audio, sampleRate, t + 0.012 * static_cast<double> (s), 0.46 - 0.012 * static_cast<double> (s), strings[s],
                               noise);
            });
    }
    else if (source == "loop")
        m = loop (true, false);
    else if (source == "room kit")
        m = loop (false, true);

    return m;
}

PresetFigures measurePreset (const Preset& preset)
{
    auto m = presetSource (preset.source);
    jassert (!m.onsets.empty());
    // Scales the buffer so its largest absolute sample sits at sourcePeakDb; for -6 dBFS, the
    // target gain of about 0.501 is divided by the current magnitude.
    m.audio.applyGain (juce::Decibels::decibelsToGain (preset.sourcePeakDb) / m.audio.getMagnitude (0, m.audio.getNumSamples()));

    const auto* dry = m.audio.getReadPointer (0);
    const std::vector<float> input (dry, dry + m.audio.getNumSamples());
    // Uses the overload that sets every parameter, in table order, from the preset's values.
    const auto output = process (preset.values, input);

    PresetFigures figures;
    const auto gains = signals::hitGains (input, output, sampleRate, m.onsets);
    figures.onsetDb = gains.onsetLevelDb;
    figures.tailDb = gains.tailLevelDb;
    // Peak and crest are output minus input, so a positive figure means the preset raised them.
    figures.peakDb = peakDb (output) - peakDb (input);
    figures.crestDb = crestDb (output.data(), output.size()) - crestDb (input.data(), input.size());
    return figures;
}

juce::StringArray presetFigureTable()
{
    juce::StringArray table;
    table.add ("| Preset | What it does | Source, peak | Onsets | Tails | Peak | Crest factor |");
    table.add ("|---|---|---|---|---|---|---|");

    for (const auto& preset : presetTable)
    {
        // Each row costs a fresh source build and a full engine run.
        const auto f = measurePreset (preset);
        table.add ("| " + juce::String (preset.name) + " |" + cell (preset.description) +
                   cell (juce::String (preset.source) + ", " + signedDb (preset.sourcePeakDb, " dBFS")) + cell (signedDb (f.onsetDb)) +
                   cell (signedDb (f.tailDb)) + cell (signedDb (f.peakDb)) + cell (signedDb (f.crestDb)));
    }

    return table;
}
} // namespace corvane::figures
