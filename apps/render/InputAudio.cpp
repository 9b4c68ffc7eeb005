#include "InputAudio.h"

#include "ChunkLayout.h"

#include <FLAC/stream_decoder.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <climits>
#include <cstdio>
#include <limits>

namespace corvane::render
{
namespace
{
using juce::int64;

const InputProblem undecodable{ "not a WAV, AIFF, FLAC or Ogg Vorbis file, or damaged", InputProblem::Kind::undecodable };

InputProblem tooManyChannels (juce::int64 numChannels)
{
    return { "has " + juce::String (numChannels) + " channels; Corvane processes mono or stereo only",
             InputProblem::Kind::tooManyChannels };
}

InputProblem noAudio (const juce::String& detail) { return { detail, InputProblem::Kind::noAudio }; }

//==============================================================================
// FLAC: the frames, header by header.

struct FlacProbe
{
    juce::InputStream& in;
    FLAC__StreamMetadata_StreamInfo info{};
    int streamInfos = 0;

    static FLAC__StreamDecoderReadStatus read (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* self)
    {
        auto& in = static_cast<FlacProbe*> (self)->in;
        const auto got = in.read (buffer, static_cast<int> (std::min<size_t> (*bytes, INT_MAX)));
        *bytes = got > 0 ? static_cast<size_t> (got) : 0;
        return *bytes > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }

    static FLAC__StreamDecoderSeekStatus seek (const FLAC__StreamDecoder*, FLAC__uint64 offset, void* self)
    {
        auto& in = static_cast<FlacProbe*> (self)->in;
        return offset <= static_cast<FLAC__uint64> (in.getTotalLength()) && in.setPosition (static_cast<int64> (offset))
                   ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
                   : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }

    static FLAC__StreamDecoderTellStatus tell (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* self)
    {
        *offset = static_cast<FLAC__uint64> (static_cast<FlacProbe*> (self)->in.getPosition());
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    static FLAC__StreamDecoderLengthStatus length (const FLAC__StreamDecoder*, FLAC__uint64* length, void* self)
    {
        *length = static_cast<FLAC__uint64> (static_cast<FlacProbe*> (self)->in.getTotalLength());
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }

    static FLAC__bool eof (const FLAC__StreamDecoder*, void* self) { return static_cast<FlacProbe*> (self)->in.isExhausted() ? 1 : 0; }

    static FLAC__StreamDecoderWriteStatus write (const FLAC__StreamDecoder*, const FLAC__Frame*, const FLAC__int32* const[], void*)
    {
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void metadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* self)
    {
        if (block->type == FLAC__METADATA_TYPE_STREAMINFO)
        {
            auto& probe = *static_cast<FlacProbe*> (self);
            probe.info = block->data.stream_info;
            ++probe.streamInfos;
        }
    }

    static void error (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}
};

struct FlacLength
{
    FLAC__uint64 declared = 0; // STREAMINFO's total; 0: not stated
    FLAC__uint64 present = 0;  // the samples the frames hold
    juce::String damage;       // why the framework's reader must not have the file
};

// The framework's reader takes its length from STREAMINFO (the last one it is
// given, and cut to 32 bits), or from counting the frames when that says 0, pads
// whatever is missing with silence, and takes every frame to have STREAMINFO's
// channels and bits: a frame with fewer channels makes it read through a wild
// pointer. So every frame header is read here first (libFLAC skips the frames'
// audio): the frames must agree with the one STREAMINFO, and they say how much
// audio there really is.
FlacLength checkFlac (const InputAudio::Opener& opener)
{
    FlacLength result;
    auto stream = opener();
    auto* decoder = FLAC__stream_decoder_new();

    if (stream == nullptr || decoder == nullptr)
    {
        if (decoder != nullptr)
            FLAC__stream_decoder_delete (decoder);
        result.damage = "it cannot be opened";
        return result;
    }

    FlacProbe probe{ *stream };

    if (FLAC__stream_decoder_init_stream (decoder, FlacProbe::read, FlacProbe::seek, FlacProbe::tell, FlacProbe::length, FlacProbe::eof,
                                          FlacProbe::write, FlacProbe::metadata, FlacProbe::error,
                                          &probe) == FLAC__STREAM_DECODER_INIT_STATUS_OK)
    {
        FLAC__stream_decoder_process_until_end_of_metadata (decoder);
        result.declared = probe.info.total_samples;

        if (probe.streamInfos != 1)
            result.damage = "its header is damaged (" + juce::String (probe.streamInfos) + " STREAMINFO blocks)";

        while (result.damage.isEmpty() && FLAC__stream_decoder_skip_single_frame (decoder))
        {
            const auto state = FLAC__stream_decoder_get_state (decoder);

            if (state == FLAC__STREAM_DECODER_END_OF_STREAM || state == FLAC__STREAM_DECODER_ABORTED)
                break;

            if (FLAC__stream_decoder_get_channels (decoder) != probe.info.channels ||
                FLAC__stream_decoder_get_bits_per_sample (decoder) != probe.info.bits_per_sample)
                result.damage = "its frames do not match its header (" + juce::String (FLAC__stream_decoder_get_channels (decoder)) +
                                " channels of " + juce::String (FLAC__stream_decoder_get_bits_per_sample (decoder)) + " bits, not " +
                                juce::String (probe.info.channels) + " of " + juce::String (probe.info.bits_per_sample) + ")";

            result.present += FLAC__stream_decoder_get_blocksize (decoder);
        }
    }
    else
    {
        result.damage = "it cannot be decoded";
    }

    FLAC__stream_decoder_delete (decoder);

    if (result.declared > 0)
        result.present = std::min (result.present, result.declared);

    return result;
}

//==============================================================================
// Ogg Vorbis: chained streams must agree on channels and rate.

struct OggLength
{
    bool opens = false;
    bool mixedChain = false;
    ogg_int64_t total = 0;
};

size_t oggRead (void* buffer, size_t size, size_t count, void* source)
{
    if (size == 0)
        return 0;
    const auto got = static_cast<juce::InputStream*> (source)->read (buffer, static_cast<int> (std::min<size_t> (size * count, INT_MAX)));
    return got > 0 ? static_cast<size_t> (got) / size : 0;
}

int oggSeek (void* source, ogg_int64_t offset, int whence)
{
    auto* in = static_cast<juce::InputStream*> (source);
    const auto base = whence == SEEK_CUR ? in->getPosition() : whence == SEEK_END ? in->getTotalLength() : 0;
    const auto target = base + offset;
    return target >= 0 && target <= in->getTotalLength() && in->setPosition (target) ? 0 : -1;
}

long oggTell (void* source) { return static_cast<long> (static_cast<juce::InputStream*> (source)->getPosition()); }

OggLength checkOgg (const InputAudio::Opener& opener)
{
    OggLength result;
    auto stream = opener();

    if (stream == nullptr)
        return result;

    OggVorbis_File file;
    ov_callbacks callbacks{ oggRead, oggSeek, nullptr, oggTell };

    if (ov_open_callbacks (stream.get(), &file, nullptr, 0, callbacks) != 0)
        return result;

    result.opens = true;
    const auto* first = ov_info (&file, 0);

    for (long link = 1; link < ov_streams (&file); ++link)
    {
        const auto* info = ov_info (&file, static_cast<int> (link));
        result.mixedChain =
            result.mixedChain || first == nullptr || info == nullptr || info->channels != first->channels || info->rate != first->rate;
    }

    result.total = ov_pcm_total (&file, -1);
    ov_clear (&file);
    return result;
}

//==============================================================================
std::unique_ptr<juce::AudioFormatReader> createReader (juce::AudioFormat& format, std::unique_ptr<juce::InputStream> stream)
{
    if (stream == nullptr)
        return {};

    return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (stream.release(), true));
}

using Opened = std::variant<std::unique_ptr<InputAudio>, InputProblem>;
} // namespace

Opened InputAudio::open (juce::AudioFormat& format, const Opener& opener)
{
    InputCheck check;
    std::unique_ptr<juce::AudioFormatReader> reader;

    if (dynamic_cast<juce::WavAudioFormat*> (&format) != nullptr || dynamic_cast<juce::AiffAudioFormat*> (&format) != nullptr)
    {
        const bool wav = dynamic_cast<juce::WavAudioFormat*> (&format) != nullptr;
        ChunkLayout layout;

        if (auto stream = opener())
            layout = wav ? inspectWav (*stream) : inspectAiff (*stream);

        if (layout.kind == ChunkLayout::Kind::notThisFormat)
            return undecodable;

        if (layout.refusal.isNotEmpty())
            return layout.noAudio ? noAudio (layout.refusal) : InputProblem{ layout.refusal };

        if (layout.numChannels > 2)
            return tooManyChannels (layout.numChannels);

        // The framework's reader gets a header of ours, and must see in it what we wrote.
        reader = createReader (format, repairedStream (layout, opener()));

        if (reader == nullptr || static_cast<int> (reader->numChannels) != layout.numChannels ||
            static_cast<int> (reader->bitsPerSample) != layout.containerBits || reader->usesFloatingPointData != layout.floatingPoint ||
            reader->lengthInSamples != layout.presentFrames || reader->sampleRate != layout.sampleRate)
            return undecodable;

        check.declaredFrames = layout.declaredFrames;
        check.presentFrames = layout.presentFrames;
        check.streamed = layout.streamed;
        check.endsEarly = !layout.streamed && layout.declaredFrames > layout.presentFrames;
        check.validBits = layout.validBits;
    }
#if JUCE_USE_FLAC
    else if (dynamic_cast<juce::FlacAudioFormat*> (&format) != nullptr)
    {
        reader = createReader (format, opener());

        if (reader == nullptr)
            return undecodable;

        const auto flac = checkFlac (opener);

        if (flac.damage.isNotEmpty())
            return InputProblem{ flac.damage };

        check.validBits = static_cast<int> (reader->bitsPerSample);
        check.presentFrames =
            static_cast<int64> (std::min<FLAC__uint64> (flac.present, static_cast<FLAC__uint64> (std::numeric_limits<int64>::max())));

        if (flac.declared > 0)
        {
            check.declaredFrames = static_cast<int64> (flac.declared);
            check.endsEarly = flac.present < flac.declared;
        }
    }
#endif
#if JUCE_USE_OGGVORBIS
    else if (dynamic_cast<juce::OggVorbisAudioFormat*> (&format) != nullptr)
    {
        const auto ogg = checkOgg (opener);

        if (ogg.opens && ogg.mixedChain)
            return InputProblem{ "its chained streams differ in channels or sample rate" };

        if (ogg.opens && (ogg.total < 0 || ogg.total > 0xffffffffLL))
            return InputProblem{ "its header is damaged (no usable length)" };

        reader = createReader (format, opener());

        if (reader == nullptr)
            return undecodable;

        check.presentFrames = reader->lengthInSamples;
    }
#endif
    else
    {
        reader = createReader (format, opener());

        if (reader == nullptr)
            return undecodable;

        check.presentFrames = reader->lengthInSamples;
    }

    if (reader->numChannels < 1 || !(reader->sampleRate > 0.0) || reader->lengthInSamples < 0)
        return InputProblem{ "its header is damaged" };

    if (reader->numChannels > 2)
        return tooManyChannels (reader->numChannels);

    if (check.validBits == 0)
        check.validBits = static_cast<int> (reader->bitsPerSample);

    check.presentFrames = std::min (check.presentFrames, reader->lengthInSamples);
    reader->lengthInSamples = check.presentFrames; // the framework's reader stops there

    if (check.presentFrames == 0)
        return noAudio (check.declaredFrames > 0
                            ? "the file holds none of the " + juce::String (check.declaredFrames) + " samples its header declares"
                            : juce::String ("the file holds 0 samples"));

    return std::unique_ptr<InputAudio> (new InputAudio (std::move (reader), check));
}

Opened InputAudio::open (juce::AudioFormatManager& formats, const juce::File& file)
{
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
        if (auto* format = formats.getKnownFormat (i); format->canHandleFile (file))
            return open (*format, [file] { return std::unique_ptr<juce::InputStream> (file.createInputStream()); });

    return undecodable;
}

juce::String InputProblem::describe (const juce::String& quotedFile) const
{
    switch (kind)
    {
    case Kind::noAudio:
        return "no audio found in " + quotedFile + ": " + detail;
    case Kind::tooManyChannels:
        return quotedFile + " " + detail;
    case Kind::undecodable:
        break;
    }

    return "cannot decode " + quotedFile + ": " + detail;
}

bool InputAudio::read (float* const* channels, int numChannels, juce::int64 position, int n) const
{
    return formatReader->read (channels, numChannels, position, n);
}

juce::String lengthWarning (const juce::String& fileName, const InputCheck& check, double sampleRate)
{
    const auto duration = [sampleRate] (juce::int64 frames)
    {
        return juce::String (sampleRate > 0.0 ? static_cast<double> (frames) / sampleRate : 0.0, 3) + " s (" + juce::String (frames) +
               " samples)";
    };

    if (check.streamed)
        return "warning: " + fileName + " was written as a stream (its header's sizes are unset): read to the end of the file, " +
               duration (check.presentFrames) + "; the header declares " + duration (std::max<juce::int64> (check.declaredFrames, 0));

    if (check.endsEarly)
        return "warning: " + fileName + " ends early: the header declares " + duration (check.declaredFrames) + ", the file holds " +
               duration (check.presentFrames) + "; rendered what is there";

    return {};
}
} // namespace corvane::render
