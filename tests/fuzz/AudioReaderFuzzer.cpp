#include "InputAudio.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Arbitrary bytes as an input file of each format the renderer reads (WAV, AIFF,
// FLAC, Ogg Vorbis), through the renderer's own reading path (InputAudio): the
// chunk walks, the repaired headers, the framework's readers, the FLAC and Ogg
// checks. Whatever opens is read to its end in blocks, as a render does. It must
// not crash, hang or allocate without bound, and a WAV or AIFF file never yields
// more frames than its bytes can hold.
namespace
{
[[noreturn]] void fail (const char* what, const std::string& detail = {})
{
    std::fprintf (stderr, "audio reader fuzzer: %s %s\n", what, detail.c_str());
    std::abort();
}

juce::AudioFormatManager& formats()
{
    static auto* manager = []
    {
        auto* m = new juce::AudioFormatManager();
        m->registerBasicFormats();
        return m;
    }();
    return *manager;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    formats();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > 1u << 20)
        return 0;

    using corvane::render::InputAudio;
    const auto opener = [data, size] { return std::unique_ptr<juce::InputStream> (new juce::MemoryInputStream (data, size, false)); };

    for (int i = 0; i < formats().getNumKnownFormats(); ++i)
    {
        auto& format = *formats().getKnownFormat (i);
        auto opened = InputAudio::open (format, opener);
        const auto* input = std::get_if<std::unique_ptr<InputAudio>> (&opened);

        if (input == nullptr)
            continue;

        const auto& audio = **input;
        const auto& reader = audio.reader();
        const auto length = audio.length();
        const auto name = format.getFormatName().toStdString();

        if (length <= 0 || length != reader.lengthInSamples || audio.check().presentFrames != length)
            fail ("inconsistent length:", name + " " + std::to_string (length));

        if (audio.check().declaredFrames >= 0 && !audio.check().streamed && length > audio.check().declaredFrames)
            fail ("more frames than declared:", name + " " + std::to_string (length));

        const bool pcm = name.rfind ("WAV", 0) == 0 || name.rfind ("AIFF", 0) == 0;
        const auto bytesPerFrame = static_cast<juce::int64> (reader.numChannels) * ((reader.bitsPerSample + 7) / 8);

        if (pcm && length * bytesPerFrame > static_cast<juce::int64> (size))
            fail ("more frames than bytes:", name + " " + std::to_string (length));

        if (reader.numChannels > 2)
            fail ("more than two channels opened:", name);

        const int numChannels = static_cast<int> (reader.numChannels);
        juce::AudioBuffer<float> block (numChannels, 512);

        for (juce::int64 position = 0; position < length; position += 512)
        {
            const auto n = static_cast<int> (std::min<juce::int64> (512, length - position));

            if (!audio.read (block.getArrayOfWritePointers(), numChannels, position, n))
                break;
        }
    }

    return 0;
}
