#pragma once

#include "Presets.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

// The studies of what the plug-ins do to sound: each measures, draws its plot
// and adds the figures its page quotes to a markdown table. Corvane's are quoted
// in docs/sound.md, Corvane Studio's in docs/sound-studio.md.
namespace corvane::figures
{
struct Figure
{
    juce::String fileName; // the PNG's; its labels go beside it as NAME.labels
    juce::Image image;
    juce::StringArray labels; // every text drawn, as plot::Label::describe() gives it
};

struct Study
{
    Figure figure;           // none where the file name is empty
    juce::StringArray table; // markdown lines, quoted verbatim by the page
};

// The boost over time on a kick and a snare peaking at -1 dBFS, for a few settings.
Study boostOverTime();

// The largest boost and the output peak against the input's peak level.
Study boostAgainstLevel();

// Level change and THD+N of steady sines against speed.
Study steadySines();

// Corvane Studio on the kick, the snare (each alone, peaking at -1 dBFS) and the
// demo loop, for docs/sound-studio.md: the level change of the onsets and of the
// tails (signals::hitGains) for Attack and Sustain at ±50 and ±100 and one setting
// of both, and the gain over time on the hits.
Study studioShaping();

// The same hits from 0 to -40 dBFS: the onsets' and tails' level change at each
// level, and the largest spread between levels.
Study studioAgainstLevel();

// Mix 50 % against 100 %.
Study studioMix();

// The ceiling (off, soft clip, limiter) on the demo loop driven 12 dB into it: the
// sample peak and the 4× oversampled true peak (signals::TruePeakMeter).
Study studioCeiling();

// A factory preset's source: mono, at 44.1 kHz, with the times its hits start.
struct Material
{
    juce::AudioBuffer<float> audio;
    std::vector<double> onsets; // seconds, rising
};
// The source a preset names (Preset::source), at its synthesised level; empty for
// a name it does not know.
Material presetSource (const juce::String& source);

// What a preset does to its source arriving at the preset's source peak, trims
// included: the level change of the onsets and of the tails (signals::hitGains),
// and the change of the peak and of the crest factor (peak over RMS) of the whole.
struct PresetFigures
{
    double onsetDb = 0.0, tailDb = 0.0, peakDb = 0.0, crestDb = 0.0;
};
PresetFigures measurePreset (const Preset& preset);

// README's table of the factory presets, one row each.
juce::StringArray presetFigureTable();

// "+4.6 dB", "−22.3 dB": one decimal, always signed, a true minus sign.
juce::String signedDb (double value, const char* unit = " dB");

// The line the tool prints before the tables of each page it measures for:
// "<!-- docs/sound.md -->", hidden where it is pasted.
juce::String pageMarker (const juce::String& page);

// A markdown table's cell after the first: " text |".
juce::String cell (const juce::String& text);
} // namespace corvane::figures
