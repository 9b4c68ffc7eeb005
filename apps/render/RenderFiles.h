#pragma once

#include "Interrupts.h"
#include "RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>
#include <variant>

// The files around a render: checking the paths and choosing the output format.
// Outputs are files::PendingFile made by interrupts::createFile: they appear only
// once everything has succeeded, and an interrupt removes them unfinished.
namespace corvane::render
{
struct Failure
{
    int exitCode;
    juce::String message;
};

using files::quoted;

// The same file on disk, however the two paths are spelled or linked.
bool sameFile (const juce::File& a, const juce::File& b);

// "WAV file" -> "WAV", "Ogg-Vorbis file" -> "Ogg Vorbis".
juce::String shortFormatName (const juce::String& formatName);

std::optional<Failure> checkInput (const juce::File& input);

// what names the output in messages ("output", "--plot file", ...).
std::optional<Failure> checkOutputPath (const juce::File& target, const juce::String& what, const juce::File& input);

struct OutputFormat
{
    juce::AudioFormat* format = nullptr;
    int bitsPerSample = 32;
    int qualityIndex = 0;

    // Integer samples cut off whatever lies beyond full scale; the 32-bit WAV
    // writer stores floats, and the lossy encoder takes floats as they are.
    bool storesIntegers() const;
};

// 32-bit float WAV, or with keepFormat the input's format and depth; refuses an
// output name whose extension says otherwise.
std::variant<OutputFormat, Failure> chooseOutputFormat (juce::AudioFormatManager& formats, const juce::File& input,
                                                        const juce::File& output, bool keepFormat, const juce::AudioFormatReader& reader);

// The extension a batch gives an output: .wav, or the input's own with keepFormat.
juce::String outputExtensionFor (const juce::File& input, bool keepFormat);

// Takes the stream over when it succeeds.
std::unique_ptr<juce::AudioFormatWriter> createWriter (const OutputFormat& chosen, std::unique_ptr<juce::OutputStream>& stream,
                                                       double sampleRate, int numChannels);
} // namespace corvane::render
