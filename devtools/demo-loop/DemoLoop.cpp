// corvane-demo-loop OUT.wav: synthesises a short drum loop (kick, snare, hats and
// two bass notes) so the demo needs no downloaded audio. Deterministic: the same
// file comes out every time.
#include "DrumTakes.h"
#include "PendingFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

namespace
{
using namespace corvane::signals;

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
                                               wav.createWriterFor (new corvane::files::BorrowedStream (out), demoLoopRate,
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

    if (const auto written = writeWav (file, demoLoop()); written.failed())
    {
        std::cerr << "corvane-demo-loop: " << written.getErrorMessage() << std::endl;
        return 1;
    }

    std::cout << "drum loop: " << file.getFullPathName() << " (" << demoLoopBars << " bars at " << demoLoopBpm << " BPM)" << std::endl;
    return 0;
}
