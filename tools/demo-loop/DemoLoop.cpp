// corvane-demo-loop OUT.wav: synthesises a short drum loop (kick, snare, hats and
// two bass notes) so the demo needs no downloaded audio. Deterministic: the same
// file comes out every time.
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <iostream>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr double bpm = 110.0;
constexpr int beatsPerBar = 4;
constexpr int bars = 2;
constexpr double twoPi = 6.283185307179586;

// Reproducible noise without depending on the library's random generator.
class Noise
{
public:
    float next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float> (state) / 2147483648.0f - 1.0f;
    }

private:
    juce::uint32 state = 0x9e3779b9u;
};

double beatSeconds() { return 60.0 / bpm; }

// Adds one voice, rendered by voice(t) for t from 0 to length, at time start, with
// separate left and right gains.
template <typename Voice>
void addVoice (juce::AudioBuffer<float>& mix, double start, double length, float leftGain, float rightGain, Voice&& voice)
{
    const auto first = static_cast<int> (std::round (start * sampleRate));
    const auto count = std::min (static_cast<int> (length * sampleRate), mix.getNumSamples() - first);

    for (int i = 0; i < count; ++i)
    {
        const float v = voice (static_cast<double> (i) / sampleRate);
        mix.addSample (0, first + i, v * leftGain);
        mix.addSample (1, first + i, v * rightGain);
    }
}

void addKick (juce::AudioBuffer<float>& mix, double start, Noise& noise)
{
    double phase = 0.0;
    addVoice (mix, start, 0.6, 1.0f, 1.0f,
              [&] (double t)
              {
                  // A falling pitch gives the thump; a few milliseconds of noise the beater.
                  phase += twoPi * (48.0 + 120.0 * std::exp (-t / 0.035)) / sampleRate;
                  const double body = std::sin (phase) * std::exp (-t / 0.2) * std::min (1.0, t / 0.001);
                  const double click = noise.next() * std::exp (-t / 0.003) * 0.3;
                  return static_cast<float> ((body + click) * 0.85);
              });
}

void addSnare (juce::AudioBuffer<float>& mix, double start, Noise& noise)
{
    float lowpassed = 0.0f;
    addVoice (mix, start, 0.45, 0.95f, 0.9f,
              [&] (double t)
              {
                  const float white = noise.next();
                  lowpassed += 0.25f * (white - lowpassed);
                  const double tone = std::sin (twoPi * 190.0 * t) * std::exp (-t / 0.05) * 0.45;
                  const double rattle = (white - 0.6f * lowpassed) * std::exp (-t / 0.11) * 0.55;
                  return static_cast<float> ((tone + rattle) * std::min (1.0, t / 0.0008));
              });
}

void addHat (juce::AudioBuffer<float>& mix, double start, bool open, float pan, Noise& noise)
{
    float lowpassed = 0.0f;
    addVoice (mix, start, open ? 0.5 : 0.12, 1.0f - pan, 1.0f + pan,
              [&] (double t)
              {
                  // Noise minus its low part: only the sizzle remains.
                  const float white = noise.next();
                  lowpassed += 0.6f * (white - lowpassed);
                  return static_cast<float> ((white - lowpassed) * std::exp (-t / (open ? 0.16 : 0.022)) * 0.35);
              });
}

void addBass (juce::AudioBuffer<float>& mix, double start, double length, double frequency)
{
    addVoice (mix, start, length + 0.08, 1.0f, 1.0f,
              [=] (double t)
              {
                  const double w = twoPi * frequency * t;
                  const double tone = std::sin (w) + 0.35 * std::sin (2.0 * w) + 0.12 * std::sin (3.0 * w);
                  const double attack = std::min (1.0, t / 0.008);
                  const double release = t > length ? std::exp (-(t - length) / 0.02) : 1.0;
                  return static_cast<float> (tone * attack * release * 0.18);
              });
}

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
            addKick (mix, b + kick * beat, noise);
        if (bar == bars - 1)
            addKick (mix, b + 3.5 * beat, noise);

        addSnare (mix, b + 1.0 * beat, noise);
        addSnare (mix, b + 3.0 * beat, noise);

        for (int eighth = 0; eighth < beatsPerBar * 2; ++eighth)
        {
            const bool open = eighth == beatsPerBar * 2 - 1;
            addHat (mix, b + eighth * 0.5 * beat, open, eighth % 2 == 0 ? 0.25f : -0.15f, noise);
        }
    }

    addBass (mix, 0.0, 2.5 * beat, 41.2);        // E1
    addBass (mix, 6.0 * beat, 1.5 * beat, 49.0); // G1

    // Peak at -1 dBFS, as a finished loop would be.
    const float peak = mix.getMagnitude (0, mix.getNumSamples());
    mix.applyGain (juce::Decibels::decibelsToGain (-1.0f) / peak);
    return mix;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

        if (!stream->openedOk())
            return false;

        juce::WavAudioFormat wav;
        // Newer framework versions deprecate this factory for an options struct older ones lack.
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        JUCE_BEGIN_IGNORE_WARNINGS_MSVC (4996)
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (audio.getNumChannels()), 24, {}, 0));
        JUCE_END_IGNORE_WARNINGS_MSVC
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE

        if (writer == nullptr)
            return false;

        stream.release();

        if (!writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;

    if (argc != 2 || juce::String (argv[1]).startsWith ("-"))
    {
        std::cerr << "usage: corvane-demo-loop OUT.wav   (writes a 24-bit stereo drum loop)" << std::endl;
        return 2;
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (juce::CharPointer_UTF8 (argv[1])));

    if (!writeWav (file, synthesise()))
    {
        std::cerr << "corvane-demo-loop: cannot write " << file.getFullPathName() << std::endl;
        return 1;
    }

    std::cout << "drum loop: " << file.getFullPathName() << " (" << bars << " bars at " << bpm << " BPM)" << std::endl;
    return 0;
}
