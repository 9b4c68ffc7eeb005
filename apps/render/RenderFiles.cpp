#include "RenderFiles.h"

#include "Renderer.h"

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <sys/stat.h>
#endif

namespace corvane::render
{
namespace
{
int nearestBitDepth (juce::AudioFormat& format, int wanted)
{
    const auto depths = format.getPossibleBitDepths();

    if (depths.isEmpty() || depths.contains (wanted))
        return wanted;

    for (auto depth : depths)
        if (depth > wanted)
            return depth;

    return depths.getLast();
}

// The lossy encoder gets the quality nearest to the input's bit rate.
int qualityFor (juce::AudioFormat& format, const juce::File& input, const juce::AudioFormatReader& reader)
{
    const auto options = format.getQualityOptions();

    if (options.isEmpty() || reader.lengthInSamples <= 0 || reader.sampleRate <= 0.0)
        return 0;

    const double kbps =
        static_cast<double> (input.getSize()) * 8.0 / 1000.0 / (static_cast<double> (reader.lengthInSamples) / reader.sampleRate);
    int best = 0;

    for (int i = 1; i < options.size(); ++i)
        if (std::abs (options[i].getIntValue() - kbps) < std::abs (options[best].getIntValue() - kbps))
            best = i;

    return best;
}

} // namespace

bool sameFile (const juce::File& a, const juce::File& b)
{
    if (a == b || a.getLinkedTarget() == b.getLinkedTarget())
        return true;

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    // Hard links and links further up the path.
    struct stat sa = {};
    struct stat sb = {};
    if (stat (a.getFullPathName().toRawUTF8(), &sa) == 0 && stat (b.getFullPathName().toRawUTF8(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#endif

    return false;
}

juce::String shortFormatName (const juce::String& formatName)
{
    return formatName.upToFirstOccurrenceOf (" file", false, true).replace ("-", " ");
}

std::optional<Failure> checkInput (const juce::File& input)
{
    if (input.isDirectory())
        return Failure{ exitFailed, "input " + quoted (input) + " is a folder, not an audio file" };

    if (!input.existsAsFile())
        return Failure{ exitFailed, "input " + quoted (input) + " does not exist" };

    if (juce::FileInputStream stream (input); !stream.openedOk())
        return Failure{ exitFailed, "cannot read input " + quoted (input) + ": " + stream.getStatus().getErrorMessage() };

    return {};
}

std::optional<Failure> checkOutputPath (const juce::File& target, const juce::String& what, const juce::File& input)
{
    if (sameFile (target, input))
        return Failure{ exitUsage, what + " " + quoted (target) + " is the input file; choose another name" };

    if (target.isDirectory())
        return Failure{ exitFailed, what + " " + quoted (target) + " is a folder" };

    const auto folder = target.getParentDirectory();

    if (!folder.isDirectory())
        return Failure{ exitFailed, "folder " + quoted (folder) + " for " + what + " does not exist" };

    return {};
}

bool OutputFormat::storesIntegers() const
{
    if (format == nullptr || format->getFormatName().containsIgnoreCase ("Ogg"))
        return false;

    return !(bitsPerSample == 32 && format->getFormatName().startsWithIgnoreCase ("WAV"));
}

juce::String outputExtensionFor (const juce::File& input, bool keepFormat) { return keepFormat ? input.getFileExtension() : ".wav"; }

std::variant<OutputFormat, Failure> chooseOutputFormat (juce::AudioFormatManager& formats, const juce::File& input,
                                                        const juce::File& output, bool keepFormat, const juce::AudioFormatReader& reader)
{
    OutputFormat chosen;
    const auto extension = output.getFileExtension().toLowerCase();

    if (!keepFormat)
    {
        chosen.format = formats.getDefaultFormat(); // WAV
        if (!chosen.format->getFileExtensions().contains (extension))
            return Failure{ exitUsage,
                            "output " + quoted (output) +
                                " should end in .wav: a 32-bit float WAV file is written (--keep-format writes the input's format)" };
        return chosen;
    }

    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
        if (formats.getKnownFormat (i)->getFormatName() == reader.getFormatName())
            chosen.format = formats.getKnownFormat (i);

    jassert (chosen.format != nullptr);
    const auto known = chosen.format->getFileExtensions();

    if (!known.contains (extension))
        return Failure{ exitUsage, "with --keep-format the output is " + shortFormatName (reader.getFormatName()) + ", so " +
                                       quoted (output) + " should end in " + known.joinIntoString (" or ") };

    chosen.bitsPerSample = nearestBitDepth (*chosen.format, static_cast<int> (reader.bitsPerSample));
    chosen.qualityIndex = qualityFor (*chosen.format, input, reader);
    return chosen;
}

std::unique_ptr<juce::AudioFormatWriter> createWriter (const OutputFormat& chosen, std::unique_ptr<juce::OutputStream>& stream,
                                                       double sampleRate, int numChannels)
{
    // The only writer factory that both framework generations offer; newer ones
    // flag it as deprecated in favour of an options struct the older lacks.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    JUCE_BEGIN_IGNORE_WARNINGS_MSVC (4996)
    std::unique_ptr<juce::AudioFormatWriter> writer (chosen.format->createWriterFor (
        stream.get(), sampleRate, static_cast<unsigned int> (numChannels), chosen.bitsPerSample, {}, chosen.qualityIndex));
    JUCE_END_IGNORE_WARNINGS_MSVC
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    if (writer != nullptr)
        stream.release(); // the writer owns it now

    return writer;
}

} // namespace corvane::render
