#pragma once

#include <juce_core/juce_core.h>

#include <sndfile.h>

#include <memory>

// libsndfile, as the renderer uses it: files opened through the framework's streams
// (so a repaired header, a file in memory or a pending output work alike), the
// names of formats and encodings as messages and reports give them, and what the
// build's libsndfile can read.
namespace corvane::render::soundfile
{
struct Closer
{
    void operator() (SNDFILE* file) const { sf_close (file); }
};

// An open libsndfile handle with the stream it reads or writes.
class Handle
{
public:
    Handle() = default;
    Handle (Handle&&) noexcept;
    Handle& operator= (Handle&&) noexcept;
    ~Handle();

    SNDFILE* get() const { return file.get(); }
    explicit operator bool() const { return file != nullptr; }
    const SF_INFO& info() const { return fileInfo; }

    // Closes the file, writing what a writer still holds; false when that failed.
    bool close();

    struct Source;

private:
    friend Handle openForReading (std::unique_ptr<juce::InputStream>, juce::String&);
    friend Handle openForWriting (juce::OutputStream&, const SF_INFO&, juce::String&);

    std::unique_ptr<Source> source;
    std::unique_ptr<SNDFILE, Closer> file;
    SF_INFO fileInfo{};
};

// Opens stream for reading; on failure the handle is empty and error holds
// libsndfile's reason and code ("4: ...").
Handle openForReading (std::unique_ptr<juce::InputStream> stream, juce::String& error);

// Opens a writer of info's format into stream, which must outlive the handle.
Handle openForWriting (juce::OutputStream& stream, const SF_INFO& info, juce::String& error);

// libsndfile's error code from an error string of the two functions above.
int errorCode (const juce::String& error);

// "WAV", "AIFF", "CAF", "W64", "FLAC", "Ogg Vorbis", "Opus", "MP3", ... for a
// format's major type and codec.
juce::String containerName (int format);

// "16-bit", "24-bit", "32-bit float", "64-bit float", "u-law", "IMA ADPCM", ...
juce::String encodingName (int format);

// The bits a sample occupies, for the integer and float encodings; 0 for the others.
int containerBits (int format);
bool isFloat (int format);

// Vorbis, Opus and MPEG audio: no sample size, and floats beyond full scale kept.
bool isLossy (int format);

// Integer encodings, which decode to samples within -1 … 1.
bool staysWithinFullScale (int format);

// What the bytes at the start of a file say it is: a container name as above, or
// empty when it is no audio file libsndfile or the renderer knows of.
juce::String sniffContainer (const void* head, size_t size);

// The file name extensions of every format the build's libsndfile reads (lower
// case, with the dot), and a line naming those formats for --help and messages.
const juce::StringArray& readableExtensions();
juce::String readableFormatsLine();

} // namespace corvane::render::soundfile
