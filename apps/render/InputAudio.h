#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>
#include <variant>

// An input file opened for rendering: the framework's reader, told no more than
// the file holds. WAV and AIFF files are walked chunk by chunk and read through a
// header of our own (ChunkLayout.h);
// a FLAC file's declared length is checked against its last frame, and counted
// frame by frame when that is missing; an Ogg Vorbis file's chained streams must
// agree on channels and rate. Everything the renderer reads goes through here,
// and so does the audio reader fuzzer (tests/fuzz).
namespace corvane::render
{
struct InputCheck
{
    juce::int64 declaredFrames = -1; // as the header declares them; -1 where it declares none (Ogg Vorbis, FLAC of unknown length)
    juce::int64 presentFrames = 0;   // what the file holds, and what is read
    bool streamed = false;           // sizes left unset by a streaming writer: read to the end of the file
    bool endsEarly = false;          // the file holds less than its header declares
    int validBits = 0;               // bits per sample as the file declares them
};

struct InputProblem
{
    enum class Kind
    {
        undecodable,     // "cannot decode FILE: " + detail
        noAudio,         // "no audio found in FILE: " + detail
        tooManyChannels, // "FILE " + detail
    };

    juce::String detail; // one phrase: "the file has no data chunk", "64-bit float samples ..."
    Kind kind = Kind::undecodable;

    // The whole line for file.
    juce::String describe (const juce::String& quotedFile) const;
};

class InputAudio
{
public:
    using Opener = std::function<std::unique_ptr<juce::InputStream>()>;

    // Reads with format the stream opener gives (called once per pass over the file).
    // Refuses more than two channels, as the renderer does.
    static std::variant<std::unique_ptr<InputAudio>, InputProblem> open (juce::AudioFormat& format, const Opener& opener);

    // The format that owns the file's extension, as the framework chooses it.
    static std::variant<std::unique_ptr<InputAudio>, InputProblem> open (juce::AudioFormatManager& formats, const juce::File& file);

    juce::AudioFormatReader& reader() const { return *formatReader; }
    juce::int64 length() const { return inputCheck.presentFrames; }
    const InputCheck& check() const { return inputCheck; }

    // Frames [position, position + n) of every channel, as floats.
    bool read (float* const* channels, int numChannels, juce::int64 position, int n) const;

private:
    InputAudio (std::unique_ptr<juce::AudioFormatReader> r, const InputCheck& c) : formatReader (std::move (r)), inputCheck (c) {}

    std::unique_ptr<juce::AudioFormatReader> formatReader;
    InputCheck inputCheck;
};

// The line to print when a file's header and its audio disagree (streamed, or
// ending early), naming the file and both durations; empty otherwise.
juce::String lengthWarning (const juce::String& fileName, const InputCheck& check, double sampleRate);
} // namespace corvane::render
