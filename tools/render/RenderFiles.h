#pragma once

#include "Interrupts.h"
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
// until then it is a hidden temporary beside its target, removed on failure, and
// on an interrupt (Interrupts.h).
class PendingFile
{
public:
    explicit PendingFile (const juce::File& target) : temporary (target, juce::TemporaryFile::useHiddenFile) {}

    std::unique_ptr<juce::FileOutputStream> open() const;
    // Renames the finished temporary over the target; fails with the system's reason.
    juce::Result commit() const;
    juce::File temporaryFile() const { return temporary.getFile(); }

private:
    // Declared first, so it is forgotten only after the temporary has been deleted.
    mutable interrupts::Registration registration;
    juce::TemporaryFile temporary;
};

// What went wrong writing to stream, in the system's words ("No space left on
// device"). A write that came up short leaves no reason behind, so one more byte
// is written to ask for it: call this only on a file that is being given up.
juce::String writeFailureReason (juce::FileOutputStream& stream);

// The stream an audio writer is given for a file the renderer keeps hold of: the
// writer deletes only this when it goes, and every write, those it makes while
// closing included, reaches the file and is accounted for.
class WriterStream : public juce::OutputStream
{
public:
    struct Account
    {
        bool failed = false;   // a write returned false
        juce::int64 end = 0;   // how far into the file the writes went
    };

    WriterStream (juce::FileOutputStream& f, Account& a) : file (f), account (a) {}

    void flush() override { file.flush(); }
    bool setPosition (juce::int64 position) override { return file.setPosition (position); }
    juce::int64 getPosition() override { return file.getPosition(); }

    bool write (const void* data, size_t numBytes) override
    {
        const bool written = file.write (data, numBytes);
        account.failed = account.failed || !written;
        account.end = std::max (account.end, file.getPosition());
        return written;
    }

private:
    juce::FileOutputStream& file;
    Account& account;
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
std::unique_ptr<juce::AudioFormatWriter> createWriter (const OutputFormat& chosen, std::unique_ptr<juce::OutputStream>& stream,
                                                       double sampleRate, int numChannels);
} // namespace corvane::render
