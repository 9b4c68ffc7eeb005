/*
 * Connects libsndfile to JUCE streams through its virtual I/O, and names and classifies libsndfile
 * format codes for messages. Handle::Source holds the stream; its static callbacks receive the
 * Source pointer as libsndfile's user data and pick the reading or writing branch by whether an
 * input stream is set. openForReading takes ownership of the input stream, while openForWriting
 * only borrows the output stream. A mutex serialises the opens whose failure is read through
 * libsndfile's process-wide error. The rest maps major types and subtypes to names, sniffs magic
 * bytes and lists what the library reads.
 */
#include "SoundFile.h"

#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

namespace corvane::render::soundfile
{
struct Handle::Source
{
    // Set only for readers, owned; its presence selects the reading branch of every callback.
    std::unique_ptr<juce::InputStream> input;
    // Borrowed from the caller and null for readers.
    juce::OutputStream* output = nullptr;
    // A juce::OutputStream reports only its position, so a writer's length is tracked here
    // instead.
    sf_count_t written = 0; // the furthest byte a writer reached: its file's length

    // user is the Source pointer handed to sf_open_virtual.
    static Source& of (void* user) { return *static_cast<Source*> (user); }

    static sf_count_t length (void* user)
    {
        auto& s = of (user);
        return s.input != nullptr ? s.input->getTotalLength() : s.written;
    }

    static sf_count_t tell (void* user)
    {
        auto& s = of (user);
        return s.input != nullptr ? s.input->getPosition() : s.output->getPosition();
    }

    static sf_count_t seek (sf_count_t offset, int whence, void* user)
    {
        auto& s = of (user);
        // Any whence other than SEEK_CUR or SEEK_END counts from the start. Example: SEEK_END with
        // offset -4 on a 100-byte file targets byte 96.
        const auto base = whence == SEEK_CUR ? tell (user) : whence == SEEK_END ? length (user) : 0;
        const auto target = base + offset;

        // Negative targets are refused before the stream is touched.
        if (target < 0)
            return -1;

        const bool moved = s.input != nullptr ? s.input->setPosition (target) : s.output->setPosition (target);
        // libsndfile expects the new position on success, so it is read back from the stream.
        return moved ? tell (user) : -1;
    }

    static sf_count_t read (void* destination, sf_count_t count, void* user)
    {
        auto& s = of (user);

        // A writer handle has nothing to read and reports 0 bytes.
        if (s.input == nullptr)
            return 0;

        sf_count_t done = 0;

        while (done < count)
        {
            // juce::InputStream::read takes an int, so requests beyond INT_MAX go in chunks; the
            // loop ends early at end of stream and returns the short count.
            const auto wanted = static_cast<int> (std::min<sf_count_t> (count - done, INT_MAX));
            const auto got = s.input->read (static_cast<char*> (destination) + done, wanted);

            if (got <= 0)
                break;

            done += got;
        }

        return done;
    }

    static sf_count_t write (const void* data, sf_count_t count, void* user)
    {
        auto& s = of (user);

        // A negative count or a failed write reports 0 bytes, which libsndfile treats as a write
        // error.
        if (s.output == nullptr || count < 0 || !s.output->write (data, static_cast<size_t> (count)))
            return 0;

        // The maximum is kept because libsndfile seeks back to rewrite the header; that rewind
        // must not shrink the reported length.
        s.written = std::max<sf_count_t> (s.written, s.output->getPosition());
        return count;
    }
};

namespace
{
// Positional order follows SF_VIRTUAL_IO's fields: length, seek, read, write, tell.
SF_VIRTUAL_IO callbacks{ Handle::Source::length, Handle::Source::seek, Handle::Source::read, Handle::Source::write, Handle::Source::tell };

// libsndfile tells why an open failed only through a process-wide error, so the
// opens whose error is read take turns.
std::mutex opening;

// "code: message", the form errorCode parses back.
juce::String describeError (int code) { return juce::String (code) + ": " + juce::String (sf_error_number (code)); }
} // namespace

Handle::Handle (Handle&&) noexcept = default;
Handle& Handle::operator= (Handle&&) noexcept = default;
Handle::~Handle() = default;

bool Handle::close()
{
    // Closing an empty or already closed handle succeeds; release hands the pointer to sf_close so
    // the Closer cannot close it a second time.
    if (file == nullptr)
        return true;

    return sf_close (file.release()) == 0;
}

Handle openForReading (std::unique_ptr<juce::InputStream> stream, juce::String& error)
{
    Handle handle;

    // A null stream is reported with libsndfile's system error code and an empty handle.
    if (stream == nullptr)
    {
        error = describeError (SF_ERR_SYSTEM);
        return handle;
    }

    handle.source = std::make_unique<Handle::Source>();
    // libsndfile reads headers a few bytes at a time: a buffer spares a system
    // call for each.
    handle.source->input = std::make_unique<juce::BufferedInputStream> (stream.release(), 1 << 16, true);
    // The first try runs without the lock, so successful opens never wait on each other.
    handle.file.reset (sf_open_virtual (&callbacks, SFM_READ, &handle.fileInfo, handle.source.get()));

    // Only a failure is retried, from position 0, under the lock, so the error read next belongs
    // to this attempt alone; if the retry opens, no error is set.
    if (handle.file == nullptr && handle.source->input->setPosition (0))
    {
        // Another thread's failure may have overwritten the error: asked again
        // alone (a failed open is rare, and cheap).
        const std::scoped_lock lock (opening);
        handle.file.reset (sf_open_virtual (&callbacks, SFM_READ, &handle.fileInfo, handle.source.get()));

        if (handle.file == nullptr)
            error = describeError (sf_error (nullptr));
    }
    else if (handle.file == nullptr)
    {
        // The stream could not rewind, so libsndfile's real reason is out of reach and the system
        // code stands in for it.
        error = describeError (SF_ERR_SYSTEM);
    }

    return handle;
}

Handle openForWriting (juce::OutputStream& stream, const SF_INFO& info, juce::String& error)
{
    Handle handle;
    handle.source = std::make_unique<Handle::Source>();
    handle.source->output = &stream;
    handle.fileInfo = info;
    // Writers hold the lock on every open, since a failure's error is read at once.
    const std::scoped_lock lock (opening);
    handle.file.reset (sf_open_virtual (&callbacks, SFM_WRITE, &handle.fileInfo, handle.source.get()));

    if (handle.file == nullptr)
        error = describeError (sf_error (nullptr));

    return handle;
}

// Takes the integer before the first colon: "4: ..." gives 4; text with no leading number gives 0.
int errorCode (const juce::String& error) { return error.upToFirstOccurrenceOf (":", false, false).getIntValue(); }

juce::String containerName (int format)
{
    // The subtype separates Ogg and MPEG codecs, which share a major type.
    const auto subtype = format & SF_FORMAT_SUBMASK;

    switch (format & SF_FORMAT_TYPEMASK)
    {
    case SF_FORMAT_WAV:
    // RF64 and WAVEX files are all reported as "WAV".
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
        return "WAV";
    case SF_FORMAT_AIFF:
        return "AIFF";
    case SF_FORMAT_AU:
        return "AU";
    case SF_FORMAT_W64:
        return "W64";
    case SF_FORMAT_CAF:
        return "CAF";
    case SF_FORMAT_FLAC:
        return "FLAC";
    case SF_FORMAT_OGG:
        return subtype == SF_FORMAT_OPUS ? "Opus" : subtype == SF_FORMAT_VORBIS ? "Ogg Vorbis" : "Ogg";
    case SF_FORMAT_MPEG:
        return subtype == SF_FORMAT_MPEG_LAYER_III ? "MP3" : "MPEG";
    case SF_FORMAT_NIST:
        return "NIST SPHERE";
    case SF_FORMAT_IRCAM:
        return "IRCAM";
    default:
        break;
    }

    // Other major types take libsndfile's own name, cut before any " (" note.
    SF_FORMAT_INFO info{};
    info.format = format & SF_FORMAT_TYPEMASK;

    if (sf_command (nullptr, SFC_GET_FORMAT_INFO, &info, sizeof (info)) == 0 && info.name != nullptr)
        return juce::String (info.name).upToFirstOccurrenceOf (" (", false, false);

    return "audio";
}

int containerBits (int format)
{
    switch (format & SF_FORMAT_SUBMASK)
    {
    // Signed and unsigned 8-bit share 8, and PCM_32 and FLOAT share 32; isFloat tells them apart.
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return 8;
    case SF_FORMAT_PCM_16:
        return 16;
    case SF_FORMAT_PCM_24:
        return 24;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 32;
    case SF_FORMAT_DOUBLE:
        return 64;
    default:
        // Compressed and other encodings have no fixed size, which sends encodingName to its named
        // cases.
        return 0;
    }
}

bool isFloat (int format)
{
    const auto subtype = format & SF_FORMAT_SUBMASK;
    return subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
}

bool isLossy (int format)
{
    const auto subtype = format & SF_FORMAT_SUBMASK;
    // Every MPEG layer counts as lossy here, not only layer III.
    return subtype == SF_FORMAT_VORBIS || subtype == SF_FORMAT_OPUS || subtype == SF_FORMAT_MPEG_LAYER_I ||
           subtype == SF_FORMAT_MPEG_LAYER_II || subtype == SF_FORMAT_MPEG_LAYER_III;
}

bool staysWithinFullScale (int format)
{
    // Every subtype listed decodes from integers, so samples cannot exceed full scale; floats,
    // doubles, lossy codecs and unknown subtypes return false.
    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
    case SF_FORMAT_IMA_ADPCM:
    case SF_FORMAT_MS_ADPCM:
    case SF_FORMAT_GSM610:
    case SF_FORMAT_VOX_ADPCM:
    case SF_FORMAT_G721_32:
    case SF_FORMAT_G723_24:
    case SF_FORMAT_G723_40:
    case SF_FORMAT_DWVW_12:
    case SF_FORMAT_DWVW_16:
    case SF_FORMAT_DWVW_24:
    case SF_FORMAT_DWVW_N:
    case SF_FORMAT_DPCM_8:
    case SF_FORMAT_DPCM_16:
    case SF_FORMAT_ALAC_16:
    case SF_FORMAT_ALAC_20:
    case SF_FORMAT_ALAC_24:
    case SF_FORMAT_ALAC_32:
        return true;
    default:
        return false;
    }
}

juce::String encodingName (int format)
{
    const auto subtype = format & SF_FORMAT_SUBMASK;

    // The sized encodings come first. Example: PCM_24 gives "24-bit", DOUBLE gives "64-bit float".
    if (const auto bits = containerBits (format); bits > 0)
        return juce::String (bits) + (isFloat (format) ? "-bit float" : "-bit");

    switch (subtype)
    {
    case SF_FORMAT_ULAW:
        return "u-law";
    case SF_FORMAT_ALAW:
        return "A-law";
    case SF_FORMAT_IMA_ADPCM:
        return "IMA ADPCM";
    case SF_FORMAT_MS_ADPCM:
        return "MS ADPCM";
    case SF_FORMAT_GSM610:
        return "GSM 6.10";
    case SF_FORMAT_VORBIS:
        return "Vorbis";
    case SF_FORMAT_OPUS:
        return "Opus";
    case SF_FORMAT_ALAC_16:
        return "ALAC 16-bit";
    case SF_FORMAT_ALAC_20:
        return "ALAC 20-bit";
    case SF_FORMAT_ALAC_24:
        return "ALAC 24-bit";
    case SF_FORMAT_ALAC_32:
        return "ALAC 32-bit";
    case SF_FORMAT_MPEG_LAYER_I:
        return "MPEG layer I";
    case SF_FORMAT_MPEG_LAYER_II:
        return "MPEG layer II";
    case SF_FORMAT_MPEG_LAYER_III:
        return "MPEG layer III";
    default:
        break;
    }

    // Unlike containerName, the library's subtype name is kept whole.
    SF_FORMAT_INFO info{};
    info.format = subtype;

    if (sf_command (nullptr, SFC_GET_FORMAT_INFO, &info, sizeof (info)) == 0 && info.name != nullptr)
        return info.name;

    return "an unnamed encoding";
}

juce::String sniffContainer (const void* head, size_t size)
{
    const auto* b = static_cast<const unsigned char*> (head);
    // The bounds check precedes memcmp, so a short head is never read past size.
    const auto is = [&] (size_t at, const char* text)
    {
        const auto n = std::strlen (text);
        return size >= at + n && std::memcmp (b + at, text, n) == 0;
    };

    // RIFF, RF64 and BW64 wrappers all need "WAVE" at byte 8.
    if ((is (0, "RIFF") || is (0, "RF64") || is (0, "BW64")) && is (8, "WAVE"))
        return "WAV";
    if (is (0, "FORM") && (is (8, "AIFF") || is (8, "AIFC")))
        return "AIFF";
    if (is (0, "FORM") && (is (8, "8SVX") || is (8, "16SV")))
        return "IFF 8SVX";
    if (is (0, "fLaC"))
        return "FLAC";
    if (is (0, "OggS"))
        return is (28, "OpusHead") ? "Opus" : is (29, "vorbis") ? "Ogg Vorbis" : "Ogg";
    if (is (0, "caff"))
        return "CAF";
    // Lower-case "riff" begins W64's header GUID.
    if (is (0, "riff"))
        return "W64";
    // AU's magic in big-endian and little-endian byte order.
    if (is (0, ".snd") || is (0, "dns."))
        return "AU";
    // An ID3 tag, or an MPEG frame sync (eleven set bits) whose layer field is not the reserved
    // zero.
    if (is (0, "ID3") || (size >= 2 && b[0] == 0xff && (b[1] & 0xe0) == 0xe0 && (b[1] & 0x06) != 0))
        return "MP3";
    if (is (0, "Creative Voice File"))
        return "VOC";
    if (is (0, "NIST_1A"))
        return "NIST SPHERE";
    if (is (0, "wvpk"))
        return "WavPack";
    if (is (0, "MAC "))
        return "Monkey's Audio";
    // "ftyp" follows the four-byte size of an MP4 file's first box.
    if (is (4, "ftyp"))
        return "MP4";

    // Empty tells callers the bytes match no known format.
    return {};
}

namespace
{
// Every major format the build's libsndfile reads (raw files cannot be read
// without being told their format).
std::vector<SF_FORMAT_INFO> readableMajors()
{
    std::vector<SF_FORMAT_INFO> majors;
    int count = 0;
    // If the command fails, count stays 0 and the list is empty.
    sf_command (nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof (count));

    for (int i = 0; i < count; ++i)
    {
        SF_FORMAT_INFO info{};
        info.format = i;

        // Each index names one major format; raw is skipped since it needs its format given.
        if (sf_command (nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof (info)) == 0 && info.format != SF_FORMAT_RAW)
            majors.push_back (info);
    }

    return majors;
}
} // namespace

const juce::StringArray& readableExtensions()
{
    // Built once on first call; the fixed aliases come first, and addIfNotAlreadyThere drops the
    // library's duplicates.
    static const auto extensions = []
    {
        juce::StringArray result{ ".wav", ".bwf", ".rf64", ".aif", ".aiff", ".aifc", ".ogg", ".oga", ".opus", ".mp3", ".au", ".snd" };

        for (const auto& major : readableMajors())
            if (major.extension != nullptr)
                result.addIfNotAlreadyThere ("." + juce::String (major.extension).toLowerCase());

        return result;
    }();
    return extensions;
}

juce::String readableFormatsLine()
{
    juce::StringArray names;

    // Names are cut before " (" and deduplicated, in libsndfile's order.
    for (const auto& major : readableMajors())
        names.addIfNotAlreadyThere (juce::String (major.name).upToFirstOccurrenceOf (" (", false, false));

    return names.joinIntoString (", ");
}
} // namespace corvane::render::soundfile
