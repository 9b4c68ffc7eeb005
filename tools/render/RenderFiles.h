#pragma once

#include "RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>
#include <variant>

// The files around a render: checking the paths, choosing the output format, and
// writing outputs so that they appear only once everything has succeeded.
namespace corvane::render
{
struct Failure
{
    int exitCode;
    juce::String message;
};

juce::String quoted (const juce::File& file);

// The same file on disk, however the two paths are spelled or linked.
bool sameFile (const juce::File& a, const juce::File& b);

// "WAV file" -> "WAV", "Ogg-Vorbis file" -> "Ogg Vorbis".
juce::String shortFormatName (const juce::String& formatName);

// A file that appears under its name only when the whole render has succeeded;
// until then it is a hidden temporary beside its target, removed on failure.
class PendingFile
{
public:
    explicit PendingFile (const juce::File& target) : temporary (target, juce::TemporaryFile::useHiddenFile) {}

    std::unique_ptr<juce::FileOutputStream> open() const;
    bool commit() const { return temporary.overwriteTargetFileWithTemporary(); }

private:
    juce::TemporaryFile temporary;
};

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
std::unique_ptr<juce::AudioFormatWriter> createWriter (const OutputFormat& chosen, std::unique_ptr<juce::FileOutputStream>& stream,
                                                       double sampleRate, int numChannels);
} // namespace corvane::render
