/*
 * Builds WAV, RF64, AIFF and AIFF-C files in memory from a description struct and a block of
 * sample bytes, which tone() can supply. The Wav and Aiff structs hold the format fields, optional
 * overrides for every size field (unset means the correct value), switches that leave out the
 * format or data chunk, and extra chunks to place before or after the standard ones. wav() and
 * aiff() write the inner chunks first, take each size from what was actually written, and then
 * prefix the container header. cut() truncates a finished file.
 */
#pragma once

// WAV (RIFF, RF64) and AIFF (AIFF, AIFF-C) files byte by byte, with every field
// open to damage: what the renderer's tables of damaged files and the audio fuzzer's
// seeds are made of. Nothing here uses the framework's writers, so the header says
// exactly what a test asks for.
#include <juce_core/juce_core.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace audio_bytes
{
using juce::int64;
using juce::uint32;
using juce::uint64;

// One chunk written as given: writeChunk emits the id, the size field, the body and a pad byte
// after an odd body, so a size that disagrees with the body makes a damaged chunk.
struct Chunk
{
    // writeId copies exactly the first four bytes of its UTF-8 form.
    juce::String id;       // four characters
    juce::MemoryBlock body;
    std::optional<uint32> size; // what the header says; the body's size when unset
};

// A 200 Hz tone at half scale, frame by frame: numFrames × numChannels samples of
// validBits, each left-justified in containerBytes (low bits zero), in the byte
// order asked for; float32 writes IEEE floats instead.
inline juce::MemoryBlock tone (int numFrames, int numChannels, int validBits, int containerBytes, bool bigEndian = false,
                               bool float32 = false, double sampleRate = 44100.0)
{
    juce::MemoryOutputStream out;

    for (int i = 0; i < numFrames; ++i)
    {
        // Channel 0 is a half-scale 200 Hz sine; at 44100 Hz one cycle takes 220.5 frames.
        const double x = 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 200.0 * i / sampleRate);

        for (int c = 0; c < numChannels; ++c)
        {
            // Every channel after the first gets minus half of channel 0, so a reader that swaps
            // or mixes channels gives different samples.
            const double v = c == 0 ? x : -0.5 * x;

            if (float32)
            {
                // The float path writes the float's bit pattern as a 32-bit integer, ignoring
                // validBits and containerBytes.
                const auto f = static_cast<float> (v);
                uint32 bits;
                std::memcpy (&bits, &f, 4);
                bigEndian ? out.writeIntBigEndian (static_cast<int> (bits)) : out.writeInt (static_cast<int> (bits));
                continue;
            }

            // The largest positive value of validBits; 24 bits gives 8388607, 16 bits 32767.
            const auto scale = static_cast<double> ((int64 (1) << (validBits - 1)) - 1);
            // Shifting by the container's unused low bits left-justifies the sample: 20 valid bits
            // in 3 bytes is multiplied by 16, leaving the low 4 bits zero. At 16 bits a value of
            // 0.5 gives lround(16383.5) = 16384.
            auto sample = static_cast<int64> (std::lround (v * scale)) * (int64 (1) << (8 * containerBytes - validBits));

            // Big-endian 8-bit samples stay signed two's complement.
            if (containerBytes == 1 && !bigEndian)
                sample += 128; // WAV's 8-bit samples are unsigned

            for (int b = 0; b < containerBytes; ++b)
            {
                // Little-endian writes the lowest byte first and big-endian the highest; the
                // arithmetic shift of a negative int64 yields its two's complement bytes.
                const int shift = bigEndian ? 8 * (containerBytes - 1 - b) : 8 * b;
                out.writeByte (static_cast<char> ((sample >> shift) & 0xff));
            }
        }
    }

    return out.getMemoryBlock();
}

//==============================================================================
struct Wav
{
    int numChannels = 2;
    int sampleRate = 44100;
    int bits = 16;            // the fmt chunk's wBitsPerSample
    int blockAlign = 0;       // 0: numChannels × bits / 8
    int formatTag = 1;        // 1 PCM, 3 float, 0xFFFE extensible
    int validBits = 0;        // extensible only; 0: bits
    bool extensibleFloat = false;
    // Overrides the fmt chunk's size field; unset, it is the real body size, 16 bytes, or 40 with
    // the extensible extension.
    std::optional<uint32> fmtSize;
    bool rf64 = false;
    std::optional<uint32> riffSize, dataSize;     // the 32-bit fields; unset: right
    std::optional<uint64> ds64Riff, ds64Data;     // RF64's 64-bit ones; unset: right
    // False leaves that chunk out entirely, for files that lack a format or data chunk.
    bool withFormat = true, withData = true;
    std::vector<Chunk> before, after;             // chunks before fmt, and after the data
};

// Sets only the format fields; every size override stays unset, so the file comes out consistent.
inline Wav wavFormat (int numChannels, int sampleRate, int bits, int formatTag = 1, int validBits = 0, int blockAlign = 0)
{
    Wav w;
    w.numChannels = numChannels;
    w.sampleRate = sampleRate;
    w.bits = bits;
    w.formatTag = formatTag;
    w.validBits = validBits;
    w.blockAlign = blockAlign;
    return w;
}

inline void writeId (juce::MemoryOutputStream& out, const juce::String& id) { out.write (id.toRawUTF8(), 4); }

// The size field is the override or the body's length, in the byte order asked for. The pad byte
// after an odd body is not counted, so a 3-byte body has size 3 but takes 4 bytes, keeping the
// next chunk on an even offset.
inline void writeChunk (juce::MemoryOutputStream& out, const Chunk& c, bool bigEndian = false)
{
    writeId (out, c.id);
    const auto size = static_cast<int> (c.size.value_or (static_cast<uint32> (c.body.getSize())));
    bigEndian ? out.writeIntBigEndian (size) : out.writeInt (size);
    out.write (c.body.getData(), c.body.getSize());
    if (c.body.getSize() % 2 == 1)
        out.writeByte (0);
}

inline juce::MemoryBlock wav (const Wav& w, const juce::MemoryBlock& data)
{
    // Default block alignment: stereo at 24 bits gives 6.
    const int blockAlign = w.blockAlign > 0 ? w.blockAlign : w.numChannels * w.bits / 8;
    juce::MemoryOutputStream fmt;
    fmt.writeShort (static_cast<short> (w.formatTag));
    fmt.writeShort (static_cast<short> (w.numChannels));
    fmt.writeInt (w.sampleRate);
    // The byte rate comes from the final blockAlign, so an overridden blockAlign changes it too:
    // 44100 Hz × 4 = 176400.
    fmt.writeInt (w.sampleRate * blockAlign);
    fmt.writeShort (static_cast<short> (blockAlign));
    fmt.writeShort (static_cast<short> (w.bits));

    // The extensible extension: a size of 22, the valid bits, a channel mask, then a four-byte
    // code (3 for float, 1 otherwise), two shorts and an 8-byte tail copied as is.
    if (w.formatTag == 0xfffe)
    {
        static const unsigned char tail[8] = { 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
        fmt.writeShort (22);
        fmt.writeShort (static_cast<short> (w.validBits > 0 ? w.validBits : w.bits));
        // 4 for mono, 3 for any other channel count.
        fmt.writeInt (w.numChannels == 1 ? 4 : 3); // channel mask
        fmt.writeInt (w.extensibleFloat ? 3 : 1);
        fmt.writeShort (0);
        fmt.writeShort (0x10);
        fmt.write (tail, 8);
    }

    juce::MemoryOutputStream chunks;
    for (const auto& c : w.before)
        writeChunk (chunks, c);
    // fmt follows the before chunks, so a test can put other chunks ahead of it.
    if (w.withFormat)
        writeChunk (chunks, { "fmt ", fmt.getMemoryBlock(), w.fmtSize });

    // Everything after the container's size field, so its length is the right 32-bit RIFF size.
    juce::MemoryOutputStream body;
    writeId (body, "WAVE");

    const auto dataBytes = static_cast<uint64> (data.getSize());
    // The after chunks are written to a scratch stream only to measure them, since rf64Size is
    // needed before the body is complete.
    const auto trailing = [&]
    {
        juce::MemoryOutputStream t;
        for (const auto& c : w.after)
            writeChunk (t, c);
        return static_cast<uint64> (t.getDataSize());
    }();
    // Counts "WAVE" (4), the 36-byte ds64 chunk (8 of header plus 28), the other chunks, the data
    // header, data and pad, and the after chunks. With only a 16-byte fmt and 100 data bytes: 4 +
    // 36 + 24 + 108 = 172.
    const uint64 rf64Size = 4 + 36 + chunks.getDataSize() + (w.withData ? 8 + dataBytes + (dataBytes & 1) : 0) + trailing;

    if (w.rf64)
    {
        // A 28-byte body: the 64-bit RIFF and data sizes, a sample count of 0 and a table length
        // of 0.
        writeId (body, "ds64");
        body.writeInt (28);
        body.writeInt64 (static_cast<juce::int64> (w.ds64Riff.value_or (rf64Size)));
        body.writeInt64 (static_cast<juce::int64> (w.ds64Data.value_or (dataBytes)));
        body.writeInt64 (0);
        body.writeInt (0);
    }

    body.write (chunks.getData(), chunks.getDataSize());

    if (w.withData)
    {
        writeId (body, "data");
        // In RF64 the 32-bit data size defaults to 0xffffffff, leaving the real size to ds64.
        body.writeInt (static_cast<int> (w.dataSize.value_or (w.rf64 ? 0xffffffffu : static_cast<uint32> (dataBytes))));
        body.write (data.getData(), data.getSize());
        // The pad byte is counted in rf64Size through dataBytes & 1, but not in the data chunk's
        // size field.
        if (dataBytes % 2 == 1)
            body.writeByte (0);
    }

    for (const auto& c : w.after)
        writeChunk (body, c);

    juce::MemoryOutputStream file;
    writeId (file, w.rf64 ? "RF64" : "RIFF");
    // Unset, the size is the body's length, which is the file's length minus 8.
    file.writeInt (static_cast<int> (w.riffSize.value_or (w.rf64 ? 0xffffffffu : static_cast<uint32> (body.getDataSize()))));
    file.write (body.getData(), body.getDataSize());
    return file.getMemoryBlock();
}

//==============================================================================
struct Aiff
{
    int numChannels = 2;
    int sampleRate = 44100;
    int bits = 16;
    bool aifc = false;
    juce::String compression = "NONE"; // AIFF-C only: NONE, sowt, fl32, ulaw...
    // frames defaults to the data's size in whole frames, ssndSize to the data plus its 8 bytes of
    // offset and block size, and formSize to the body's length.
    std::optional<uint32> formSize, ssndSize, frames; // unset: right
    bool withCommon = true, withData = true;
    std::vector<Chunk> before, after;
};

// AIFF-C when compression is given.
inline Aiff aiffFormat (int numChannels, int sampleRate, int bits, const juce::String& compression = {})
{
    Aiff a;
    a.numChannels = numChannels;
    a.sampleRate = sampleRate;
    a.bits = bits;
    // An empty compression gives plain AIFF and leaves the default "NONE"; any other code makes
    // AIFF-C.
    a.aifc = compression.isNotEmpty();
    if (a.aifc)
        a.compression = compression;
    return a;
}

// The 80-bit extended float of a whole number of hertz.
inline void writeExtended (juce::MemoryOutputStream& out, int rate)
{
    // Finds the highest set bit. 44100 lies between 32768 and 65536, so msb is 15, the exponent is
    // 16383 + 15 = 16398, and the mantissa is 44100 << 48 with bit 63 set as the format's explicit
    // integer bit. A rate of 0 gives exponent 16383 and mantissa 0.
    int msb = 31;
    while (msb > 0 && ((static_cast<uint32> (rate) >> msb) & 1) == 0)
        --msb;
    out.writeShortBigEndian (static_cast<short> (16383 + msb));
    out.writeInt64BigEndian (static_cast<juce::int64> (static_cast<uint64> (rate) << (63 - msb)));
}

inline juce::MemoryBlock aiff (const Aiff& a, const juce::MemoryBlock& data)
{
    // Bits round up to whole bytes: stereo at 24 bits gives 6, and 12 bits still take 2 bytes per
    // sample.
    const int frameBytes = a.numChannels * ((a.bits + 7) / 8);
    // Integer division drops a trailing partial frame from the count.
    const auto frames = a.frames.value_or (static_cast<uint32> (data.getSize() / static_cast<size_t> (frameBytes)));

    juce::MemoryOutputStream common;
    common.writeShortBigEndian (static_cast<short> (a.numChannels));
    common.writeIntBigEndian (static_cast<int> (frames));
    common.writeShortBigEndian (static_cast<short> (a.bits));
    writeExtended (common, a.sampleRate);
    if (a.aifc)
    {
        // Only the first four bytes of the compression code are written.
        common.write (a.compression.toRawUTF8(), 4);
        common.writeShort (0); // empty name
    }

    juce::MemoryOutputStream body;
    writeId (body, a.aifc ? "AIFC" : "AIFF");
    // AIFF-C files get an FVER chunk first, holding a 4-byte big-endian version word.
    if (a.aifc)
    {
        juce::MemoryOutputStream version;
        version.writeIntBigEndian (static_cast<int> (0xa2805140));
        // true makes writeChunk write big-endian sizes, as every AIFF chunk here uses.
        writeChunk (body, { "FVER", version.getMemoryBlock(), {} }, true);
    }
    for (const auto& c : a.before)
        writeChunk (body, c, true);
    if (a.withCommon)
        writeChunk (body, { "COMM", common.getMemoryBlock(), {} }, true);

    if (a.withData)
    {
        writeId (body, "SSND");
        // The 8 covers the offset and block-size fields, which are written as zero just below.
        body.writeIntBigEndian (static_cast<int> (a.ssndSize.value_or (static_cast<uint32> (8 + data.getSize()))));
        body.writeIntBigEndian (0);
        body.writeIntBigEndian (0);
        body.write (data.getData(), data.getSize());
        if (data.getSize() % 2 == 1)
            body.writeByte (0);
    }

    for (const auto& c : a.after)
        writeChunk (body, c, true);

    juce::MemoryOutputStream file;
    writeId (file, "FORM");
    // The FORM size covers the body, including the AIFF or AIFC id.
    file.writeIntBigEndian (static_cast<int> (a.formSize.value_or (static_cast<uint32> (body.getDataSize()))));
    file.write (body.getData(), body.getDataSize());
    return file.getMemoryBlock();
}

// Keeps the first size bytes; a size past the end returns a copy of the whole file.
inline juce::MemoryBlock cut (const juce::MemoryBlock& bytes, size_t size)
{
    return juce::MemoryBlock (bytes.getData(), std::min (size, bytes.getSize()));
}
} // namespace audio_bytes
