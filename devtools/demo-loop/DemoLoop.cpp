// corvane-demo-loop OUT.wav: synthesises a short drum loop (kick, snare, hats and
// two bass notes) so the demo needs no downloaded audio. Deterministic: the same
// file comes out every time.
#include "DrumVoices.h"
#include "PendingFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>

namespace
{
using namespace corvane::signals;

constexpr double sampleRate = 44100.0;
constexpr double bpm = 110.0;
constexpr int beatsPerBar = 4;
constexpr int bars = 2;

double beatSeconds() { return 60.0 / bpm; }

juce::AudioBuffer<float> synthesise()
{
    const double beat = beatSeconds();
    const int totalBeats = beatsPerBar * bars;
    juce::AudioBuffer<float> mix (2, static_cast<int> (std::round (totalBeats * beat * sampleRate)));
    mix.clear();
    Noise noise;

    for (int bar = 0; bar < bars; ++bar)
    {
        const double b = bar * beatsPerBar * beat;

        for (double kick : { 0.0, 1.5, 2.0 })
            addKick (mix, sampleRate, b + kick * beat, noise);
        if (bar == bars - 1)
            addKick (mix, sampleRate, b + 3.5 * beat, noise);

        addSnare (mix, sampleRate, b + 1.0 * beat, noise);
        addSnare (mix, sampleRate, b + 3.0 * beat, noise);

        for (int eighth = 0; eighth < beatsPerBar * 2; ++eighth)
        {
            const bool open = eighth == beatsPerBar * 2 - 1;
            addHat (mix, sampleRate, b + eighth * 0.5 * beat, open, eighth % 2 == 0 ? 0.25f : -0.15f, noise);
        }
    }

    addBass (mix, sampleRate, 0.0, 2.5 * beat, 41.2);        // E1
    addBass (mix, sampleRate, 6.0 * beat, 1.5 * beat, 49.0); // G1

    // Peak at -1 dBFS, as a finished loop would be.
    const float peak = mix.getMagnitude (0, mix.getNumSamples());
    mix.applyGain (juce::Decibels::decibelsToGain (-1.0f) / peak);
    return mix;
}

juce::Result writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    return corvane::files::writeWhole (file,
                                       [&audio] (juce::OutputStream& out)
                                       {
                                           juce::WavAudioFormat wav;
                                           // Newer framework versions deprecate this factory for an options struct older ones lack.
                                           JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
                                           JUCE_BEGIN_IGNORE_WARNINGS_MSVC (4996)
                                           std::unique_ptr<juce::AudioFormatWriter> writer (
                                               wav.createWriterFor (new corvane::files::BorrowedStream (out), sampleRate,
                                                                    static_cast<unsigned int> (audio.getNumChannels()), 24, {}, 0));
                                           JUCE_END_IGNORE_WARNINGS_MSVC
                                           JUCE_END_IGNORE_WARNINGS_GCC_LIKE
                                           // The writer finishes the header when it goes.
                                           return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
                                       });
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2 || juce::String (argv[1]).startsWith ("-"))
    {
        std::cerr << "usage: corvane-demo-loop OUT.wav   (writes a 24-bit stereo drum loop)" << std::endl;
        return 2;
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (juce::CharPointer_UTF8 (argv[1])));

    if (const auto written = writeWav (file, synthesise()); written.failed())
    {
        std::cerr << "corvane-demo-loop: " << written.getErrorMessage() << std::endl;
        return 1;
    }

    std::cout << "drum loop: " << file.getFullPathName() << " (" << bars << " bars at " << bpm << " BPM)" << std::endl;
    return 0;
}
